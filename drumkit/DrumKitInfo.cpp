// The drum kit's machine info: its names and the factory of kits.
#include "drumkit/DrumKitInfo.h"

#include "drumkit/DrumKit.h"

CDrumKitInfo::CDrumKitInfo(CHost* host) : CMachineInfo("ZL Vorbix", "Tarnwell::ZL Vorbix", "Native"), host(host) {}

// The pictures are bound into the module together with the editor; until then none is ever loaded.
CDrumKitInfo::~CDrumKitInfo() = default;

CMachine* CDrumKitInfo::CreateMachine() { return new CDrumKit(host, this); }

bool CDrumKitInfo::GetBackgroundSize(int*, int*) const { return false; }
