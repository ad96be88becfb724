// Creates plug-in instances: builds the shared module context once, then one drum kit and adapter per call.
#pragma once

#include <atomic>
#include <mutex>

#include "plugin/ModuleContext.h"
#include "plugin/vst/VstInterface.h"

class CModuleEntry {
public:
    // Builds the context for the first successful call; may raise, the entry catches it.
    using ContextBuilder = CModuleContext* (*)(audioMasterCallback hostCallback);

    explicit CModuleEntry(ContextBuilder builder = BuildContext) : builder(builder) {}
    // The module's entry is a static object, so this runs when the module is unloaded (and at exit).
    ~CModuleEntry() { ReleaseContext(); }
    CModuleEntry(const CModuleEntry&) = delete;
    CModuleEntry& operator=(const CModuleEntry&) = delete;

    // The effect record of a new instance, or null. Nothing raised inside reaches the caller; after a failure
    // to build the context none is kept, and the next call tries again.
    AEffect* CreateInstance(audioMasterCallback hostCallback) noexcept;

    // Null until a call has built it.
    CModuleContext* Context() {
        std::lock_guard<std::mutex> lock(contextMutex);
        return context;
    }

    static CModuleContext* BuildContext(audioMasterCallback hostCallback);

    // Frees the context unless an instance still uses it, and answers whether none is left. Only frees
    // memory, so it is safe under the loader lock while the module is being unloaded.
    bool ReleaseContext();

    // Instances created and not yet closed by the host.
    int LiveInstances() const { return liveInstances.load(); }

private:
    ContextBuilder builder;
    // Two hosts' threads asking for their first instances at once still build one context.
    std::mutex contextMutex;
    // Lives until the module is unloaded, or until the entry goes with no instance left.
    CModuleContext* context = nullptr;
    std::atomic<int> liveInstances{0};
};
