// The window system's part of vorbix-host's editor mode: the host's window, its events, the mouse sent to
// the editor, and the editor's pixels. Win32 on Windows, X11 through XCB elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CPluginEffect;

class CEditorHostWindow {
public:
    enum MouseKind { Press, Move, Release };

    // A visible top-level window whose client area has the editor's size.
    CEditorHostWindow(int width, int height);
    ~CEditorHostWindow();
    CEditorHostWindow(const CEditorHostWindow&) = delete;
    CEditorHostWindow& operator=(const CEditorHostWindow&) = delete;

    // What effEditOpen is given: the window's handle, or its X11 id.
    void* ParentHandle() const;
    // Finds the window the plug-in opened inside; false when there is none.
    bool FindEditor();
    // Handles what is queued for the host's window and gives the plug-in its idle call, as a host's
    // event loop does.
    void Pump(CPluginEffect& effect);
    // The left button, as the window system reports it to the editor's window at (x, y).
    void SendMouse(MouseKind kind, int x, int y);
    // Has the editor paint itself once more before a screenshot.
    void Refresh();
    // What the editor's window shows, R, G, B per pixel, rows from the top.
    std::vector<uint8_t> Capture(int width, int height);

private:
    struct Native;
    std::unique_ptr<Native> native;
};
