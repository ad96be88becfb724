// The built plug-in loaded by path as a host loads it: its record, its answers, and the drum kit playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "drumkit/DrumKitInfo.h"
#include "tests/support/TestHost.h"
#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/PluginHost.h"
#include "tools/vorbix-host/PluginModule.h"

namespace {
#if defined(_WIN32)
// Loads the built plug-in by path and drives it as a host does, mostly comparing whole renders
// sample by sample. One module serves the suite, while every test gets its own CPluginHost to
// answer the plug-in's questions. Play opens an instance on a new thread, announces rate and
// length, switches it on and hands the blocks to Append, which sends a block's MIDI before
// processing it and collects the output in a Render. Tests that need another order of calls open
// their instances themselves but still use a fresh thread when renders are compared.
constexpr int32_t kExpectedFlags = 0x1111;
#else
// Differs from the Windows value only in the lowest bit, effFlagsHasEditor; the editor test at the
// end is likewise built for Windows only.
constexpr int32_t kExpectedFlags = 0x1110;
#endif
constexpr int kRate = 44100;
constexpr int kBlock = 512;

// One process call and the messages sent ahead of it. Message frames count from the start of the
// block and may lie outside it, which one test uses on purpose.
struct Block {
    int frames;
    std::vector<CMidiMessage> midi;
};

struct Render {
    std::vector<double> left, right;
    // A NaN differs from 0 and so counts as sound, which is why tests check Finite as well. An
    // empty render is silent.
    bool Silent() const {
        for (std::size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0 || right[i] != 0.0) return false;
        return true;
    }
    bool Finite() const {
        for (std::size_t i = 0; i < left.size(); ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return false;
        return true;
    }
    // Exact comparison without tolerance: renders of different length are unequal, and a single
    // NaN makes a render unequal even to itself.
    bool operator==(const Render& other) const { return left == other.left && right == other.right; }
};

class PluginBinary : public ::testing::Test {
protected:
    // Loaded once for the whole suite; instances are opened per test, so no parameter or voice
    // state passes between them.
    static void SetUpTestSuite() { module = std::make_unique<CPluginModule>(VORBIX_PLUGIN_PATH); }
    static void TearDownTestSuite() { module.reset(); }
    // A new host for each test, so answers changed with SetAnswers do not reach the next one.
    void SetUp() override { host = std::make_unique<CPluginHost>(kRate, kBlock); }

    // The kit's noise generator belongs to the rendering thread, so every render gets a fresh one.
    static void OnFreshThread(const std::function<void()>& job) { std::thread(job).join(); }

    // A new instance opened as a host opens one (rate and length announced unless asked not to), given
    // the blocks in order, double-precision processing.
    Render Play(const std::vector<Block>& blocks, bool announce = true) {
        Render render;
        // The thread is joined before the call returns, so capturing locals by reference is sound
        // and the render is complete when it is read. The instance is also destroyed on that
        // thread.
        OnFreshThread([&] {
            CPluginEffect effect(*module, CPluginHost::Callback);
            effect.Dispatch(effOpen);
            if (announce) {
                effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
                effect.Dispatch(effSetBlockSize, 0, kBlock);
            }
            effect.Dispatch(effMainsChanged, 0, 1);
            for (const Block& block : blocks) Append(effect, block, &render);
        });
        return render;
    }

    static void Append(CPluginEffect& effect, const Block& block, Render* render) {
        // Filled with 5.0, so frames the plug-in leaves unwritten stand out from silence and from
        // rendered samples.
        std::vector<double> left(block.frames, 5.0), right(block.frames, 5.0);
        double* outputs[2] = {left.data(), right.data()};
        // The messages belong to the block processed next, so they must be sent before it.
        effect.SendMidi(block.midi);
        effect.ProcessDouble(nullptr, outputs, block.frames);
        render->left.insert(render->left.end(), left.begin(), left.end());
        render->right.insert(render->right.end(), right.begin(), right.end());
    }

    static std::vector<Block> Blocks(int count, int frames = kBlock) { return std::vector<Block>(count, {frames, {}}); }

    static std::unique_ptr<CPluginModule> module;
    std::unique_ptr<CPluginHost> host;
};
std::unique_ptr<CPluginModule> PluginBinary::module;

TEST_F(PluginBinary, ExportsTheEntryTwice) {
    EXPECT_NE(module->FindEntry("VSTPluginMain"), nullptr);
    // Both names must lead to the same address, not merely to two working functions.
    EXPECT_EQ(module->FindEntry("MAIN"), module->FindEntry("VSTPluginMain"));
}

TEST_F(PluginBinary, RecordAndLoadTimeAnswers) {
    CPluginEffect effect(*module, CPluginHost::Callback);
    const AEffect* r = effect.Record();
    EXPECT_EQ(r->flags, kExpectedFlags);
    EXPECT_EQ(r->uniqueID, FourCharCode('V', 'R', 'B', 'X'));
    EXPECT_EQ(r->numParams, 38);
    EXPECT_EQ(r->numPrograms, 0);
    EXPECT_EQ(r->numInputs, 0);
    EXPECT_EQ(r->numOutputs, 2);
    EXPECT_EQ(r->version, 1);
    EXPECT_EQ(r->initialDelay, 0);

    EXPECT_EQ(effect.Text(effGetParamName, 2).text, "BD Bala");
    // Valid indices run from 0 to 37, so 38 is the first one past the end and must give an empty
    // text.
    EXPECT_EQ(effect.Text(effGetParamName, 38).text, "");
    EXPECT_EQ(effect.Text(effGetParamDisplay, 1).text, "100%");
    EXPECT_EQ(effect.Text(effGetParamDisplay, 8).text, "40%");
    const auto vendor = effect.Text(effGetVendorString);
    EXPECT_EQ(vendor.answer, 1);
    EXPECT_EQ(vendor.text, "Quorvellworks");
    const auto product = effect.Text(effGetProductString);
    EXPECT_EQ(product.answer, 0);
    EXPECT_EQ(product.text, "");
    EXPECT_EQ(effect.Dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(effect.Dispatch(effGetPlugCategory), 2);
    EXPECT_EQ(effect.Dispatch(effGetVendorVersion), 0);
    // The same parameter that is displayed as 40% above.
    EXPECT_EQ(effect.GetParameter(8), 0.4f);

    ERect* rect = nullptr;
    const intptr_t rectAnswer = effect.Dispatch(effEditGetRect, 0, 0, &rect);
    // The same machine info, built here, tells whether this build's kit has its editor background.
    CTestHost testHost;
    // Asking the kit's own info keeps the test valid for builds with and without the picture: the
    // expected answer follows from what this build holds.
    CDrumKitInfo info(&testHost);
    int width = 0, height = 0;
    if (info.GetBackgroundSize(&width, &height)) {
        ASSERT_EQ(rectAnswer, 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->bottom, 392);
        EXPECT_EQ(rect->right, 504);
    } else {
        EXPECT_EQ(rectAnswer, 0) << "no editor background, so no rectangle";
    }
}

TEST_F(PluginBinary, NoteOnPlaysAndVelocityZeroIsANoteOff) {
    const Render note = Play({{kBlock, {{0x99, 36, 100, 0}}}, {kBlock, {}}});
    EXPECT_FALSE(note.Silent());
    EXPECT_TRUE(note.Finite());
    EXPECT_TRUE(Play({{kBlock, {{0x99, 36, 0, 0}}}, {kBlock, {}}}).Silent());
    // Without any message the kit is silent, so the sound in the first render comes from the note.
    EXPECT_TRUE(Play(Blocks(2)).Silent());
}

TEST_F(PluginBinary, ControllersAndPitchBendChangeNothing) {
    const Render plain = Play({{kBlock, {{0x90, 38, 100, 10}}}, {kBlock, {}}});
    // The same note on the same frame 10, surrounded by controllers, pitch bends and a program
    // change. Channel volume 0 comes before it, so a kit that obeyed controllers would render
    // something else.
    const Render mixed = Play({{kBlock, {{0xB0, 7, 0, 0}, {0xE0, 0, 127, 5}, {0x90, 38, 100, 10}, {0xB0, 1, 64, 11}}},
                               {kBlock, {{0xE0, 127, 127, 0}, {0xC0, 3, 0, 0}}}});
    EXPECT_FALSE(plain.Silent());
    EXPECT_TRUE(plain == mixed);
}

TEST_F(PluginBinary, OffAndOnOnOneFrameInEitherOrderSoundAlike) {
    // Both messages fall on frame 100. In either order the result must equal the note-on alone, so
    // the note-off may not cut the note that starts with it.
    const Render offFirst = Play({{kBlock, {{0x80, 42, 0, 100}, {0x90, 42, 100, 100}}}, {kBlock, {}}});
    const Render onFirst = Play({{kBlock, {{0x90, 42, 100, 100}, {0x80, 42, 0, 100}}}, {kBlock, {}}});
    const Render onAlone = Play({{kBlock, {{0x90, 42, 100, 100}}}, {kBlock, {}}});
    // Without this check, three silent renders would pass as equal.
    EXPECT_FALSE(onAlone.Silent());
    EXPECT_TRUE(offFirst == onAlone);
    EXPECT_TRUE(onFirst == onAlone);
}

TEST_F(PluginBinary, FramesOutsideTheBlockLandOnItsEdges) {
    // Frame 700 in a block of 512 must be played at frame 511, and frame -40 at frame 0. The empty
    // second block lets a note that starts on the last frame be heard.
    const Render late = Play({{kBlock, {{0x90, 36, 100, 700}}}, {kBlock, {}}});
    const Render last = Play({{kBlock, {{0x90, 36, 100, kBlock - 1}}}, {kBlock, {}}});
    const Render early = Play({{kBlock, {{0x90, 36, 100, -40}}}, {kBlock, {}}});
    const Render first = Play({{kBlock, {{0x90, 36, 100, 0}}}, {kBlock, {}}});
    EXPECT_FALSE(last.Silent());
    EXPECT_TRUE(late == last);
    EXPECT_TRUE(early == first);
}

// Fixed 256-frame blocks, blocks whose length changes every call, and blocks longer than announced all
// render the whole of every block, finite, with the note sounding.
TEST_F(PluginBinary, BlockPatterns) {
    // The announced length is 512, so 613, 2048, 4096 and 70000 all exceed it.
    const std::vector<std::vector<int>> patterns = {
        {256, 256, 256, 256, 256, 256}, {100, 1, 613, 37, 512, 300}, {2048, 4096}, {70000}};
    for (const auto& pattern : patterns) {
        std::vector<Block> blocks;
        for (int frames : pattern) blocks.push_back({frames, {}});
        // The latest note is on frame 90, which fits even the shortest first block of 100 frames.
        blocks[0].midi = {{0x90, 36, 100, 0}, {0x90, 38, 100, 50}, {0x90, 46, 127, 90}};
        const Render render = Play(blocks);
        EXPECT_TRUE(render.Finite());
        int untouched = 0;  // frames still holding the host's prefill
        // A frame counts once, whichever channel still holds the prefill; counting gives one
        // message per pattern instead of one per frame.
        for (std::size_t i = 0; i < render.left.size(); ++i) untouched += render.left[i] == 5.0 || render.right[i] == 5.0;
        EXPECT_EQ(untouched, 0) << "pattern starting " << pattern[0];
        EXPECT_FALSE(render.Silent());
    }
}

// A scanner answers 0 for rate and length and processes before announcing either: silence, no failure.
// Once a rate arrives (still no block length) the kit plays.
TEST_F(PluginBinary, HostThatKnowsNothingAtLoadTime) {
    // Set before the instance exists, so even questions asked while it is created are answered
    // with 0.
    host->SetAnswers(0, 0);
    Render before, after;
    OnFreshThread([&] {
        CPluginEffect effect(*module, CPluginHost::Callback);
        effect.Dispatch(effOpen);
        effect.Dispatch(effMainsChanged, 0, 1);
        // The note is sent although no rate is known; the block must come out as zeros rather than
        // keep its prefill.
        Append(effect, {kBlock, {{0x90, 36, 100, 0}}}, &before);
        // The rate is given between switching off and switching on again, the order in which a
        // host changes it.
        effect.Dispatch(effMainsChanged, 0, 0);
        effect.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect.Dispatch(effMainsChanged, 0, 1);
        Append(effect, {kBlock, {{0x90, 36, 100, 0}}}, &after);
        Append(effect, {kBlock, {}}, &after);
    });
    EXPECT_TRUE(before.Silent());
    EXPECT_FALSE(after.Silent());
    EXPECT_TRUE(after.Finite());
}

// A rate change after processing started (suspend, rate, resume, no new length): what follows sounds
// exactly as on an instance that had the new rate from the start and rendered the same blocks.
TEST_F(PluginBinary, RateChangeAfterProcessingStarted) {
    const auto play = [&](int firstRate, int laterRate) {
        // The host goes on answering with the first rate, so the later one reaches the instance
        // only through effSetSampleRate.
        host->SetAnswers(firstRate, kBlock);
        Render later;
        OnFreshThread([&] {
            CPluginEffect effect(*module, CPluginHost::Callback);
            effect.Dispatch(effOpen);
            effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(firstRate));
            effect.Dispatch(effSetBlockSize, 0, kBlock);
            effect.Dispatch(effMainsChanged, 0, 1);
            Render ignored;
            // Renders 4 x 512 = 2048 frames at the first rate and drops them; only what follows
            // the change is compared.
            for (int i = 0; i < 4; ++i) Append(effect, {kBlock, {}}, &ignored);
            effect.Dispatch(effMainsChanged, 0, 0);
            effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(laterRate));
            effect.Dispatch(effMainsChanged, 0, 1);
            Append(effect, {kBlock, {{0x90, 37, 100, 0}, {0x90, 38, 100, 7}}}, &later);
            for (int i = 0; i < 8; ++i) Append(effect, {kBlock, {}}, &later);
        });
        return later;
    };
    const Render changed = play(44100, 96000);
    // Goes through the same calls and the same four blocks, only with 96000 from the start, so the
    // first rate is the single difference.
    const Render fresh = play(96000, 96000);
    const Render unchanged = play(44100, 44100);
    EXPECT_FALSE(changed.Silent());
    EXPECT_TRUE(changed.Finite());
    EXPECT_TRUE(changed == fresh);
    // Proves that the rate is audible at all; otherwise the equality above would say nothing.
    EXPECT_FALSE(changed == unchanged);
}

TEST_F(PluginBinary, OddCallsAreHarmless) {
    CPluginEffect effect(*module, CPluginHost::Callback);
    effect.Dispatch(effOpen);
    // The record announces no programs, so every one of these indices is out of range.
    for (intptr_t program : {-1, 0, 1, 7}) effect.Dispatch(effSetProgram, 0, program);
    EXPECT_EQ(effect.Dispatch(effGetProgram), 0);
    EXPECT_EQ(effect.Text(effGetProgramName).text, "");
    // These opcodes normally read or write through the pointer; with null they must answer 0 and
    // touch nothing.
    for (int32_t opcode : {effGetParamName, effGetParamDisplay, effGetVendorString, effProcessEvents, effCanDo})
        EXPECT_EQ(effect.Dispatch(opcode, 0, 0, nullptr), 0);
    for (int32_t opcode : {9, 20, 53, 70, 77, 500}) EXPECT_EQ(effect.Dispatch(opcode, 0, 0, nullptr), 0);
    std::vector<double> left(16, 5.0), right(16, 5.0);
    double* outputs[2] = {left.data(), right.data()};
    effect.ProcessDouble(nullptr, outputs, 0);
    EXPECT_EQ(left[0], 5.0) << "a call without frames writes nothing";
    // There is nothing to compare here: the check is that the call returns without output buffers.
    effect.ProcessDouble(nullptr, nullptr, 16);
    // Not a number must not be stored as it is; it reads back as 1.
    effect.SetParameter(0, std::nanf(""));
    EXPECT_EQ(effect.GetParameter(0), 1.0f);
}

TEST_F(PluginBinary, SingleAndDoublePrecisionAgree) {
    // Filled on the other thread and copied out, because the instance and its buffers are gone
    // when the comparison runs.
    std::vector<float> single;
    OnFreshThread([&] {
        CPluginEffect effect(*module, CPluginHost::Callback);
        effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        effect.Dispatch(effSetBlockSize, 0, kBlock);
        effect.Dispatch(effMainsChanged, 0, 1);
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        effect.SendMidi({{0x90, 38, 100, 0}});
        effect.ProcessFloat(nullptr, outputs, kBlock);
        single = left;
    });
    const Render doubled = Play({{kBlock, {{0x90, 38, 100, 0}}}});
    // The double result, narrowed to float, must equal the single one exactly. The first differing
    // frame stops the loop, so a mismatch does not report hundreds of times.
    for (int i = 0; i < kBlock; ++i) ASSERT_EQ(single[i], static_cast<float>(doubled.left[i])) << "frame " << i;
}

// A script of notes for every voice (44 + v plays voice v), with hits after silence, retriggers and parameter
// changes for silent voices given before the block that holds their frame, played with the blocks cut from
// the given lengths in turn: the same samples, bit for bit, whatever the lengths.
TEST_F(PluginBinary, SameSamplesWhateverTheBlockLengths) {
    // A note uses frame and voice only; a parameter change uses index and value, and its frame
    // merely selects the block before which it is set.
    struct Line {
        int frame;
        int voice;  // -1: a parameter change
        int index;
        float value;
    };
    const Line script[] = {
        {5, 0, 0, 0},      {1001, 1, 0, 0},   {2003, 2, 0, 0},   {2503, 1, 0, 0},      {3001, 3, 0, 0},
        {4003, 4, 0, 0},   {6007, 5, 0, 0},   {7001, 6, 0, 0},   {8003, 6, 0, 0},      {9001, 5, 0, 0},
        {11003, 7, 0, 0},  {12001, 8, 0, 0},  {12001, 9, 0, 0},  {12500, 7, 0, 0},     {14003, 10, 0, 0},
        {14003, -1, 5, 0.9f}, {20002, 1, 0, 0}, {33001, -1, 4, 0.3f}, {40001, 0, 0, 0}, {41003, 0, 0, 0},
        {45001, -1, 28, 0.1f}, {50003, -1, 18, 0.25f}, {60001, 9, 0, 0}, {60005, 4, 0, 0}, {62003, 9, 0, 0},
        {70001, 7, 0, 0},  {75003, 10, 0, 0},
    };
    const int kFrames = 100000;
    const auto play = [&](const std::vector<int>& lengths) {
        Render render;
        OnFreshThread([&] {
            CPluginEffect effect(*module, CPluginHost::Callback);
            effect.Dispatch(effOpen);
            effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
            // The longest length in the lists below, so no block exceeds what was announced.
            effect.Dispatch(effSetBlockSize, 0, 4096);
            effect.SetParameter(8, 0.0f);   // SD Tone 0: the tones outlast the noise
            effect.SetParameter(2, 0.3f);   // BD Balance
            effect.SetParameter(32, 0.8f);  // CC Level
            effect.Dispatch(effMainsChanged, 0, 1);
            for (int start = 0, b = 0; start < kFrames; ++b) {
                // The lengths are used in turn and start over when the list ends. The last block
                // is cut to the total: with 4096, 24 blocks make 98304 frames and the last one has
                // 1696.
                Block block{std::min(lengths[b % lengths.size()], kFrames - start), {}};
                for (const Line& line : script) {
                    // Each line belongs to exactly one block, the one whose half-open range holds
                    // its frame. The hit at 6007 falls in the block starting at 4096 with offset
                    // 1911, or, with blocks of 333, in the one starting at 5994 with offset 13.
                    if (line.frame < start || line.frame >= start + block.frames) continue;
                    // A parameter acts from the start of the block, not from its own frame: the
                    // change at 14003 is set at 12288 with blocks of 4096 but at 14001 with blocks
                    // of 3. The samples can agree only while the voice concerned is silent, so
                    // keep to that when adding lines.
                    if (line.voice < 0)
                        effect.SetParameter(line.index, line.value);
                    else
                        block.midi.push_back({0x90, static_cast<uint8_t>(44 + line.voice), 100, line.frame - start});
                }
                Append(effect, block, &render);
                start += block.frames;
            }
        });
        return render;
    };
    const Render reference = play({4096});
    EXPECT_FALSE(reference.Silent());
    EXPECT_TRUE(reference.Finite());
    for (const std::vector<int>& lengths :
         std::vector<std::vector<int>>{{3}, {64}, {333}, {1024}, {100, 1, 613, 37, 512, 300, 4096, 3}})
        EXPECT_TRUE(play(lengths) == reference) << "blocks of " << lengths[0] << (lengths.size() > 1 ? " and on" : "");
}

// Values below the smallest normal single-precision number, on any index, are stored as 0, and neither
// processing entry hands the host a subnormal sample.
TEST_F(PluginBinary, NoSubnormalOutForTinyValues) {
    // Takes the limit from the sample's own type, so a double below the float limit but still
    // normal as a double is not counted. Zero is excluded explicitly.
    const auto subnormal = [](auto s) { return s != 0 && std::fabs(s) < std::numeric_limits<decltype(s)>::min(); };
    size_t found = 0;
    OnFreshThread([&] {
        CPluginEffect effect(*module, CPluginHost::Callback);
        effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        effect.Dispatch(effSetBlockSize, 0, kBlock);
        effect.Dispatch(effMainsChanged, 0, 1);
        std::vector<float> singleLeft(kBlock), singleRight(kBlock);
        std::vector<double> left(kBlock), right(kBlock);
        float* singleOut[2] = {singleLeft.data(), singleRight.data()};
        double* doubleOut[2] = {left.data(), right.data()};
        // Both values are subnormal in single precision, one far below the limit and one at half
        // of it.
        for (float tiny : {1e-40f, std::numeric_limits<float>::min() / 2}) {
            for (int index = 0; index < 38; ++index) {
                // Restored after the index is done, so only one parameter at a time departs from
                // its default.
                const float before = effect.GetParameter(index);
                effect.SetParameter(index, tiny);
                EXPECT_EQ(effect.GetParameter(index), 0.0f) << index;
                for (int block = 0; block < 4; ++block) {
                    std::vector<CMidiMessage> notes;
                    // Hits all 11 voices in the first round only, one frame apart; the later
                    // rounds render the decay, where samples become smallest.
                    for (int v = 0; v < 11 && block == 0; ++v) notes.push_back({0x90, static_cast<uint8_t>(44 + v), 127, v});
                    effect.SendMidi(notes);
                    // The two entries take turns on one instance, so each renders every other
                    // block of the same sound: 8 blocks, or 4096 frames, for an index.
                    effect.ProcessFloat(nullptr, singleOut, kBlock);
                    effect.ProcessDouble(nullptr, doubleOut, kBlock);
                    for (int i = 0; i < kBlock; ++i)
                        found += subnormal(singleLeft[i]) + subnormal(singleRight[i]) + subnormal(left[i]) + subnormal(right[i]);
                }
                effect.SetParameter(index, before);
            }
        }
    });
    EXPECT_EQ(found, 0u);
}
#if defined(_WIN32)
// A host opens the editor in a window of its own: the kit's editor becomes its child, and goes with the
// instance.
TEST_F(PluginBinary, EditorOpensInTheHostsWindow) {
    HWND parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    {
        // The instance lives in an inner scope so that it is gone, and its editor with it, before
        // the parent is examined again.
        CPluginEffect effect(*module, CPluginHost::Callback);
        effect.Dispatch(effOpen);
        ERect* rect = nullptr;
        ASSERT_EQ(effect.Dispatch(effEditGetRect, 0, 0, &rect), 1);
        // Opening answers 0 even though the window is made, so success is judged by the child
        // found under the parent.
        EXPECT_EQ(effect.Dispatch(effEditOpen, 0, 0, parent), 0);
        HWND editor = GetWindow(parent, GW_CHILD);
        ASSERT_NE(editor, nullptr);
        RECT client{};
        GetClientRect(editor, &client);
        // The client area must match the size the plug-in reported, 504 by 392 when compared with
        // the record test, since hosts size their window from that rectangle.
        EXPECT_EQ(client.right - client.left, rect->right - rect->left);
        EXPECT_EQ(client.bottom - client.top, rect->bottom - rect->top);
        effect.Dispatch(effEditIdle);
        effect.Dispatch(effEditClose);
        EXPECT_EQ(effect.Dispatch(effEditOpen, 0, 0, parent), 0);  // a second open replaces the first
        int children = 0;
        // Walks all direct children of the parent, so a window left over from the earlier opening
        // would raise the count above 1.
        for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            ++children;
        EXPECT_EQ(children, 1);
    }
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr) << "closing the instance destroys its editor";
    // The parent belongs to the test and is destroyed only after the check that no child remains,
    // since destroying it would take the children along.
    DestroyWindow(parent);
}
#endif
}  // namespace
