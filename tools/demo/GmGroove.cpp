// vorbix-gm-groove: writes tools/demo/gm-groove.mid, two bars of a General MIDI drum track (channel 10) as a
// producer's sequencer would save them: format 1, a tempo track and a drum track, 480 ticks per quarter.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
constexpr int kTicksPerQuarter = 480;
constexpr int kSixteenth = kTicksPerQuarter / 4;
constexpr int kDrumChannelStatus = 0x99;  // note-on, channel 10
constexpr int kNoteLength = kSixteenth / 2;

struct CHit {
    int sixteenth;  // from the start of the groove
    int note;       // General MIDI drum note
    int velocity;
};

// Bar 1: a straight beat with closed hats; bar 2: ride, a clap, a rim shot, an open hat and a tom fill.
// The cowbell (56) has no voice in the kit: --note-map gm counts it as ignored.
const std::vector<CHit> kGroove = {
    {0, 49, 120}, {0, 36, 127}, {0, 42, 90},  {2, 42, 70},  {4, 38, 115}, {4, 42, 90},  {6, 42, 70},
    {7, 36, 100}, {8, 36, 127}, {8, 42, 90},  {10, 46, 90}, {12, 38, 115}, {12, 42, 90}, {14, 42, 70},
    {16, 51, 100}, {16, 36, 127}, {18, 51, 80}, {19, 37, 90}, {20, 39, 110}, {20, 51, 100}, {22, 51, 80},
    {23, 56, 90}, {24, 36, 127}, {24, 51, 100}, {26, 50, 110}, {27, 48, 105}, {28, 47, 105}, {29, 45, 100},
    {30, 43, 110}, {31, 41, 115}, {32, 57, 120}, {32, 35, 127},
};

void Put32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xFF));
}

void PutVariable(std::string& out, uint32_t value) {
    uint8_t bytes[4];
    int count = 0;
    do {
        bytes[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (count-- > 0) out.push_back(static_cast<char>(bytes[count] | (count > 0 ? 0x80 : 0)));
}

std::string Chunk(const char* tag, const std::string& body) {
    std::string out(tag);
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

std::string TempoTrack(int beatsPerMinute) {
    std::string events;
    const uint32_t microseconds = 60000000 / beatsPerMinute;
    events += std::string("\x00\xFF\x51\x03", 4);
    for (int shift = 16; shift >= 0; shift -= 8) events.push_back(static_cast<char>(microseconds >> shift & 0xFF));
    events += std::string("\x00\xFF\x2F\x00", 4);
    return Chunk("MTrk", events);
}

std::string DrumTrack() {
    struct CEvent {
        uint32_t tick;
        int note;
        int velocity;  // 0: note-off as a note-on with velocity 0
    };
    std::vector<CEvent> events;
    for (const CHit& hit : kGroove) {
        const uint32_t tick = static_cast<uint32_t>(hit.sixteenth * kSixteenth);
        events.push_back({tick, hit.note, hit.velocity});
        events.push_back({tick + kNoteLength, hit.note, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const CEvent& a, const CEvent& b) { return a.tick < b.tick; });
    std::string body;
    uint32_t now = 0;
    bool first = true;
    for (const CEvent& event : events) {
        PutVariable(body, event.tick - now);
        now = event.tick;
        if (first) body.push_back(static_cast<char>(kDrumChannelStatus));  // running status after the first
        first = false;
        body.push_back(static_cast<char>(event.note));
        body.push_back(static_cast<char>(event.velocity));
    }
    body += std::string("\x00\xFF\x2F\x00", 4);
    return Chunk("MTrk", body);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorbix-gm-groove OUT.mid\n");
        return 2;
    }
    std::string header;
    header += std::string("\x00\x01\x00\x02", 4);  // format 1, two tracks
    header.push_back(static_cast<char>(kTicksPerQuarter >> 8));
    header.push_back(static_cast<char>(kTicksPerQuarter & 0xFF));
    const std::string file = Chunk("MThd", header) + TempoTrack(100) + DrumTrack();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "vorbix-gm-groove: %s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
