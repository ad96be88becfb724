// Windows back end of the resource seam: the module's own Win32 resources.
#include <windows.h>

#include "machine/ModuleResource.h"

namespace platform {
namespace {
HINSTANCE moduleInstance = nullptr;
}

void SetModuleInstance(void* instance) { moduleInstance = static_cast<HINSTANCE>(instance); }

void* GetModuleInstance() { return moduleInstance != nullptr ? moduleInstance : GetModuleHandleA(nullptr); }

bool LoadModuleResource(const char* type, int id, ResourceBytes* out) {
    HMODULE module = static_cast<HMODULE>(GetModuleInstance());
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return false;
    out->size = SizeofResource(module, found);
    out->data = static_cast<const uint8_t*>(LockResource(loaded));
    // Resource memory stays mapped for the module's life; releasing it is a formality.
    FreeResource(loaded);
    return out->data != nullptr;
}

}  // namespace platform
