// What all instances of the plug-in in one process share: processor flags, host adapter, tables, machine info.
#pragma once

#include <cstdint>
#include <memory>

#include "drumkit/DrumKitInfo.h"
#include "plugin/HostAdapter.h"
#include "voice/SharedTables.h"

class CModuleContext {
public:
    // Built by the first instance with that instance's host callback. Raises whatever building the tables
    // or the machine info raises (a missing or broken editor picture).
    explicit CModuleContext(audioMasterCallback hostCallback);

    CModuleContext(const CModuleContext&) = delete;
    CModuleContext& operator=(const CModuleContext&) = delete;

    const CSharedTables* sharedTables = nullptr;  // the module's one set, freed when the module is unloaded
    int32_t cpuFlags = 0;
    std::unique_ptr<CHostAdapter> host;
    std::unique_ptr<CDrumKitInfo> machineInfo;
};
