// The drum kit's machine info: its names, the factory of kits and the editor's two pictures.
#include "drumkit/DrumKitInfo.h"

#include <memory>

#include "drumkit/DrumKit.h"
#include "gui/Picture.h"

namespace {
const int kBackgroundResource = 102;
const int kKnobStripResource = 121;
}  // namespace

// A missing or broken picture raises the decoder's error out of here, and no info is made.
CDrumKitInfo::CDrumKitInfo(CHost* host) : CMachineInfo("ZL Vorbix", "Tarnwell::ZL Vorbix", "Native"), host(host) {
    std::unique_ptr<CPicture> loadedBackground(new CPicture(kBackgroundResource));
    std::unique_ptr<CPicture> loadedKnobStrip(new CPicture(kKnobStripResource));
    background = loadedBackground.release();
    knobStrip = loadedKnobStrip.release();
}

CDrumKitInfo::~CDrumKitInfo() {
    delete background;
    delete knobStrip;
}

CMachine* CDrumKitInfo::CreateMachine() { return new CDrumKit(host, this); }

bool CDrumKitInfo::GetBackgroundSize(int* width, int* height) const {
    if (background == nullptr) return false;
    *width = background->width;
    *height = background->height;
    return true;
}
