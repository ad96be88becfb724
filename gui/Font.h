// The toolkit's font: Verdana at a size in points for the resolution of a device context.
#pragma once

#include <windows.h>

// A cell height of LOGPIXELSY / 72 x points pixels (12 at 96 dots per inch for 9 points). Ends the
// process through FatalError when no font can be made.
HFONT CreateVerdanaFont(double points, HDC hdc);
