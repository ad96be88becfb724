// Native back end of the resource seam: the resource bytes the build embedded into the program.
#include <cstring>

#include "machine/ModuleResource.h"

namespace platform {
namespace {
void* moduleInstance = nullptr;
}

void SetModuleInstance(void* instance) { moduleInstance = instance; }

void* GetModuleInstance() { return moduleInstance; }

bool LoadModuleResource(const char* type, int id, ResourceBytes* out) {
    for (int i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& resource = kEmbeddedResources[i];
        if (resource.id == id && std::strcmp(resource.type, type) == 0) {
            out->data = resource.data;
            out->size = resource.size;
            return true;
        }
    }
    return false;
}

}  // namespace platform
