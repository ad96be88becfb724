// "--param NAME=VALUE" settings: parsed from the command line, resolved against the instrument's names.
#pragma once

#include <string>
#include <vector>

#include "tools/common/RenderSink.h"

struct CParameterSetting {
    std::string text;  // as given, for messages
    std::string name;  // a parameter name as the instrument reports it, or a decimal index
    double value;
};

struct CResolvedParameter {
    int index;
    double value;
};

// Splits at the last '=' and parses the value; throws CToolError naming the option.
CParameterSetting ParseParameterSetting(const std::string& text);

// A name matches exactly one of ParameterName(0 .. ParameterCount()-1); all digits means an index.
std::vector<CResolvedParameter> ResolveParameterSettings(const std::vector<CParameterSetting>& settings,
                                                         CRenderSink& sink);
