// The instance factory behind the exported entry.
#include "plugin/ModuleEntry.h"

#include <memory>

#include "drumkit/DrumKit.h"
#include "plugin/TarnwellAdapter.h"

CModuleContext* CModuleEntry::BuildContext(audioMasterCallback hostCallback) {
    return new CModuleContext(hostCallback);
}

AEffect* CModuleEntry::CreateInstance(audioMasterCallback hostCallback) noexcept {
    try {
        CModuleContext* shared;
        {
            std::lock_guard<std::mutex> lock(contextMutex);
            if (context == nullptr) context = builder(hostCallback);
            shared = context;
        }
        if (shared == nullptr) return nullptr;
        std::unique_ptr<CDrumKit> kit(new CDrumKit(shared->host.get(), shared->machineInfo.get()));
        CTarnwellAdapter* adapter = new CTarnwellAdapter(kit.get(), hostCallback);
        kit.release();  // the adapter owns it now
        return adapter->getAeffect();
    } catch (...) {
        return nullptr;
    }
}
