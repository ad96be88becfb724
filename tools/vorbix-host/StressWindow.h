// The window a host gives a plug-in's editor during the torture: a top-level window of the calling thread
// (Win32), or of its own X connection natively. Pump handles what is queued for it, as a message loop does.
#pragma once

#include <memory>

class CStressWindow {
public:
    // Null when no window can be made here (no display natively, or no X support in this build).
    static std::unique_ptr<CStressWindow> Create(int width, int height);
    virtual ~CStressWindow() = default;
    // What the host passes with effEditOpen.
    virtual void* Handle() const = 0;
    virtual void Pump() = 0;
};
