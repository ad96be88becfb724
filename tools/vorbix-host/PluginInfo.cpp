// The load-time questions of a host and two ways to print their answers.
#include "tools/vorbix-host/PluginInfo.h"

#include <cstdio>
#include <map>

// Asks a plug-in what a host wants to know when loading it and prints the result. QueryPluginInfo
// does all the talking: it opens the instance, sets rate and block length, puts its questions and
// finally tallies what the plug-in asked of the host meanwhile. The two print functions work from
// the filled CPluginInfo alone and call nothing in the plug-in; one writes lines for people, the
// other JSON with raw numbers and escaped strings. The texts below are asked and reported in this
// order.
const std::vector<std::string> kPluginCanDoTexts = {
    "sendVstEvents",      "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
    "offline",            "midiProgramNames", "bypass",           "MPE",
};

namespace {
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Keeps an empty text that was answered, printed as "", apart from a question answered with 0.
std::string QuotedOrNone(const CPluginInfo::TextQuery& query) {
    return query.answer != 0 ? "\"" + query.text + "\"" : "(none, answer 0)";
}
}  // namespace

// Reads the bytes from the highest down, so 0x56524258 gives 'VRBX'. A single byte outside 0x20 to
// 0x7E turns the whole code into hexadecimal: 0x41424301 prints as 0x41424301, not as a partial
// text.
std::string FourCharText(int32_t code) {
    const uint32_t bits = static_cast<uint32_t>(code);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((bits >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) return Hex(bits);
        text += c;
    }
    return "'" + text + "'";
}

// Each listed bit is taken out of rest, and what remains is appended as one hexadecimal number, so
// unlisted bits still show. HasEditor and IsSynth with an unlisted 0x40000000 give "HasEditor
// IsSynth 0x40000000"; no flags give an empty string.
std::string EffectFlagNames(int32_t flags) {
    static const std::pair<int32_t, const char*> kNames[] = {
        {effFlagsHasEditor, "HasEditor"},         {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"}, {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"}, {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::string names;
    int32_t rest = flags;
    for (const auto& [bit, name] : kNames) {
        if (flags & bit) names += (names.empty() ? "" : " ") + std::string(name);
        rest &= ~bit;
    }
    if (rest != 0) names += (names.empty() ? "" : " ") + Hex(static_cast<uint32_t>(rest));
    return names;
}

CPluginInfo QueryPluginInfo(const std::string& path, CPluginEffect& effect, CPluginHost& host, int sampleRate,
                            int blockSize) {
    // The empty braces zero every number, so the editor rectangle is all zeros when the plug-in
    // hands none out.
    CPluginInfo info{};
    info.path = path;
    // Opening comes first, and rate and block length are set before any question is put. The rate
    // travels in the float argument, the block length in the integer one.
    effect.Dispatch(effOpen);
    effect.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    effect.Dispatch(effSetBlockSize, 0, blockSize);
    const AEffect* record = effect.Record();
    // Copied only now because a plug-in may still change its record while it opens; the loops
    // below read the live record for their counts.
    info.record = *record;

    info.category = effect.Dispatch(effGetPlugCategory);
    // Keeps the dispatcher's answer beside the text, which QuotedOrNone and the JSON output both
    // need.
    const auto text = [&](int32_t opcode) {
        const CPluginEffect::TextAnswer answer = effect.Text(opcode);
        return CPluginInfo::TextQuery{answer.answer, answer.text};
    };
    info.vendor = text(effGetVendorString);
    info.product = text(effGetProductString);
    info.effectName = text(effGetEffectName);
    info.vendorVersion = effect.Dispatch(effGetVendorVersion);
    info.vstVersion = effect.Dispatch(effGetVstVersion);
    info.currentProgram = effect.Dispatch(effGetProgram);
    for (int32_t i = 0; i < record->numPrograms; ++i)
        info.programNames.push_back(effect.Text(effGetProgramNameIndexed, i, 0).text);
    for (int32_t i = 0; i < record->numParams; ++i) {
        // The braces evaluate from left to right, so each parameter is asked for name, display,
        // label, value and automation in that order.
        info.parameters.push_back({i, effect.Text(effGetParamName, i).text, effect.Text(effGetParamDisplay, i).text,
                                   effect.Text(effGetParamLabel, i).text, effect.GetParameter(i),
                                   effect.Dispatch(effCanBeAutomated, i)});
    }
    for (const std::string& question : kPluginCanDoTexts) {
        // The dispatcher takes a non-const pointer, so each question goes out in a copy of its own
        // and the shared list stays untouched, even if the plug-in writes into the text.
        std::string buffer = question;
        info.canDo.push_back({question, effect.Dispatch(effCanDo, 0, 0, &buffer[0])});
    }
    ERect* rect = nullptr;
    // The plug-in sets rect to a rectangle it owns, hence the copy below. Pointer and answer are
    // kept separately, as a plug-in may give one without the other.
    info.editorRectAnswer = effect.Dispatch(effEditGetRect, 0, 0, &rect);
    info.editorRectGiven = rect != nullptr;
    if (rect != nullptr) info.editorRect = *rect;

    // The map sorts by name, so order remembers when each name first appeared. Calls of Version,
    // GetTime, Version give Version 2, then GetTime 1. The tally covers everything the host
    // recorded since its last ClearRecords, including calls made before this function started, and
    // does not look at which effect made them.
    std::map<std::string, int> counts;
    std::vector<std::string> order;
    for (const CPluginHost::Call& call : host.Calls()) {
        const std::string name = HostOpcodeName(call.opcode);
        if (counts[name]++ == 0) order.push_back(name);
    }
    for (const std::string& name : order) info.hostCalls.push_back({name, counts[name]});
    return info;
}

void PrintPluginInfo(const CPluginInfo& info, std::ostream& out) {
    const AEffect& r = info.record;
    out << "plugin: " << info.path << "\n";
    out << "effect record:\n";
    out << "  magic: " << FourCharText(r.magic) << "\n";
    out << "  numPrograms: " << r.numPrograms << "\n";
    out << "  numParams: " << r.numParams << "\n";
    out << "  numInputs: " << r.numInputs << "\n";
    out << "  numOutputs: " << r.numOutputs << "\n";
    out << "  flags: " << Hex(static_cast<uint32_t>(r.flags)) << " (" << EffectFlagNames(r.flags) << ")\n";
    out << "  initialDelay: " << r.initialDelay << "\n";
    out << "  uniqueID: " << FourCharText(r.uniqueID) << " (" << Hex(static_cast<uint32_t>(r.uniqueID)) << ")\n";
    out << "  version: " << r.version << "\n";
    // The function pointers are only tested for null, so printing does not depend on the module
    // still being loaded.
    out << "  entry points: dispatcher " << (r.dispatcher ? "yes" : "no") << ", processReplacing "
        << (r.processReplacing ? "yes" : "no") << ", processDoubleReplacing "
        << (r.processDoubleReplacing ? "yes" : "no") << "\n";
    out << "category: " << info.category << (info.category == kPlugCategSynth ? " (synthesiser)" : "") << "\n";
    out << "vendor: " << QuotedOrNone(info.vendor) << "\n";
    out << "product: " << QuotedOrNone(info.product) << "\n";
    out << "effect name: " << QuotedOrNone(info.effectName) << "\n";
    out << "vendor version: " << info.vendorVersion << "\n";
    out << "VST version: " << info.vstVersion << "\n";
    out << "current program: " << info.currentProgram << "\n";
    out << "programs: " << info.programNames.size() << "\n";
    for (std::size_t i = 0; i < info.programNames.size(); ++i)
        out << "  " << i << ": \"" << info.programNames[i] << "\"\n";
    out << "parameters: " << info.parameters.size() << "\n";
    for (const CPluginInfo::Parameter& p : info.parameters) {
        out << "  " << p.index << ": \"" << p.name << "\" display \"" << p.display << "\" label \"" << p.label
            << "\" value " << FloatText(p.value) << (p.canBeAutomated ? "" : " (not automatable)") << "\n";
    }
    out << "canDo:\n";
    for (const CPluginInfo::CanDo& c : info.canDo) out << "  " << c.text << ": " << c.answer << "\n";
    out << "editor rectangle: ";
    // Needs both a rectangle and a non-zero answer; otherwise the answer is printed, which tells a
    // refusal (0) from a plug-in that agreed but set no pointer.
    if (info.editorRectGiven && info.editorRectAnswer != 0) {
        out << "top " << info.editorRect.top << ", left " << info.editorRect.left << ", bottom "
            << info.editorRect.bottom << ", right " << info.editorRect.right << "\n";
    } else {
        out << "(none, answer " << info.editorRectAnswer << ")\n";
    }
    out << "host calls while loading:\n";
    for (const auto& [name, count] : info.hostCalls) out << "  " << name << ": " << count << "\n";
}

// Writes the JSON by hand, so every string has to go through JsonString and every list has to
// place its own commas.
void PrintPluginInfoJson(const CPluginInfo& info, std::ostream& out) {
    const AEffect& r = info.record;
    const auto query = [](const CPluginInfo::TextQuery& q) {
        return "{\"answer\": " + std::to_string(q.answer) + ", \"text\": " + JsonString(q.text) + "}";
    };
    out << "{\n";
    out << "  \"path\": " << JsonString(info.path) << ",\n";
    // Codes and flags are plain signed decimals here, so one with its top bit set comes out
    // negative; uniqueIDText carries the readable form.
    out << "  \"record\": {\"magic\": " << r.magic << ", \"numPrograms\": " << r.numPrograms
        << ", \"numParams\": " << r.numParams << ", \"numInputs\": " << r.numInputs
        << ", \"numOutputs\": " << r.numOutputs << ", \"flags\": " << r.flags
        << ", \"initialDelay\": " << r.initialDelay << ", \"uniqueID\": " << r.uniqueID
        << ", \"uniqueIDText\": " << JsonString(FourCharText(r.uniqueID)) << ", \"version\": " << r.version
        << ", \"processReplacing\": " << (r.processReplacing ? "true" : "false")
        << ", \"processDoubleReplacing\": " << (r.processDoubleReplacing ? "true" : "false") << "},\n";
    out << "  \"category\": " << info.category << ",\n";
    out << "  \"vendor\": " << query(info.vendor) << ",\n";
    out << "  \"product\": " << query(info.product) << ",\n";
    out << "  \"effectName\": " << query(info.effectName) << ",\n";
    out << "  \"vendorVersion\": " << info.vendorVersion << ",\n";
    out << "  \"vstVersion\": " << info.vstVersion << ",\n";
    out << "  \"currentProgram\": " << info.currentProgram << ",\n";
    out << "  \"programs\": [";
    for (std::size_t i = 0; i < info.programNames.size(); ++i)
        out << (i ? ", " : "") << JsonString(info.programNames[i]);
    out << "],\n  \"parameters\": [\n";
    for (std::size_t i = 0; i < info.parameters.size(); ++i) {
        const CPluginInfo::Parameter& p = info.parameters[i];
        // canBeAutomated stays the number the plug-in answered, not a JSON boolean. The comma is
        // left off after the last entry, as JSON allows none there.
        out << "    {\"index\": " << p.index << ", \"name\": " << JsonString(p.name)
            << ", \"display\": " << JsonString(p.display) << ", \"label\": " << JsonString(p.label)
            << ", \"value\": " << FloatText(p.value) << ", \"canBeAutomated\": " << p.canBeAutomated << "}"
            << (i + 1 < info.parameters.size() ? "," : "") << "\n";
    }
    out << "  ],\n  \"canDo\": {";
    for (std::size_t i = 0; i < info.canDo.size(); ++i)
        out << (i ? ", " : "") << JsonString(info.canDo[i].text) << ": " << info.canDo[i].answer;
    out << "},\n  \"editorRect\": {\"answer\": " << info.editorRectAnswer;
    // Unlike the text report, this looks only at whether a rectangle was given: one that came with
    // answer 0 still has its coordinates written next to that answer.
    if (info.editorRectGiven) {
        out << ", \"top\": " << info.editorRect.top << ", \"left\": " << info.editorRect.left
            << ", \"bottom\": " << info.editorRect.bottom << ", \"right\": " << info.editorRect.right;
    }
    out << "},\n  \"hostCalls\": {";
    // The names serve as object keys, which works because QueryPluginInfo lists each name once.
    for (std::size_t i = 0; i < info.hostCalls.size(); ++i)
        out << (i ? ", " : "") << JsonString(info.hostCalls[i].first) << ": " << info.hostCalls[i].second;
    out << "}\n}\n";
}
