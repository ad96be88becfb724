// Builds the module context in its fixed order: processor flags, host adapter, shared tables, machine info.
#include "plugin/ModuleContext.h"

#include "voice/CpuFeatures.h"

CModuleContext::CModuleContext(audioMasterCallback hostCallback) {
    cpuFlags = DetectCpuFlags();
    SetCpuFlags(cpuFlags);  // the voices' block helper takes its packed path only with CpuSSE2
    host = std::make_unique<CHostAdapter>(hostCallback);
    sharedTables = &GetSharedTables();
    machineInfo = std::make_unique<CDrumKitInfo>(host.get());
}
