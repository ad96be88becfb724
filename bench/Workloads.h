// The measured workloads: one voice kept sounding, the whole kit with every voice sounding, an idle kit,
// and the cost of events (notes, input parameters, host parameter changes).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/FixedHost.h"

class CDrumKit;
class CDrumKitInfo;

constexpr int kBenchSampleRate = 44100;
// Events per block in the event workloads.
constexpr int kBenchEventsPerBlock = 100;

// A fixed host that forgets the automation it is told about, so a long run does not grow a list.
class CBenchHost : public CFixedHost {
public:
    using CFixedHost::CFixedHost;
    void Automate(CMachine*, int, double) override {}
};

class CBenchKit {
public:
    explicit CBenchKit(int blockSize);
    ~CBenchKit();

    // One block of a single voice driven on its own, retriggered whenever it has fallen silent.
    void RenderVoiceBlock(int voice);
    // One block of the whole kit; with `keepSounding`, every silent voice is retriggered first.
    void RenderKitBlock(bool keepSounding);
    // One block of the kit with kBenchEventsPerBlock notes to one voice spread over the block, the rest idle.
    void RenderNotesBlock();
    // One block of an idle kit with kBenchEventsPerBlock parameter events on odd frames of its input.
    void RenderInputParametersBlock();
    // kBenchEventsPerBlock parameter changes through the host's path, then one block of an idle kit.
    void RenderSetParameterBlock();

    int BlockSize() const { return blockSize; }
    // Sum of the last block's output, so the compiler cannot discard the work.
    double Checksum() const;

private:
    // A value near the parameter's default that changes from event to event.
    double NextParameterValue(int index);

    int blockSize;
    CBenchHost host;
    std::unique_ptr<CDrumKitInfo> info;
    std::unique_ptr<CDrumKit> kit;
    double* noise;
    double* left;
    double* right;
    unsigned eventCounter = 0;
};

// One figure: a block rendered again and again, counted per sample or per event.
struct CBenchWorkload {
    std::string name;
    int blockSize;
    int unitsPerBlock;  // frames, or events
    const char* unit;   // "sample" or "event"
    std::function<void(CBenchKit&)> renderBlock;
};

// Every workload, in the order the programs print them.
std::vector<CBenchWorkload> BenchWorkloads();

const char* BenchVoiceName(int voice);
