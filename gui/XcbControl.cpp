// The X11 control window: its connection, creation as a child of the host's window, events, painting.
#include "gui/XcbControl.h"

#include <cstdlib>
#include <memory>

#include "gui/Error.h"
#include "gui/ErrorReporting.h"

namespace {

const uint8_t kLeftButton = 1;

template <typename T>
using CReply = std::unique_ptr<T, decltype(&std::free)>;

int TrailingZeros(uint32_t mask) {
    // An empty mask has no set bit and would keep the loop below running for ever. A mask of
    // 0x00FF0000 gives 16.
    if (mask == 0) return 0;
    int shift = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The pixel layout of the window's depth and visual; only 32-bit pixels with 8-bit colours are drawn.
CXcbPixelFormat PixelFormatOf(xcb_connection_t* connection, uint8_t depth, xcb_visualid_t visual) {
    CXcbPixelFormat format;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    format.mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    bool thirtyTwoBits = false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) thirtyTwoBits = f.data->bits_per_pixel == 32;
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                // If no visual matches, the format keeps its default of not usable, and PutRows
                // then draws nothing.
                if (v.data->visual_id != visual) continue;
                format.redShift = TrailingZeros(v.data->red_mask);
                format.greenShift = TrailingZeros(v.data->green_mask);
                format.blueShift = TrailingZeros(v.data->blue_mask);
                format.usable = thirtyTwoBits && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                                v.data->bits_per_rgb_value == 8;
            }
    return format;
}

}  // namespace

CControl::CControl(NativeWindow parent, int width, int height) : width(width), height(height) {
    connection = xcb_connect(nullptr, nullptr);
    try {
        MakeWindow(parent);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection has to be
        // closed here.
        xcb_disconnect(connection);
        throw;
    }
}

CControl::~CControl() {
    // The back buffer goes first because its destructor sends requests on the connection, which is
    // therefore closed last.
    delete backBuffer;
    if (window != XCB_NONE) xcb_destroy_window(connection, window);
    // The window is gone once this returns, as a destroyed window is on Windows.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

void CControl::MakeWindow(NativeWindow parent) {
    // xcb_connect reports failure through this state and not through a null pointer. The return
    // leaves the control without a window or back buffer, which Show and Paint test for.
    if (xcb_connection_has_error(connection)) {
        ErrorBox("CreateWindowA Failed: 0x%x", static_cast<unsigned>(xcb_connection_has_error(connection)));
        return;
    }
    CReply<xcb_get_geometry_reply_t> parentGeometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, parent), nullptr), &std::free);
    // The geometry reply does two jobs: its absence shows that the parent does not exist, and its
    // depth is used for the back buffer below.
    if (parent == XCB_NONE || parentGeometry == nullptr) RaiseError("MakeWindow: IsWindow == False");

    window = xcb_generate_id(connection);
    const uint32_t eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                               XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked form holds an error back for xcb_request_check; otherwise it would turn up later
    // among the events.
    xcb_void_cookie_t made = xcb_create_window_checked(
        connection, XCB_COPY_FROM_PARENT, window, parent, 0, 0, static_cast<uint16_t>(width),
        static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
        &eventMask);
    if (xcb_generic_error_t* error = xcb_request_check(connection, made)) {
        ErrorBox("CreateWindowA Failed: 0x%x", static_cast<unsigned>(error->error_code));
        std::free(error);
        // The id was generated but names no window, so it is cleared to keep Show and the
        // destructor from using it.
        window = XCB_NONE;
        return;
    }
    CReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    // The window copies its visual from the parent, so the server is asked which one it got. The
    // fallback of 0 matches no visual, and the back buffer is then created but not drawn into.
    const xcb_visualid_t visual = attributes != nullptr ? attributes->visual : 0;
    // The window also takes its depth from the parent, and xcb_copy_area needs the pixmap and the
    // window to have the same depth.
    backBuffer = new CBackBuffer(connection, window, parentGeometry->depth,
                                 PixelFormatOf(connection, parentGeometry->depth, visual), width, height);
}

void CControl::Show() {
    if (window == XCB_NONE) return;
    xcb_map_window(connection, window);
    // Once the server has mapped it the window shows what is copied into it; the Expose that follows
    // paints it again at the next HandleEvents.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    Paint();
}

void CControl::Paint() {
    if (backBuffer != nullptr) backBuffer->BlitToTarget(0, 0, backBuffer->Width(), backBuffer->Height());
}

void CControl::Redraw() {
    // The background has to be rendered before the copy, or the window would show the previous
    // contents.
    RenderBackground();
    Paint();
}

void CControl::OnWindowDestroyed() {
    // The server has already destroyed the window, so only the pixmap and its graphics context
    // remain to be freed. Clearing both members stops later painting and keeps the destructor from
    // destroying the window again.
    delete backBuffer;
    backBuffer = nullptr;
    window = XCB_NONE;
}

void CControl::HandleEvents() {
    // The loop drains the events that have arrived and returns without waiting for more.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        // The host called in here; no error of the toolkit may travel back to it.
        try {
            Dispatch(*event);
        } catch (...) {
        }
        // xcb hands over ownership of the event; freeing it after the catch block releases it even
        // when a handler throws.
        std::free(event);
    }
}

// Sent events (the high bit set) are handled as the server's own.
void CControl::Dispatch(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
        case XCB_EXPOSE: {
            const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
            // The count tells how many Expose events of the same series still follow. Paint copies
            // the whole back buffer, so one call at the last of them is enough.
            if (expose.window == window && expose.count == 0) Paint();
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
            if (press.event == window && press.detail == kLeftButton) OnLButtonDown(press.event_x, press.event_y);
            break;
        }
        case XCB_BUTTON_RELEASE: {
            const auto& release = reinterpret_cast<const xcb_button_release_event_t&>(event);
            if (release.event == window && release.detail == kLeftButton)
                OnLButtonUp(release.event_x, release.event_y);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            if (motion.event == window) OnMouseMove(motion.event_x, motion.event_y);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            // The test for XCB_NONE keeps a second notification from being handled after the
            // window has been forgotten.
            if (window != XCB_NONE && destroyed.window == window) OnWindowDestroyed();
            break;
        }
        default:  // errors of requests to a window that is gone, and events nobody asked for
            break;
    }
}
