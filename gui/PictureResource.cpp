// Loading a picture from the module's own "PNG" resources.
#include "gui/Picture.h"
#include "machine/ModuleResource.h"

CPicture::CPicture(int resourceId) {
    // A missing resource yields no bytes, which the decoder refuses as too small to hold a header.
    platform::ResourceBytes resource{nullptr, 0};
    if (!platform::LoadModuleResource("PNG", resourceId, &resource)) resource = platform::ResourceBytes{nullptr, 0};
    Decode(resource.data, resource.size);
    SetClip(0, width - 1, 0, height - 1);
}
