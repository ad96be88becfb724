// Loading a plug-in module with the platform's own loader.
#include "tools/vorbix-host/PluginModule.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
#if defined(_WIN32)
void* OpenModule(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) *error = "error " + std::to_string(GetLastError());
    return module;
}
void* FindSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
#else
void* OpenModule(const std::string& path, std::string* error) {
    // RTLD_LOCAL: the plug-in keeps its own engine, whatever the loading program carries.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) *error = dlerror();
    return module;
}
void* FindSymbol(void* module, const char* name) { return dlsym(module, name); }
void CloseModule(void* module) { dlclose(module); }
#endif
}  // namespace

CPluginModule::CPluginModule(const std::string& path) : path(path) {
    std::string error;
    handle = OpenModule(path, &error);
    if (handle == nullptr) throw std::runtime_error(path + ": cannot load the plug-in (" + error + ")");
    entry = FindEntry("VSTPluginMain");
    if (entry == nullptr) entry = FindEntry("MAIN");
    if (entry == nullptr) {
        CloseModule(handle);
        throw std::runtime_error(path + ": no VSTPluginMain or MAIN entry");
    }
}

CPluginModule::~CPluginModule() { CloseModule(handle); }

CPluginModule::EntryProc CPluginModule::FindEntry(const char* name) const {
    return reinterpret_cast<EntryProc>(FindSymbol(handle, name));
}
