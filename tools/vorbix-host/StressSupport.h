// What the torture's steps share: hostile values, a repeatable sequence, and the checks of texts and
// parameter answers.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/vorbix-host/StressInstance.h"

namespace stress {
using Precision = StressPrecision;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kBlock = CStressInstance::kBlockSize;

// Values a hostile host passes where a parameter value in 0..1 belongs.
extern const float kHostileValues[13];

std::string Number(double value);
inline Precision Alternate(int n) { return n % 2 == 0 ? Precision::Double : Precision::Single; }

// A small deterministic generator, so every run of a step makes the same calls.
class CSequence {
public:
    explicit CSequence(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state;
};

// Parameter indexes: every real one and the hostile ones around them.
std::vector<int32_t> ParameterIndexes(CPluginEffect& effect);

// A text call into a buffer of `limit` bytes (the interface's size for it) followed by a canary: the
// plug-in must stop inside the limit and terminate the text there. Answers the text.
std::string CheckText(CStressContext& context, CPluginEffect& effect, int32_t opcode, int32_t index, intptr_t value,
                      int limit, const std::string& label);
// getParameter must answer a normal number in 0..1, and 0 for an index the effect does not have.
void CheckParameterAnswer(CStressContext& context, CPluginEffect& effect, int32_t index, const std::string& label);

struct CTextCall {
    int32_t opcode;
    const char* name;
    int limit;     // bytes, terminating zero included
    bool indexed;  // the index names a parameter or a program
    bool ofParameter;  // a text of the parameter at the index: empty for one the effect does not have
};
extern const std::vector<CTextCall> kTextCalls;

// The steps, by group.
void StepRates(CStressContext& context);
void StepBlocks(CStressContext& context);
void StepSchedule(CStressContext& context);
void StepDeltas(CStressContext& context);
void StepEvents(CStressContext& context);
void StepParameters(CStressContext& context);
void StepTexts(CStressContext& context);
void StepCanDo(CStressContext& context);
void StepOpcodes(CStressContext& context);
void StepClose(CStressContext& context);
void StepInstances(CStressContext& context);
void StepCycles(CStressContext& context);
void StepLoads(CStressContext& context);
void StepEditor(CStressContext& context);
void StepThreads(CStressContext& context);
}  // namespace stress
