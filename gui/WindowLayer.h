// The one seam between the portable editor and the window system: window creation, events and the copy
// of the canvas to the window. Both layers offer CControl, CBackBuffer, PutToBackBuffer,
// PutRowsToBackBuffer and the NativeWindow conversions; the Windows one is Win32 user and GDI, the
// Linux one X11 through XCB.
#pragma once

#if defined(_WIN32)
#include "gui/BackBuffer.h"
#include "gui/Control.h"
#include "gui/PictureTransfer.h"

using NativeWindow = HWND;
inline NativeWindow NativeWindowOf(void* handle) { return static_cast<HWND>(handle); }
inline void* HandleOf(NativeWindow window) { return window; }
#else
#include "gui/XcbControl.h"
#endif
