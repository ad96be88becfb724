# Runs the step table generator and compares its output byte for byte with the committed resource.
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE generated OUTPUT_QUIET)
if(NOT generated EQUAL 0)
    message(FATAL_ERROR "step table generator failed: ${generated}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "regenerated ${OUTPUT} differs from ${COMMITTED}")
endif()
