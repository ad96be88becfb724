// The control window: class registration, message routing, sizing, colours, frames, failures and transfers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/BackBuffer.h"
#include "gui/ColorManager.h"
#include "gui/Control.h"
#include "gui/ErrorReporting.h"
#include "gui/Picture.h"
#include "gui/PictureTransfer.h"
#include "machine/ModuleResource.h"
#include "tests/editor/EditorTestSupport.h"

using namespace editortest;

namespace {

// Both values are stored as intptr_t, so a signed coordinate, a message number and a window handle
// all fit the same two fields and can be compared without a cast back.
struct CHandlerCall {
    std::string handler;
    intptr_t a;
    intptr_t b;
};

// Records what reaches the handlers, and lets a test set what no operation of the system sets.
class CProbeControl final : public CControl {
public:
    CProbeControl(HWND parent, int width, int height) : CControl(parent, width, height) {}

    // The call is recorded before the base class sees it. With resizeForReal off the base never
    // runs, so a test can send an absurd size without a buffer of that size being made.
    void OnSize(int w, int h) override {
        calls.push_back({"OnSize", w, h});
        if (resizeForReal) CControl::OnSize(w, h);
    }
    // Counts the call and then paints for real, so tests can check both how often a repaint
    // happened and what it left behind.
    void Paint() override {
        ++paints;
        CControl::Paint();
    }
    // The mouse handlers record their arguments and do not call the base class, so a message sent
    // to this control has no effect beyond the entry in the list.
    void OnMouseMove(int px, int py) override { calls.push_back({"OnMouseMove", px, py}); }
    void OnLButtonDown(int px, int py) override { calls.push_back({"OnLButtonDown", px, py}); }
    void OnLButtonUp(int px, int py) override { calls.push_back({"OnLButtonUp", px, py}); }
    void OnLButtonDblClk(int px, int py) override { calls.push_back({"OnLButtonDblClk", px, py}); }
    void OnRButtonDown(int px, int py) override { calls.push_back({"OnRButtonDown", px, py}); }
    void OnRButtonUp(int px, int py) override { calls.push_back({"OnRButtonUp", px, py}); }
    void OnCaptureChanged(HWND owner) override { calls.push_back({"OnCaptureChanged", intptr_t(owner), 0}); }
    // The lParam is dropped because the record has room for two values, so tests can check the
    // message number and wParam but not the third argument.
    void OnUserMessage(UINT message, WPARAM wParam, LPARAM) override {
        calls.push_back({"OnUserMessage", intptr_t(message), intptr_t(wParam)});
    }

    // The setters write members inherited from the base class. The manager is borrowed: it belongs
    // to the test, which must keep it alive for as long as the control may use it.
    void UseColorManager(ColorManager* manager) { colorManager = manager; }
    void SetHasFrame(bool on) { hasFrame = on; }
    void SetDrawBackground(bool on) { drawBackground = on; }

    std::vector<CHandlerCall> calls;
    int paints = 0;
    bool resizeForReal = true;
};

// A plain function receives the error text and has no object to write into, so the texts land in
// this variable shared by the tests of the file. CRecordedErrors empties it at the start of each
// use.
std::vector<std::string> reportedErrors;
void RecordError(const char* text) { reportedErrors.push_back(text); }

// Keeps the error reporters away from message boxes for a test.
struct CRecordedErrors {
    // The list is emptied before the recorder is installed, so the indexes a test checks start at
    // its own first error. The replaced presenter is kept for the destructor.
    CRecordedErrors() {
        reportedErrors.clear();
        previous = SetErrorPresenter(RecordError);
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT, so the
    // recorder does not stay installed for later tests.
    ~CRecordedErrors() { SetErrorPresenter(previous); }
    ErrorPresenter previous;
};

// A CBT hook that returns nonzero for HCBT_CREATEWND makes the system give up the window, and
// CreateWindow then returns null. Other hook codes go on down the chain unchanged.
LRESULT CALLBACK RefuseCreation(int code, WPARAM wParam, LPARAM lParam) {
    return code == HCBT_CREATEWND ? 1 : CallNextHookEx(nullptr, code, wParam, lParam);
}

// Colours as a 32-bit DIB section reads them, for one pixel of a device context.
COLORREF PixelOf(HDC hdc, int x, int y) {
    // The grab reaches from the origin just far enough to make the wanted pixel its last one: for
    // (21, 6) it is 22 by 7. The bytes at that pixel are taken as red, green, blue.
    const CGrab grab = GrabDC(hdc, x + 1, y + 1);
    const uint8_t* p = grab.At(x, y);
    return RGB(p[0], p[1], p[2]);
}

// A 32-bit memory surface filled with white.
struct CSurface {
    CSurface(int width, int height) : dc(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, with row 0 as the top row.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmap the context came with is remembered, because a bitmap must be out of its
        // device context before it can be deleted.
        previous = SelectObject(dc, bitmap);
        const RECT all = {0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~CSurface() {
        // The order matters: first the old bitmap goes back in, which frees ours for deletion, and
        // the context goes last.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

// White stands for "nothing was drawn here". Both pen colours differ from it and from each other,
// so a single pixel tells which pen, if either, reached it.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kPenAColor = RGB(255, 0, 0);
const COLORREF kPenBColor = RGB(0, 0, 255);

}  // namespace

TEST(ControlWindow, OneClassPerModuleNamedAfterTheTickCountWithTheListedSettings) {
    CParentWindow parent;
    CProbeControl first(parent.Handle(), 40, 30);
    // Both controls are alive at the same time, so equal class names show that the second one used
    // the class the first had registered.
    CProbeControl second(parent.Handle(), 40, 30);
    char firstName[64] = "";
    char secondName[64] = "";
    GetClassNameA(first.Window(), firstName, sizeof firstName);
    GetClassNameA(second.Window(), secondName, sizeof secondName);
    EXPECT_STREQ(firstName, secondName);
    EXPECT_STREQ(firstName, ControlClassName());

    const std::string name = firstName;
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // prefix check.
    ASSERT_EQ(name.rfind("ZLControl_0x", 0), 0u) << name;
    // The prefix "ZLControl_0x" is 12 characters long, so what remains is the hexadecimal number.
    const std::string digits = name.substr(12);
    ASSERT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    // Leading zeros are not allowed, so the number is written unpadded; a lone "0" is the one text
    // that may start with zero.
    EXPECT_TRUE(digits == "0" || digits[0] != '0') << name;
    // The number was read from the tick counter before this line ran, so it may not lie beyond the
    // present count.
    EXPECT_LE(std::strtoul(digits.c_str(), nullptr, 16), GetTickCount());

    const DWORD style = GetClassLongA(first.Window(), GCL_STYLE);
    // The style is compared as a whole, so an added flag fails as well as a missing one.
    // CS_DBLCLKS is what lets the system deliver WM_LBUTTONDBLCLK, which the control has a handler
    // for.
    EXPECT_EQ(style, DWORD(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_GLOBALCLASS));
    // Without a class brush the system erases nothing before a paint.
    EXPECT_EQ(GetClassLongPtrA(first.Window(), GCLP_HBRBACKGROUND), 0);
    EXPECT_EQ(HCURSOR(GetClassLongPtrA(first.Window(), GCLP_HCURSOR)), LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
    // WS_VISIBLE is part of the mask but not of the expected value: a new control starts hidden
    // and has to be shown with Show.
    EXPECT_EQ(GetWindowLongA(first.Window(), GWL_STYLE) & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE),
              WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RECT client;
    GetClientRect(first.Window(), &client);
    EXPECT_EQ(client.right, 40);
    EXPECT_EQ(client.bottom, 30);
}

// No class is left registered, with a window procedure in a module that may be unloaded, once the last
// window of it is gone: neither after its control is deleted nor after the host destroyed the window.
TEST(ControlWindow, TheClassGoesWithItsLastWindow) {
    // The lookup uses the module instance the class belongs to, and GetClassInfo returns zero once
    // no class of that name is registered there.
    auto registered = [](const std::string& name) {
        WNDCLASSA found;
        return GetClassInfoA(static_cast<HINSTANCE>(platform::GetModuleInstance()), name.c_str(), &found) != 0;
    };
    std::string name;
    {
        // Deleting the first control must leave the class alone, since the second still has a
        // window of it. At the closing brace the locals go in reverse order, the second control
        // before its parent, and the class has to go with it.
        CParentWindow parent;
        auto first = std::make_unique<CProbeControl>(parent.Handle(), 20, 20);
        CProbeControl second(parent.Handle(), 20, 20);
        name = ControlClassName();
        first.reset();
        EXPECT_TRUE(registered(name)) << "a window of the class is still there";
    }
    EXPECT_FALSE(registered(name));

    // Here the order is turned round: the parent dies first and takes the child window along,
    // while the control object lives on with a null window.
    auto parent = std::make_unique<CParentWindow>();
    auto orphan = std::make_unique<CProbeControl>(parent->Handle(), 20, 20);
    // The name is read again, because the earlier class is gone and this control had to register a
    // new one, whose number may differ.
    name = ControlClassName();
    parent.reset();
    EXPECT_EQ(orphan->Window(), nullptr);
    orphan.reset();
    EXPECT_FALSE(registered(name));
}

TEST(ControlWindow, AcceptsCreationBeforeAnyControlIsAttached) {
    CParentWindow parent;
    CProbeControl control(parent.Handle(), 20, 20);
    // A bare window of the class has no control: every message takes the default road.
    HWND bare = CreateWindowExA(0, ControlClassName(), "", WS_CHILD, 0, 0, 10, 10, parent.Handle(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    // The class can be used without a CControl behind the window, so the window procedure must
    // cope with finding none attached.
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(SendMessageA(bare, WM_APP, 0, 0), 0);
    CREATESTRUCTA creation = {};
    creation.lpszName = "";
    // WM_NCCREATE arrives while the window is still being made, and an answer of FALSE would make
    // the creation fail. It must be TRUE and must reach no handler, which the empty call list
    // confirms.
    EXPECT_EQ(ControlWindowProc(control.Window(), WM_NCCREATE, 0, LPARAM(&creation)), TRUE);
    EXPECT_TRUE(control.calls.empty());
    // No control owns this window, so the test destroys it itself.
    DestroyWindow(bare);
}

TEST(ControlWindow, RoutesMessagesToTheirHandlers) {
    CParentWindow parent;
    CProbeControl control(parent.Handle(), 50, 40);
    // One case below sends a size of 65535 by 32768; it is to be recorded only, not turned into a
    // back buffer.
    control.resizeForReal = false;
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* handler;  // null: no handler hears it
        intptr_t a;
        intptr_t b;
    };
    // Mouse positions are signed 16-bit values, so -5 and -20 must arrive negative, while sizes
    // are unsigned: 0xFFFF is 65535, not -1. User messages are those from 0x8000 to 0xBFFF, tested
    // at both ends; 0xC000 just above and WM_USER below must reach no handler.
    const Case cases[] = {
        {WM_MOUSEMOVE, 0, Point(-5, -20), "OnMouseMove", -5, -20},
        {WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 12), "OnLButtonDown", 10, 12},
        {WM_LBUTTONUP, 0, Point(-1, 32767), "OnLButtonUp", -1, 32767},
        {WM_LBUTTONDBLCLK, 0, Point(3, 4), "OnLButtonDblClk", 3, 4},
        {WM_RBUTTONDOWN, 0, Point(5, 6), "OnRButtonDown", 5, 6},
        {WM_RBUTTONUP, 0, Point(7, 8), "OnRButtonUp", 7, 8},
        {WM_SIZE, 0, MAKELPARAM(0xFFFF, 0x8000), "OnSize", 0xFFFF, 0x8000},
        {WM_CAPTURECHANGED, 0, LPARAM(parent.Handle()), "OnCaptureChanged", intptr_t(parent.Handle()), 0},
        {0x8000, 9, 0, "OnUserMessage", 0x8000, 9},
        {0xBFFF, 1, 0, "OnUserMessage", 0xBFFF, 1},
        {0xC000, 0, 0, nullptr, 0, 0},
        {WM_USER, 0, 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the size check below proves exactly one handler call for this
        // message and none left from the one before.
        control.calls.clear();
        EXPECT_EQ(SendMessageA(control.Window(), c.message, c.wParam, c.lParam), 0) << std::hex << c.message;
        if (c.handler == nullptr) {
            EXPECT_TRUE(control.calls.empty()) << std::hex << c.message;
            continue;
        }
        ASSERT_EQ(control.calls.size(), 1u) << std::hex << c.message;
        EXPECT_EQ(control.calls[0].handler, c.handler);
        EXPECT_EQ(control.calls[0].a, c.a) << c.handler;
        EXPECT_EQ(control.calls[0].b, c.b) << c.handler;
    }
}

TEST(ControlWindow, LeftPressFirstMovesTheFocusToTheControl) {
    CParentWindow parent;
    CProbeControl control(parent.Handle(), 50, 40);
    control.Show();
    // The focus is put on the parent first, so that finding it on the control afterwards can only
    // come from the press.
    SetFocus(parent.Handle());
    ASSERT_NE(GetFocus(), control.Window());
    SendMessageA(control.Window(), WM_LBUTTONDOWN, MK_LBUTTON, Point(1, 1));
    EXPECT_EQ(GetFocus(), control.Window());
}

TEST(ControlWindow, SizeChangesRemakeTheBackBufferAndRedrawOnlyWhenAsked) {
    CParentWindow parent;
    CProbeControl control(parent.Handle(), 50, 40);
    // The handler is called directly, so the window keeps its size and what changes is the back
    // buffer alone.
    control.OnSize(120, 70);
    EXPECT_EQ(control.BackBuffer()->Width(), 120);
    EXPECT_EQ(control.BackBuffer()->Height(), 70);
    EXPECT_EQ(control.DrawDC(), control.BackBuffer()->MemoryDC());
    BITMAP bitmap;
    // The GDI bitmap is asked for its own size, because the buffer's Width and Height could be
    // updated without the bitmap being remade.
    ASSERT_NE(GetObjectA(control.BackBuffer()->Bitmap(), sizeof bitmap, &bitmap), 0);
    EXPECT_EQ(bitmap.bmWidth, 120);
    EXPECT_EQ(bitmap.bmHeight, 70);
    EXPECT_EQ(control.paints, 0);

    // The same call now has to lead to exactly one Paint, where the earlier resize, made with the
    // flag off, led to none.
    control.SetDrawBackground(true);
    control.OnSize(60, 30);
    EXPECT_EQ(control.paints, 1);
}

TEST(ControlWindow, WithoutAColourManagerNothingIsFilledFramedOrColoured) {
    CParentWindow parent;
    CProbeControl control(parent.Handle(), 30, 20);
    // Both switches are turned on, so the missing colour manager is the one thing left that can
    // hold the drawing back.
    control.SetHasFrame(true);
    control.SetDrawBackground(true);
    const RECT all = {0, 0, 30, 20};
    // The marker is a colour no other step here paints. If it is still there after
    // RenderBackground, nothing was filled.
    HBRUSH marker = CreateSolidBrush(RGB(10, 200, 30));
    FillRect(control.DrawDC(), &all, marker);
    DeleteObject(marker);
    control.RenderBackground();
    EXPECT_EQ(PixelOf(control.DrawDC(), 15, 10), RGB(10, 200, 30));

    // The surface is one pixel larger than the 30 by 20 control on each side, which is the room a
    // frame around it takes.
    CSurface surface(32, 22);
    EXPECT_FALSE(control.PaintFrame(surface.dc));
    EXPECT_EQ(PixelOf(surface.dc, 0, 5), kWhite);
    HDC edit = GetDC(parent.Handle());
    // Each expected value comes from the system's default procedure, called with the same window
    // and device context, so the test needs no fixed result.
    EXPECT_EQ(SendMessageA(control.Window(), WM_CTLCOLOREDIT, WPARAM(edit), 0),
              DefWindowProcA(control.Window(), WM_CTLCOLOREDIT, WPARAM(edit), 0));
    EXPECT_EQ(SendMessageA(control.Window(), WM_CTLCOLORSCROLLBAR, WPARAM(edit), 0),
              DefWindowProcA(control.Window(), WM_CTLCOLORSCROLLBAR, WPARAM(edit), 0));
    ReleaseDC(parent.Handle(), edit);
}

TEST(ControlWindow, ParentThatIsNoWindowAndFailedCreation) {
    CRecordedErrors errors;
    try {
        // The handle names no window, so the constructor has to throw. The failure on the next
        // line is reached only if it returns.
        CProbeControl orphan(reinterpret_cast<HWND>(intptr_t(0x7777)), 10, 10);
        ADD_FAILURE() << "constructed without a parent window";
    } catch (const char* message) {
        EXPECT_STREQ(message, "MakeWindow: IsWindow == False");
    }

    CParentWindow parent;
    // The hook covers this thread alone, and is set after the parent exists because it would
    // refuse that window too. It is removed right after the one creation it is meant for.
    HHOOK hook = SetWindowsHookExA(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
    CProbeControl windowless(parent.Handle(), 10, 10);
    UnhookWindowsHookEx(hook);
    // A count of one also shows that the bad parent above threw without reporting anything, since
    // the list has been filling since the start of the test.
    ASSERT_EQ(reportedErrors.size(), 1u);
    // Only the beginning is compared, as the error code after it depends on the system.
    EXPECT_EQ(reportedErrors[0].rfind("CreateWindowA Failed: 0x", 0), 0u) << reportedErrors[0];
    // A refused window does not make the constructor throw: the control exists with a font but
    // without window or back buffer. The calls that follow must each cope with that.
    EXPECT_EQ(windowless.Window(), nullptr);
    EXPECT_EQ(windowless.BackBuffer(), nullptr);
    EXPECT_NE(windowless.Font(), nullptr);
    windowless.Show();
    windowless.Redraw();
    windowless.OnSize(20, 20);
    windowless.Post(WM_APP, 0, 0);
    EXPECT_EQ(CountControlWindows(parent.Handle()), 0);
}

TEST(ColorManager, LooksColoursUpThroughItsParentsAndSharesTheirObjects) {
    // Two schemes lie one after the other in the parent's array: colour i of scheme s is at s *
    // kColorCount + i. Green tells the source: 1 is the parent's first scheme, 2 its second, 3 the
    // child.
    COLORREF parentColors[2 * ColorManager::kColorCount] = {};
    COLORREF childColors[ColorManager::kColorCount] = {};
    for (int i = 0; i < ColorManager::kColorCount; ++i) {
        parentColors[i] = RGB(i, 1, 0);
        parentColors[ColorManager::kColorCount + i] = RGB(i, 2, 0);
        childColors[i] = RGB(i, 3, 0);
    }
    ColorManager parent(parentColors);
    ColorManager child(childColors, &parent);
    // Inheritance is set for each colour separately: 6 now comes from the parent, while 5 stays
    // the child's own.
    child.SetInherit(6, true);
    EXPECT_EQ(child.GetColor(5), RGB(5, 3, 0));
    EXPECT_EQ(child.GetColor(6), RGB(6, 1, 0));
    // Equal handles show that the child hands out the parent's brush and pen rather than making
    // its own in the same colour.
    EXPECT_EQ(child.GetBrush(6), parent.GetBrush(6));
    EXPECT_EQ(child.GetPen(6), parent.GetPen(6));
    EXPECT_NE(child.GetBrush(5), parent.GetBrush(5));
    LOGBRUSH brush;
    ASSERT_NE(GetObjectA(child.GetBrush(5), sizeof brush, &brush), 0);
    EXPECT_EQ(brush.lbColor, RGB(5, 3, 0));
    // The child keeps no copy of an inherited colour, so a change of scheme in the parent shows at
    // once: colour 6 goes from green 1 to green 2.
    parent.SetScheme(1);
    EXPECT_EQ(child.GetColor(6), RGB(6, 2, 0));
    // Three lookups are tried with an index below the range and one above it. One of the three
    // conditions holds per pass, and each call must throw the same text.
    for (int index : {-1, 46}) {
        for (int operation = 0; operation < 3; ++operation) {
            try {
                if (operation == 0) child.GetColor(index);
                if (operation == 1) child.GetBrush(index);
                if (operation == 2) child.GetPen(index);
                ADD_FAILURE() << "index " << index << " accepted";
            } catch (const char* message) {
                EXPECT_STREQ(message, "ColorManager: Invalid Color Requested");
            }
        }
    }
}

TEST(ControlFrame, StylesPickThePensOfTheSides) {
    struct Case {
        int style;
        COLORREF leftTop;
        COLORREF rightBottom;
    };
    // Style 0 draws all sides with pen B, style 1 uses A for left and top and B for right and
    // bottom, style 2 swaps the two, and style 3 draws nothing.
    const Case cases[] = {{0, kPenBColor, kPenBColor},
                          {1, kPenAColor, kPenBColor},
                          {2, kPenBColor, kPenAColor},
                          {3, kWhite, kWhite}};
    HPEN penA = CreatePen(PS_SOLID, 1, kPenAColor);
    HPEN penB = CreatePen(PS_SOLID, 1, kPenBColor);
    for (const Case& c : cases) {
        // A fresh white surface for each style keeps the lines of the previous one from being
        // taken for its own.
        CSurface surface(12, 9);
        HGDIOBJ before = GetCurrentObject(surface.dc, OBJ_PEN);
        DrawFrameLines(surface.dc, c.style, 12, 9, penA, penB);
        // DrawFrameLines must put the earlier pen back; a pen still selected into a context could
        // not be deleted properly after the loop.
        EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_PEN), before);
        // On a 12 by 9 surface the sides are columns 0 and 11 and rows 0 and 8. The points lie
        // mid-side, away from the corners where two pens meet, and (6, 4) shows the inside stays
        // untouched.
        EXPECT_EQ(PixelOf(surface.dc, 0, 4), c.leftTop) << c.style;
        EXPECT_EQ(PixelOf(surface.dc, 6, 0), c.leftTop) << c.style;
        EXPECT_EQ(PixelOf(surface.dc, 11, 4), c.rightBottom) << c.style;
        EXPECT_EQ(PixelOf(surface.dc, 6, 8), c.rightBottom) << c.style;
        EXPECT_EQ(PixelOf(surface.dc, 6, 4), kWhite) << c.style;
    }
    DeleteObject(penA);
    DeleteObject(penB);
}

TEST(ControlFrame, PaintFrameDrawsColoursSixAndSevenAroundTheClientArea) {
    COLORREF colors[ColorManager::kColorCount] = {};
    colors[6] = kPenAColor;
    colors[7] = kPenBColor;
    ColorManager manager(colors);
    CParentWindow parent;
    CProbeControl control(parent.Handle(), 20, 10);
    control.UseColorManager(&manager);
    control.SetHasFrame(true);
    // For a 20 by 10 control the framed area is 22 by 12, so the right side is column 21 and the
    // bottom row 11.
    CSurface surface(22, 12);
    EXPECT_TRUE(control.PaintFrame(surface.dc));
    EXPECT_EQ(PixelOf(surface.dc, 0, 6), kPenAColor);
    EXPECT_EQ(PixelOf(surface.dc, 10, 0), kPenAColor);
    EXPECT_EQ(PixelOf(surface.dc, 21, 6), kPenBColor);
    EXPECT_EQ(PixelOf(surface.dc, 10, 11), kPenBColor);
    EXPECT_EQ(PixelOf(surface.dc, 10, 6), kWhite);
    // The control lets go of the manager before both locals are destroyed.
    control.UseColorManager(nullptr);
}

TEST(ErrorReporters, FormatTheirTextAndTheFatalOneGivesUpWithoutEndingTheProcess) {
    CRecordedErrors errors;
    ErrorBox("CreateWindowA Failed: 0x%x", 0x57u);
    ErrorBox("%s <%s>", "Can't Create Font", "Verdana");
    // The fatal reporter formats and presents its text like ErrorBox and then throws, so this line
    // adds the third entry to the list.
    EXPECT_THROW(FatalError("Can't Create Font <%s>", "Verdana"), const char*);
    ASSERT_EQ(reportedErrors.size(), 3u);
    EXPECT_EQ(reportedErrors[0], "CreateWindowA Failed: 0x57");
    EXPECT_EQ(reportedErrors[1], "Can't Create Font <Verdana>");
    EXPECT_EQ(reportedErrors[2], "Can't Create Font <Verdana>");
    try {
        FatalError("%d", 1);
    } catch (const char* raised) {
        // What is thrown is the fixed kFatalErrorRaised text, not the formatted message, so a
        // catcher can recognise it whatever the message said.
        EXPECT_STREQ(raised, kFatalErrorRaised);
    }
}

TEST(PictureTransfer, BandsWholePicturesAndTilesLandWhereTheyBelong) {
    CParentWindow parent;
    CProbeControl control(parent.Handle(), 40, 30);
    // Each pixel's colour is made from its position. The largest values, 39 * 6 = 234 and 29 * 8 =
    // 232, still fit a byte, so no two pixels are alike and a shifted copy shows.
    CPicture picture(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.Fill(RGB(x * 6, y * 8, 77), x, y, 1, 1);
    const RECT all = {0, 0, 40, 30};
    HBRUSH marker = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(control.DrawDC(), &all, marker);
    DeleteObject(marker);

    // Ten rows from row 10 on means rows 10 to 19. Rows 9 and 20, just outside, must keep the
    // marker.
    PutRowsToBackBuffer(picture, control.BackBuffer(), 10, 10);
    CGrab grab = GrabDC(control.DrawDC(), 40, 30);
    EXPECT_TRUE(SameRect(grab, picture, 0, 10, 40, 10));
    for (int row : {9, 20}) {
        const uint8_t* p = grab.At(5, row);
        EXPECT_EQ(RGB(p[0], p[1], p[2]), RGB(1, 2, 3)) << "row " << row;
    }

    PutToBackBuffer(picture, control.BackBuffer());
    EXPECT_TRUE(SameRect(GrabDC(control.DrawDC(), 40, 30), picture, 0, 0, 40, 30));

    CPicture tile(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) tile.Fill(RGB(x * 30, y * 40, 5), x, y, 1, 1);
    // The offset is a place within the tile: pixel (x, y) shows tile pixel ((x + 3) % 7, (y + 2) %
    // 5). So (0, 0) shows (3, 2), and (9, 7) shows (5, 4).
    TileIntoBackBuffer(tile, control.BackBuffer(), 3, 2);
    grab = GrabDC(control.DrawDC(), 40, 30);
    // Steps of 7 and 9 do not match the tile's 5 and 7, so the samples fall on different places in
    // the tile instead of the same one over and over.
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 9)
            EXPECT_EQ(std::memcmp(grab.At(x, y), tile.PixelAt((x + 3) % 7, (y + 2) % 5), 3), 0) << x << "," << y;
}
