// Creates plug-in instances: builds the shared module context once, then one drum kit and adapter per call.
#pragma once

#include "plugin/ModuleContext.h"
#include "plugin/vst/VstInterface.h"

class CModuleEntry {
public:
    // Builds the context for the first successful call; may raise, the entry catches it.
    using ContextBuilder = CModuleContext* (*)(audioMasterCallback hostCallback);

    constexpr explicit CModuleEntry(ContextBuilder builder = BuildContext) : builder(builder) {}

    // The effect record of a new instance, or null. Nothing raised inside reaches the caller; after a failure
    // to build the context none is kept, and the next call tries again.
    AEffect* CreateInstance(audioMasterCallback hostCallback) noexcept;

    // Null until a call has built it.
    CModuleContext* Context() const { return context; }

    static CModuleContext* BuildContext(audioMasterCallback hostCallback);

private:
    ContextBuilder builder;
    // Lives until the module is unloaded and is never freed: instances may outlive any owner here.
    CModuleContext* context = nullptr;
};
