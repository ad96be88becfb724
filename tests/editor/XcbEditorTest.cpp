// The drum kit editor on X11: a child of the host's window, its pixels, turning knobs with X events, and
// its life with the host.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "drumkit/DrumKitGUI.h"
#include "drumkit/KnobLayout.h"
#include "gui/LiteKnob.h"
#include "plugin/ModuleEntry.h"
#include "tests/editor/XcbTestSupport.h"

using namespace editortest;

namespace {

// Checks the editor through a real X server: the tests send events and read pixels over their own
// connection, and the editor picks the events up during idle calls. The XcbEditor tests hold the
// kit directly and can look at its canvas, knobs and back buffer. The XcbPluginEditor tests see
// what a VST host sees, an AEffect driven through its dispatcher, with RecordingHost collecting
// the automations. Synchronise before asking the server for windows, or requests still under way
// may be missed.
const int kHighTomTune = 18;  // knob at (276, 240)
const int kRideDecay = 37;    // knob at (444, 328)
const int kSnareSnappy = 9;   // knob at (196, 152)

// The member order matters: the parent window must exist before the kit opens an editor in it, and
// `editor` is initialised last, from the finished kit. Destruction runs backwards, so the kit goes
// while its parent window is still there.
struct CEditorRig {
    CEditorRig() : editor(kit.Open(parent.Handle())) { IdleEditor(kit.kit); }
    CParentWindow parent;
    CKitRig kit;
    CDrumKitGUI* editor;
};

// Magenta is the colour the tests fill with beforehand; a pixel that still has it has not been
// painted since.
bool IsMarker(const CGrab& grab, int x, int y) {
    const uint8_t* p = grab.At(x, y);
    return p[0] == 255 && p[1] == 0 && p[2] == 255;
}

// Asks glibc's allocator instead of counting operator new, so blocks that C libraries such as xcb
// take with malloc are included.
size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

TEST(XcbEditor, OpensAsAMappedChildOfTheHostsWindowWithTwentySevenKnobs) {
    CEditorRig rig;
    ASSERT_NE(rig.editor, nullptr);
    ASSERT_NE(rig.editor->Window(), 0u);
    EXPECT_EQ(ChildrenOf(rig.parent.Id()), std::vector<xcb_window_t>{rig.editor->Window()});
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(TestConnection(), xcb_get_geometry(TestConnection(), rig.editor->Window()), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->x, 0);
    EXPECT_EQ(geometry->y, 0);
    EXPECT_EQ(geometry->width, kEditorWidth);
    EXPECT_EQ(geometry->height, kEditorHeight);
    // xcb replies are malloc'd and belong to the caller.
    free(geometry);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        TestConnection(), xcb_get_window_attributes(TestConnection(), rig.editor->Window()), nullptr);
    ASSERT_NE(attributes, nullptr);
    // Viewable means that the window and all its ancestors are mapped; under an unmapped parent it
    // would be unviewable.
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
    free(attributes);
    int knobs = 0;
    // Knob gives null for a parameter that has no knob, so each comparison adds 0 or 1.
    for (int i = 0; i < kParameterCount; ++i) knobs += rig.editor->Knob(i) != nullptr;
    EXPECT_EQ(knobs, 27);
    EXPECT_EQ(rig.kit.kit.CreateGUI(reinterpret_cast<WindowHandle>(uintptr_t(0x3fffff7))), nullptr)
        << "no editor in a parent that is no window";
}

TEST(XcbEditor, TheWindowShowsTheBackgroundWithEveryKnobAtItsValue) {
    CEditorRig rig;
    // Spreads the values over 0, 1/6, up to 1, so both ends occur and neighbouring parameters
    // differ; a knob showing its neighbour's value would be noticed.
    for (int i = 0; i < kParameterCount; ++i) rig.kit.kit.SetParameter(i, (i % 7) / 6.0);
    const auto expected = ExpectedEditor(rig.kit.kit, rig.kit.info);
    EXPECT_TRUE(SameRect(rig.editor->Canvas(), *expected, 0, 0, kEditorWidth, kEditorHeight));
    EXPECT_TRUE(SameRect(GrabEditorWindow(rig.editor), *expected, 0, 0, kEditorWidth, kEditorHeight));
    // Covered and uncovered again, it paints itself at the next idle call.
    FillDrawable(rig.editor->Window(), kEditorWidth, kEditorHeight, 255, 0, 255);
    // The 1 asks for Expose events, and a width and height of 0 reach to the window's edges. That
    // event is what makes the editor repaint.
    xcb_clear_area(TestConnection(), 1, rig.editor->Window(), 0, 0, 0, 0);
    Sync(TestConnection());
    IdleEditor(rig.kit.kit);
    EXPECT_TRUE(SameRect(GrabEditorWindow(rig.editor), *expected, 0, 0, kEditorWidth, kEditorHeight));
}

TEST(XcbEditor, AParameterChangeRedrawsOnlyItsKnobsRectangle) {
    CEditorRig rig;
    // Window and back buffer are both marked, so each can show separately which pixels the change
    // touched.
    FillDrawable(rig.editor->Window(), kEditorWidth, kEditorHeight, 255, 0, 255);
    FillDrawable(rig.editor->BackBuffer()->Pixmap(), kEditorWidth, kEditorHeight, 255, 0, 255);
    rig.kit.kit.SetParameter(kRideDecay, 0.25);
    // 0.25 of 60 steps is frame 15.
    const auto expected = ExpectedKnobScene(rig.kit.info, 444, 328, 15);
    EXPECT_TRUE(SameRect(rig.editor->Canvas(), *expected, 444, 328, kKnobWidth, kKnobHeight));

    const CGrab window = GrabEditorWindow(rig.editor);
    EXPECT_TRUE(SameRect(window, *expected, 444, 328, kKnobWidth, kKnobHeight));
    // The knob covers columns 444 to 475 and rows 328 to 365. The first four points lie one pixel
    // outside its left, right, top and bottom edges, the last in the far corner.
    for (auto [x, y] : {std::pair{443, 340}, {476, 340}, {460, 327}, {460, 366}, {0, 0}})
        EXPECT_TRUE(IsMarker(window, x, y)) << x << "," << y;
    // Only the knob's rows went into the back buffer.
    const CGrab backBuffer = GrabDrawable(rig.editor->BackBuffer()->Pixmap(), kEditorWidth, kEditorHeight);
    // The back buffer receives whole rows, wider than the knob, although the window changes in the
    // knob's rectangle alone.
    EXPECT_TRUE(SameRect(backBuffer, rig.editor->Canvas(), 0, 328, kEditorWidth, kKnobHeight));
    for (int x : {0, 250, 503}) {
        EXPECT_TRUE(IsMarker(backBuffer, x, 327)) << x;
        EXPECT_TRUE(IsMarker(backBuffer, x, 366)) << x;
    }
}

TEST(XcbEditor, DraggingWithXEventsTurnsTheKnobByTheDragLaw) {
    CEditorRig rig;
    const xcb_window_t window = rig.editor->Window();
    const CLiteKnob& knob = *rig.editor->Knob(kHighTomTune);
    const int x = knob.x + 16;
    const int y = knob.y + 19;
    // `rowsUp` counts from the press, not from the previous move. So 99 after 150 gives 59 steps
    // (59.4 cut off), and a single row gives 0.6 of a step, which leaves the value at 0.
    struct Move {
        int rowsUp;
        double value;
    };
    // 100 rows for the whole range, in steps of 1/60 counted from the press, the travel divided in single
    // precision (35 rows give 20 steps), limited at both ends.
    const Move moves[] = {{1, 0.0}, {2, 1.0 / 60}, {35, 20.0 / 60}, {50, 0.5}, {150, 1.0}, {99, 59.0 / 60},
                          {-40, 0.0}};
    rig.kit.kit.SetParameter(kHighTomTune, 0.0);
    // Cleared after the parameter is set, so that the list holds reports from the drag alone.
    rig.kit.host.automations.clear();
    SendPress(window, x, y);
    IdleEditor(rig.kit.kit);
    EXPECT_TRUE(knob.dragging);
    size_t reports = 0;
    double last = 0.0;
    for (const Move& move : moves) {
        SendMove(window, x, y - move.rowsUp);
        IdleEditor(rig.kit.kit);
        EXPECT_EQ(rig.kit.kit.GetParameter(kHighTomTune), move.value) << move.rowsUp;
        EXPECT_EQ(knob.value, move.value) << move.rowsUp;
        // A move that leaves the value alone must not be reported. The first move stays at 0.0, so
        // the list is still empty then and back() has to wait; the seven moves make six reports.
        if (move.value != last) ++reports;
        last = move.value;
        ASSERT_EQ(rig.kit.host.automations.size(), reports) << move.rowsUp;
        if (reports > 0) {
            EXPECT_EQ(rig.kit.host.automations.back().index, kHighTomTune);
            EXPECT_EQ(rig.kit.host.automations.back().value, move.value);
        }
        const auto expected = ExpectedKnobScene(rig.kit.info, knob.x, knob.y, knob.Frame());
        EXPECT_TRUE(SameRect(GrabEditorWindow(rig.editor), *expected, knob.x, knob.y, kKnobWidth, kKnobHeight));
    }
    // Moves far outside the window still turn it (the pointer is the editor's until the release).
    SendMove(window, -80, y - 300);
    IdleEditor(rig.kit.kit);
    EXPECT_EQ(knob.value, 1.0);
    SendRelease(window, -80, y - 300);
    IdleEditor(rig.kit.kit);
    EXPECT_FALSE(knob.dragging);
    const size_t afterRelease = rig.kit.host.automations.size();
    // If the drag were still on, 60 rows below the press would lower the value and add a report.
    SendMove(window, x, y + 60);
    IdleEditor(rig.kit.kit);
    EXPECT_EQ(rig.kit.host.automations.size(), afterRelease) << "a move after the release turned it";
}

TEST(XcbEditor, OpeningAgainReplacesTheEditorAndItsWindow) {
    CEditorRig rig;
    const xcb_window_t first = rig.editor->Window();
    // Opens without closing first: the kit itself has to take down the editor it already has.
    CDrumKitGUI* second = rig.kit.Open(rig.parent.Handle());
    ASSERT_NE(second, nullptr);
    Sync(TestConnection());
    // The new connection may be given the old one's ids again; only one window is left either way.
    if (second->Window() != first) {
        EXPECT_FALSE(WindowExists(first));
    }
    EXPECT_EQ(ChildrenOf(rig.parent.Id()), std::vector<xcb_window_t>{second->Window()});
    EXPECT_EQ(rig.kit.kit.Editor(), second);
}

// The host destroys its window first, then goes on calling idle, or never again before the kit goes.
TEST(XcbEditor, AfterTheHostDestroysItsWindowTheEditorFollowsInItsCanvasOnly) {
    for (bool idleAfterwards : {true, false}) {
        // Held by pointer so that the window can go before the kit, which otherwise would be
        // destroyed first.
        auto first = std::make_unique<CParentWindow>();
        CKitRig kit;
        CDrumKitGUI* editor = kit.Open(first->Handle());
        ASSERT_NE(editor, nullptr);
        // The X server destroys the editor's window along with its parent, without the kit being
        // told.
        first.reset();
        if (idleAfterwards) {
            // The idle call is where the editor learns of the loss and gives up its window and
            // back buffer.
            IdleEditor(kit.kit);
            EXPECT_EQ(editor->Window(), 0u);
            EXPECT_EQ(editor->BackBuffer(), nullptr);
        }
        // In the second round the editor has had no idle call since its window went, so this
        // change reaches it while it may still hold the old window id.
        kit.kit.SetParameter(kRideDecay, 1.0);
        IdleEditor(kit.kit);
        const auto expected = ExpectedKnobScene(kit.info, 444, 328, 60);
        EXPECT_TRUE(SameRect(editor->Canvas(), *expected, 444, 328, kKnobWidth, kKnobHeight));

        // Declared after the kit, so it is destroyed before it: each round also ends with the kit
        // going after its parent window, with no idle call between.
        CParentWindow second;
        CDrumKitGUI* reopened = kit.Open(second.Handle());
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(ChildrenOf(second.Id()).size(), 1u);
        // The new editor takes its knob positions from the kit, so the value set while no window
        // existed shows here.
        EXPECT_EQ(reopened->Knob(kRideDecay)->Frame(), 60);
    }
}

namespace {

intptr_t Dispatch(AEffect* effect, int32_t opcode, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0);
}

// Idle calls, as a host's timer gives them, until the host has seen `count` automations.
void IdleUntil(AEffect* effect, size_t count) {
    // The limit turns a missing automation into a failed check in the caller instead of a hang.
    // The loop body runs before the test, so there is at least one idle call even if the count is
    // already reached.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do Dispatch(effect, effEditIdle);
    while (hostAutomations.size() < count && std::chrono::steady_clock::now() < end);
}
}  // namespace

TEST(XcbPluginEditor, ATurnIsReportedToTheHostForItsOwnInstance) {
    CModuleEntry entry;
    // This instance gets no editor and no change; its value is read later to show that the turn
    // stayed with the other one.
    AEffect* other = entry.CreateInstance(RecordingHost);
    AEffect* effect = entry.CreateInstance(RecordingHost);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->flags, 0x1111);
    CParentWindow parent;
    // The plug-in stores a pointer to its own rectangle here, so there is nothing to free.
    ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(effect, effEditGetRect, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, kEditorWidth);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    Dispatch(effect, effEditOpen, parent.Handle());
    const std::vector<xcb_window_t> children = ChildrenOf(parent.Id());
    ASSERT_EQ(children.size(), 1u);

    effect->setParameter(effect, kSnareSnappy, 0.0f);
    hostAutomations.clear();
    const int x = kKnobLayout[kSnareSnappy].x + 16;
    const int y = kKnobLayout[kSnareSnappy].y + 19;
    SendPress(children[0], x, y);
    SendMove(children[0], x, y - 25);
    SendMove(children[0], x, y - 50);
    SendRelease(children[0], x, y - 50);
    // From 0, 25 rows up make 15 of 60 steps, 0.25, and 50 rows make 0.5. The press and the
    // release change no value, so two reports are due from the four events.
    IdleUntil(effect, 2);
    ASSERT_EQ(hostAutomations.size(), 2u);
    EXPECT_EQ(hostAutomations[0].effect, effect);
    EXPECT_EQ(hostAutomations[0].index, kSnareSnappy);
    EXPECT_EQ(hostAutomations[0].value, 0.25f);
    EXPECT_EQ(hostAutomations[1].effect, effect);
    EXPECT_EQ(hostAutomations[1].value, 0.5f);
    EXPECT_EQ(other->getParameter(other, kSnareSnappy), 0.8f);

    // Closed, and the window destroyed, while the knob is still held and moving.
    SendPress(children[0], x, y);
    SendMove(children[0], x, y - 10);
    IdleUntil(effect, 3);
    Dispatch(effect, effEditClose);
    SendMove(children[0], x, y - 20);
    parent.Destroy();
    IdleUntil(effect, 4);
    EXPECT_EQ(effect->getParameter(effect, kSnareSnappy), 0.7f) << "the move sent before the window went";
    // With the window gone, parameters must still take values and idle calls must still return.
    effect->setParameter(effect, kSnareSnappy, 1.0f);
    Dispatch(effect, effEditIdle);
    EXPECT_EQ(effect->getParameter(effect, kSnareSnappy), 1.0f);
    Dispatch(effect, effClose);
    Dispatch(other, effClose);
}

// The audio thread keeps changing parameters while the host closes and reopens the editor.
TEST(XcbPluginEditor, ClosingAndReopeningWhileAKnobMovesIsSafe) {
    CModuleEntry entry;
    AEffect* effect = entry.CreateInstance(RecordingHost);
    ASSERT_NE(effect, nullptr);
    CParentWindow parent;
    std::atomic<bool> done{false};
    // The thread uses `effect` and `done` by reference, so it must be joined before they go. No
    // ASSERT stands between here and the join: its early return would destroy a running
    // std::thread, which ends the program. The values run from 0 to 1 in 61 steps, so the knob
    // keeps changing frame.
    std::thread audio([&] {
        for (int i = 0; !done; ++i) effect->setParameter(effect, kRideDecay, (i % 61) / 60.0f);
    });
    for (int i = 0; i < 30; ++i) {
        Dispatch(effect, effEditOpen, parent.Handle());
        Dispatch(effect, effEditIdle);
        Dispatch(effect, effEditClose);
    }
    // One more open while the other thread is still writing; the thread is stopped afterwards, so
    // the window count below is taken at rest.
    Dispatch(effect, effEditOpen, parent.Handle());
    done = true;
    audio.join();
    effect->setParameter(effect, kRideDecay, 1.0f);
    Sync(TestConnection());
    EXPECT_EQ(ChildrenOf(parent.Id()).size(), 1u);
    Dispatch(effect, effEditClose);
    Dispatch(effect, effClose);
    Sync(TestConnection());
    // The parent window still exists here, so an empty list means the plug-in removed its window
    // itself.
    EXPECT_TRUE(ChildrenOf(parent.Id()).empty());
}

TEST(XcbPluginEditor, AHundredOpensAndClosesLeaveNoWindowAndNoGrowth) {
    CModuleEntry entry;
    AEffect* effect = entry.CreateInstance(RecordingHost);
    ASSERT_NE(effect, nullptr);
    CParentWindow parent;
    size_t heapAfterFirst = 0;
    for (int i = 0; i < 100; ++i) {
        Dispatch(effect, effEditOpen, parent.Handle());
        Dispatch(effect, effEditIdle);
        Dispatch(effect, effEditClose);
        // Measured after one full cycle, so one-time allocations and the editor that stays behind
        // are already in the baseline.
        if (i == 0) heapAfterFirst = HeapInUse();
    }
    Sync(TestConnection());
    EXPECT_EQ(ChildrenOf(parent.Id()).size(), 1u) << "the last editor stays until the instance goes";
    // Each cycle makes and frees a whole editor (a connection, a canvas of 600 KB); what stays must not grow.
    EXPECT_LT(HeapInUse(), heapAfterFirst + 64 * 1024);
    // Ends the instance and with it the editor kept since the last close; `effect` must not be
    // used after this.
    Dispatch(effect, effClose);
    Sync(TestConnection());
    EXPECT_TRUE(ChildrenOf(parent.Id()).empty());
}
