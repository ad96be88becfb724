// Creates plug-in instances: builds the shared module context once, then one drum kit and adapter per call.
#pragma once

#include <mutex>

#include "plugin/ModuleContext.h"
#include "plugin/vst/VstInterface.h"

class CModuleEntry {
public:
    // Builds the context for the first successful call; may raise, the entry catches it.
    using ContextBuilder = CModuleContext* (*)(audioMasterCallback hostCallback);

    explicit CModuleEntry(ContextBuilder builder = BuildContext) : builder(builder) {}

    // The effect record of a new instance, or null. Nothing raised inside reaches the caller; after a failure
    // to build the context none is kept, and the next call tries again.
    AEffect* CreateInstance(audioMasterCallback hostCallback) noexcept;

    // Null until a call has built it.
    CModuleContext* Context() {
        std::lock_guard<std::mutex> lock(contextMutex);
        return context;
    }

    static CModuleContext* BuildContext(audioMasterCallback hostCallback);

private:
    ContextBuilder builder;
    // Two hosts' threads asking for their first instances at once still build one context.
    std::mutex contextMutex;
    // Lives until the module is unloaded and is never freed: instances may outlive any owner here.
    CModuleContext* context = nullptr;
};
