// The module's exported entry points: the plug-in entry (exported a second time as MAIN) and the DLL entry.
#include "machine/ModuleResource.h"
#include "plugin/ModuleEntry.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {
// Built while the module loads, before any host can call the entry, and destroyed with the module's other
// statics when it is unloaded (at DLL_PROCESS_DETACH on Windows, by the runtime after DllMain; at dlclose
// or exit elsewhere); the module context goes with it unless an instance is still open.
CModuleEntry moduleEntry;
}  // namespace

extern "C" AEffect* VST_CALL VSTPluginMain(audioMasterCallback hostCallback) {
    return moduleEntry.CreateInstance(hostCallback);
}

#if defined(_WIN32)
// The C++ runtime linked into this module keeps a reserve for exceptions thrown when memory runs out
// and never frees it; a host that loads and unloads us at every scan would lose it each time.
namespace __gnu_cxx {
void __freeres() noexcept;
}

// The resource loaders read the module's own resources through the handle stored here. When a host
// unloads the module (not when the process ends: then no memory needs giving back), the runtime's
// reserve is freed; that is only a free, so it is safe under the loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    platform::SetModuleInstance(instance);
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
    return TRUE;
}
#else
extern "C" AEffect* MAIN(audioMasterCallback hostCallback) __attribute__((alias("VSTPluginMain")));
#endif
