// A plug-in module loaded by path (LoadLibrary or dlopen) and its entry, unloaded when this object goes.
#pragma once

#include <string>

#include "plugin/vst/VstInterface.h"

class CPluginModule {
public:
    using EntryProc = AEffect*(VST_CALL*)(audioMasterCallback hostCallback);

    // Throws std::runtime_error naming the path when the module cannot be loaded or has no entry
    // (VSTPluginMain, or the older name MAIN).
    explicit CPluginModule(const std::string& path);
    ~CPluginModule();
    CPluginModule(const CPluginModule&) = delete;
    CPluginModule& operator=(const CPluginModule&) = delete;

    EntryProc Entry() const { return entry; }
    // The entry is also exported under this name, or null when it is not.
    EntryProc FindEntry(const char* name) const;
    const std::string& Path() const { return path; }

private:
    std::string path;
    void* handle = nullptr;
    EntryProc entry = nullptr;
};
