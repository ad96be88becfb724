// The event-cost workload: every note goes through the kit's input queue, its routing into a voice queue
// and the voice's splitting of the block, so the figure is the whole cost of one event in a block.
#include "bench/EventFlood.h"

#include <algorithm>
#include <random>

#include "drumkit/DrumKit.h"
#include "drumkit/DrumKitInfo.h"
#include "machine/Port.h"

namespace {
constexpr int kSampleRate = 44100;
}  // namespace

CEventFloodKit::CEventFloodKit(int blockSize, int eventsPerBlock, Arrival arrival)
    : host(kSampleRate, blockSize), info(new CDrumKitInfo(&host)), kit(new CDrumKit(&host, info.get())) {
    for (int i = 0; i < eventsPerBlock; ++i) {
        CControlEvent note{};
        note.kind = EventNoteOn;
        note.time = static_cast<int>(static_cast<long long>(i) * blockSize / eventsPerBlock);
        note.index = 36 + i % 11;
        note.value = VelocityToValue(100);
        notes.push_back(note);
    }
    if (arrival == Arrival::Shuffled) std::shuffle(notes.begin(), notes.end(), std::mt19937(7));
    kit->Work();  // applies the defaults the kit queued to its voices
}

CEventFloodKit::~CEventFloodKit() = default;

// The notes reach the input 64 at a time, as the plug-in adapter hands over a host's event list.
void CEventFloodKit::RenderBlock() {
    CControlBuffer* input = kit->Port(0)->Control();
    constexpr int32_t kBatch = 64;
    const int32_t count = static_cast<int32_t>(notes.size());
    for (int32_t first = 0; first < count; first += kBatch)
        input->PushEvents(notes.data() + first, std::min(kBatch, count - first));
    kit->Work();
}

double CEventFloodKit::Checksum() const {
    CAudioBuffer* out = kit->Port(1)->Audio();
    double sum = 0.0;
    for (int i = 0; i < out->Frames(); ++i) sum += out->Channel(0)[i] + out->Channel(1)[i];
    return sum;
}
