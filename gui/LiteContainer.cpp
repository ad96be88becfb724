// The container: redrawing rectangles through canvas and back buffer, painting, hit tests and mouse routing.
#include "gui/LiteContainer.h"

#include <algorithm>

#include "gui/Error.h"
#include "gui/LiteControl.h"
#if defined(_WIN32)
#include "gui/ColorManager.h"
#endif
#include "machine/ScopedLock.h"

namespace {
// Composes the picture in a canvas, background first and then the controls in list order, and
// copies the result through the back buffer to the window. Redraws change the canvas, while
// painting only copies it out again. Mouse events go to the capturing control or, without one, to
// the control found under the point.
[[maybe_unused]] const int kBackgroundColor = 2;
}

CLiteContainer::CLiteContainer(NativeWindow parent, int width, int height, CPicture* background)
    : CControl(parent, width, height), background(background), canvas(width, height) {
    if (background != nullptr && (background->width != width || background->height != height || background->hasAlpha))
        RaiseError("CLiteContainer : Invalid Background Picture");
    drawBackground = true;
    // The control list is still empty here, so this puts only the background into the canvas; a
    // derived class's DrawBackground is not reached during construction.
    RedrawRect(0, 0, width, height);
}

// The controls belong to whoever made them and are gone before this runs.
CLiteContainer::~CLiteContainer() = default;

void CLiteContainer::RedrawRect(int left, int top, int redrawWidth, int redrawHeight) {
    // The far edges are taken before left and top are clamped, or the rectangle would shift: left
    // -5 with width 20 gives right 14, then left 0 and width 15.
    const int right = std::min(left + redrawWidth - 1, width - 1);
    const int bottom = std::min(top + redrawHeight - 1, height - 1);
    if (right < 0 || bottom < 0) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    redrawWidth = right - left + 1;
    redrawHeight = bottom - top + 1;
    if (redrawWidth < 1 || redrawHeight < 1) return;

    // A control that only partly overlaps the rectangle still draws itself whole; the clip keeps
    // it from blending twice over pixels outside.
    canvas.SetClip(left, right, top, bottom);
    DrawBackground(left, top, right, bottom, redrawWidth, redrawHeight);
    for (CLiteControl* control = firstControl; control != nullptr; control = control->next)
        if (control->Intersects(left, top, right, bottom) && control->visible) control->Draw(&canvas);

    // Taken before the null test because OnWindowDestroyed drops the back buffer under this same
    // lock.
    CScopedLock<CMutex> lock(*this);
    if (backBuffer != nullptr) {
        PutRowsToBackBuffer(canvas, backBuffer, top, redrawHeight);
        backBuffer->BlitToTarget(left, top, redrawWidth, redrawHeight);
    }
}

// Without a background, tile picture or colour manager the canvas keeps what it holds (its blank grey
// at first).
void CLiteContainer::DrawBackground(int left, int top, int, int, int backgroundWidth, int backgroundHeight) {
    if (background != nullptr) {
        background->Blit(&canvas, left, top, left, top, backgroundWidth, backgroundHeight);
    } else if (tilePicture != nullptr && drawBackground) {
        tilePicture->TileInto(&canvas, x, y);
    } else {
#if defined(_WIN32)
        if (colorManager != nullptr)
            canvas.Fill(colorManager->GetColor(kBackgroundColor), left, top, backgroundWidth, backgroundHeight);
#endif
    }
}

// Draws no control again, so a change shows here only if RedrawRect has already brought it into
// the canvas.
void CLiteContainer::Paint() {
    CScopedLock<CMutex> lock(*this);
    if (backBuffer == nullptr) return;
    PutToBackBuffer(canvas, backBuffer);
    backBuffer->BlitToTarget(0, 0, backBuffer->Width(), backBuffer->Height());
}

// Another thread may be copying to the window right now; the back buffer goes only once it is done.
void CLiteContainer::OnWindowDestroyed() {
    CScopedLock<CMutex> lock(*this);
    CControl::OnWindowDestroyed();
}

CLiteControl* CLiteContainer::HitTest(int pointX, int pointY) {
    CLiteControl* found = nullptr;
    for (CLiteControl* control = firstControl; control != nullptr; control = control->next) {
        // Keeps the last match, since later controls are drawn on top. The far edges are
        // exclusive: x 10 and width 38 cover columns 10 to 47.
        if (control->active && control->x <= pointX && pointX < control->x + control->width && control->y <= pointY &&
            pointY < control->y + control->height)
            found = control;
    }
    return found;
}

CLiteControl* CLiteContainer::MouseTarget(int pointX, int pointY) {
    // Capture wins over position, so a drag goes on after the pointer leaves the control's
    // rectangle.
    return capturedControl != nullptr ? capturedControl : HitTest(pointX, pointY);
}

void CLiteContainer::OnMouseMove(int pointX, int pointY) {
    if (CLiteControl* target = MouseTarget(pointX, pointY)) target->OnMouseMove(pointX, pointY);
}

void CLiteContainer::OnLButtonDown(int pointX, int pointY) {
    if (CLiteControl* target = MouseTarget(pointX, pointY)) target->OnLButtonDown(pointX, pointY);
}

void CLiteContainer::OnLButtonUp(int pointX, int pointY) {
    if (CLiteControl* target = MouseTarget(pointX, pointY)) target->OnLButtonUp(pointX, pointY);
}

void CLiteContainer::OnLButtonDblClk(int pointX, int pointY) { OnLButtonDown(pointX, pointY); }
