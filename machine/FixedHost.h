// A host for offline drivers (the renderer, tests): answers a fixed sample rate and block length and
// records the automation the machine reports.
#pragma once

#include <vector>

#include "machine/Host.h"

// Stands in for a live host with settings held in plain fields, so a machine can run without one.
// Because it supports no bank, a CBankClient built on it stays unavailable. Automate only appends
// to a list that grows until the driver clears it; CMachine stores the value itself after
// reporting it.
class CFixedHost : public CHost {
public:
    struct Automation {
        CMachine* machine;
        int index;
        double value;
    };

    explicit CFixedHost(int sampleRate = 44100, int blockSize = 512) : sampleRate(sampleRate), blockSize(blockSize) {}

    int32_t UnusedStatus() override { return 5; }
    int32_t GetNoteData(int, void*) override { return 5; }
    int32_t GetBank(void**) override { return 5; }
    void Automate(CMachine* machine, int index, double value) override {
        automations.push_back({machine, index, value});
    }
    void* UnusedPointerA() override { return nullptr; }
    double UnusedTempo() override { return 120.0; }
    double UnusedTicks() override { return 16.0; }
    // The cast drops the fraction: 44100 * 0.03125 = 1378.125 gives 1378.
    int32_t UnusedRateFraction() override { return static_cast<int32_t>(sampleRate * 0.03125); }
    int32_t GetSampleRate() override { return sampleRate; }
    int32_t GetBlockSize() override { return blockSize; }
    bool IsBankSupported(int) override { return false; }
    void* UnusedPointerB() override { return nullptr; }
    intptr_t CallHost(void*, int32_t, int32_t, intptr_t, void*, float) override { return 0; }

    // Public, and read afresh by each query.
    int sampleRate;
    int blockSize;
    std::vector<Automation> automations;
};
