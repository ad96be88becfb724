// Description and factory of the drum kit machine; holds the editor's two pictures.
#pragma once

#include "machine/Machine.h"

class CPicture;

class CDrumKitInfo : public CMachineInfo {
public:
    explicit CDrumKitInfo(CHost* host);
    ~CDrumKitInfo() override;
    CMachine* CreateMachine() override;

    CHost* Host() { return host; }
    // Decoded from the module's "PNG" resources 102 and 121 at construction; owned.
    CPicture* Background() { return background; }
    CPicture* KnobStrip() { return knobStrip; }
    // The editor background's size in pixels; false while there is no background picture.
    bool GetBackgroundSize(int* width, int* height) const;

private:
    CPicture* background = nullptr;
    CPicture* knobStrip = nullptr;
    CHost* host;
};
