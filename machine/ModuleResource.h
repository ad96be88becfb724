// Reads the module's own resources: Win32 module resources on Windows, bytes embedded at build time natively.
#pragma once

#include <cstdint>

namespace platform {

struct ResourceBytes {
    const uint8_t* data;
    uint32_t size;
};

// The module instance handle (HINSTANCE on Windows); the DLL entry stores it. Until then the
// process's own executable is used, so Windows tests find resources linked into the test program.
void SetModuleInstance(void* instance);
void* GetModuleInstance();

// Finds the resource of the given type ("BINARY", "PNG") and integer id; false when it is missing.
bool LoadModuleResource(const char* type, int id, ResourceBytes* out);

}  // namespace platform

namespace platform {
// Native back end: the build generates this table from the files under resources/.
struct EmbeddedResource {
    const char* type;
    int id;
    const uint8_t* data;
    uint32_t size;
};
extern const EmbeddedResource kEmbeddedResources[];
extern const int kEmbeddedResourceCount;
}  // namespace platform
