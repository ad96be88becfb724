// The torture's life-cycle steps: many instances, create and load cycles with memory measured, the editor, threads.
#include "tools/vorbix-host/StressSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "tools/vorbix-host/StressProcess.h"
#include "tools/vorbix-host/StressWindow.h"

namespace stress {
// --- many instances ------------------------------------------------------------------------------------

void StepInstances(CStressContext& context) {
    constexpr int kInstances = 100;
    CStage::Enter("100 instances at once");
    std::vector<std::unique_ptr<CStressInstance>> instances;
    // All instances exist before the first one plays, so whatever they share is shared by a
    // hundred.
    for (int i = 0; i < kInstances; ++i) {
        instances.emplace_back(new CStressInstance(context));
        instances.back()->Start();
    }
    // One block per instance means double precision only, since Play starts with it.
    for (int i = 0; i < kInstances; ++i) instances[i]->Play("instance " + std::to_string(i) + " of 100", 1);
    // The rounds go across the instances instead of finishing one at a time, so each has to keep
    // its own state while the 99 others render.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kInstances; ++i)
            instances[i]->Render(kBlock, Alternate(round), "instance " + std::to_string(i) + ", round " + std::to_string(round));
    // Closes the 50 even ones. The odd ones must then play on, which shows whether closing an
    // instance harms something the others use.
    for (int i = 0; i < kInstances; i += 2) instances[i]->Close();
    for (int i = 1; i < kInstances; i += 2) instances[i]->Play("instance " + std::to_string(i) + " after half closed", 1);
    instances.clear();
}

// --- memory over cycles ----------------------------------------------------------------------------------

namespace {
// The sanitizers' allocators hold freed memory back (in quarantine, with shadow and history), so the
// process grows without a leak; the native build judges memory, the address sanitizer's leak checker leaks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryJudged = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The check for __has_feature is nested because a compiler without it could not parse the call,
// even behind a defined() in the same condition.
constexpr bool kMemoryJudged = false;
#else
constexpr bool kMemoryJudged = true;
#endif
#else
constexpr bool kMemoryJudged = true;
#endif

// Runs the warm-up first, so memory that is taken once and kept does not count as growth, then
// divides the growth over the measured cycles. With 300 cycles, a growth of 614400 bytes is 2048
// per cycle and fails a limit of 1024. The cycle count must be above zero.
void MeasureCycles(CStressContext& context, const std::string& what, int warmUp, int cycles, int64_t allowedPerCycle,
                   const std::function<void()>& cycle) {
    // The 300 seconds cover the warm-up and all measured cycles together, not each cycle.
    CStage::Enter(what, 300);
    for (int i = 0; i < warmUp; ++i) cycle();
    const int64_t before = ProcessMemoryBytes();
    for (int i = 0; i < cycles; ++i) cycle();
    const int64_t after = ProcessMemoryBytes();
    const double perCycle = static_cast<double>(after - before) / cycles;
    std::printf("  %s: %d cycles, memory %+.1f KiB, %.0f bytes per cycle%s\n", what.c_str(), cycles,
                static_cast<double>(after - before) / 1024.0, perCycle,
                kMemoryJudged ? "" : " (not judged under a sanitizer)");
    // Flushed at once so the figures are out even if a later stage ends the process abruptly.
    std::fflush(stdout);
    // Memory that shrinks gives a negative figure and passes.
    if (kMemoryJudged && perCycle > static_cast<double>(allowedPerCycle))
        context.report.Fail(what + ": memory grows by " + Number(perCycle) + " bytes per cycle (allowed " +
                            std::to_string(allowedPerCycle) + ")");
}

}  // namespace

void StepCycles(CStressContext& context) {
    MeasureCycles(context, "create/destroy", 20, context.quick ? 300 : 1000, 1024, [&] {
        // The module comes from the context, which loads it in the first warm-up cycle and keeps
        // it. What is measured is therefore the instance alone.
        CStressInstance instance(context);
        instance.Start();
        instance.SendEveryVoice(64);
        instance.Render(64, Precision::Double, "create/destroy cycle");
        // Suspends before closing, the counterpart of the resume at the end of Start.
        instance.Effect().Dispatch(effMainsChanged, 0, 0);
        instance.Close();
    });
}

void StepLoads(CStressContext& context) {
    MeasureCycles(context, "load/unload", 3, context.quick ? 20 : 100, 16 * 1024, [&] {
        // A module of its own, not the context's: a load held by the context would keep the
        // plug-in in memory and the cycle would not unload it. The instance is declared after the
        // module, so it is destroyed before the module goes.
        CPluginModule module(context.path);
        CStressInstance instance(context, module);
        instance.Start();
        instance.Play("load/unload cycle", 1);
        instance.Close();
    });
}

// --- editor ----------------------------------------------------------------------------------------------

void StepEditor(CStressContext& context) {
    CStressInstance instance(context);
    instance.Start();
    CPluginEffect& effect = instance.Effect();
    CStage::Enter("editor calls without an open editor");
    // Idle and close arrive although no editor was opened, the close even twice. The Play below
    // then checks that sound still comes out properly.
    for (int i = 0; i < 100; ++i) effect.Dispatch(effEditIdle);
    effect.Dispatch(effEditClose);
    effect.Dispatch(effEditClose);
    // Stays null if the plug-in hands out no rectangle. The size then becomes 0 by 0 and is
    // reported as a failure, but only for a plug-in that announces an editor.
    ERect* rect = nullptr;
    effect.Dispatch(effEditGetRect, 0, 0, &rect);
    instance.Play("after editor calls without an editor");
    if (!instance.HasEditor()) {
        std::printf("  editor: the plug-in announces no editor; open and close skipped\n");
        return;
    }
    const int width = rect != nullptr ? rect->right - rect->left : 0;
    const int height = rect != nullptr ? rect->bottom - rect->top : 0;
    // The upper bound keeps a nonsense rectangle from becoming a window request.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        context.report.Fail("effEditGetRect gives no usable rectangle");
        return;
    }
    std::unique_ptr<CStressWindow> window = CStressWindow::Create(width, height);
    if (!window) {
        // A machine without a display is no fault of the plug-in, so the step ends here without a
        // failure.
        std::printf("  editor: no window can be made here (no display?); open and close skipped\n");
        return;
    }
    // Lives outside the cycle so that it counts on from the warm-up into the measured part: 5 and
    // then 20 more make rounds 0 to 24 in a quick run.
    int round = 0;
    MeasureCycles(context, "editor open/close", 5, context.quick ? 20 : 100, 64 * 1024, [&] {
        effect.Dispatch(effEditOpen, 0, 0, window->Handle());
        window->Pump();
        for (int i = 0; i < 3; ++i) effect.Dispatch(effEditIdle);
        // Changes a parameter and renders while the editor is open, moving on by one parameter
        // each round and starting over after the last.
        effect.SetParameter(round % effect.Record()->numParams, 0.3f);
        instance.Render(kBlock, Alternate(round), "editor open, round " + std::to_string(round));
        window->Pump();
        effect.Dispatch(effEditClose);
        // Handles messages the closed editor left behind before the next round opens it in the
        // same window.
        window->Pump();
        ++round;
    });
    // Two opens are followed by a single close, and the instance must still play afterwards.
    CStage::Enter("editor opened twice without a close");
    effect.Dispatch(effEditOpen, 0, 0, window->Handle());
    effect.Dispatch(effEditOpen, 0, 0, window->Handle());
    window->Pump();
    effect.Dispatch(effEditClose);
    window->Pump();
    instance.Play("after the editor rounds");
}

// --- threads ---------------------------------------------------------------------------------------------

void StepThreads(CStressContext& context) {
    const int seconds = context.quick ? 20 : 60;
    // The extra 60 seconds leave room for starting, joining and the last Play: a quick run has 80
    // seconds for 20 seconds of work.
    CStage::Enter("audio, parameter, text and editor threads together", seconds + 60.0);
    CStressInstance instance(context);
    // The announced block length matches the 256 frames the audio thread renders.
    instance.Start(CStressInstance::kSampleRate, 256);
    CPluginEffect& effect = instance.Effect();
    const int32_t parameters = effect.Record()->numParams;
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, settings{0}, texts{0}, opens{0};
    // A plain double is enough: only the audio thread writes it, and it is read after that thread
    // is joined.
    double longestBlockMs = 0.0;

    // Only this thread calls Render, which writes the instance's output vectors and the context's
    // digest without a lock.
    std::thread audio([&] {
        for (int n = 0; !stop.load(); ++n) {
            if (n % 4 == 0) instance.SendEveryVoice(256);
            const auto start = std::chrono::steady_clock::now();
            instance.Render(256, Alternate(n), "block " + std::to_string(n) + " while other threads work");
            // The time includes making the guarded buffers and checking them, not just the
            // plug-in's own work.
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longestBlockMs = std::max(longestBlockMs, ms);
            ++blocks;
        }
    });
    std::thread setter([&] {
        // Setter and reader each own a sequence, so they share no generator state.
        CSequence sequence(11);
        while (!stop.load()) {
            // Reaches one past the valid range on both sides: with 10 parameters the index runs
            // from -1 to 10.
            const int32_t index = sequence.Below(parameters + 2) - 1;
            // About one value in four is hostile; the rest are thousandths from 0 to 1.
            const float value = sequence.Below(4) == 0 ? kHostileValues[sequence.Below(13)]
                                                       : static_cast<float>(sequence.Below(1001)) / 1000.0f;
            effect.SetParameter(index, value);
            effect.GetParameter(index);
            if (++settings % 64 == 0) std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        CSequence sequence(13);
        while (!stop.load()) {
            const int32_t index = sequence.Below(parameters + 2) - 1;
            const CTextCall& call = kTextCalls[sequence.Below(static_cast<int>(kTextCalls.size()))];
            CheckText(context, effect, call.opcode, index, 0, call.limit, std::string(call.name) + " while playing");
            if (++texts % 64 == 0) std::this_thread::yield();
        }
    });
    // The window is made on the thread that pumps it, because Windows delivers a window's messages
    // only to the thread that created it.
    std::thread editor([&] {
        std::unique_ptr<CStressWindow> window;
        if (instance.HasEditor()) window = CStressWindow::Create(600, 500);
        while (!stop.load()) {
            if (window) {
                effect.Dispatch(effEditOpen, 0, 0, window->Handle());
                // Looking at stop here as well ends the thread within a few milliseconds instead
                // of after all five turns.
                for (int i = 0; i < 5 && !stop.load(); ++i) {
                    window->Pump();
                    effect.Dispatch(effEditIdle);
                    std::this_thread::sleep_for(std::chrono::milliseconds(4));
                }
                effect.Dispatch(effEditClose);
                window->Pump();
                ++opens;
            } else {
                // Without a window the thread still sends the editor calls that need none, so they
                // overlap with rendering in either case.
                effect.Dispatch(effEditIdle);
                ERect* rect = nullptr;
                effect.Dispatch(effEditGetRect, 0, 0, &rect);
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop.store(true);
    // All threads must be joined before the totals are read and before the locals they capture by
    // reference go away. Destroying a thread that is still joinable would also end the process.
    for (std::thread* thread : {&audio, &setter, &reader, &editor}) thread->join();
    std::printf("  threads: %ld blocks (longest %.1f ms), %ld parameter changes, %ld texts, %ld editor opens in %d s\n",
                blocks.load(), longestBlockMs, settings.load(), texts.load(), opens.load(), seconds);
    std::fflush(stdout);
    instance.Play("after the threads");
}
}  // namespace stress
