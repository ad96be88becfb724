// Parameter settings by name or index, and the parameter list.
#include "tools/common/ParameterSetting.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <functional>

#include "tools/common/NearestNames.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"

namespace {
std::string Where(const std::string& text) { return "--param \"" + text + "\""; }

// Empty text gives false, where all_of alone would give true. The cast keeps isdigit defined for
// bytes above 127, which a signed char holds as negative values.
bool IsAllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::vector<int> Matches(const std::string& name, int count, const std::function<std::string(int)>& nameOf) {
    std::vector<int> found;
    for (int i = 0; i < count; ++i) {
        if (SameNameIgnoringCase(nameOf(i), name)) found.push_back(i);
    }
    return found;
}

// The shortest text that reads back as the same double.
std::string ShortestText(double value) {
    // The longest result for a double, such as -2.2250738585072014e-308, takes 24 characters, so
    // 32 are enough for any value. to_chars writes no terminator, so result.ptr gives the length.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Only widens: text longer than its column stays whole and shifts the rest of its row.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}
}  // namespace

CParameterSetting ParseParameterSetting(const std::string& text) {
    // A name may itself hold '=': A=B=0.5 gives the name A=B and the value 0.5. An empty name is
    // refused along with a missing '='.
    const auto equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0) throw CToolError(Where(text) + ": expected NAME=VALUE");
    CParameterSetting setting{text, text.substr(0, equals), 0.0};
    const std::string value = text.substr(equals + 1);
    if (!ParseFiniteDouble(value, &setting.value)) {
        throw CToolError(Where(text) + ": malformed value \"" + value + "\"");
    }
    return setting;
}

int ResolveParameterName(const std::string& name, const std::string& where, CRenderSink& sink) {
    const int count = sink.ParameterCount();
    // Digits are tried first, so a parameter named only with digits is not reachable by that name.
    // A sign is no digit, so -1 goes on to the name lookup and only the upper bound needs a test
    // here.
    if (IsAllDigits(name)) {
        int64_t number = 0;
        if (!ParseWholeInteger(name, &number) || number >= count) {
            throw CToolError(where + ": parameter index " + name + " outside 0-" + std::to_string(count - 1));
        }
        return static_cast<int>(number);
    }
    const std::vector<int> full = Matches(name, count, [&](int i) { return sink.ParameterName(i); });
    // A full name wins over an equal host name of another parameter. If several full names match,
    // the lowest index is taken, whereas a shared host name is an error.
    if (!full.empty()) return full.front();
    const std::vector<int> host = Matches(name, count, [&](int i) { return sink.ParameterHostName(i); });
    if (host.size() == 1) return host.front();
    if (host.size() > 1) {
        std::vector<std::string> names;
        for (int i : host) names.push_back(sink.ParameterName(i));
        throw CToolError(where + ": \"" + name + "\" is the short name of " + QuotedChoices(names) +
                         "; give the full name");
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(sink.ParameterName(i));
    const std::vector<std::string> nearest = NearestNames(name, names, 3);
    throw CToolError(where + ": unknown parameter \"" + name + "\"" +
                     (nearest.empty() ? "" : "; nearest: " + QuotedChoices(nearest)) +
                     " (--list-params shows them all)");
}

std::vector<CResolvedParameter> ResolveParameterSettings(const std::vector<CParameterSetting>& settings,
                                                         CRenderSink& sink) {
    std::vector<CResolvedParameter> resolved;
    for (const CParameterSetting& setting : settings) {
        // Entry i belongs to settings[i], repeats included; SettingsOutsideRange pairs the two
        // lists by that position. The first name that fails throws, so no partial list is
        // returned.
        resolved.push_back({ResolveParameterName(setting.name, Where(setting.text), sink), setting.value});
    }
    return resolved;
}

std::vector<std::string> SettingsOutsideRange(const std::vector<CParameterSetting>& settings,
                                              const std::vector<CResolvedParameter>& resolved, CRenderSink& sink) {
    std::vector<std::string> outside;
    for (std::size_t i = 0; i < settings.size() && i < resolved.size(); ++i) {
        if (resolved[i].value >= 0.0 && resolved[i].value <= 1.0) continue;
        const std::string& text = settings[i].text;
        // Cuts at the same '=' as ParseParameterSetting, so a setting given by index, 0=3, reads
        // BD Level=3 if parameter 0 has that name. Text without '=' would make substr throw.
        outside.push_back(sink.ParameterName(resolved[i].index) + text.substr(text.rfind('=')));
    }
    return outside;
}

// The widths 7, 15, 11 and 21 match the columns of the heading, so change both together. Values
// are read live, so they are the defaults only while no setting has been applied.
void PrintParameterList(CRenderSink& sink, std::ostream& out) {
    out << "index  name           host name  default              display\n";
    for (int i = 0; i < sink.ParameterCount(); ++i) {
        out << Padded(std::to_string(i), 7) << Padded(sink.ParameterName(i), 15)
            << Padded(sink.ParameterHostName(i), 11) << Padded(ShortestText(sink.ParameterValue(i)), 21)
            << sink.ParameterDisplay(i) << "\n";
    }
}
