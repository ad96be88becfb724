# 64-bit Windows: mingw-w64 with POSIX threads, run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORBIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(VORBIX_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
