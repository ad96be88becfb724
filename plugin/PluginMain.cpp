// The module's exported entry points: the plug-in entry (exported a second time as MAIN) and the DLL entry.
#include "machine/ModuleResource.h"
#include "plugin/ModuleEntry.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {
// Built while the module loads, before any host can call the entry.
CModuleEntry moduleEntry;
}  // namespace

extern "C" AEffect* VST_CALL VSTPluginMain(audioMasterCallback hostCallback) {
    return moduleEntry.CreateInstance(hostCallback);
}

#if defined(_WIN32)
// The resource loaders read the module's own resources through the handle stored here; nothing else happens
// on attach or detach.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    platform::SetModuleInstance(instance);
    return TRUE;
}
#else
extern "C" AEffect* MAIN(audioMasterCallback hostCallback) __attribute__((alias("VSTPluginMain")));
#endif
