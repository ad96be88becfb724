# Runs one fuzzer for a bounded time from fresh seeds; any crash, leak, timeout or foreign error fails it.
# SEED_WRITER (a program writing seeds into a folder), SEED_FILES and DICTIONARY are optional.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/seeds ${WORK_DIR}/corpus ${WORK_DIR}/artifacts)
if(SEED_WRITER)
    execute_process(COMMAND ${SEED_WRITER} ${WORK_DIR}/seeds RESULT_VARIABLE seeded)
    if(NOT seeded EQUAL 0)
        message(FATAL_ERROR "seed writer failed: ${seeded}")
    endif()
endif()
foreach(seed ${SEED_FILES})
    if(EXISTS ${seed})
        file(COPY ${seed} DESTINATION ${WORK_DIR}/seeds)
    endif()
endforeach()
set(dictionary_option)
if(DICTIONARY)
    set(dictionary_option -dict=${DICTIONARY})
endif()
execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=5 ${dictionary_option}
            -artifact_prefix=${WORK_DIR}/artifacts/ -print_final_stats=1 ${WORK_DIR}/corpus ${WORK_DIR}/seeds
    RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${fuzzed}); inputs that broke it are in ${WORK_DIR}/artifacts")
endif()
