// The window system's test support for the tests that run on both: Win32 or X11.
#pragma once

#if defined(_WIN32)
#include "tests/editor/EditorTestSupport.h"
#else
#include "tests/editor/XcbTestSupport.h"
#endif
