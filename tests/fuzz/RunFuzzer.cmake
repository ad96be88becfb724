# Runs the picture fuzzer for a bounded time from fresh seeds; any crash, leak, timeout or foreign error fails it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/seeds ${WORK_DIR}/corpus ${WORK_DIR}/artifacts)
execute_process(COMMAND ${SEED_WRITER} ${WORK_DIR}/seeds RESULT_VARIABLE seeded)
if(NOT seeded EQUAL 0)
    message(FATAL_ERROR "seed writer failed: ${seeded}")
endif()
foreach(picture ${COMMITTED_PICTURES})
    if(EXISTS ${picture})
        file(COPY ${picture} DESTINATION ${WORK_DIR}/seeds)
    endif()
endforeach()
execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=5 -dict=${DICTIONARY}
            -artifact_prefix=${WORK_DIR}/artifacts/ -print_final_stats=1 ${WORK_DIR}/corpus ${WORK_DIR}/seeds
    RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
    message(FATAL_ERROR "picture fuzzer failed (${fuzzed}); inputs that broke it are in ${WORK_DIR}/artifacts")
endif()
