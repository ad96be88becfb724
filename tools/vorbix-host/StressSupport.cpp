// Shared pieces of the torture's steps.
#include "tools/vorbix-host/StressSupport.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace stress {
// Holds the hostile inputs and the checks that the steps share. A step takes values, indexes or
// text calls from here, passes them to a plug-in effect and lets CheckText or CheckParameterAnswer
// judge the answer. The checks report failures to the context's report and return, so a step
// carries on after one.
const float kHostileValues[13] = {kNaN, kInf, -kInf, -1.0f, 2.0f, 1e30f, -1e30f, 1e-40f, -1e-40f, -0.0f, 0.0f, 1.0f, 0.5f};

// effGetProgramNameIndexed takes an index but is not marked as a parameter text, because its index
// names a program.
const std::vector<CTextCall> kTextCalls = {
    {effGetProgramName, "effGetProgramName", kVstMaxProgNameLen, false, false},
    {effGetParamLabel, "effGetParamLabel", kVstMaxParamStrLen, true, true},
    {effGetParamDisplay, "effGetParamDisplay", kVstMaxParamStrLen, true, true},
    {effGetParamName, "effGetParamName", kVstMaxParamStrLen, true, true},
    {effGetProgramNameIndexed, "effGetProgramNameIndexed", kVstMaxProgNameLen, true, false},
    {effGetEffectName, "effGetEffectName", 32, false, false},
    {effGetVendorString, "effGetVendorString", kVstMaxVendorStrLen, false, false},
    {effGetProductString, "effGetProductString", kVstMaxProductStrLen, false, false},
};

// Nine significant digits are enough to tell any two different floats apart.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::vector<int32_t> ParameterIndexes(CPluginEffect& effect) {
    std::vector<int32_t> indexes;
    for (int32_t i = 0; i < effect.Record()->numParams; ++i) indexes.push_back(i);
    // With 2 parameters the list is 0, 1, -1, 2, 38, INT_MAX, INT_MIN. With 38 parameters 38
    // appears twice, and with more it is a real index, so callers must not expect unique or purely
    // missing entries here.
    for (int32_t i : {-1, effect.Record()->numParams, 38, INT_MAX, INT_MIN}) indexes.push_back(i);
    return indexes;
}

std::string CheckText(CStressContext& context, CPluginEffect& effect, int32_t opcode, int32_t index, intptr_t value,
                      int limit, const std::string& label) {
    constexpr int kCanaryBytes = 256;
    std::vector<char> buffer(limit + kCanaryBytes, static_cast<char>(0xA5));
    // The text part starts as zeros, so a call that writes nothing reads as an empty text. With
    // limit 8, bytes 0 to 7 are zero and 8 to 263 hold the canary.
    std::fill(buffer.begin(), buffer.begin() + limit, '\0');
    effect.Dispatch(opcode, index, value, buffer.data());
    for (int i = limit; i < limit + kCanaryBytes; ++i) {
        if (buffer[i] != static_cast<char>(0xA5)) {
            context.report.Fail(label + ": wrote byte " + std::to_string(i) + " past its " + std::to_string(limit) +
                                "-byte buffer");
            return "";
        }
    }
    // Must come before the return, which builds the string up to the first zero byte.
    if (std::memchr(buffer.data(), '\0', limit) == nullptr) {
        context.report.Fail(label + ": text not terminated within " + std::to_string(limit) + " bytes");
        return "";
    }
    return buffer.data();
}

void CheckParameterAnswer(CStressContext& context, CPluginEffect& effect, int32_t index, const std::string& label) {
    const float value = effect.GetParameter(index);
    const bool inRange = index >= 0 && index < effect.Record()->numParams;
    // NaN fails every comparison, so isfinite has to catch it. The branches are exclusive: one
    // answer gives at most one failure.
    if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
        context.report.Fail(label + ": getParameter answers " + Number(value));
    else if (std::fpclassify(value) == FP_SUBNORMAL)
        context.report.Fail(label + ": getParameter answers a subnormal " + Number(value));
    else if (!inRange && value != 0.0f)
        context.report.Fail(label + ": getParameter of a missing index answers " + Number(value));
}
}  // namespace stress
