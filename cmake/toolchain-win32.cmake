# 32-bit Windows, the product's target: mingw-w64 with POSIX threads, run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORBIX_MINGW_TRIPLE i686-w64-mingw32)
set(VORBIX_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Doubles on SSE2, not the x87 unit: x87's extended precision would make 32-bit renders differ
# from the 64-bit and native ones.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
