// The lite container and its controls: redraw clipping, hit tests, mouse routing, list links, backgrounds.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/LiteContainer.h"
#include "gui/LiteControl.h"
#include "tests/editor/EditorTestSupport.h"

using namespace editortest;

namespace {

// Fills its rectangle with its own colour and records what reaches it.
class CProbeLite final : public CLiteControl {
public:
    // The base constructor adds the probe to the container's list, so probes have to be declared
    // after the rig and are then destroyed before the container.
    CProbeLite(CLiteContainer* container, int x, int y, int width, uint32_t color)
        : CLiteControl(container, x, y, width), color(color) {}
    void Draw(CPicture* canvas) override {
        ++draws;
        // Fills the whole control whatever area is being redrawn; keeping the pixels outside that
        // area untouched is left to the canvas clip.
        canvas->Fill(color, x, y, width, height);
    }
    void OnLButtonDown(int px, int py) override { events.push_back("down " + Where(px, py)); }
    void OnLButtonUp(int px, int py) override { events.push_back("up " + Where(px, py)); }
    void OnMouseMove(int px, int py) override { events.push_back("move " + Where(px, py)); }

    static std::string Where(int px, int py) { return std::to_string(px) + "," + std::to_string(py); }

    uint32_t color;
    int draws = 0;
    std::vector<std::string> events;
};

struct CContainerRig {
    CContainerRig() : container(parent.Handle(), 100, 80, nullptr) {}
    // Members are built in declaration order. The parent window has to come before the container,
    // which takes its handle, and it is destroyed after it.
    CParentWindow parent;
    CLiteContainer container;
};

}  // namespace

TEST(LiteContainer, RedrawRectangleIsLimitedToTheContainer) {
    CContainerRig rig;
    CProbeLite corner(&rig.container, 0, 0, 12, 0x0000FF);
    CProbeLite far(&rig.container, 60, 40, 32, 0x00FF00);
    struct Case {
        int x, y, w, h;
        bool redraws;
        // The clip edges are inclusive: a rectangle at x = 90 of width 50 is cut to columns 90 to
        // 99 in a container 100 wide.
        int left, right, top, bottom;
        bool cornerDrawn;
    };
    // A start of -10 with size 20 covers -10 to 9 and keeps 0 to 9. Rectangles wholly outside,
    // such as -30 to -11, and those of zero width must cause no redraw.
    const Case cases[] = {
        {-10, -10, 20, 20, true, 0, 9, 0, 9, true},
        {90, 70, 50, 50, true, 90, 99, 70, 79, false},
        {-30, 5, 20, 5, false, 0, 0, 0, 0, false},
        {5, -30, 5, 20, false, 0, 0, 0, 0, false},
        {10, 10, 0, 5, false, 0, 0, 0, 0, false},
        {5, 20, 10, 10, true, 5, 14, 20, 29, true},  // across the corner control's right edge
    };
    for (const Case& c : cases) {
        // Sets the clip to a known place first. A case that must not redraw is then recognised by
        // the clip still standing at 50, 50.
        rig.container.RedrawRect(50, 50, 1, 1);
        // The previous case may have drawn the corner control, so the count starts again for each
        // case.
        corner.draws = 0;
        rig.container.RedrawRect(c.x, c.y, c.w, c.h);
        const CPicture& canvas = rig.container.Canvas();
        const std::string name = std::to_string(c.x) + "," + std::to_string(c.y);
        if (!c.redraws) {
            EXPECT_EQ(canvas.clipLeft, 50) << name;
            EXPECT_EQ(canvas.clipTop, 50) << name;
            EXPECT_EQ(corner.draws, 0) << name;
            continue;
        }
        EXPECT_EQ(canvas.clipLeft, c.left) << name;
        EXPECT_EQ(canvas.clipRight, c.right) << name;
        EXPECT_EQ(canvas.clipTop, c.top) << name;
        EXPECT_EQ(canvas.clipBottom, c.bottom) << name;
        EXPECT_EQ(corner.draws, c.cornerDrawn ? 1 : 0) << name;
    }
    // Drawn where the rectangle reached, not beyond it.
    rig.container.RedrawRect(-10, -10, 20, 20);
    EXPECT_EQ(rig.container.Canvas().PixelAt(9, 9)[0], 0xFF);
    // The corner control is 12 wide and covers this pixel too, but the clip ended at 9, so the
    // blank grey remains.
    EXPECT_EQ(rig.container.Canvas().PixelAt(10, 10)[0], 160);
}

TEST(LiteContainer, WithoutBackgroundTheCanvasKeepsItsBlankGrey) {
    CContainerRig rig;
    rig.container.RedrawRect(0, 0, 100, 80);
    const uint8_t* pixel = rig.container.Canvas().PixelAt(50, 40);
    EXPECT_EQ(pixel[0], 160);
    EXPECT_EQ(pixel[1], 160);
    EXPECT_EQ(pixel[2], 160);
}

TEST(LiteContainer, PressesGoToTheTopmostActiveControlAndDragsStayWithTheCapturedOne) {
    CContainerRig rig;
    CProbeLite earlier(&rig.container, 10, 10, 40, 0);
    CProbeLite later(&rig.container, 30, 20, 40, 0);
    const HWND window = rig.container.Window();

    // The point lies in both controls, which overlap in columns 30 to 49 and rows 20 to 47. The
    // one added last wins.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(35, 25));
    EXPECT_TRUE(earlier.events.empty());
    ASSERT_EQ(later.events.size(), 1u);
    EXPECT_EQ(later.events[0], "down 35,25");

    later.active = false;
    // With the later control inactive, the press falls through to the one beneath it. A double
    // click arrives as an ordinary press, so quick repeated clicks are not lost.
    SendMessageA(window, WM_LBUTTONDBLCLK, 0, Point(35, 25));
    ASSERT_EQ(earlier.events.size(), 1u);
    EXPECT_EQ(earlier.events[0], "down 35,25");
    // Only the inactive control covers this point, so nothing is hit.
    EXPECT_EQ(rig.container.HitTest(60, 30), nullptr);
    // The control is 38 high and starts at row 10, so row 47 is its last and row 48 is already
    // outside.
    EXPECT_EQ(rig.container.HitTest(10, 47), &earlier);
    EXPECT_EQ(rig.container.HitTest(10, 48), nullptr);

    rig.container.SetCapturedControl(&earlier);
    // Captured input skips the hit test. The point is outside the window, and the negative x must
    // come through with its sign intact.
    SendMessageA(window, WM_MOUSEMOVE, 0, Point(-40, 500));
    SendMessageA(window, WM_LBUTTONUP, 0, Point(-40, 500));
    ASSERT_EQ(earlier.events.size(), 3u);
    EXPECT_EQ(earlier.events[1], "move -40,500");
    EXPECT_EQ(earlier.events[2], "up -40,500");
    rig.container.SetCapturedControl(nullptr);

    earlier.events.clear();
    // With the capture released and no control under the pointer, the earlier control must hear
    // nothing.
    SendMessageA(window, WM_MOUSEMOVE, 0, Point(90, 5));
    EXPECT_TRUE(earlier.events.empty());
}

TEST(LiteControl, IntersectsCountsRightAndBottomAsInside) {
    CContainerRig rig;
    CProbeLite control(&rig.container, 10, 20, 32, 0);  // columns 10..41, rows 20..57
    struct Case {
        int left, top, right, bottom;
        bool overlaps;
    };
    // The edges count as inside, so a rectangle ending at column 10 overlaps and one ending at 9
    // does not. In the case of the column across the control no corner of either rectangle lies
    // inside the other, so testing corners alone would not be enough.
    const Case cases[] = {
        {0, 0, 10, 20, true},      // corner pixel
        {41, 57, 60, 60, true},    // opposite corner pixel
        {0, 0, 9, 100, false},     // left of it
        {42, 0, 80, 100, false},   // right of it
        {0, 58, 80, 90, false},    // below it
        {0, 0, 80, 19, false},     // above it
        {20, 30, 25, 35, true},    // inside it
        {0, 0, 99, 79, true},      // around it
        {20, 0, 25, 79, true},     // a column across it
        {20, 0, 25, 19, false},    // a column above it
    };
    for (const Case& c : cases)
        EXPECT_EQ(control.Intersects(c.left, c.top, c.right, c.bottom), c.overlaps)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
}

TEST(LiteControl, JoinsTheEndOfTheListAndLeavesItFromAnywhere) {
    CContainerRig rig;
    // Held by unique_ptr so that each control can be destroyed at a chosen moment, in an order
    // other than the reverse of creation.
    auto first = std::make_unique<CProbeLite>(&rig.container, 0, 0, 10, 0);
    auto second = std::make_unique<CProbeLite>(&rig.container, 0, 0, 10, 0);
    auto third = std::make_unique<CProbeLite>(&rig.container, 0, 0, 10, 0);
    EXPECT_EQ(rig.container.FirstControl(), first.get());
    EXPECT_EQ(first->next, second.get());
    EXPECT_EQ(third->prev, second.get());
    // No height was given to the constructor; the base class sets 38 whatever the width.
    EXPECT_EQ(second->height, 38);
    EXPECT_TRUE(second->visible && second->active);

    // Removing the middle control has to relink both neighbours; a pointer left behind would lead
    // to freed memory.
    second.reset();
    EXPECT_EQ(first->next, third.get());
    EXPECT_EQ(third->prev, first.get());
    // Removing the head must also move the container's own first pointer and clear the new head's
    // prev.
    first.reset();
    EXPECT_EQ(rig.container.FirstControl(), third.get());
    EXPECT_EQ(third->prev, nullptr);
    third.reset();
    EXPECT_EQ(rig.container.FirstControl(), nullptr);
}

TEST(LiteContainer, RefusesABackgroundOfAnotherSizeOrWithAlpha) {
    CParentWindow parent;
    CPicture small(99, 80);
    // This picture has the right size, so the alpha flag alone must cause the refusal.
    CPicture withAlpha(100, 80);
    withAlpha.hasAlpha = true;
    // Four bytes per pixel, zeroed; the picture takes ownership of the buffer.
    withAlpha.pixels.reset(new uint8_t[100 * 80 * 4]());
    for (CPicture* background : {&small, &withAlpha}) {
        try {
            // The refusal is thrown from the constructor as a plain string, so the handler has to
            // catch a const char pointer.
            CLiteContainer container(parent.Handle(), 100, 80, background);
            ADD_FAILURE() << "background accepted";
        } catch (const char* message) {
            EXPECT_STREQ(message, "CLiteContainer : Invalid Background Picture");
        }
    }
    // The destructor does not run for an object whose constructor threw, so a refused container
    // must not leave a window behind on the parent.
    EXPECT_EQ(CountControlWindows(parent.Handle()), 0);
}
