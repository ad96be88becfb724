// The torture's audio steps: sample rates, block lengths, event frames and event floods.
#include "tools/vorbix-host/StressSupport.h"

#include <algorithm>
#include <climits>

#include "tools/common/ScriptRenderer.h"
#include "tools/vorbix-host/StressProcess.h"

namespace stress {
// --- rates -------------------------------------------------------------------------------------------

void StepRates(CStressContext& context) {
    // The range is wide on purpose: 64 frames last 64 seconds at 1 Hz but about 83 microseconds at
    // 768000 Hz.
    const float rates[] = {1, 2, 11, 100, 1000, 8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400,
                           192000, 384000, 768000};
    const int blocks = context.quick ? 4 : 32;
    for (float rate : rates) {
        const std::string label = "rate " + Number(rate);
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start(rate);
        instance.Play(label, blocks);
        // The same instance plays on with short blocks, so this run starts from whatever state the
        // first one left.
        instance.Play(label + ", block 64", blocks, 64);
    }
    // Covers zero, negative, non-finite, fractional, tiny and huge rates. 2147483648 is 2^31, the
    // first positive value that no longer fits a signed 32-bit integer, while 2.1e9 still fits.
    const float hostile[] = {0.0f, -1.0f, kNaN, kInf, -kInf, 3e9f, -3e9f, 0.5f, 1.5f, 1e-30f, 1e7f, 1e9f,
                             2.1e9f, 2147483648.0f, std::numeric_limits<float>::max()};
    for (float rate : hostile) {
        const std::string label = "hostile rate " + Number(rate);
        CStage::Enter(label);
        {
            CStressInstance instance(context);
            instance.Start();
            // The instance has already started at its default rate, so the hostile value arrives
            // as a change to a running effect.
            instance.Effect().Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
            instance.Play(label + " after 44100", blocks);
        }
        // A scanner's host answers 0 to the rate question; the rate then comes only from the hostile call.
        context.host.SetAnswers(0, 0);
        {
            // Here the hostile rate is the one passed to Start, so no usable rate was given to
            // this instance earlier.
            CStressInstance instance(context);
            instance.Start(rate);
            instance.Play(label + " with a host that answers 0", blocks);
        }
        // The host belongs to the context and is shared, so its usual answers must be put back
        // before the next instance asks.
        context.host.SetAnswers(CStressInstance::kSampleRate, kBlock);
    }
    CStage::Enter("rate changes while playing");
    CStressInstance instance(context);
    instance.Start();
    // One instance goes through all these rates without being restarted. The order jumps between
    // extremes, passes through unusable values, and ends on an ordinary rate.
    for (float rate : {44100.0f, 768000.0f, 1.0f, kNaN, 0.0f, 96000.0f, 2.0f, 44100.0f}) {
        instance.Effect().Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        instance.Play("rate changed to " + Number(rate) + " while playing", 2);
    }
}

// --- blocks ------------------------------------------------------------------------------------------

namespace {
// The same notes rendered with two block schedules must give the same samples.
std::vector<double> RenderTimeline(CStressContext& context, const std::vector<int>& blockSizes, int totalFrames) {
    std::vector<double> rendered;
    // The lambda fills rendered by reference, so the thread has to be finished before the vector
    // is returned.
    RunOnFreshThread([&] {
        CStressInstance instance(context);
        instance.Start();
        int start = 0;
        // The schedule repeats until totalFrames is reached, so its sizes must be positive or
        // start would not advance.
        for (size_t b = 0; start < totalFrames; ++b) {
            // The last block is cut to fit. With 32768 frames and the varying schedule of
            // StepSchedule, the final 1500 becomes 234, so both renders end at the same frame.
            const int frames = std::min(blockSizes[b % blockSizes.size()], totalFrames - start);
            std::vector<CMidiMessage> notes;
            // Notes sit at multiples of 1500 on the whole timeline, and each is sent with the
            // block that contains it, as an offset from that block's start. In the varying
            // schedule the block at frame 1246 has 2049 frames, so the notes at 1500 and 3000 go
            // out with offsets 254 and 1754.
            for (int t = 0; t < totalFrames; t += 1500)
                if (t >= start && t < start + frames) notes.push_back({0x90, static_cast<uint8_t>(36 + t / 1500 % 11), 100, t - start});
            instance.Effect().SendMidi(notes);
            // The argument to Alternate is the same for every block, so the choice of precision
            // does not vary with the schedule.
            instance.Render(frames, Alternate(0), "timeline block at frame " + std::to_string(start));
            // Left and right are stored in turn, two values per frame; StepSchedule relies on this
            // when it turns an index into a frame number.
            for (size_t i = 0; i < instance.Left().size(); ++i) {
                rendered.push_back(instance.Left()[i]);
                rendered.push_back(instance.Right()[i]);
            }
            start += frames;
        }
    });
    return rendered;
}

}  // namespace

void StepBlocks(CStressContext& context) {
    for (int frames : {0, -1, INT_MIN, 1, 2, 3, 7, 16, 64, 100, 511, 512, 513, 1000, 4096, 16384, 65536}) {
        const std::string label = "block of " + std::to_string(frames) + " after announcing 512";
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start();
        // Frame counts of 0, -1 and INT_MIN are raised to 1 here, so the notes get a usable range
        // although the render below still receives the raw count.
        instance.SendEveryVoice(std::max(frames, 1));
        instance.Render(frames, Precision::Double, label);
        // No new notes are sent before this call, so the single-precision render continues from
        // the state the double-precision one left.
        instance.Render(frames, Precision::Single, label);
        instance.Play(label);
    }
    // Even the quick value stays above 65537, so the list below keeps its rising order.
    const int longest = context.quick ? 70000 : 300000;
    for (int frames : {4096, 65537, longest}) {
        const std::string label = "block of " + std::to_string(frames) + " after announcing 64";
        CStage::Enter(label);
        CStressInstance instance(context);
        // The announced length is 64 but the calls ask for far more: 4096 frames are 64 times what
        // the effect was told to expect.
        instance.Start(CStressInstance::kSampleRate, 64);
        instance.Play(label, 2, frames);
        instance.Play(label + ", back to 64", 2, 64);
    }
    CStage::Enter("null output pointers and outputs that are also the inputs");
    {
        CStressInstance instance(context);
        instance.Start();
        CGuardedOutput<double> output(kBlock);
        // The left channel is real and the right one is null, so an effect that checks only the
        // array or only its first entry still meets a null pointer.
        double* oneMissing[2] = {output.Channels()[0], nullptr};
        instance.SendEveryVoice(kBlock);
        instance.Effect().ProcessDouble(nullptr, nullptr, kBlock);
        instance.Effect().ProcessDouble(oneMissing, oneMissing, kBlock);
        // The call with one missing channel may have written into the left buffer, so the
        // sentinels are laid again. They then serve as the input as well: an input copied through
        // shows up as unwritten, and one mixed into the output shows up as not finite.
        output.Arm();
        instance.Effect().ProcessDouble(output.Channels(), output.Channels(), kBlock);
        output.Check("outputs that are also the inputs", context.report, &context.digest);
        float* none[2] = {nullptr, nullptr};
        instance.Effect().ProcessFloat(none, none, kBlock);
        instance.Play("after null output pointers");
    }
    // These lengths are only announced; the playing itself uses the default block length.
    for (int32_t announced : {0, -1, INT_MIN, INT_MAX, 65537}) {
        const std::string label = "announced block length " + std::to_string(announced);
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start(CStressInstance::kSampleRate, announced);
        instance.Play(label);
    }
    CStage::Enter("a new block length every call");
    {
        CStressInstance instance(context);
        instance.Start();
        CSequence sequence(7);
        const int calls = context.quick ? 200 : 2000;
        for (int call = 0; call < calls; ++call) {
            // Calls 0, 17, 34 and so on ask for 0 frames, so empty blocks are mixed in with the
            // others.
            const int frames = call % 17 == 0 ? 0 : 1 + sequence.Below(3000);
            // On calls where both conditions hold, such as call 0, the notes are queued before the
            // block length changes, so the change meets pending events.
            if (call % 5 == 0) instance.SendEveryVoice(std::max(frames, 1));
            // The announced length is drawn separately from the length rendered next, so the block
            // may be longer or shorter than announced.
            if (call % 50 == 0) instance.Effect().Dispatch(effSetBlockSize, 0, 1 + sequence.Below(4096));
            instance.Render(frames, Alternate(call), "varying block " + std::to_string(call) + " of " + std::to_string(frames));
        }
    }
}

void StepSchedule(CStressContext& context) {
    CStage::Enter("the same notes at block 512 and at varying block lengths");
    const int total = context.quick ? 32768 : 131072;
    const std::vector<double> steady = RenderTimeline(context, {kBlock}, total);
    const std::vector<double> varying = RenderTimeline(context, {1, 700, 33, 512, 2049, 64, 3, 1500}, total);
    // The comparison is exact, with no tolerance. A NaN in either render also counts as a
    // difference, because NaN does not equal itself.
    if (steady != varying) {
        size_t first = 0;
        while (first < steady.size() && first < varying.size() && steady[first] == varying[first]) ++first;
        // Two values make a frame, so index 7 is the right sample of frame 3. If one render is
        // only a prefix of the other, this names the frame where the shorter one ends.
        context.report.Fail("block schedule changes the sound: first difference at frame " + std::to_string(first / 2));
    }
}

// --- deltas ------------------------------------------------------------------------------------------

void StepDeltas(CStressContext& context) {
    // The offsets lie before the block, on both sides of its edges, and far past its end. INT_MIN
    // and INT_MAX are there for arithmetic that would overflow when something is added or
    // subtracted.
    const int32_t deltas[] = {-1, -2, -kBlock, INT_MIN, 0, 1, kBlock - 2, kBlock - 1, kBlock, kBlock + 1,
                              2 * kBlock, 10 * kBlock, 1 << 20, INT_MAX};
    int voice = 0;
    for (int32_t delta : deltas) {
        const std::string label = "note at deltaFrames " + std::to_string(delta);
        CStage::Enter(label);
        CStressInstance instance(context);
        instance.Start();
        // Status 0x99 is a note-on and 0x89 a note-off, both on channel 10. The note moves through
        // 36 to 46 as voice counts up, while the note-off stays at 36, so the two match only when
        // voice is a multiple of 11.
        instance.Effect().SendMidi({{0x99, static_cast<uint8_t>(36 + voice++ % 11), 100, delta},
                                    {0x89, 36, 0, delta}});
        instance.Render(kBlock, Precision::Double, label);
        // A second, shorter block shows what the effect does with an event that lay past the end
        // of the first.
        instance.Render(100, Precision::Single, label + ", then a short block");
        instance.Play(label);
    }
    CStage::Enter("every deltaFrames in one list, out of order");
    CStressInstance instance(context);
    instance.Start();
    std::vector<CMidiMessage> notes;
    // Masking with 0x7F makes a valid note number from any offset: -1 gives 127 and INT_MIN gives
    // 0.
    for (int32_t delta : deltas) notes.push_back({0x90, static_cast<uint8_t>(delta & 0x7F), 127, delta});
    // The note-offs run through the offsets backwards, so the list as a whole is sorted in neither
    // direction.
    for (auto it = std::rbegin(deltas); it != std::rend(deltas); ++it) notes.push_back({0x80, 38, 0, *it});
    instance.Effect().SendMidi(notes);
    instance.Render(kBlock, Precision::Double, "mixed deltaFrames");
    CStage::Enter("an event past the end, then blocks of 0, 64 and 512 frames");
    // Offset 500 lies past the end of the next two blocks, which are 0 and 64 frames long, so the
    // event cannot fall inside either.
    instance.Effect().SendMidi({{0x90, 40, 100, 500}});
    instance.Render(0, Precision::Double, "event at 500, block of 0");
    instance.Render(64, Precision::Single, "event at 500, block of 64");
    instance.Play("after an event past the end");
}

// --- events ------------------------------------------------------------------------------------------

namespace {
// The layout of the interface's system-exclusive event.
struct CSysexEvent {
    // The effect reads this struct through a raw pointer, so the order and widths of the fields
    // must stay as they are. On 64-bit builds 4 bytes of padding precede reserved1 and the size is
    // 48 bytes; on 32-bit builds it is 32.
    int32_t type;  // 6
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    // The length claimed for sysexDump. StepEvents makes the two disagree on purpose.
    int32_t dumpBytes;
    intptr_t reserved1;
    // Not owned: the memory must outlive the call that delivers the event.
    char* sysexDump;
    intptr_t reserved2;
};
constexpr int32_t kSysexType = 6;

void FloodOneBlock(CStressContext& context, int count, bool reversed) {
    const std::string label = std::to_string(count) + " events in one block" + (reversed ? ", latest first" : "");
    CStage::Enter(label);
    CStressInstance instance(context);
    instance.Start();
    CRawEventList list(count);
    CSequence sequence(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        // Picks a note-on or a note-off and puts the channel in the low four bits, so 0x90 with
        // channel value 5 becomes 0x95.
        const uint8_t status = static_cast<uint8_t>((sequence.Below(2) ? 0x90 : 0x80) | sequence.Below(16));
        // Reversed offsets fall evenly from near the block's end to 0: 4 events in a block of 512
        // get 384, 256, 128 and 0. The product is computed in int, which is fine for 100000 events
        // but would overflow past about four million at that block length.
        const int32_t delta = reversed ? (count - 1 - i) * kBlock / std::max(count, 1) : sequence.Below(kBlock);
        list.AddMidi(delta, status, static_cast<uint8_t>(sequence.Below(128)), static_cast<uint8_t>(sequence.Below(128)));
    }
    instance.Effect().Dispatch(effProcessEvents, 0, 0, list.Events());
    instance.Render(kBlock, Precision::Double, label);
    instance.Play(label);
}

}  // namespace

void StepEvents(CStressContext& context) {
    const std::vector<int> counts = context.quick ? std::vector<int>{0, 1, 2, 100, 1000, 3000}
                                                  : std::vector<int>{0, 1, 2, 100, 1000, 10000, 100000};
    for (int count : counts) FloodOneBlock(context, count, false);
    // Only the largest count is repeated in descending order, the costliest input for an effect
    // that sorts by insertion from the front.
    FloodOneBlock(context, counts.back(), true);

    CStage::Enter("every status byte with extreme data bytes");
    {
        CStressInstance instance(context);
        instance.Start();
        // 128 and 255 do not fit the 7 bits of a MIDI data byte, so they test whether values are
        // used as an index unchecked.
        const uint8_t data[] = {0, 1, 38, 64, 127, 128, 255};
        for (int status = 0; status < 256; ++status) {
            // Seven values for each data byte make 49 pairs. Their offsets run from 0 to 480 in
            // steps of 10.
            CRawEventList list(49);
            int n = 0;
            for (uint8_t d1 : data)
                for (uint8_t d2 : data) list.AddMidi(n++ * 10, static_cast<uint8_t>(status), d1, d2);
            instance.Effect().Dispatch(effProcessEvents, 0, 0, list.Events());
            // Rendering once per 16 status bytes lets 16 lists, 784 events, gather before each
            // block.
            if (status % 16 == 15) instance.Render(kBlock, Alternate(status / 16), "status bytes up to " + std::to_string(status));
        }
        instance.Play("after every status byte");
    }

    CStage::Enter("system exclusive, foreign types and null entries");
    {
        CStressInstance instance(context);
        instance.Start();
        std::vector<char> dump(1 << 20, 0x11);
        // 0xF0 opens and 0xF7 closes a system-exclusive message, so the whole 1 MiB dump is well
        // formed.
        dump.front() = static_cast<char>(0xF0);
        dump.back() = static_cast<char>(0xF7);
        // The entries are, in order: empty with no data, a large length with null data, a negative
        // length and offset with null data, a full valid dump, and a zero byteSize with a claimed
        // length of 3, which cuts the dump off before its 0xF7.
        CSysexEvent sysex[] = {
            {kSysexType, sizeof(CSysexEvent), 0, 0, 0, 0, nullptr, 0},
            {kSysexType, sizeof(CSysexEvent), 10, 0, 1 << 20, 0, nullptr, 0},
            {kSysexType, sizeof(CSysexEvent), -5, 0, -1, 0, nullptr, 0},
            {kSysexType, sizeof(CSysexEvent), 100, 0, 1 << 20, 0, dump.data(), 0},
            {kSysexType, 0, INT_MAX, -1, 3, 0, dump.data(), 0},
        };
        // Events of other types, with bytes that read as a note-on if taken for MIDI.
        std::vector<VstMidiEvent> foreign;
        // Types 1 (MIDI) and 6 (system exclusive) are left out because those are handled by other
        // entries.
        for (int32_t type : {0, 2, 3, 4, 5, 7, -1, INT_MAX, INT_MIN}) {
            VstMidiEvent event{};
            event.type = type;
            // The size is as wrong as the type, so an effect that steps through events by byteSize
            // would go astray.
            event.byteSize = type;
            event.deltaFrames = 7;
            event.midiData[0] = static_cast<char>(0x90);
            event.midiData[1] = 36;
            event.midiData[2] = 127;
            foreign.push_back(event);
        }
        CRawEventList list(32);
        for (CSysexEvent& event : sysex) list.AddPointer(&event);
        // Pointers into foreign are taken only now that it is full, since an earlier push_back
        // could have moved the elements.
        for (VstMidiEvent& event : foreign) list.AddPointer(&event);
        list.AddPointer(nullptr);
        // An ordinary note between two null entries, so the list does not end at its first null.
        list.AddMidi(3, 0x90, 38, 90);
        list.AddPointer(nullptr);
        instance.Effect().Dispatch(effProcessEvents, 0, 0, list.Events());
        instance.Render(kBlock, Precision::Double, "sysex and foreign events");
        instance.Play("after sysex and foreign events");
    }

    CStage::Enter("null and negative event counts");
    {
        CStressInstance instance(context);
        instance.Start();
        CRawEventList list(4);
        for (int i = 0; i < 4; ++i) list.AddMidi(i, 0x90, static_cast<uint8_t>(36 + i), 100);
        // The list still holds four notes while the count passed for it is zero or negative, so a
        // loop over an unsigned count would run far past them.
        for (int32_t count : {0, -1, -100, INT_MIN}) {
            instance.Effect().Dispatch(effProcessEvents, 0, 0, list.Events(count));
            instance.Render(kBlock, Precision::Double, "event count " + std::to_string(count));
        }
        instance.Effect().Dispatch(effProcessEvents, 0, 0, nullptr);
        // The unused arguments carry extreme values too, so the null pointer is the only sign that
        // there is nothing to read.
        instance.Effect().Dispatch(effProcessEvents, 0, INT_MAX, nullptr, kNaN);
        instance.Render(kBlock, Precision::Single, "null event list");
        instance.Play("after null and negative counts");
    }

    const int lists = context.quick ? 20 : 100;
    const int perList = context.quick ? 100 : 1000;
    const std::string label = std::to_string(lists) + " lists of " + std::to_string(perList) + " events with no block between";
    CStage::Enter(label);
    CStressInstance instance(context);
    instance.Start();
    CSequence sequence(99);
    // Lists pile up with no render between them: 2000 events in quick mode and 100000 otherwise,
    // all with offsets meant for the single block that follows.
    for (int l = 0; l < lists; ++l) {
        std::vector<CMidiMessage> notes;
        for (int i = 0; i < perList; ++i)
            notes.push_back({0x90, static_cast<uint8_t>(sequence.Below(128)), 100, sequence.Below(kBlock)});
        instance.Effect().SendMidi(notes);
    }
    instance.Render(kBlock, Precision::Double, label);
    instance.Play(label);
}
}  // namespace stress
