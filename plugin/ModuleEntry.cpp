// The instance factory behind the exported entry.
#include "plugin/ModuleEntry.h"

#include <memory>

#include "drumkit/DrumKit.h"
#include "plugin/TarnwellAdapter.h"

namespace {
// An instance that counts itself among the entry's live ones until the host closes it, so the context is
// never freed under an instance that still uses its tables, pictures or host adapter.
class CCountedAdapter : public CTarnwellAdapter {
public:
    // The entry counted this instance before building it.
    CCountedAdapter(CMachine* machine, audioMasterCallback hostCallback, std::atomic<int>* live)
        : CTarnwellAdapter(machine, hostCallback), live(live) {}
    ~CCountedAdapter() override { live->fetch_sub(1); }

private:
    std::atomic<int>* live;
};
}  // namespace

CModuleContext* CModuleEntry::BuildContext(audioMasterCallback hostCallback) {
    return new CModuleContext(hostCallback);
}

AEffect* CModuleEntry::CreateInstance(audioMasterCallback hostCallback) noexcept {
    CModuleContext* shared = nullptr;
    try {
        std::lock_guard<std::mutex> lock(contextMutex);
        if (context == nullptr) context = builder(hostCallback);
        shared = context;
        // Counted while the context cannot go, so a release never frees it under an instance being built.
        if (shared != nullptr) liveInstances.fetch_add(1);
    } catch (...) {
        return nullptr;
    }
    if (shared == nullptr) return nullptr;
    try {
        std::unique_ptr<CDrumKit> kit(new CDrumKit(shared->host.get(), shared->machineInfo.get()));
        CTarnwellAdapter* adapter = new CCountedAdapter(kit.get(), hostCallback, &liveInstances);
        kit.release();  // the adapter owns it now
        return adapter->getAeffect();
    } catch (...) {
        liveInstances.fetch_sub(1);
        return nullptr;
    }
}

bool CModuleEntry::ReleaseContext() {
    std::lock_guard<std::mutex> lock(contextMutex);
    if (liveInstances.load() > 0) return false;
    delete context;
    context = nullptr;
    return true;
}
