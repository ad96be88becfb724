// Parameter settings by name or index.
#include "tools/common/ParameterSetting.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"

namespace {
std::string Where(const std::string& text) { return "--param \"" + text + "\""; }

bool IsAllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}
}  // namespace

CParameterSetting ParseParameterSetting(const std::string& text) {
    const auto equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0) throw CToolError(Where(text) + ": expected NAME=VALUE");
    CParameterSetting setting{text, text.substr(0, equals), 0.0};
    const std::string value = text.substr(equals + 1);
    if (!ParseFiniteDouble(value, &setting.value)) {
        throw CToolError(Where(text) + ": malformed value \"" + value + "\"");
    }
    return setting;
}

std::vector<CResolvedParameter> ResolveParameterSettings(const std::vector<CParameterSetting>& settings,
                                                         CRenderSink& sink) {
    const int count = sink.ParameterCount();
    std::vector<CResolvedParameter> resolved;
    for (const CParameterSetting& setting : settings) {
        int index = -1;
        if (IsAllDigits(setting.name)) {
            int64_t number = 0;
            if (!ParseWholeInteger(setting.name, &number) || number >= count) {
                throw CToolError(Where(setting.text) + ": parameter index " + setting.name + " outside 0-" +
                                 std::to_string(count - 1));
            }
            index = static_cast<int>(number);
        } else {
            for (int i = 0; i < count && index < 0; ++i) {
                if (sink.ParameterName(i) == setting.name) index = i;
            }
            if (index < 0) throw CToolError(Where(setting.text) + ": unknown parameter \"" + setting.name + "\"");
        }
        resolved.push_back({index, setting.value});
    }
    return resolved;
}
