// The pictures the editor tests expect, composed from the kit's own pictures.
#include "tests/editor/SceneSupport.h"

#include <cstring>

#include "drumkit/KnobLayout.h"
#include "gui/LiteKnob.h"

namespace editortest {

// Composes expected pictures from the background and the knob strip, and compares them with the
// editor's canvas or with grabbed pixels. Both comparisons look at three colour bytes per pixel
// and stop at the first difference; an empty rectangle counts as equal. RecordingHost appends to
// one list shared by all instances, so a test clears it before counting.
bool SameRect(const CPicture& a, const CPicture& b, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            if (std::memcmp(a.PixelAt(column, row), b.PixelAt(column, row), 3) != 0) return false;
    return true;
}

bool SameRect(const CGrab& grab, const CPicture& picture, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            if (std::memcmp(grab.At(column, row), picture.PixelAt(column, row), 3) != 0) return false;
    return true;
}

std::unique_ptr<CPicture> ExpectedKnobScene(CDrumKitInfo& info, int x, int y, int frame) {
    auto scene = std::make_unique<CPicture>(kEditorWidth, kEditorHeight);
    info.Background()->Blit(scene.get(), 0, 0, 0, 0, kEditorWidth, kEditorHeight);
    // The strip stacks its frames downwards: frame 15 starts at row 15 * 38 = 570. The rest of the
    // scene stays bare background, so compare just the knob's rectangle.
    info.KnobStrip()->Blit(scene.get(), x, y, 0, frame * kKnobHeight, kKnobWidth, kKnobHeight);
    return scene;
}

std::unique_ptr<CPicture> ExpectedEditor(CDrumKit& kit, CDrumKitInfo& info) {
    auto scene = std::make_unique<CPicture>(kEditorWidth, kEditorHeight);
    info.Background()->Blit(scene.get(), 0, 0, 0, 0, kEditorWidth, kEditorHeight);
    for (int i = 0; i < kParameterCount; ++i) {
        if (kKnobLayout[i].x == 0) continue;
        const double value = kit.GetParameter(i);
        // The cast cuts off the fraction: 0.25 gives frame 15 and 0.99 gives 59. Values outside 0
        // to 1 take the first or last frame.
        const int frame = value >= 1.0 ? 60 : value > 0.0 ? static_cast<int>(60 * value) : 0;
        info.KnobStrip()->Blit(scene.get(), kKnobLayout[i].x, kKnobLayout[i].y, 0, frame * kKnobHeight, kKnobWidth,
                               kKnobHeight);
    }
    return scene;
}

std::vector<CHostAutomation> hostAutomations;

intptr_t VST_CALL RecordingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    if (opcode == audioMasterAutomate) hostAutomations.push_back({effect, index, opt});
    if (opcode == audioMasterGetSampleRate) return 44100;
    if (opcode == audioMasterGetBlockSize) return 512;
    return 0;
}

}  // namespace editortest
