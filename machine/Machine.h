// The host-neutral unit of sound: ports, numbered double parameters, optional programs and editor.
#pragma once

#include <cstdint>

#include "machine/BankClient.h"

class CHost;
class CPort;

// Native window handle of an editor (HWND on Windows), kept opaque so the framework stays portable.
using WindowHandle = void*;

// Parameter chunk tags: a four-character code, first character in the most significant byte.
constexpr int32_t kChunkTag64 = 0x50483634;  // 'PH64': values are doubles
constexpr int32_t kChunkTag32 = 0x51785068;  // 'QxPh': values are singles

// A stored program: one value per parameter and an inline name.
struct CProgram {
    static constexpr int kNameCapacity = 64;  // longer names are cut, always zero-terminated
    double* values;
    char name[kNameCapacity];
};

class CMachine : public CBankClient {
public:
    explicit CMachine(CHost* host);
    ~CMachine() override;

    virtual void Release();
    virtual void Work() = 0;
    virtual void MachineHookA() {}
    virtual bool GetGUIRect(short* top, short* left, short* right, short* bottom);
    virtual WindowHandle CreateGUI(WindowHandle parent);
    virtual void MachineHookB() {}
    virtual void CloseGUI();
    virtual void IdleGUI();
    virtual double GetParameter(int index);
    virtual void SetParameter(int index, double value);
    virtual void SetParameterAutomated(int index, double value);
    virtual void GetParameterName(int index, char* text);
    virtual void GetParameterDisplay(int index, char* text);
    virtual void ParameterValueToText(int index, double value, char* text);
    virtual void GetVoiceName(int index, char* text);
    virtual void GetExtraText(int index, char* text);
    virtual void SetProgram(int index);
    virtual void GetProgramName(char* text);
    virtual void SetProgramName(const char* text);
    virtual void GetProgramNameIndexed(int index, char* text);
    virtual int32_t GetProgram();
    virtual void SetSampleRate(int hertz) = 0;
    virtual void SetBlockSize(int frames) = 0;
    virtual void ResizePortBuffers(int frames);
    virtual void BeginProgramChange();
    virtual void EndProgramChange();
    virtual void SetName(const char* text);
    virtual const char* GetName();
    virtual void SetParameterChunk(const void* data, int size);
    virtual void GetParameterChunk(void** data, int* size, bool* flag);
    virtual bool IsInstrument() = 0;

    int32_t PortCount() const { return portCount; }
    CPort* Port(int index) { return index >= 0 && index < portCount ? ports[index] : nullptr; }
    int32_t ParameterCount() const { return parameterCount; }
    int32_t ProgramCount() const { return programCount; }
    int32_t VoiceCount() const { return voiceCount; }
    int32_t ProgramChangeDepth() const { return programChangeDepth; }
    void* HostCookie() const { return hostCookie; }
    void SetHostCookie(void* cookie) { hostCookie = cookie; }
    CHost* Host() { return host; }

protected:
    CPort** ports;
    int32_t portCount;
    int32_t parameterCount;
    int32_t programCount;
    int32_t currentProgram;
    int32_t voiceCount;
    void* hostCookie;
    CHost* host;
    char* name;
    CProgram** programs;
    int32_t programChangeDepth;
};

// Static description of a machine type and its factory.
class CMachineInfo {
public:
    CMachineInfo(const char* name, const char* identifier, const char* type)
        : name(name), identifier(identifier), type(type) {}
    virtual ~CMachineInfo() = default;
    virtual void Release() { delete this; }
    virtual CMachine* CreateMachine() = 0;

    const char* Name() const { return name; }
    const char* Identifier() const { return identifier; }
    const char* Type() const { return type; }

private:
    const char* name;
    const char* identifier;
    const char* type;
};
