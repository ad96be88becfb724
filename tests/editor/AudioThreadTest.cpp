// The audio thread never waits for the editor: not while the editor's thread holds the machine's lock, nor
// while a knob turned on it sits in the host's automation call. Its changes reach the knobs at the
// editor's next idle call.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "drumkit/DrumKitGUI.h"
#include "gui/LiteKnob.h"
#include "machine/Port.h"

#include "tests/editor/EditorPlatform.h"

using namespace editortest;

namespace {

const int kBassTune = 0;
const int kHighTomTune = 18;
const int kRideDecay = 37;
const auto kPatience = std::chrono::seconds(10);

// A one-way signal between two threads.
class CSignal {
public:
    void Raise() {
        std::lock_guard<std::mutex> lock(mutex);
        raised = true;
        changed.notify_all();
    }
    // False when the signal did not come in time.
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return raised; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool raised = false;
};

// A host whose automation call keeps the editor's thread until it is let go, as a host's may.
class CBlockingHost : public CTestHost {
public:
    void Automate(CMachine* machine, int index, double value) override {
        if (std::this_thread::get_id() == blockedThread) {
            entered.Raise();
            blockedInTime = release.Wait();
        }
        std::lock_guard<std::mutex> lock(recording);
        CTestHost::Automate(machine, index, value);
    }
    std::thread::id blockedThread;
    CSignal entered;
    CSignal release;
    bool blockedInTime = true;
    std::mutex recording;
};

struct CBlockingRig {
    CBlockingRig() : info(&host), kit(&host, &info) {}
    CBlockingHost host;
    CDrumKitInfo info;
    CDrumKit kit;
};

// What the audio thread does: a host's setParameter, and a parameter event rendered by Work.
void AudioCalls(CDrumKit& kit) {
    kit.SetParameter(kRideDecay, 0.75);
    CControlEvent event = {};
    event.kind = EventParameter;
    event.index = kBassTune;
    event.value = 0.25;
    kit.Port(0)->Control()->PushEvent(&event);
    kit.Work();
}

// The editor's thread presses a knob and moves the pointer up, as the window system delivers it.
void PressAndMove(CDrumKit& kit, int parameter, int rowsUp) {
    const CLiteKnob* knob = kit.Editor()->Knob(parameter);
    const int x = knob->x + knob->width / 2;
    const int y = knob->y + knob->height / 2;
    PressAt(kit, x, y);
    MoveTo(kit, x, y - rowsUp);
    ReleaseAt(kit, x, y - rowsUp);
}

struct CShownValues {
    double rideDecay = -1;
    double bassTune = -1;
    double highTomTune = -1;
};

CShownValues ShownAfterIdle(CDrumKit& kit) {
    kit.IdleGUI();
    CDrumKitGUI* editor = kit.Editor();
    if (editor == nullptr) return {};
    return {editor->Knob(kRideDecay)->value, editor->Knob(kBassTune)->value, editor->Knob(kHighTomTune)->value};
}

}  // namespace

TEST(AudioThread, ReturnsWhileTheEditorsThreadHoldsTheMachineLock) {
    CBlockingRig rig;
    CSignal locked;
    CSignal audioReturned;
    bool audioInTime = false;
    CShownValues shown;
    std::thread editorThread([&] {
        CParentWindow parent;
        ASSERT_NE(rig.kit.CreateGUI(parent.Handle()), nullptr);
        rig.kit.Lock();
        locked.Raise();
        audioInTime = audioReturned.Wait();
        rig.kit.Unlock();
        shown = ShownAfterIdle(rig.kit);
    });
    ASSERT_TRUE(locked.Wait());
    AudioCalls(rig.kit);
    audioReturned.Raise();
    editorThread.join();
    EXPECT_TRUE(audioInTime) << "the audio calls waited for the editor's lock";
    EXPECT_EQ(shown.rideDecay, 0.75);
    EXPECT_EQ(shown.bassTune, 0.25);
}

TEST(AudioThread, ReturnsWhileAKnobTurnSitsInTheHostsAutomationCall) {
    CBlockingRig rig;
    CSignal audioReturned;
    CShownValues shown;
    std::thread editorThread([&] {
        CParentWindow parent;
        ASSERT_NE(rig.kit.CreateGUI(parent.Handle()), nullptr);
        rig.kit.SetParameter(kHighTomTune, 0.0);
        rig.host.blockedThread = std::this_thread::get_id();
        PressAndMove(rig.kit, kHighTomTune, 50);
        rig.host.blockedThread = std::thread::id();
        shown = ShownAfterIdle(rig.kit);
    });
    ASSERT_TRUE(rig.host.entered.Wait()) << "the turn never reached the host";
    AudioCalls(rig.kit);
    rig.host.release.Raise();
    editorThread.join();
    EXPECT_TRUE(rig.host.blockedInTime) << "the audio calls waited for the editor's thread";
    EXPECT_EQ(shown.highTomTune, 0.5);
    EXPECT_EQ(shown.rideDecay, 0.75);
    EXPECT_EQ(shown.bassTune, 0.25);
}
