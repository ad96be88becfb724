// Everything a host learns of a plug-in at load time, gathered once and printed as text or JSON.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/PluginHost.h"

struct CPluginInfo {
    struct TextQuery {
        intptr_t answer;
        std::string text;
    };
    struct Parameter {
        int index;
        std::string name;
        std::string display;
        std::string label;
        float value;
        intptr_t canBeAutomated;
    };
    struct CanDo {
        std::string text;
        intptr_t answer;
    };

    std::string path;
    AEffect record;  // a copy of the record as the entry returned it, after the open sequence
    intptr_t category;
    TextQuery vendor;
    TextQuery product;
    TextQuery effectName;
    intptr_t vendorVersion;
    intptr_t vstVersion;
    intptr_t currentProgram;
    std::vector<std::string> programNames;  // effGetProgramNameIndexed for every program
    std::vector<Parameter> parameters;
    std::vector<CanDo> canDo;
    intptr_t editorRectAnswer;
    bool editorRectGiven;  // the plug-in handed out a rectangle
    ERect editorRect;
    std::vector<std::pair<std::string, int>> hostCalls;  // host opcodes the plug-in called while loading, with counts
};

// Opens the instance (effOpen, sample rate, block length), asks everything, leaves the instance open.
CPluginInfo QueryPluginInfo(const std::string& path, CPluginEffect& effect, CPluginHost& host, int sampleRate,
                            int blockSize);

void PrintPluginInfo(const CPluginInfo& info, std::ostream& out);
void PrintPluginInfoJson(const CPluginInfo& info, std::ostream& out);

// The canDo texts the report asks about.
extern const std::vector<std::string> kPluginCanDoTexts;
// "'VRBX'" for four printable characters, else the number in hexadecimal.
std::string FourCharText(int32_t code);
std::string EffectFlagNames(int32_t flags);
