# Runs the vorbix-render program itself: a good script renders a WAV of the asked length; a bad one fails
# with a message naming file and line and leaves no output behind. RENDER, EMULATOR (may be empty), WORKDIR.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(WRITE ${WORKDIR}/good.txt "0 note 36 # the mid tom (36 mod 11)\n0 trigger 0\n500 param 4 0.5\n")
file(WRITE ${WORKDIR}/bad.txt "0 note 36\n10 note 38 0\n")

execute_process(COMMAND ${EMULATOR} ${RENDER} --events good.txt --frames 1000 --out good.wav --bits 16
                WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "good script failed (${rc}): ${err}")
endif()
file(SIZE ${WORKDIR}/good.wav size)
if(NOT size EQUAL 4044)
    message(FATAL_ERROR "good.wav has ${size} bytes, expected 44 + 1000 * 4")
endif()

execute_process(COMMAND ${EMULATOR} ${RENDER} --events bad.txt --out bad.wav
                WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "bad script was accepted")
endif()
string(FIND "${err}" "vorbix-render: bad.txt:2: velocity 0 outside 1-127" at)
if(at EQUAL -1)
    message(FATAL_ERROR "unexpected message: ${err}")
endif()
file(GLOB left_over ${WORKDIR}/bad.wav*)
if(left_over)
    message(FATAL_ERROR "a failed render left ${left_over}")
endif()

execute_process(COMMAND ${EMULATOR} ${RENDER} --events good.txt --out x.wav --frobnicate
                WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "vorbix-render: unknown option \"--frobnicate\"" at)
if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "unknown option: exit ${rc}, message ${err}")
endif()
