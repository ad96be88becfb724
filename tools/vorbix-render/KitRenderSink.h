// The drum kit machine as a render sink, with a host that answers the render's rate and block length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "drumkit/DrumKitInfo.h"
#include "machine/FixedHost.h"
#include "machine/Machine.h"
#include "tools/common/RenderSink.h"

// Adapts the drum kit machine to the interface the script renderer works with: parameter calls
// pass straight to the kit, events go into its control port, and each rendered block runs it once
// and returns its output channels.
class CKitRenderSink : public CRenderSink {
public:
    CKitRenderSink(int sampleRate, int blockSize);

    int ParameterCount() override { return kit->ParameterCount(); }
    std::string ParameterName(int index) override;
    double ParameterValue(int index) override { return kit->GetParameter(index); }
    std::string ParameterDisplay(int index) override;
    void ApplyParameter(int index, double value) override { kit->SetParameter(index, value); }
    void PushEvent(const CControlEvent& event) override;
    CStereoBlock RenderBlock(int frames) override;

    int VoiceCount() { return kit->VoiceCount(); }
    std::string VoiceName(int index);
    CMachine& Kit() { return *kit; }
    const CFixedHost& Host() const { return host; }

private:
    // The machine is given back through Release, not delete.
    struct CReleaser {
        void operator()(CMachine* machine) const { machine->Release(); }
    };

    // Keep this order: info takes the host's address and creates the kit, and destruction in
    // reverse releases the kit while both still exist.
    CFixedHost host;
    CDrumKitInfo info;
    std::unique_ptr<CMachine, CReleaser> kit;
    int blockSize;
};
