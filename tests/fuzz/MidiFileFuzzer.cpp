// libFuzzer target: any bytes given to the MIDI file reader either read into note lines in time order,
// or are refused with the tool's own error naming the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/common/MidiFile.h"
#include "tools/common/ToolError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The length picks the rate, so the tick-to-frame arithmetic is tried from 1 Hz to 768 kHz.
    const int rates[] = {1, 22050, 44100, 48000, 96000, 768000};
    const int rate = rates[size % (sizeof rates / sizeof rates[0])];
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const CEventScript script = ReadMidiFile(bytes, "fuzz.mid", rate);
        int64_t previous = 0;
        for (const CScriptLine& line : script.lines) {
            if (line.kind != ScriptKind::Note && line.kind != ScriptKind::Off) std::abort();
            if (line.index < 0 || line.index > 127 || line.frame < previous) std::abort();
            if (line.kind == ScriptKind::Note && (line.velocity < 1 || line.velocity > 127)) std::abort();
            previous = line.frame;
        }
    } catch (const CToolError& error) {
        if (std::string(error.what()).rfind("fuzz.mid:", 0) != 0) std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
