// The steps of the torture, each an attack a hostile host could make, followed by playing on.
#pragma once

#include <vector>

#include "tools/vorbix-host/StressInstance.h"

struct CStressStep {
    const char* name;
    const char* what;
    // The whole output of the step must repeat bit for bit when it runs again on a fresh thread. Steps whose
    // timing or size rules that out are compared on a short fresh render instead.
    bool deterministic;
    void (*run)(CStressContext& context);
};

const std::vector<CStressStep>& StressSteps();

// Notes for every voice through a fresh instance, a few blocks in both precisions.
void PlayFreshInstance(CStressContext& context, const char* label);
