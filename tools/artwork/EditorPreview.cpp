// Composes the editor's view from its two pictures with the picture operations the editor itself uses.
#include "tools/artwork/EditorPreview.h"

#include "gui/Picture.h"
#include "tools/artwork/PanelLayout.h"

namespace artwork {

std::unique_ptr<CPicture> ComposeEditor(const CPicture& background, const CPicture& strip, const double* values) {
    auto canvas = std::make_unique<CPicture>(background.width, background.height);
    background.Blit(canvas.get(), 0, 0, 0, 0, background.width, background.height);
    const int frameCount = strip.height / kKnobHeight;
    for (const PanelGroup& group : kPanelGroups) {
        for (int column = 0; column < group.knobCount; ++column) {
            // The knob's frame law: (frameCount - 1) * value, truncated.
            const int frame = int((frameCount - 1) * values[group.knobs[column].parameter]);
            strip.Blit(canvas.get(), KnobX(group, column), KnobY(group), 0, frame * kKnobHeight, strip.width, kKnobHeight);
        }
    }
    return canvas;
}

}  // namespace artwork
