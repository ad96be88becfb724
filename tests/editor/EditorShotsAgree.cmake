# The Linux editor shows the same pixels as the Windows one: both vorbix-host builds take a screenshot of
# their plug-in's editor with the same settings and a drag, and the two PNG files (one encoder, no
# timestamps) must be the same bytes. Skipped when the 32-bit Windows build is not there.
# cmake -DHOST=<native vorbix-host> -DPLUGIN=<.so> -DWIN_HOST=<vorbix-host.exe> -DWIN_PLUGIN=<.dll>
#       -DWINE_RUN=<wine-run.sh> -DWORK=<folder> -P EditorShotsAgree.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT EXISTS ${WIN_HOST} OR NOT EXISTS ${WIN_PLUGIN})
    message(STATUS "SKIPPED: no Windows build at ${WIN_HOST}")
    return()
endif()
file(MAKE_DIRECTORY ${WORK})
# The wait outlasts the value readout, which a slower host could otherwise catch at another moment.
set(actions --set "BD Tune=0" --set "SD Tone=0.25" --set "HT Decay=0.999" --set "RC Decay=0.7" --drag "CC Level" -45
            --wait 1500)
execute_process(COMMAND ${HOST} editor ${PLUGIN} ${actions} --shot ${WORK}/linux.png
                RESULT_VARIABLE linux_result ERROR_VARIABLE linux_errors OUTPUT_QUIET)
execute_process(COMMAND ${WINE_RUN} ${WIN_HOST} editor ${WIN_PLUGIN} ${actions} --shot ${WORK}/windows.png
                RESULT_VARIABLE windows_result ERROR_VARIABLE windows_errors OUTPUT_QUIET)
if(NOT linux_result EQUAL 0 OR NOT windows_result EQUAL 0)
    message(FATAL_ERROR "a screenshot failed: linux ${linux_result} ${linux_errors}; windows ${windows_result} ${windows_errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/linux.png ${WORK}/windows.png RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
    message(FATAL_ERROR "the Linux and Windows editors show different pixels: ${WORK}/linux.png ${WORK}/windows.png")
endif()
message(STATUS "the two editors show the same pixels")
