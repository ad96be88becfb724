// The drum kit editor: its knobs, their frames, turning them with the mouse, redraws, and its life with the host.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "drumkit/DrumKitGUI.h"
#include "drumkit/KnobLayout.h"
#include "gui/BackBuffer.h"
#include "gui/ErrorReporting.h"
#include "gui/LiteKnob.h"
#include "plugin/ModuleEntry.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/LiveAllocations.h"

using namespace editortest;

namespace {

// These are parameter numbers, which also serve as indexes into kKnobLayout and as the argument of
// Knob.
const int kHighTomTune = 18;  // knob at (276, 240)
const int kRideDecay = 37;    // knob at (444, 328)
const int kBassTune = 0;      // knob at (28, 64)
const int kSnareSnappy = 9;   // knob at (196, 152)

// The order of the members matters: the editor is opened from the kit in the parent window, so
// both must exist first. At the end the kit goes before the parent. The editor pointer is not
// owned, and opening again through the kit makes it stale.
struct CEditorRig {
    CEditorRig() : editor(kit.Open(parent.Handle())) { PumpMessages(); }
    CParentWindow parent;
    CKitRig kit;
    CDrumKitGUI* editor;
};

// The sizes are halved as integers: a knob 32 wide at x 444 has its centre at 460.
int CentreX(const CLiteKnob& knob) { return knob.x + knob.width / 2; }
int CentreY(const CLiteKnob& knob) { return knob.y + knob.height / 2; }

// Sent messages are handled before SendMessage returns, so a test can check the result on its next
// line without pumping. The move carries MK_LBUTTON, as it would while the button is held.
void Press(HWND window, int x, int y) { SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y)); }
void MoveTo(HWND window, int x, int y) { SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y)); }
void Release(HWND window, int x, int y) { SendMessageA(window, WM_LBUTTONUP, 0, Point(x, y)); }

// The recorder has no object to write into, so a test that installs it must empty this list itself
// first.
std::vector<std::string> reportedErrors;
void RecordError(const char* text) { reportedErrors.push_back(text); }

}  // namespace

TEST(DrumKitEditor, MakesTwentySevenKnobsAtTheirPlaces) {
    CEditorRig rig;
    ASSERT_NE(rig.editor, nullptr);
    // These 11 parameters have no knob, and the other 27 do. Knob must return null for them rather
    // than some neighbour.
    const std::set<int> withoutKnob = {2, 7, 12, 16, 20, 23, 25, 27, 30, 33, 36};
    int knobs = 0;
    // The editor's linked list is walked alongside the parameter numbers, which proves that its
    // knobs are chained in parameter order.
    const CLiteControl* listed = rig.editor->FirstControl();
    for (int i = 0; i < kParameterCount; ++i) {
        CLiteKnob* knob = rig.editor->Knob(i);
        if (withoutKnob.count(i) != 0) {
            EXPECT_EQ(knob, nullptr) << i;
            continue;
        }
        ASSERT_NE(knob, nullptr) << i;
        ++knobs;
        EXPECT_EQ(knob, listed) << "list order at " << i;
        // If the list is too short the walk stays at null, and the comparisons fail instead of the
        // test crashing.
        listed = listed != nullptr ? listed->next : nullptr;
        EXPECT_EQ(knob->x, kKnobLayout[i].x);
        EXPECT_EQ(knob->y, kKnobLayout[i].y);
        EXPECT_EQ(knob->width, kKnobWidth);
        EXPECT_EQ(knob->height, kKnobHeight);
        EXPECT_EQ(knob->frameCount, 61);
        EXPECT_EQ(knob->parameter, i);
        EXPECT_EQ(knob->value, rig.kit.kit.GetParameter(i));
    }
    EXPECT_EQ(knobs, 27);
    // The list must end with the last knob, so it holds no further control.
    EXPECT_EQ(listed, nullptr);
    // Numbers outside the parameters, on either side, give null as well.
    EXPECT_EQ(rig.editor->Knob(38), nullptr);
    EXPECT_EQ(rig.editor->Knob(-1), nullptr);

    EXPECT_TRUE(IsWindowVisible(rig.editor->Window()));
    EXPECT_EQ(GetParent(rig.editor->Window()), rig.parent.Handle());
    RECT client;
    GetClientRect(rig.editor->Window(), &client);
    EXPECT_EQ(client.right, kEditorWidth);
    EXPECT_EQ(client.bottom, kEditorHeight);
    // The four values start at -1, so a side that GetGUIRect failed to write would be noticed.
    short top = -1, left = -1, right = -1, bottom = -1;
    EXPECT_TRUE(rig.kit.kit.GetGUIRect(&top, &left, &right, &bottom));
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, kEditorWidth);
    EXPECT_EQ(bottom, kEditorHeight);
}

TEST(DrumKitEditor, KnobsShowTheFrameOfTheirValueInCanvasBackBufferAndWindow) {
    CEditorRig rig;
    // With 61 frames the frame is the value times 60, cut down to a whole number: 0.999 * 60 =
    // 59.94 gives 59, and only a full 1.0 reaches frame 60.
    struct Case {
        double value;
        int frame;
    };
    // Outside 0..1 (a host may store anything finite) the knob shows the nearest end.
    const Case cases[] = {{0.0, 0}, {0.5, 30}, {0.999, 59}, {1.0, 60}, {1.7, 60}, {-0.3, 0}};
    const CLiteKnob& knob = *rig.editor->Knob(kRideDecay);
    for (const Case& c : cases) {
        rig.kit.kit.SetParameter(kRideDecay, c.value);
        PumpMessages();
        // The knob keeps the value as it was set, even 1.7 or -0.3; only the choice of the frame
        // is limited to the ends.
        EXPECT_EQ(knob.value, c.value);
        EXPECT_EQ(knob.Frame(), c.frame) << c.value;
        const auto expected = ExpectedKnobScene(rig.kit.info, knob.x, knob.y, c.frame);
        // The same picture is checked at its three stations, canvas, back buffer and window, so a
        // failure tells which of the copies went wrong.
        EXPECT_TRUE(SameRect(rig.editor->Canvas(), *expected, knob.x, knob.y, kKnobWidth, kKnobHeight)) << c.value;
        const CGrab backBuffer = GrabDC(rig.editor->DrawDC(), kEditorWidth, kEditorHeight);
        EXPECT_TRUE(SameRect(backBuffer, *expected, knob.x, knob.y, kKnobWidth, kKnobHeight)) << c.value;
        const CGrab window = GrabDC(rig.editor->WindowDC(), kEditorWidth, kEditorHeight);
        EXPECT_TRUE(SameRect(window, *expected, knob.x, knob.y, kKnobWidth, kKnobHeight)) << c.value;
    }
    // Every other knob shows its own value over the background.
    const CLiteKnob& bassTune = *rig.editor->Knob(kBassTune);
    const auto bass = ExpectedKnobScene(rig.kit.info, bassTune.x, bassTune.y, 60);
    EXPECT_TRUE(SameRect(rig.editor->Canvas(), *bass, 0, 0, kEditorWidth, 60));
}

TEST(DrumKitEditor, DraggingTurnsTheKnobInStepsOfTheStrip) {
    CEditorRig rig;
    const HWND window = rig.editor->Window();
    const CLiteKnob& knob = *rig.editor->Knob(kHighTomTune);
    const int x = CentreX(knob);
    const int pressY = CentreY(knob);
    // The rows are counted from where the button went down, not from the previous move; a negative
    // count is below that point.
    struct Move {
        int rowsUp;
        double value;  // after the move
        bool reported;
    };
    struct Drag {
        const char* name;
        std::vector<Move> moves;
    };
    // A hundred rows make a full turn, cut down to steps of 1/60: one row is 0.6 of a step and
    // changes nothing, two are 1.2 and give one step. Going past the end is not forgotten: after
    // 150 rows the knob stays at 1.0 until the pointer is back at 99, which is 59.4 steps and
    // gives 59/60.
    const Drag drags[] = {
        {"50 rows up", {{50, 0.5, true}}},
        {"one row: no step", {{1, 0.0, false}}},
        {"two rows: one step", {{2, 1.0 / 60, true}}},
        {"35 rows: 20 steps in single precision", {{35, 20.0 / 60, true}}},
        {"down from the bottom", {{-30, 0.0, false}}},
        {"sideways", {{0, 0.0, false}}},
        {"past the top and back",
         {{150, 1.0, true}, {120, 1.0, false}, {100, 1.0, false}, {99, 59.0 / 60, true}, {-40, 0.0, true},
          {-80, 0.0, false}, {2, 1.0 / 60, true}}},
    };
    for (const Drag& drag : drags) {
        // Each drag starts from zero, and the list is emptied after that change, so only reports
        // made by the drag are counted.
        rig.kit.kit.SetParameter(kHighTomTune, 0.0);
        rig.kit.host.automations.clear();
        Press(window, x, pressY);
        EXPECT_TRUE(knob.dragging) << drag.name;
        EXPECT_EQ(GetCapture(), window) << drag.name;
        size_t reports = 0;
        for (const Move& move : drag.moves) {
            // For a move of zero rows the pointer goes 40 pixels sideways, so there is a real
            // movement that must not turn the knob.
            MoveTo(window, x + (move.rowsUp == 0 ? 40 : 0), pressY - move.rowsUp);
            EXPECT_EQ(rig.kit.kit.GetParameter(kHighTomTune), move.value) << drag.name << ", " << move.rowsUp;
            EXPECT_EQ(knob.value, move.value) << drag.name;
            // A move that leaves the value as it was must not reach the host. The running count is
            // compared after every move, so an extra report fails as well as a missing one.
            if (move.reported) {
                ++reports;
                ASSERT_EQ(rig.kit.host.automations.size(), reports) << drag.name;
                EXPECT_EQ(rig.kit.host.automations.back().machine, &rig.kit.kit);
                EXPECT_EQ(rig.kit.host.automations.back().index, kHighTomTune);
                EXPECT_EQ(rig.kit.host.automations.back().value, move.value);
            }
            EXPECT_EQ(rig.kit.host.automations.size(), reports) << drag.name << ", " << move.rowsUp;
        }
        Release(window, x, pressY);
        EXPECT_FALSE(knob.dragging);
        EXPECT_EQ(rig.editor->CapturedControl(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        // With the button up, a move of 60 rows would be 36 steps if the drag were still on, so an
        // unchanged count shows that it has ended.
        const size_t afterRelease = rig.kit.host.automations.size();
        MoveTo(window, x, pressY - 60);
        EXPECT_EQ(rig.kit.host.automations.size(), afterRelease) << "a move after the release turned it";
    }
}

TEST(DrumKitEditor, ADragFollowsThePointerOutsideTheKnobAndTheWindow) {
    CEditorRig rig;
    const HWND window = rig.editor->Window();
    const CLiteKnob& knob = *rig.editor->Knob(kBassTune);
    rig.kit.kit.SetParameter(kBassTune, 0.0);
    Press(window, CentreX(knob), CentreY(knob));
    // Over the next knob: still this one.
    MoveTo(window, rig.editor->Knob(1)->x + 5, CentreY(knob) - 30);
    // Thirty rows are 18 steps, and 18/60 is 0.3. The neighbour under the pointer keeps its 1.0,
    // because the pressed knob holds the drag.
    EXPECT_EQ(rig.kit.kit.GetParameter(kBassTune), 0.3);
    EXPECT_EQ(rig.kit.kit.GetParameter(1), 1.0);
    // Left of and above the window, as a captured mouse reports it.
    MoveTo(window, -50, CentreY(knob) - 100);
    // Guards the test itself: the position must really be above the window, so that the move
    // carries a negative y. From the centre at 83 it is -17.
    EXPECT_LT(CentreY(knob) - 100, 0);
    EXPECT_EQ(rig.kit.kit.GetParameter(kBassTune), 1.0);
    Release(window, -50, -50);
}

TEST(DrumKitEditor, ADoubleClickStartsANewDragFromTheCurrentValue) {
    CEditorRig rig;
    const HWND window = rig.editor->Window();
    const CLiteKnob& knob = *rig.editor->Knob(kHighTomTune);
    rig.kit.kit.SetParameter(kHighTomTune, 0.0);
    Press(window, CentreX(knob), CentreY(knob));
    MoveTo(window, CentreX(knob), CentreY(knob) - 50);
    Release(window, CentreX(knob), CentreY(knob) - 50);
    // In a quick second click the system sends this message in place of another WM_LBUTTONDOWN, so
    // it has to start a drag too, or the second press would do nothing.
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(CentreX(knob), CentreY(knob)));
    EXPECT_TRUE(knob.dragging);
    // The new drag takes up the value the first one left, not the zero that one had started from.
    EXPECT_EQ(knob.dragStartValue, 0.5);
    // Ten rows are 6 steps, added to the 30 steps of the starting 0.5, which makes 36/60.
    MoveTo(window, CentreX(knob), CentreY(knob) - 10);
    EXPECT_EQ(rig.kit.kit.GetParameter(kHighTomTune), 36.0 / 60);
    Release(window, CentreX(knob), CentreY(knob) - 10);
}

TEST(DrumKitEditor, AParameterChangeRedrawsOnlyItsKnobsRectangle) {
    CEditorRig rig;
    const RECT all = {0, 0, kEditorWidth, kEditorHeight};
    // Magenta covers the back buffer and the window, but not the canvas. Wherever it survives,
    // nothing has been copied.
    HBRUSH marker = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(rig.editor->DrawDC(), &all, marker);
    FillRect(rig.editor->WindowDC(), &all, marker);
    DeleteObject(marker);
    rig.kit.kit.SetParameter(kRideDecay, 0.25);

    const CPicture& canvas = rig.editor->Canvas();
    // The clip rectangle left behind by the redraw shows what was drawn. Its right and bottom
    // edges are inclusive: 444 + 32 - 1 = 475 and 328 + 38 - 1 = 365.
    EXPECT_EQ(canvas.clipLeft, 444);
    EXPECT_EQ(canvas.clipRight, 475);
    EXPECT_EQ(canvas.clipTop, 328);
    EXPECT_EQ(canvas.clipBottom, 365);
    // A value of 0.25 is frame 15, a quarter of 60.
    const auto expected = ExpectedKnobScene(rig.kit.info, 444, 328, 15);
    EXPECT_TRUE(SameRect(canvas, *expected, 444, 328, kKnobWidth, kKnobHeight));

    auto isMarker = [](const CGrab& grab, int x, int y) {
        const uint8_t* p = grab.At(x, y);
        return p[0] == 255 && p[1] == 0 && p[2] == 255;
    };
    const CGrab backBuffer = GrabDC(rig.editor->DrawDC(), kEditorWidth, kEditorHeight);
    // The back buffer is refreshed in whole rows: 328 to 365 match the canvas across the full
    // width, while the rows just above and below keep the marker.
    EXPECT_TRUE(SameRect(backBuffer, canvas, 0, 328, kEditorWidth, 38));
    for (int x : {0, 250, 503}) {
        EXPECT_TRUE(isMarker(backBuffer, x, 327)) << x;
        EXPECT_TRUE(isMarker(backBuffer, x, 366)) << x;
    }
    const CGrab window = GrabDC(rig.editor->WindowDC(), kEditorWidth, kEditorHeight);
    // The window gets the knob's rectangle alone, so the pixels one step outside each of its four
    // sides must still be marker.
    EXPECT_TRUE(SameRect(window, canvas, 444, 328, 32, 38));
    EXPECT_TRUE(isMarker(window, 443, 340));
    EXPECT_TRUE(isMarker(window, 476, 340));
    EXPECT_TRUE(isMarker(window, 460, 327));
    EXPECT_TRUE(isMarker(window, 460, 366));

    // A parameter without a knob redraws nothing.
    rig.kit.kit.SetParameter(kRideDecay - 1, 0.1);
    // Parameter 36 has no knob, so the clip rectangle must still be the one left by the redraw of
    // Ride Decay.
    EXPECT_EQ(canvas.clipLeft, 444);
    EXPECT_EQ(canvas.clipTop, 328);
}

// Parameter events on the kit's input move knobs on the audio thread while the mouse turns another one.
TEST(DrumKitEditor, KnobsMoveFromAnotherThreadWhileOneIsTurned) {
    CEditorRig rig;
    const HWND window = rig.editor->Window();
    const CLiteKnob& turned = *rig.editor->Knob(kHighTomTune);
    rig.kit.kit.SetParameter(kHighTomTune, 0.0);
    // The last value set is 300 / 300.0, exactly 1.0, so the state after the thread has ended is
    // known however the two threads interleave.
    std::thread audio([&] {
        for (int i = 0; i <= 300; ++i) rig.kit.kit.SetParameterAutomated(kRideDecay, i / 300.0);
    });
    Press(window, CentreX(turned), CentreY(turned));
    // A hundred single rows add up to a full turn, reached in many small moves that give the two
    // threads many chances to meet.
    for (int row = 1; row <= 100; ++row) MoveTo(window, CentreX(turned), CentreY(turned) - row);
    Release(window, CentreX(turned), CentreY(turned) - 100);
    // The checks must wait for the join; before it the other thread could still be changing the
    // knob they read.
    audio.join();
    // The other thread's changes reach their knob at the editor's next idle call.
    rig.kit.kit.IdleGUI();
    EXPECT_EQ(rig.kit.kit.GetParameter(kHighTomTune), 1.0);
    EXPECT_EQ(rig.editor->Knob(kRideDecay)->Frame(), 60);
    const auto expected = ExpectedKnobScene(rig.kit.info, 444, 328, 60);
    rig.editor->RedrawRect(444, 328, kKnobWidth, kKnobHeight);
    EXPECT_TRUE(SameRect(rig.editor->Canvas(), *expected, 444, 328, kKnobWidth, kKnobHeight));
}

// A host that never calls idle still sees the audio thread's changes: the editor window's own timer
// draws them on the window's thread.
TEST(DrumKitEditor, TheWindowsTimerShowsChangesFromOtherThreads) {
    CEditorRig rig;
    const CLiteKnob& knob = *rig.editor->Knob(kRideDecay);
    // Joined at once, so the parameter is certainly set before the next line, which must still
    // find the old 0.5: the change waits for the window's thread.
    std::thread([&] { rig.kit.kit.SetParameter(kRideDecay, 1.0); }).join();
    EXPECT_EQ(knob.value, 0.5) << "drawn on the other thread";
    // The wait ends as soon as the value arrives and gives up after 100 rounds of 10 ms. Pumping
    // is what lets the timer message be delivered; IdleGUI is deliberately not called.
    for (int i = 0; i < 100 && knob.value != 1.0; ++i) {
        Sleep(10);
        PumpMessages();
    }
    EXPECT_EQ(knob.value, 1.0);
    const auto expected = ExpectedKnobScene(rig.kit.info, knob.x, knob.y, 60);
    EXPECT_TRUE(SameRect(GrabDC(rig.editor->WindowDC(), kEditorWidth, kEditorHeight), *expected, knob.x, knob.y,
                         kKnobWidth, kKnobHeight));
}

TEST(DrumKitEditor, OpeningAgainReplacesTheEditor) {
    CEditorRig rig;
    // The handle is saved before the second Open, since the editor that rig.editor points to is
    // replaced by it and must not be used afterwards.
    const HWND firstWindow = rig.editor->Window();
    CDrumKitGUI* second = rig.kit.Open(rig.parent.Handle());
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_EQ(CountControlWindows(rig.parent.Handle()), 1);
    EXPECT_EQ(rig.kit.kit.Editor(), second);
}

// Parameter events on the audio thread keep moving knobs while the host reopens the editor: the kit
// never hands a knob update to an editor that is being replaced.
TEST(DrumKitEditor, ReopeningWhileAnotherThreadMovesKnobsIsSafe) {
    CEditorRig rig;
    std::atomic<bool> done{false};
    // Runs until told to stop, going through the 61 values from 0/60 to 60/60 again and again, so
    // some change is under way during practically every reopening.
    std::thread audio([&] {
        for (int i = 0; !done; ++i) rig.kit.kit.SetParameterAutomated(kRideDecay, (i % 61) / 60.0);
    });
    // From the first pass on rig.editor is stale, so what follows asks the kit for its current
    // editor.
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(rig.kit.Open(rig.parent.Handle()), nullptr);
        PumpMessages();
    }
    done = true;
    audio.join();
    // With the other thread ended, one last change shows that the surviving editor is still
    // connected to the kit.
    rig.kit.kit.SetParameter(kRideDecay, 1.0);
    EXPECT_EQ(rig.kit.kit.Editor()->Knob(kRideDecay)->Frame(), 60);
    EXPECT_EQ(CountControlWindows(rig.parent.Handle()), 1);
}

TEST(DrumKitEditor, AHundredOpensAndClosesLeaveOneEditorAndNothingBehind) {
    CParentWindow parent;
    auto kit = std::make_unique<CKitRig>();
    // Handles are copied out as plain values because the editors that owned them will be gone when
    // they are checked.
    struct Objects {
        HWND window;
        HGDIOBJ memoryDC, bitmap, font;
    };
    std::vector<Objects> made;
    int64_t liveAfterFirst = 0;
    for (int i = 0; i < 100; ++i) {
        CDrumKitGUI* editor = kit->Open(parent.Handle());
        ASSERT_NE(editor, nullptr);
        made.push_back({editor->Window(), editor->BackBuffer()->MemoryDC(), editor->BackBuffer()->Bitmap(),
                        editor->Font()});
        kit->kit.CloseGUI();
        PumpMessages();
        // The baseline is taken after the first round, so allocations that are made once and kept
        // do not count; 99 further rounds must add nothing.
        if (i == 0) liveAfterFirst = LiveAllocations();
    }
    EXPECT_EQ(LiveAllocations(), liveAfterFirst);
    // CloseGUI leaves the last editor in place, and it is the next Open that replaces it. That is
    // why one window remains, and why the loop below leaves out the last entry.
    EXPECT_EQ(CountControlWindows(parent.Handle()), 1);
    for (size_t i = 0; i + 1 < made.size(); ++i) ASSERT_FALSE(IsWindow(made[i].window)) << i;
    int knobs = 0;
    for (int i = 0; i < kParameterCount; ++i) knobs += kit->kit.Editor()->Knob(i) != nullptr;
    EXPECT_EQ(knobs, 27);

    // Deleting the kit while the parent still exists shows that the kit itself removes the
    // remaining window, not the end of the parent.
    kit.reset();
    EXPECT_EQ(CountControlWindows(parent.Handle()), 0);
    for (const Objects& objects : made) {
        // GetObjectType returns zero for a handle that no longer names a GDI object, so this
        // covers each editor made, the last one included.
        EXPECT_EQ(GetObjectType(objects.memoryDC), 0u);
        EXPECT_EQ(GetObjectType(objects.bitmap), 0u);
        EXPECT_EQ(GetObjectType(objects.font), 0u);
    }
}

TEST(DrumKitEditor, AfterTheHostDestroysItsWindowTheEditorFollowsInItsCanvasOnly) {
    auto first = std::make_unique<CParentWindow>();
    CKitRig kit;
    CDrumKitGUI* editor = kit.Open(first->Handle());
    ASSERT_NE(editor, nullptr);
    const HWND gone = editor->Window();
    // Destroying the parent takes the editor's window along without the kit being asked. The
    // editor object survives, with window and back buffer both null.
    first.reset();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(editor->Window(), nullptr);
    EXPECT_EQ(editor->BackBuffer(), nullptr);

    // Changes must still reach the knobs and the canvas, the one picture left, without touching
    // the missing window.
    kit.kit.SetParameter(kRideDecay, 1.0);
    kit.kit.SetParameterAutomated(kBassTune, 0.0);
    const auto expected = ExpectedKnobScene(kit.info, 444, 328, 60);
    EXPECT_TRUE(SameRect(editor->Canvas(), *expected, 444, 328, kKnobWidth, kKnobHeight));
    EXPECT_EQ(editor->Knob(kBassTune)->Frame(), 0);

    // A later window of the same host, and the kit's end, find nothing to destroy twice.
    CParentWindow second;
    // The second window is declared after the kit and so is destroyed before it, which means that
    // the kit's own end also meets a window that is already gone.
    CDrumKitGUI* reopened = kit.Open(second.Handle());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(CountControlWindows(second.Handle()), 1);
    // The value set while there was no window has been kept, and the new editor starts from it.
    EXPECT_EQ(reopened->Knob(kRideDecay)->Frame(), 60);
}

TEST(DrumKitEditor, AParentThatIsNoWindowGivesNoEditorAndNoMessage) {
    reportedErrors.clear();
    const ErrorPresenter previous = SetErrorPresenter(RecordError);
    CKitRig kit;
    // A bad parent gives null here, with no exception reaching the host and no error text, so a
    // host that passes one sees no message box.
    EXPECT_EQ(kit.kit.CreateGUI(reinterpret_cast<WindowHandle>(intptr_t(0x4321))), nullptr);
    EXPECT_EQ(kit.kit.Editor(), nullptr);
    // With no editor at all, a parameter change must simply find nothing to redraw.
    kit.kit.SetParameter(kRideDecay, 0.2);
    SetErrorPresenter(previous);
    EXPECT_TRUE(reportedErrors.empty());
}


TEST(PluginEditor, ATurnIsReportedToTheHostForItsOwnInstance) {
    CModuleEntry entry;
    // A second instance from the same module gets no editor. It is there to show that a turn in
    // one instance leaves the other alone.
    AEffect* other = entry.CreateInstance(RecordingHost);
    AEffect* effect = entry.CreateInstance(RecordingHost);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(effect, nullptr);
    CParentWindow parent;

    ERect* rect = nullptr;
    EXPECT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_EQ(rect->right, kEditorWidth);
    effect->dispatcher(effect, effEditOpen, 0, 0, parent.Handle(), 0);
    // The plug-in interface does not return the editor's window, so it is looked up among the
    // parent's children by its class name.
    const HWND editor = FindWindowExA(parent.Handle(), nullptr, ControlClassName(), nullptr);
    ASSERT_NE(editor, nullptr);

    // Set to zero first and the list emptied after, so the drag starts at a known value and its
    // own reports are the only ones counted.
    effect->setParameter(effect, kSnareSnappy, 0.0f);
    hostAutomations.clear();
    // Half the knob's width and height, 16 and 19, put the press at its centre.
    const int x = kKnobLayout[kSnareSnappy].x + 16;
    const int y = kKnobLayout[kSnareSnappy].y + 19;
    // The messages are posted here, so nothing happens until PumpMessages takes them from the
    // queue in this order, as a host's message loop would.
    PostMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y - 25));
    PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y - 50));
    PostMessageA(editor, WM_LBUTTONUP, 0, Point(x, y - 50));
    PumpMessages();

    // Two moves give two reports, and the press and the release give none. 25 rows are 15 steps,
    // or 0.25, and 50 rows are 30 steps, or 0.5; both are exact as floats.
    ASSERT_EQ(hostAutomations.size(), 2u);
    EXPECT_EQ(hostAutomations[0].effect, effect);
    EXPECT_EQ(hostAutomations[0].index, kSnareSnappy);
    EXPECT_EQ(hostAutomations[0].value, 0.25f);
    EXPECT_EQ(hostAutomations[1].effect, effect);
    EXPECT_EQ(hostAutomations[1].value, 0.5f);
    EXPECT_EQ(effect->getParameter(effect, kSnareSnappy), 0.5f);
    // The other instance still has the value it began with.
    EXPECT_EQ(other->getParameter(other, kSnareSnappy), 0.8f);

    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    // The parent goes while the instance lives on, and the parameter change after it must work
    // without a window. effClose ends an instance, so it comes last for each.
    parent.Destroy();
    effect->setParameter(effect, kSnareSnappy, 1.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    other->dispatcher(other, effClose, 0, 0, nullptr, 0);
}
