# Opens the built plug-in's editor in vorbix-host, turns a knob with mouse messages and takes a screenshot;
# fails unless the host saw each step reported and the screenshot is a PNG of the editor's size.
# cmake -DRUNNER=<wine runner> -DHOST=<vorbix-host> -DPLUGIN=<module> -DWORK=<folder> -P EditorCli.cmake
cmake_minimum_required(VERSION 3.21)
file(MAKE_DIRECTORY ${WORK})
set(shot ${WORK}/editor.png)
file(REMOVE ${shot})

execute_process(COMMAND ${RUNNER} ${HOST} editor ${PLUGIN} --set "SD Snappy=0" --drag "SD Snappy" 50 --shot ${shot}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "vorbix-host editor failed (${result}): ${errors}")
endif()
string(REGEX MATCHALL "automate [^\n]*" automations "${output}")
list(LENGTH automations count)
list(GET automations -1 last)
# 50 rows of a 61-frame strip: a step at every frame from 1/60 to 30/60, each reported once.
if(NOT output MATCHES "^editor 504 x 392\n" OR NOT count EQUAL 30 OR NOT last STREQUAL "automate 9 0.5")
    message(FATAL_ERROR "unexpected report (${count} automations, last '${last}'):\n${output}")
endif()
string(REGEX MATCHALL "automate [0-9]+" indexes "${output}")
list(REMOVE_DUPLICATES indexes)
if(NOT indexes STREQUAL "automate 9")
    message(FATAL_ERROR "automation of other parameters: ${indexes}")
endif()

file(READ ${shot} header LIMIT 24 HEX)
# Signature, IHDR length and type, width 504, height 392.
if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452000001f800000188")
    message(FATAL_ERROR "the screenshot is no PNG of 504 x 392: ${header}")
endif()

execute_process(COMMAND ${RUNNER} ${HOST} editor ${PLUGIN} --drag "BD Balance" 10
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "BD Balance has no knob")
    message(FATAL_ERROR "a parameter without a knob was dragged (${result}): ${errors}")
endif()
message(STATUS "editor turned in ${count} steps; screenshot ${shot}")
