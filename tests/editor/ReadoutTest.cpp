// The value readout: while a knob is held and a second after, the centre panel shows the parameter's name
// and value in the artwork's font; then the panel shows its picture again. Nothing else changes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "drumkit/KnobLayout.h"
#include "gui/LiteKnob.h"

#include "tests/editor/EditorPlatform.h"

using namespace editortest;

namespace {

const int kBassTune = 0;
const CReadoutPlace& kPanel = kReadoutPanel;

bool InPanel(int x, int y) {
    return x >= kPanel.x && x < kPanel.x + kPanel.width && y >= kPanel.y && y < kPanel.y + kPanel.height;
}

// Pixels outside the panel that differ between the two, and whether any inside do.
struct CDifference {
    int outside = 0;
    bool inside = false;
};
CDifference Compare(const CPicture& a, const CPicture& b) {
    CDifference difference;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (std::memcmp(a.PixelAt(x, y), b.PixelAt(x, y), 3) == 0) continue;
            if (InPanel(x, y))
                difference.inside = true;
            else
                ++difference.outside;
        }
    return difference;
}

std::unique_ptr<CPicture> CopyOf(const CPicture& picture) {
    auto copy = std::make_unique<CPicture>(picture.width, picture.height);
    picture.Blit(copy.get(), 0, 0, 0, 0, picture.width, picture.height);
    return copy;
}

// The panel as cairo draws "BD Tune" and "100%" onto it (drawn by the artwork generator).
std::unique_ptr<CPicture> Reference() {
    std::ifstream file(VORBIX_READOUT_REFERENCE, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return std::make_unique<CPicture>(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The largest difference of one colour between the editor's panel and the reference: the editor blends
// cairo's glyph coverage with its own arithmetic, so a rounding step either way is allowed.
int LargestDeviation(const CPicture& editor, const CPicture& reference) {
    int largest = 0;
    for (int y = 0; y < kPanel.height; ++y)
        for (int x = 0; x < kPanel.width; ++x)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(editor.PixelAt(kPanel.x + x, kPanel.y + y)[c] -
                                                     reference.PixelAt(x, y)[c]));
    return largest;
}

}  // namespace

TEST(ValueReadout, ThePanelShowsTheHeldKnobsNameAndValueThenItsPictureAgain) {
    CParentWindow parent;
    CKitRig rig;
    CDrumKitGUI* editor = rig.Open(parent.Handle());
    ASSERT_NE(editor, nullptr);
    IdleEditor(rig.kit);
    const auto before = CopyOf(editor->Canvas());
    const CLiteKnob& knob = *editor->Knob(kBassTune);
    const int x = knob.x + 16;
    const int y = knob.y + 19;

    // A press at 100%: the name and value, and no pixel outside the panel.
    PressAt(rig.kit, x, y);
    EXPECT_TRUE(editor->Readout().Shown());
    const auto pressed = CopyOf(editor->Canvas());
    CDifference difference = Compare(*before, *pressed);
    EXPECT_TRUE(difference.inside);
    EXPECT_EQ(difference.outside, 0);
    const auto reference = Reference();
    ASSERT_EQ(reference->width, kPanel.width);
    EXPECT_LE(LargestDeviation(*pressed, *reference), 1);
    const CGrab shown = GrabEditorWindow(editor);
    EXPECT_TRUE(SameRect(shown, *pressed, kPanel.x, kPanel.y, kPanel.width, kPanel.height));

    // Turning it: the panel follows the value; only the panel and the knob change.
    MoveTo(rig.kit, x, y + 30);
    EXPECT_EQ(rig.kit.GetParameter(kBassTune), 41.0 / 60);  // 30 rows in single precision: 41 steps
    const auto turned = CopyOf(editor->Canvas());
    EXPECT_FALSE(SameRect(*turned, *pressed, kPanel.x, kPanel.y, kPanel.width, kPanel.height));
    for (int row = 0; row < before->height; ++row) {
        for (int column = 0; column < before->width; ++column) {
            if (InPanel(column, row) || knob.Intersects(column, row, column, row)) continue;
            ASSERT_EQ(std::memcmp(before->PixelAt(column, row), turned->PixelAt(column, row), 3), 0)
                << column << "," << row;
        }
    }

    // Held still for longer than the hold time: still shown. Let go: gone a second later.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    IdleEditor(rig.kit);
    EXPECT_TRUE(editor->Readout().Shown());
    ReleaseAt(rig.kit, x, y + 30);
    IdleEditor(rig.kit);
    EXPECT_TRUE(editor->Readout().Shown()) << "gone at once after the release";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    IdleEditor(rig.kit);
    EXPECT_FALSE(editor->Readout().Shown());
    EXPECT_TRUE(SameRect(editor->Canvas(), *before, kPanel.x, kPanel.y, kPanel.width, kPanel.height));
    EXPECT_TRUE(SameRect(GrabEditorWindow(editor), *before, kPanel.x, kPanel.y, kPanel.width, kPanel.height));
}
