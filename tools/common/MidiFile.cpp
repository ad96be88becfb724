// Standard MIDI File parsing: chunks, variable-length deltas, running status, tempo map.
#include "tools/common/MidiFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/common/FileBytes.h"
#include "tools/common/ToolError.h"

namespace {
constexpr uint32_t kDefaultTempo = 500000;       // microseconds per quarter note: 120 bpm
// Ticks up to 2^36 times a three-byte tempo below 2^24 stay under 2^60, which leaves room for the
// sums in Script.
constexpr uint64_t kLargestTick = uint64_t(1) << 36;  // keeps tick x tempo inside 64 bits
constexpr uint64_t kMicrosecondsPerSecond = 1000000;
constexpr uint64_t kLargestFrame = uint64_t(1) << 40;  // as for text scripts

std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The sequence counter is shared with CTempoChange within a track, so tick, track and sequence
// give each event a unique place in the order.
struct CMidiNote {
    uint64_t tick;
    int track;
    int sequence;  // position within its track
    bool on;
    int note;
    int velocity;
    std::size_t offset;
};

struct CTempoChange {
    uint64_t tick;
    int track;
    int sequence;
    uint32_t microsecondsPerQuarter;
};

// Works in two steps: Parse walks the chunks and collects notes and tempo changes in ticks, then
// Script merges them into frames for a sample rate. Parse must run first, and once, since it
// appends to the collected lists and sets the division that Script divides by. Every read goes
// through pos and is bounded by an end passed in, so a track cannot read into the next chunk.
class CMidiParser {
public:
    CMidiParser(const std::string& bytes, const std::string& sourceName) : bytes(bytes), sourceName(sourceName) {}

    void Parse() {
        if (bytes.compare(0, 4, "MThd") != 0) Fail(0, "not a Standard MIDI File (no \"MThd\" header)");
        pos = 4;
        const uint32_t headerLength = U32(bytes.size());
        if (headerLength < 6) Fail(4, "header chunk of " + std::to_string(headerLength) + " bytes, expected 6");
        // Compared with the bytes left rather than by adding to pos, so a huge declared length
        // cannot wrap.
        if (headerLength > bytes.size() - pos) Fail(bytes.size(), "truncated header chunk");
        const std::size_t headerEnd = pos + headerLength;
        const unsigned format = U16(headerEnd);
        const unsigned trackCount = U16(headerEnd);
        division = U16(headerEnd);
        if (format > 1) Fail(8, "format " + std::to_string(format) + " not supported (only 0 and 1)");
        if (format == 0 && trackCount != 1) Fail(10, "format 0 file with " + std::to_string(trackCount) + " tracks");
        if (division & 0x8000) Fail(12, "SMPTE time division not supported (only ticks per quarter note)");
        if (division == 0) Fail(12, "time division of 0 ticks per quarter note");
        // Jumps by the declared length, so a header longer than six bytes has its extra bytes
        // skipped.
        pos = headerEnd;

        int tracksRead = 0;
        // Only MTrk chunks count towards the declared number; chunks after the last declared track
        // are not read.
        while (tracksRead < static_cast<int>(trackCount)) {
            if (pos + 8 > bytes.size()) {
                Fail(pos, "truncated file: " + std::to_string(trackCount) + " tracks declared, " +
                              std::to_string(tracksRead) + " found");
            }
            const std::size_t chunkStart = pos;
            const bool isTrack = bytes.compare(pos, 4, "MTrk") == 0;
            pos += 4;
            const uint32_t length = U32(bytes.size());
            if (length > bytes.size() - pos) {
                Fail(chunkStart, "truncated chunk: " + std::to_string(length) + " bytes declared, " +
                                     std::to_string(bytes.size() - pos) + " present");
            }
            const std::size_t chunkEnd = pos + length;
            if (isTrack) ParseTrack(tracksRead++, chunkEnd);  // other chunk types are skipped
            // Set from the declared length because ParseTrack may return early at an end-of-track
            // event.
            pos = chunkEnd;
        }
    }

    CEventScript Script(int sampleRate) const {
        // Sorts copies, which keeps the method const. Tempo changes from all tracks form one map
        // that applies to every note.
        std::vector<CTempoChange> tempoMap = tempos;
        std::stable_sort(tempoMap.begin(), tempoMap.end(), [](const CTempoChange& a, const CTempoChange& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            return a.track != b.track ? a.track < b.track : a.sequence < b.sequence;
        });
        std::vector<CMidiNote> ordered = notes;
        std::stable_sort(ordered.begin(), ordered.end(), [](const CMidiNote& a, const CMidiNote& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            return a.track != b.track ? a.track < b.track : a.sequence < b.sequence;
        });

        CEventScript script;
        // Walk notes and tempo changes together; elapsed is the sum of ticks x tempo so far.
        uint64_t elapsed = 0;
        uint64_t segmentTick = 0;
        uint32_t tempo = kDefaultTempo;
        std::size_t nextTempo = 0;
        const uint64_t denominator = kMicrosecondsPerSecond * division;
        for (const CMidiNote& note : ordered) {
            // With 480 ticks per quarter and a change to 250000 at tick 480, a note at tick 960
            // gets 480 x 500000 + 480 x 250000 = 360000000, or 0.75 seconds. When several changes
            // share a tick, the last in sort order wins, as the segments between them are zero
            // ticks long.
            while (nextTempo < tempoMap.size() && tempoMap[nextTempo].tick <= note.tick) {
                elapsed += (tempoMap[nextTempo].tick - segmentTick) * tempo;
                segmentTick = tempoMap[nextTempo].tick;
                tempo = tempoMap[nextTempo].microsecondsPerQuarter;
                ++nextTempo;
            }
            const uint64_t total = elapsed + (note.tick - segmentTick) * tempo;
            // floor(total * rate / denominator) without overflowing 64 bits.
            const uint64_t rate = static_cast<uint64_t>(sampleRate);
            // Splitting off whole seconds keeps the product small and the result exact. With a
            // denominator of 480000000 and a total of 1200000000 at 44100 Hz, two whole seconds
            // give 88200 and the remainder 240000000 gives 22050, so the frame is 110250.
            const uint64_t frame = total / denominator * rate + total % denominator * rate / denominator;
            if (frame > kLargestFrame) Fail(note.offset, "note lies beyond the longest render");

            CScriptLine line{};
            line.frame = static_cast<int64_t>(frame);
            line.kind = note.on ? ScriptKind::Note : ScriptKind::Off;
            line.index = note.note;
            line.velocity = note.velocity;
            // The byte offset of the event after its delta time, the same position the error
            // messages report.
            line.source = static_cast<int32_t>(note.offset);
            script.lines.push_back(line);
        }
        return script;
    }

private:
    [[noreturn]] void Fail(std::size_t offset, const std::string& what) const {
        throw CToolError(sourceName + ": byte " + std::to_string(offset) + ": " + what);
    }

    // The single place where bytes are consumed. It never moves pos beyond end, which Skip relies
    // on when it subtracts.
    uint8_t U8(std::size_t end, const char* what) {
        if (pos >= end) Fail(pos, std::string("truncated ") + what);
        return static_cast<uint8_t>(bytes[pos++]);
    }

    unsigned U16(std::size_t end) {
        const unsigned high = U8(end, "header");
        return high << 8 | U8(end, "header");
    }

    uint32_t U32(std::size_t end) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | U8(end, "chunk header");
        return value;
    }

    // Seven bits per byte, highest first, with the top bit set on all but the last: 0x81 0x48 is 1
    // x 128 + 72 = 200. Four bytes hold at most 28 bits, so the value cannot overflow.
    uint32_t VariableLength(std::size_t end, const char* what) {
        const std::size_t start = pos;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t byte = U8(end, what);
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80)) return value;
        }
        Fail(start, std::string(what) + " longer than 4 bytes");
    }

    uint8_t DataByte(std::size_t end) {
        const std::size_t at = pos;
        const uint8_t byte = U8(end, "event");
        if (byte & 0x80) Fail(at, "status byte " + Hex(byte) + " where a data byte belongs");
        return byte;
    }

    void Skip(uint32_t length, std::size_t end, const char* what) {
        if (length > end - pos) Fail(pos, std::string("truncated ") + what);
        pos += length;
    }

    // Ticks accumulate over every event, including those that are skipped, because each delta
    // counts from the event before it.
    void ParseTrack(int track, std::size_t end) {
        uint64_t tick = 0;
        unsigned runningStatus = 0;
        int sequence = 0;
        while (pos < end) {
            tick += VariableLength(end, "delta time");
            const std::size_t eventStart = pos;
            if (tick > kLargestTick) Fail(eventStart, "tick " + std::to_string(tick) + " too large");
            unsigned status = U8(end, "event");
            // A byte below 0x80 means the previous channel status is repeated: after 0x90 0x24
            // 0x64, the bytes 0x26 0x64 (past their delta) are another note-on.
            if (!(status & 0x80)) {
                if (runningStatus == 0) Fail(eventStart, "data byte " + Hex(status) + " without a running status");
                status = runningStatus;
                --pos;  // the byte is the first data byte
            }
            if (status < 0xF0) {
                runningStatus = status;
                const unsigned type = status & 0xF0;
                const uint8_t first = DataByte(end);
                // Program change and channel pressure carry one data byte, the other channel
                // messages two. Skipped messages must still be read at their right length, or the
                // next delta would start at the wrong byte.
                const uint8_t second = type == 0xC0 || type == 0xD0 ? 0 : DataByte(end);
                if (type == 0x90 && second > 0) {
                    notes.push_back({tick, track, sequence++, true, first, second, eventStart});
                } else if (type == 0x80 || type == 0x90) {
                    notes.push_back({tick, track, sequence++, false, first, 0, eventStart});
                }
            } else if (status == 0xFF) {
                runningStatus = 0;  // meta events and sysex cancel running status
                const uint8_t type = U8(end, "meta event");
                const uint32_t length = VariableLength(end, "meta event length");
                // A tempo event of another length falls to the skip below and leaves the tempo
                // unchanged.
                if (type == 0x51 && length == 3) {
                    uint32_t tempo = 0;
                    for (int i = 0; i < 3; ++i) tempo = tempo << 8 | U8(end, "tempo");
                    if (tempo == 0) Fail(eventStart, "tempo of 0 microseconds per quarter note");
                    tempos.push_back({tick, track, sequence++, tempo});
                } else {
                    Skip(length, end, "meta event");
                }
                // Tested after the payload is skipped. A track that lacks this event simply ends
                // with its chunk.
                if (type == 0x2F) return;  // end of track: the rest of the chunk is not events
            } else if (status == 0xF0 || status == 0xF7) {
                runningStatus = 0;
                Skip(VariableLength(end, "sysex length"), end, "sysex event");
            } else {
                Fail(eventStart, "unexpected status byte " + Hex(status));
            }
        }
    }

    // References to the caller's strings, which must outlive the parser.
    const std::string& bytes;
    const std::string& sourceName;
    std::size_t pos = 0;
    unsigned division = 0;
    std::vector<CMidiNote> notes;
    std::vector<CTempoChange> tempos;
};
}  // namespace

CEventScript ReadMidiFile(const std::string& bytes, const std::string& sourceName, int sampleRate) {
    CMidiParser parser(bytes, sourceName);
    parser.Parse();
    return parser.Script(sampleRate);
}

CEventScript LoadMidiFile(const std::string& path, int sampleRate) {
    return ReadMidiFile(ReadFileBytes(path), path, sampleRate);
}
