# GoogleTest for every preset: Debian's libgtest natively, built from Debian's googletest sources for Windows.
if(WIN32)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
    set(VORBIX_GTEST_LIBS gtest gmock gtest_main)
else()
    find_package(GTest REQUIRED)
    set(VORBIX_GTEST_LIBS GTest::gtest GTest::gmock GTest::gtest_main)
endif()

# vorbix_test(NAME source...): one test program, registered as one CTest test (run through wine on Windows).
function(vorbix_test name)
    add_executable(${name} ${ARGN})
    vorbix_link_engine(${name})
    target_link_libraries(${name} PRIVATE ${VORBIX_GTEST_LIBS})
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
