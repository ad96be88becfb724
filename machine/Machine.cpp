// Base behaviour of every machine: programs, texts, parameter chunks, port resizing.
#include "machine/Machine.h"

#include <cstdlib>
#include <cstring>

#include "machine/Host.h"
#include "machine/Port.h"

namespace {
// Supplies the defaults that concrete machines override, built around an array of program records
// and the index of the current one. Selecting a program replays its values through the virtual
// SetParameter, so an override sees each of them; loading a chunk goes through
// SetParameterAutomated, which tells the host as well. Chunks are saved from GetParameter, which
// answers 0.0 here, so a machine must override it for its real values to be saved.
void CopyText(char* destination, const char* source, std::size_t capacity) {
    std::size_t length = std::strlen(source);
    // One byte is kept for the terminator, so capacity must be at least 1.
    if (length >= capacity) length = capacity - 1;
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

int32_t ReadInt32LittleEndian(const unsigned char* bytes) {
    // Assembled byte by byte, so the result is the same on any processor; the unsigned casts keep
    // the top byte from being shifted into a sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteInt32LittleEndian(unsigned char* bytes, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}
}  // namespace

CMachine::CMachine(CHost* host)
    : CBankClient(host),
      ports(nullptr),
      portCount(0),
      parameterCount(0),
      programCount(0),
      currentProgram(0),
      voiceCount(0),
      hostCookie(nullptr),
      host(host),
      name(nullptr),
      programs(nullptr),
      programChangeDepth(0) {}

CMachine::~CMachine() {
    delete[] name;
    delete[] programs;  // the records themselves belong to the subclass
}

void CMachine::Release() { delete this; }

bool CMachine::GetGUIRect(short*, short*, short*, short*) { return false; }

WindowHandle CMachine::CreateGUI(WindowHandle) { return nullptr; }

void CMachine::CloseGUI() {}

void CMachine::IdleGUI() {}

double CMachine::GetParameter(int) { return 0.0; }

void CMachine::SetParameter(int index, double value) {
    // The value is written into the current program's own record, so a parameter edit alters that
    // program. Without a valid program or index the call does nothing.
    if (index >= 0 && index < parameterCount && programs != nullptr && currentProgram >= 0 &&
        currentProgram < programCount)
        programs[currentProgram]->values[index] = value;
}

void CMachine::SetParameterAutomated(int index, double value) {
    // The host hears of the change before it is stored, and gets the index unchecked; the range
    // check is in SetParameter.
    host->Automate(this, index, value);
    SetParameter(index, value);
}

void CMachine::GetParameterName(int, char* text) { text[0] = '\0'; }

void CMachine::GetParameterDisplay(int index, char* text) { ParameterValueToText(index, GetParameter(index), text); }

void CMachine::ParameterValueToText(int, double, char* text) { text[0] = '\0'; }

void CMachine::GetVoiceName(int, char* text) { text[0] = '\0'; }

void CMachine::GetExtraText(int, char* text) { text[0] = '\0'; }

void CMachine::SetProgram(int index) {
    // Only programs that exist can be chosen; anything else is ignored.
    if (programs == nullptr || index < 0 || index >= programCount) return;
    BeginProgramChange();
    // Must come before the loop: SetParameter writes to the current program, so with the old index
    // still set the new program's values would overwrite the old program's.
    currentProgram = index;
    for (int i = 0; i < parameterCount; ++i) SetParameter(i, programs[index]->values[i]);
    EndProgramChange();
}

void CMachine::GetProgramName(char* text) {
    // Until a subclass supplies programs the name reads as empty.
    if (programs != nullptr && currentProgram >= 0 && currentProgram < programCount)
        CopyText(text, programs[currentProgram]->name, CProgram::kNameCapacity);
    else
        text[0] = '\0';
}

void CMachine::SetProgramName(const char* text) {
    if (programs != nullptr && currentProgram >= 0 && currentProgram < programCount && text != nullptr)
        CopyText(programs[currentProgram]->name, text, CProgram::kNameCapacity);
}

void CMachine::GetProgramNameIndexed(int index, char* text) {
    if (programs != nullptr && index >= 0 && index < programCount)
        CopyText(text, programs[index]->name, CProgram::kNameCapacity);
    else
        text[0] = '\0';
}

int32_t CMachine::GetProgram() { return currentProgram; }

void CMachine::ResizePortBuffers(int frames) {
    // Ports that are not audio, or have no buffer yet, are passed over.
    for (int i = 0; i < portCount; ++i)
        if ((ports[i]->Kind() & PortAudio) && ports[i]->Audio() != nullptr) ports[i]->Audio()->Resize(frames);
}

// A depth rather than a flag, so program changes can nest; each call needs its matching
// EndProgramChange.
void CMachine::BeginProgramChange() { ++programChangeDepth; }

void CMachine::EndProgramChange() { --programChangeDepth; }

void CMachine::SetName(const char* text) {
    delete[] name;
    name = nullptr;
    // A null text leaves the machine without a name, and GetName then answers null.
    if (text == nullptr) return;
    const std::size_t length = std::strlen(text);
    name = new char[length + 1];
    std::memcpy(name, text, length + 1);
}

const char* CMachine::GetName() { return name; }

void CMachine::GetParameterChunk(void** data, int* size, bool* flag) {
    *size = 8 + 8 * parameterCount;
    // Allocated with malloc and not kept here, so whoever receives it must release it with free.
    // Three parameters take 8 + 24 = 32 bytes.
    unsigned char* block = static_cast<unsigned char*>(std::malloc(*size));
    WriteInt32LittleEndian(block, kChunkTag64);
    WriteInt32LittleEndian(block + 4, parameterCount);
    for (int i = 0; i < parameterCount; ++i) {
        const double value = GetParameter(i);
        // Values are copied in the processor's own byte order, unlike the two header fields.
        std::memcpy(block + 8 + 8 * i, &value, 8);
    }
    *data = block;
    *flag = true;
}

void CMachine::SetParameterChunk(const void* data, int size) {
    if (data == nullptr || size < 8) return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const int32_t tag = ReadInt32LittleEndian(bytes);
    const int32_t count = ReadInt32LittleEndian(bytes + 4);
    // Any other tag is read as doubles.
    const bool singles = tag == kChunkTag32;
    const int valueSize = singles ? 4 : 8;
    // A count that runs past the block applies only the whole values inside it.
    const int available = (size - 8) / valueSize;
    // A 28-byte block of doubles that claims 5 values has room for (28 - 8) / 8 = 2, so 2 are
    // applied; a negative count applies none.
    const int applied = count < 0 ? 0 : (count < available ? count : available);
    for (int i = 0; i < applied; ++i) {
        const unsigned char* at = bytes + 8 + valueSize * i;
        if (singles) {
            float value;
            // Copied out because the caller's block need not be aligned for a float.
            std::memcpy(&value, at, 4);
            SetParameterAutomated(i, static_cast<double>(value));
        } else {
            double value;
            std::memcpy(&value, at, 8);
            SetParameterAutomated(i, value);
        }
    }
}
