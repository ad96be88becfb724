// Parent windows, sent events and pixel grabs for the X11 editor tests.
#include "tests/editor/XcbTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "drumkit/DrumKitGUI.h"
#include "tools/vorbix-host/ScreenGrabXcb.h"

namespace editortest {
namespace {

// Plays the host's part for the editor tests: makes parent windows, sends made-up pointer events
// and reads pixels back. Windows, events and grabs go over one shared test connection, while the
// editor has a connection of its own, so the order between the two rests on round trips. PressAt,
// MoveTo and ReleaseAt show the path: the event is sent and synced here, then IdleEditor syncs the
// editor's connection so the event has arrived there, and then the kit's idle call handles it.
xcb_screen_t* Screen() { return xcb_setup_roots_iterator(xcb_get_setup(TestConnection())).data; }

void SendButton(xcb_window_t window, uint8_t type, int x, int y) {
    xcb_button_press_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = type;
    // For a press or release this is the button number, 1 being the left one; a plain motion event
    // carries 0.
    event.detail = type == XCB_MOTION_NOTIFY ? 0 : 1;
    event.root = Screen()->root;
    event.event = window;
    event.child = XCB_NONE;
    event.event_x = static_cast<int16_t>(x);
    event.event_y = static_cast<int16_t>(y);
    // X reports the buttons held just before the event, so a press has none yet, while a move or
    // release has button 1 down.
    event.state = type == XCB_BUTTON_PRESS ? 0 : XCB_BUTTON_MASK_1;
    event.same_screen = 1;
    // An empty mask sends the event to the client that made the window: the editor's own connection.
    xcb_send_event(TestConnection(), 0, window, 0, reinterpret_cast<const char*>(&event));
    Sync(TestConnection());
}

}  // namespace

xcb_connection_t* TestConnection() {
    // Made once, at the first call. If the lambda throws, the static stays unset and the next call
    // tries again.
    static xcb_connection_t* connection = [] {
        xcb_connection_t* made = xcb_connect(nullptr, nullptr);
        // xcb_connect doesn't return null on failure; the error has to be asked for.
        if (xcb_connection_has_error(made)) throw std::runtime_error("no X display (run under xvfb-run)");
        return made;
    }();
    return connection;
}

void Sync(xcb_connection_t* connection) {
    // The server handles a connection's requests in order, so this reply proves the earlier ones
    // are done. The reply is the caller's to free.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

CParentWindow::CParentWindow() : window(xcb_generate_id(TestConnection())) {
    xcb_screen_t* screen = Screen();
    const uint32_t black = screen->black_pixel;
    xcb_create_window(TestConnection(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kEditorWidth + 16,
                      kEditorHeight + 16, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &black);
    xcb_map_window(TestConnection(), window);
    Sync(TestConnection());
}

CParentWindow::~CParentWindow() { Destroy(); }

WindowHandle CParentWindow::Handle() const { return reinterpret_cast<WindowHandle>(uintptr_t(window)); }

void CParentWindow::Destroy() {
    // Makes a second call do nothing, so the destructor may follow an explicit Destroy.
    if (window == XCB_NONE) return;
    // The server destroys child windows along with their parent, so an editor window inside goes
    // too.
    xcb_destroy_window(TestConnection(), window);
    Sync(TestConnection());
    window = XCB_NONE;
}

std::vector<xcb_window_t> ChildrenOf(xcb_window_t window) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(TestConnection(), xcb_query_tree(TestConnection(), window), nullptr), &std::free);
    if (tree == nullptr) return {};
    // This points into the reply, so the ids are copied out before the reply is freed.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

bool WindowExists(xcb_window_t window) {
    // An id that names no drawable gets an error instead of a reply, which arrives here as null.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(TestConnection(), xcb_get_geometry(TestConnection(), window), nullptr);
    std::free(geometry);
    return geometry != nullptr;
}

void SendPress(xcb_window_t window, int x, int y) { SendButton(window, XCB_BUTTON_PRESS, x, y); }
void SendMove(xcb_window_t window, int x, int y) { SendButton(window, XCB_MOTION_NOTIFY, x, y); }
void SendRelease(xcb_window_t window, int x, int y) { SendButton(window, XCB_BUTTON_RELEASE, x, y); }

CGrab GrabDrawable(xcb_drawable_t drawable, int width, int height) {
    CGrab grab;
    grab.rgb = ReadRgbPixels(TestConnection(), drawable, width, height);
    // An empty read leaves the size as CGrab starts it, so width and height are set only together
    // with pixels.
    if (!grab.rgb.empty()) {
        grab.width = width;
        grab.height = height;
    }
    return grab;
}

void FillDrawable(xcb_drawable_t drawable, int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    xcb_connection_t* connection = TestConnection();
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const uint32_t foreground = PixelOfRgb(connection, red, green, blue);
    xcb_create_gc(connection, gc, drawable, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t all = {0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    xcb_poly_fill_rectangle(connection, drawable, gc, 1, &all);
    xcb_free_gc(connection, gc);
    Sync(connection);
}

void IdleEditor(CDrumKit& kit) {
    // Events the server sent before this reply are queued on the client side once it arrives, so
    // IdleGUI can find them.
    if (CDrumKitGUI* editor = kit.Editor()) Sync(editor->Connection());
    kit.IdleGUI();
}

void PressAt(CDrumKit& kit, int x, int y) {
    // Needs an open editor, unlike IdleEditor, which accepts none.
    SendPress(kit.Editor()->Window(), x, y);
    IdleEditor(kit);
}
void MoveTo(CDrumKit& kit, int x, int y) {
    SendMove(kit.Editor()->Window(), x, y);
    IdleEditor(kit);
}
void ReleaseAt(CDrumKit& kit, int x, int y) {
    SendRelease(kit.Editor()->Window(), x, y);
    IdleEditor(kit);
}

CGrab GrabEditorWindow(CDrumKitGUI* editor) {
    // Has the server finish the editor's drawing before the other connection reads the window.
    Sync(editor->Connection());
    return GrabDrawable(editor->Window(), kEditorWidth, kEditorHeight);
}

}  // namespace editortest
