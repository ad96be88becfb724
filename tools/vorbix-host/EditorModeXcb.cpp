// vorbix-host's editor window on X11: a top-level window on a connection of the host's own, the plug-in's
// idle call for its events, mouse events sent to the editor's window.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "plugin/vst/VstInterface.h"
#include "tools/vorbix-host/EditorModeWindow.h"
#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/ScreenGrabXcb.h"

struct CEditorHostWindow::Native {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_window_t editor = XCB_NONE;

    void Sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
};

CEditorHostWindow::CEditorHostWindow(int width, int height) : native(new Native) {
    native->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(native->connection)) {
        xcb_disconnect(native->connection);
        throw std::runtime_error("editor: no X display (DISPLAY is not set or cannot be opened); run it under "
                                 "xvfb-run -a");
    }
    native->screen = xcb_setup_roots_iterator(xcb_get_setup(native->connection)).data;
    native->window = xcb_generate_id(native->connection);
    const uint32_t black = native->screen->black_pixel;
    xcb_create_window(native->connection, XCB_COPY_FROM_PARENT, native->window, native->screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      native->screen->root_visual, XCB_CW_BACK_PIXEL, &black);
    const char title[] = "vorbix-host editor";
    xcb_change_property(native->connection, XCB_PROP_MODE_REPLACE, native->window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof title - 1, title);
    xcb_map_window(native->connection, native->window);
    native->Sync();
}

CEditorHostWindow::~CEditorHostWindow() {
    xcb_destroy_window(native->connection, native->window);
    native->Sync();
    xcb_disconnect(native->connection);
}

void* CEditorHostWindow::ParentHandle() const { return reinterpret_cast<void*>(uintptr_t(native->window)); }

bool CEditorHostWindow::FindEditor() {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(native->connection, xcb_query_tree(native->connection, native->window), nullptr),
        &std::free);
    if (tree == nullptr || xcb_query_tree_children_length(tree.get()) < 1) return false;
    native->editor = xcb_query_tree_children(tree.get())[0];
    return true;
}

// The host's own window asked for no events; the editor's come on the plug-in's connection and are
// handled in its idle call.
void CEditorHostWindow::Pump(CPluginEffect& effect) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(native->connection)) std::free(event);
    effect.Dispatch(effEditIdle);
}

// Sent to the editor's window as the server's own events would come; an empty mask delivers them to the
// client that made the window, the plug-in.
void CEditorHostWindow::SendMouse(MouseKind kind, int x, int y) {
    xcb_button_press_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = kind == Press ? XCB_BUTTON_PRESS : kind == Move ? XCB_MOTION_NOTIFY : XCB_BUTTON_RELEASE;
    event.detail = kind == Move ? 0 : 1;
    event.root = native->screen->root;
    event.event = native->editor;
    event.event_x = static_cast<int16_t>(x);
    event.event_y = static_cast<int16_t>(y);
    event.state = kind == Press ? 0 : XCB_BUTTON_MASK_1;
    event.same_screen = 1;
    xcb_send_event(native->connection, 0, native->editor, 0, reinterpret_cast<const char*>(&event));
    native->Sync();
}

// Uncovering the window asks the editor for an Expose paint.
void CEditorHostWindow::Refresh() {
    xcb_clear_area(native->connection, 1, native->editor, 0, 0, 0, 0);
    native->Sync();
}

std::vector<uint8_t> CEditorHostWindow::Capture(int width, int height) {
    native->Sync();
    return ReadRgbPixels(native->connection, native->editor, width, height);
}
