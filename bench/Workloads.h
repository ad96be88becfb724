// The measured workloads: one voice kept sounding, the whole kit with every voice sounding, an idle kit.
#pragma once

#include <memory>

#include "tests/support/TestHost.h"

class CDrumKit;
class CDrumKitInfo;

constexpr int kBenchSampleRate = 44100;

class CBenchKit {
public:
    explicit CBenchKit(int blockSize);
    ~CBenchKit();

    // One block of a single voice driven on its own, retriggered whenever it has fallen silent.
    void RenderVoiceBlock(int voice);
    // One block of the whole kit; with `keepSounding`, every silent voice is retriggered first.
    void RenderKitBlock(bool keepSounding);

    int BlockSize() const { return blockSize; }
    // Sum of the last block's output, so the compiler cannot discard the work.
    double Checksum() const;

private:
    int blockSize;
    CTestHost host;
    std::unique_ptr<CDrumKitInfo> info;
    std::unique_ptr<CDrumKit> kit;
    double* noise;
    double* left;
    double* right;
};

const char* BenchVoiceName(int voice);
