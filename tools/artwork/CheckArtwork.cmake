# Redraws the editor pictures and compares them byte for byte with the committed resources, and the readout
# reference with the one the editor tests use.
execute_process(COMMAND ${GENERATOR} render ${FONT_DIR} ${OUTPUT_DIR} RESULT_VARIABLE drawn)
if(NOT drawn EQUAL 0)
    message(FATAL_ERROR "artwork generator failed: ${drawn}")
endif()
foreach(name background.png knob.png readout-panel.png readout-glyphs.png)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT_DIR}/${name} ${COMMITTED_DIR}/${name}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "regenerated ${OUTPUT_DIR}/${name} differs from ${COMMITTED_DIR}/${name}")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT_DIR}/readout-reference.png
                        ${COMMITTED_TEST_DIR}/readout-reference.png RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "regenerated ${OUTPUT_DIR}/readout-reference.png differs from ${COMMITTED_TEST_DIR}/readout-reference.png")
endif()
