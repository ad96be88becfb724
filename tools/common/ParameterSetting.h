// "--param NAME=VALUE" settings: parsed from the command line, resolved against the instrument's names.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/common/RenderSink.h"

struct CParameterSetting {
    std::string text;  // as given, for messages
    std::string name;  // a full name, a host's short name, or a decimal index
    double value;
};

struct CResolvedParameter {
    int index;
    double value;
};

// Splits at the last '=' and parses the value; throws CToolError naming the option.
CParameterSetting ParseParameterSetting(const std::string& text);

// Finds the parameter a name means, ignoring case: all digits is an index; otherwise a full name, or else a
// host's short name that only one parameter has. Throws CToolError naming the setting, with the nearest
// names when none matches.
int ResolveParameterName(const std::string& name, const std::string& where, CRenderSink& sink);
std::vector<CResolvedParameter> ResolveParameterSettings(const std::vector<CParameterSetting>& settings,
                                                         CRenderSink& sink);

// The settings outside 0..1, as "BD Level=3" (the full name and the value as given), for the warning.
std::vector<std::string> SettingsOutsideRange(const std::vector<CParameterSetting>& settings,
                                              const std::vector<CResolvedParameter>& resolved, CRenderSink& sink);

// A table of every parameter: index, full name, host name, default (the value now), its display.
void PrintParameterList(CRenderSink& sink, std::ostream& out);
