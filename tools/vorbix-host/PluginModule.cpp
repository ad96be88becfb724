// Loading a plug-in module with the platform's own loader.
#include "tools/vorbix-host/PluginModule.h"

#include <filesystem>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
#if defined(_WIN32)
// Loads a plug-in library and finds its entry function. The platform part is one set of three
// functions with the same signatures on both sides of the #if, so the class below handles only an
// untyped handle. A constructed object has both a handle and an entry; any failure on the way
// throws instead. Entry pointers are good only while the object lives.
constexpr DWORD kBadExeFormat = 193;  // ERROR_BAD_EXE_FORMAT: most often a DLL of the other word size

void* OpenModule(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module != nullptr) return module;
    // Read at once, since any later system call may overwrite it.
    const DWORD code = GetLastError();
    if (code == kBadExeFormat) {
        const bool thisIs64 = sizeof(void*) == 8;
        *error = std::string("Windows error 193: not a DLL this ") + (thisIs64 ? "64" : "32") +
                 "-bit host can load; it is most likely a " + (thisIs64 ? "32" : "64") +
                 "-bit build: load it with the " + (thisIs64 ? "32" : "64") + "-bit host, build/" +
                 (thisIs64 ? "win32" : "win64") + "/tools/vorbix-host/vorbix-host.exe";
    } else {
        *error = "Windows error " + std::to_string(code);
    }
    return nullptr;
}
void* FindSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
#else
void* OpenModule(const std::string& path, std::string* error) {
    // RTLD_LOCAL: the plug-in keeps its own engine, whatever the loading program carries.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Asked only after a failure: dlerror returns null when there is none to report, and a string
    // cannot be assigned from null.
    if (module == nullptr) *error = dlerror();
    return module;
}
void* FindSymbol(void* module, const char* name) { return dlsym(module, name); }
void CloseModule(void* module) { dlclose(module); }
#endif
}  // namespace

CPluginModule::CPluginModule(const std::string& path) : path(path) {
    std::error_code ignored;
    // With the error_code this overload does not throw; a failed lookup counts as a missing file.
    if (!std::filesystem::exists(path, ignored)) throw std::runtime_error(path + ": no such file");
    std::string error;
    handle = OpenModule(path, &error);
    if (handle == nullptr) throw std::runtime_error(path + ": cannot load the plug-in (" + error + ")");
    entry = FindEntry("VSTPluginMain");
    // The older name is tried only when the first is absent, so a module exporting both is entered
    // through VSTPluginMain.
    if (entry == nullptr) entry = FindEntry("MAIN");
    if (entry == nullptr) {
        // The destructor does not run for an object whose constructor throws, so the module has to
        // be released here.
        CloseModule(handle);
        throw std::runtime_error(path + ": no VSTPluginMain or MAIN entry");
    }
}

CPluginModule::~CPluginModule() { CloseModule(handle); }

CPluginModule::EntryProc CPluginModule::FindEntry(const char* name) const {
    return reinterpret_cast<EntryProc>(FindSymbol(handle, name));
}
