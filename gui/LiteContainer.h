// The editor's window: windowless controls drawn over a background picture into a canvas, then to the window.
#pragma once

#include "gui/WindowLayer.h"
#include "gui/Picture.h"
#include "machine/Mutex.h"

class CLiteControl;

// The lock guards the back buffer and the window: a machine redraws knobs from whatever thread
// changes a parameter. It is recursive, since a knob turned by the mouse holds it while the machine
// redraws that knob.
class CLiteContainer : public CControl, public CMutex {
public:
    // Raises "CLiteContainer : Invalid Background Picture" for a background of another size or with alpha.
    CLiteContainer(NativeWindow parent, int width, int height, CPicture* background);
    ~CLiteContainer() override;

    void Paint() override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    // A double click is one more press: it starts a new drag.
    void OnLButtonDblClk(int x, int y) override;
    // The canvas takes the place of a rendered background.
    void RenderBackground() override {}
    void OnWindowDestroyed() override;

    // Hooks that keep the operations in their order; nothing in this system calls them.
    virtual void ReservedContainerHookA(int, int, int) {}
    virtual void ReservedContainerHookB(int, int, int) {}
    virtual void ReservedContainerHookC(int) {}
    // Receives the text a knob composes when it is pressed or turned; shown nowhere unless a derived
    // editor shows it.
    virtual void OnControlText(CLiteControl*, const char*) {}
    // Paints the background into the canvas for the rectangle (right and bottom inclusive).
    virtual void DrawBackground(int left, int top, int right, int bottom, int width, int height);

    // Redraws a rectangle from the background up and copies it to the window.
    void RedrawRect(int x, int y, int width, int height);
    // The topmost active control under the point, or null.
    CLiteControl* HitTest(int x, int y);

    CLiteControl** ListHead() { return &firstControl; }
    CLiteControl* FirstControl() const { return firstControl; }
    CLiteControl* CapturedControl() const { return capturedControl; }
    void SetCapturedControl(CLiteControl* control) { capturedControl = control; }
    const CPicture& Canvas() const { return canvas; }

protected:
    // What DrawBackground of a derived editor draws into.
    CPicture* DrawingCanvas() { return &canvas; }

private:
    CLiteControl* MouseTarget(int x, int y);

    CPicture* background;  // not owned
    CPicture canvas;
    CLiteControl* firstControl = nullptr;
    CLiteControl* capturedControl = nullptr;
};
