// Creating the toolkit's Verdana font.
#include "gui/Font.h"

#include "gui/ErrorReporting.h"

// Scales points by the device's vertical resolution and truncates, so 10 points at 96 dots per
// inch ask for a 13-pixel cell; failure throws, so null never comes back.
HFONT CreateVerdanaFont(double points, HDC hdc) {
    const char kFace[] = "Verdana";
    const int height = static_cast<int>(GetDeviceCaps(hdc, LOGPIXELSY) / 72.0 * points);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kFace);
    if (font == nullptr) FatalError("Can't Create Font <%s>", kFace);
    return font;
}
