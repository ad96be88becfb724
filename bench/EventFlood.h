// The event-cost workload: the kit rendering blocks that each carry a flood of notes.
#pragma once

#include <memory>
#include <vector>

#include "machine/ControlEvent.h"
#include "tests/support/TestHost.h"

class CDrumKit;
class CDrumKitInfo;

class CEventFloodKit {
public:
    // Order of the notes as they are pushed: in time order as hosts send them, or shuffled.
    enum class Arrival { InTimeOrder, Shuffled };

    CEventFloodKit(int blockSize, int eventsPerBlock, Arrival arrival);
    ~CEventFloodKit();

    // Pushes the block's notes into the kit's input, spread evenly over the block and over all eleven
    // voices, and renders the block.
    void RenderBlock();
    double Checksum() const;

private:
    CTestHost host;
    std::unique_ptr<CDrumKitInfo> info;
    std::unique_ptr<CDrumKit> kit;
    std::vector<CControlEvent> notes;
};
