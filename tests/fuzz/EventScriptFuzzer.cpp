// libFuzzer target: any text given to the event-script parser either parses into lines that keep the
// format's ranges, or is refused with the tool's own error naming the place.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/common/EventScript.h"
#include "tools/common/ToolError.h"

namespace {
void CheckLine(const CScriptLine& line) {
    if (line.frame < 0) std::abort();
    switch (line.kind) {
        case ScriptKind::Note:
            if (line.index < 0 || line.index > 127 || line.velocity < 1 || line.velocity > 127) std::abort();
            break;
        case ScriptKind::Off:
            if (line.index < 0 || line.index > 127) std::abort();
            break;
        case ScriptKind::Param:
        case ScriptKind::InputParam:
            if (!std::isfinite(line.value)) std::abort();
            break;
        case ScriptKind::Trigger:
            break;
        default:
            std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const CEventScript script = ParseEventScript(text, "fuzz.txt");
        for (const CScriptLine& line : script.lines) CheckLine(line);
        if (DefaultRenderFrames(script, 768000) < 0) std::abort();
    } catch (const CToolError& error) {
        if (std::string(error.what()).rfind("fuzz.txt:", 0) != 0) std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
