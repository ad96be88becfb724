// Draws the editor background around the knob positions.
#include "tools/artwork/Background.h"

#include <cmath>

#include "tools/artwork/ArtCanvas.h"
#include "tools/artwork/PanelLayout.h"
#include "tools/artwork/PanelStyle.h"

namespace artwork {
namespace {

// Paints the whole editor background onto one canvas, back to front, and returns it as RGB rows.
// The panel gradient comes first because it covers every pixel; the title strip, the groups, and
// then a badge and a rail in the space left beside certain groups go on top. Box positions are
// derived from the knob positions of the panel layout, so moving a knob moves its frame, marks and
// label with it. The helpers share one cairo context and leave their colour, font and line
// settings in it, so each sets what it depends on before drawing.
constexpr int kTitleStripHeight = 34;
// A group box reaches from its header above the knobs to below their labels.
constexpr int kBoxAboveKnob = 22;
// With kBoxAboveKnob this makes every group box 22 + 58 = 80 pixels high, and it leaves 8 pixels
// under the label baseline for descenders.
constexpr int kBoxBelowKnob = 58;
constexpr int kBoxSideMargin = 12;
constexpr double kBoxRadius = 5.0;
constexpr int kLabelBaselineBelowKnob = 50;

struct Box {
    double x, y, width, height;
};

// Spans from the first knob's left edge to the last knob's right edge, plus 12 pixels on either
// side, so a group with one knob gets a box kKnobWidth + 24 wide. The group needs at least one
// knob.
Box GroupBox(const PanelGroup& group) {
    const int left = KnobX(group, 0) - kBoxSideMargin;
    const int right = KnobX(group, group.knobCount - 1) + kKnobWidth + kBoxSideMargin;
    const int top = KnobY(group) - kBoxAboveKnob;
    return Box{double(left), double(top), double(right - left), double(kBoxAboveKnob + kBoxBelowKnob)};
}

// Must run before all other drawing, since cairo_paint covers the whole surface. Its opaque
// gradient also gives every pixel full alpha, which RgbPixels relies on when it drops that
// channel.
void DrawPanel(cairo_t* cr) {
    cairo_pattern_t* panel = cairo_pattern_create_linear(0, 0, 0, kEditorHeight);
    AddColorStop(panel, 0.0, kPanelTop);
    AddColorStop(panel, 1.0, kPanelBottom);
    cairo_set_source(cr, panel);
    cairo_paint(cr);
    // The context holds its own reference to the source pattern, so ours can be dropped here.
    cairo_pattern_destroy(panel);

    // A faint light from the upper middle, so the panel is not a flat slab.
    cairo_pattern_t* glow = cairo_pattern_create_radial(kEditorWidth / 2.0, 60, 20, kEditorWidth / 2.0, 60, 420);
    // At its strongest the glow lifts a channel of 40 to about 48 (40 + 0.035 * 215). Beyond the
    // outer radius the last, transparent stop continues, so no edge shows.
    AddColorStop(glow, 0.0, 0xFFFFFF, 0.035);
    AddColorStop(glow, 1.0, 0xFFFFFF, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
}

void DrawTitleStrip(cairo_t* cr, const ArtFonts& fonts) {
    cairo_pattern_t* strip = cairo_pattern_create_linear(0, 0, 0, kTitleStripHeight);
    AddColorStop(strip, 0.0, kTitleStripTop);
    AddColorStop(strip, 1.0, kTitleStripBottom);
    cairo_set_source(cr, strip);
    cairo_rectangle(cr, 0, 0, kEditorWidth, kTitleStripHeight);
    cairo_fill(cr);
    cairo_pattern_destroy(strip);
    // An engraved edge: dark line, then a light one.
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, kDeepShadow);
    // The half pixel centres the one-pixel line on row 34, directly below the strip. At a whole
    // coordinate it would spread over two rows at half strength.
    cairo_move_to(cr, 0, kTitleStripHeight + 0.5);
    cairo_line_to(cr, kEditorWidth, kTitleStripHeight + 0.5);
    cairo_stroke(cr);
    SetColor(cr, 0x3A3F47, 0.7);
    cairo_move_to(cr, 0, kTitleStripHeight + 1.5);
    cairo_line_to(cr, kEditorWidth, kTitleStripHeight + 1.5);
    cairo_stroke(cr);

    const double baseline = 23.0;
    double x = 16.0;
    SetFont(cr, fonts.Bold(), 18.0);
    SetColor(cr, 0xE8EAED);
    ShowText(cr, x, baseline, "ZL");
    // x is the running pen position. Each width has to be measured while the font that drew the
    // word is still set, so this comes before the next SetFont.
    x += TextWidth(cr, "ZL") + 5.0;
    SetColor(cr, kAccentBlue);
    ShowText(cr, x, baseline, "Vorbix");
    x += TextWidth(cr, "Vorbix") + 12.0;

    SetFont(cr, fonts.Regular(), 8.0);
    SetColor(cr, kFaintText);
    ShowText(cr, std::round(x), baseline - 1.0, "ANALOG DRUM SYNTHESIZER", 1.6);

    SetFont(cr, fonts.Regular(), 10.0);
    SetColor(cr, 0x9AA1AB);
    const char* vendor = "Quorvellworks";
    // Subtracting the width right-aligns the text, 16 pixels from the edge like the title on the
    // left.
    ShowText(cr, std::round(kEditorWidth - 16.0 - TextWidth(cr, vendor)), baseline - 1.0, vendor);
}

void DrawBoxFrame(cairo_t* cr, const Box& box) {
    // A soft drop shadow, the fill, a hairline border and a light top edge.
    RoundedRectangle(cr, box.x + 0.5, box.y + 1.5, box.width, box.height, kBoxRadius);
    SetColor(cr, kDeepShadow, 0.45);
    cairo_fill(cr);

    cairo_pattern_t* fill = cairo_pattern_create_linear(0, box.y, 0, box.y + box.height);
    AddColorStop(fill, 0.0, kGroupFill);
    AddColorStop(fill, 1.0, kGroupFillBottom);
    RoundedRectangle(cr, box.x, box.y, box.width, box.height, kBoxRadius);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);

    cairo_set_line_width(cr, 1.0);
    // Insetting by half the line width keeps the border inside the box: for x = 10 and width 100
    // the path runs from 10.5 to 109.5 and the stroke covers 10 to 110. The smaller radius keeps
    // the corners concentric with the fill.
    RoundedRectangle(cr, box.x + 0.5, box.y + 0.5, box.width - 1.0, box.height - 1.0, kBoxRadius - 0.5);
    SetColor(cr, kGroupBorder);
    cairo_stroke(cr);
    SetColor(cr, 0xFFFFFF, 0.05);
    // Starts and ends one radius in, clear of the rounded corners, on the row just below the
    // border.
    cairo_move_to(cr, box.x + kBoxRadius, box.y + 1.5);
    cairo_line_to(cr, box.x + box.width - kBoxRadius, box.y + 1.5);
    cairo_stroke(cr);
}

void DrawGroupHeader(cairo_t* cr, const ArtFonts& fonts, const Box& box, const char* title) {
    const double baseline = box.y + 14.0;
    SetColor(cr, kAccentBlue);
    RoundedRectangle(cr, box.x + 8.0, box.y + 6.0, 3.0, 9.0, 1.0);
    cairo_fill(cr);

    SetFont(cr, fonts.Bold(), 8.5);
    SetColor(cr, kGroupTitle);
    const double titleX = box.x + 16.0;
    ShowText(cr, titleX, baseline, title, 1.2);

    // A rule from the title to the box's right edge, at the title's middle.
    const double ruleStart = std::round(titleX + TextWidth(cr, title, 1.2) + 8.0);
    // Snaps to a pixel centre for a sharp line: a box at y = 60 has its baseline at 74 and its
    // rule at 71.5.
    const double ruleY = std::floor(baseline - 3.0) + 0.5;
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, kGroupBorder);
    cairo_move_to(cr, ruleStart, ruleY);
    cairo_line_to(cr, box.x + box.width - 10.0, ruleY);
    cairo_stroke(cr);
}

// Engraved marks at both ends of the knob's travel, just outside its value arc.
void DrawTravelMarks(cairo_t* cr, double centreX, double centreY) {
    for (double degrees : {-kKnobSweepDegrees, kKnobSweepDegrees}) {
        // Knob angles count clockwise from twelve o'clock and cairo's from three, hence the 90.
        // Zero degrees gives cosine 0 and sine -1, which is straight up because y grows downwards.
        const double angle = (degrees - 90.0) * M_PI / 180.0;
        const double inner = kValueArcRadius + 2.2;
        const double outer = kValueArcRadius + 4.4;
        SetColor(cr, 0x5E646E);
        cairo_set_line_width(cr, 1.1);
        // The round cap stays set in the context, so lines stroked later, such as the screw slots,
        // have round ends too.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, centreX + std::cos(angle) * inner, centreY + std::sin(angle) * inner);
        cairo_line_to(cr, centreX + std::cos(angle) * outer, centreY + std::sin(angle) * outer);
        cairo_stroke(cr);
    }
}

void DrawGroup(cairo_t* cr, const ArtFonts& fonts, const PanelGroup& group) {
    const Box box = GroupBox(group);
    DrawBoxFrame(cr, box);
    DrawGroupHeader(cr, fonts, box, group.title);
    if (group.pairs) {
        // A divider between the two pairs of knobs.
        const double x = std::floor((KnobX(group, 1) + kKnobWidth + KnobX(group, 2)) / 2.0) + 0.5;
        cairo_set_line_width(cr, 1.0);
        SetColor(cr, kGroupBorder);
        cairo_move_to(cr, x, KnobY(group) + 2.0);
        cairo_line_to(cr, x, KnobY(group) + kKnobHeight + 16.0);
        cairo_stroke(cr);
    }
    // The header left its bold title font in the context. The marks do not touch the font, so
    // setting it once serves all the labels.
    SetFont(cr, fonts.Regular(), 9.0);
    for (int column = 0; column < group.knobCount; ++column) {
        const double centreX = KnobX(group, column) + kKnobCentreX;
        const double centreY = KnobY(group) + kKnobCentreY;
        DrawTravelMarks(cr, centreX, centreY);
        SetColor(cr, kLabel);
        ShowTextCentred(cr, centreX, KnobY(group) + kLabelBaselineBelowKnob, group.knobs[column].label);
    }
}

// A recessed plate: darker than the groups, lit from below, as if pressed into the panel.
void DrawRecess(cairo_t* cr, const Box& box) {
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, box.y, 0, box.y + box.height);
    AddColorStop(fill, 0.0, 0x17191C);
    AddColorStop(fill, 1.0, 0x1E2125);
    RoundedRectangle(cr, box.x, box.y, box.width, box.height, kBoxRadius);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1.0);
    RoundedRectangle(cr, box.x + 0.5, box.y + 0.5, box.width - 1.0, box.height - 1.0, kBoxRadius - 0.5);
    SetColor(cr, kDeepShadow, 0.9);
    cairo_stroke(cr);
    SetColor(cr, 0xFFFFFF, 0.06);
    // This light line lies on the row just below the box, outside its dark border.
    cairo_move_to(cr, box.x + kBoxRadius, box.y + box.height + 0.5);
    cairo_line_to(cr, box.x + box.width - kBoxRadius, box.y + box.height + 0.5);
    cairo_stroke(cr);
}

void DrawScrew(cairo_t* cr, double cx, double cy) {
    cairo_pattern_t* head = cairo_pattern_create_linear(0, cy - 3.5, 0, cy + 3.5);
    AddColorStop(head, 0.0, 0x5A5F67);
    AddColorStop(head, 1.0, 0x2C2F34);
    cairo_arc(cr, cx, cy, 3.5, 0.0, 2.0 * M_PI);
    cairo_set_source(cr, head);
    // Keeps the circle as the current path, so the stroke below outlines the same head.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(head);
    SetColor(cr, kDeepShadow, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    SetColor(cr, 0x17181B);
    cairo_set_line_width(cr, 1.1);
    cairo_move_to(cr, cx - 2.2, cy + 1.2);
    cairo_line_to(cr, cx + 2.2, cy - 1.2);
    cairo_stroke(cr);
}

// The badge in the free space beside the rim shot and clap group: the product's mark, one ring per voice.
void DrawBadge(cairo_t* cr, const ArtFonts& fonts, const Box& box, bool withText) {
    DrawRecess(cr, box);
    const double centreX = box.x + box.width / 2.0;
    const int voices = 11;
    const double pitch = 7.0;
    // Centres the row: 11 rings at pitch 7 span 70 pixels, so the first is 35 left of the centre
    // and the sixth is on it.
    const double firstX = centreX - pitch * (voices - 1) / 2.0;
    for (int voice = 0; voice < voices; ++voice) {
        const double x = firstX + voice * pitch;
        SetColor(cr, voice % 2 == 0 ? kAccentBlue : 0x3B6FA8, voice % 2 == 0 ? 0.9 : 0.7);
        cairo_arc(cr, x, box.y + 20.5, 1.6, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
    }
    if (!withText) return;
    SetFont(cr, fonts.Bold(), 15.0);
    SetColor(cr, 0xDCE0E5);
    ShowTextCentred(cr, centreX, box.y + 47.0, "VORBIX", 2.5);
    SetFont(cr, fonts.Regular(), 7.0);
    SetColor(cr, kFaintText);
    ShowTextCentred(cr, centreX, box.y + 61.0, "ELEVEN VOICES", 1.4);
    ShowTextCentred(cr, centreX, box.y + 71.0, "NO SAMPLES", 1.4);
}

// The rail in the free column beside the toms: an engraved line of text between two screws.
void DrawRail(cairo_t* cr, const ArtFonts& fonts, const Box& box) {
    DrawRecess(cr, box);
    const double centreX = box.x + box.width / 2.0;
    DrawScrew(cr, centreX, box.y + 12.0);
    DrawScrew(cr, centreX, box.y + box.height - 12.0);
    cairo_save(cr);
    // The quarter turn makes the text read upwards, with the tops of the letters to the left. The
    // baseline therefore sits 3 pixels right of centre, so that the letters straddle the middle of
    // the rail.
    cairo_translate(cr, std::round(centreX + 3.0), box.y + box.height / 2.0);
    cairo_rotate(cr, -M_PI / 2.0);
    SetFont(cr, fonts.Regular(), 8.0);
    SetColor(cr, kFaintText);
    ShowTextCentred(cr, 0.0, 0.0, "REAL-TIME  SYNTHESIS", 2.2);
    // Undoes the turn and shift, so the two bars below are placed in panel coordinates again.
    cairo_restore(cr);
    SetColor(cr, kAccentBlue, 0.8);
    cairo_rectangle(cr, centreX - 1.0, box.y + 24.0, 2.0, 10.0);
    cairo_rectangle(cr, centreX - 1.0, box.y + box.height - 34.0, 2.0, 10.0);
    cairo_fill(cr);
}

}  // namespace

std::vector<uint8_t> DrawBackground(const ArtFonts& fonts, bool badgeText) {
    ArtCanvas canvas(kEditorWidth, kEditorHeight);
    cairo_t* cr = canvas.Context();
    DrawPanel(cr);
    DrawTitleStrip(cr, fonts);
    for (const PanelGroup& group : kPanelGroups) DrawGroup(cr, fonts, group);
    // The free space beside the rim shot and clap group, and beside the three toms.
    const Box rimAndClap = GroupBox(kPanelGroups[2]);
    const Box lowTom = GroupBox(kPanelGroups[4]);
    const Box highTom = GroupBox(kPanelGroups[6]);
    const double gap = 8.0;
    // Right edge of the first group's box, taken from its fourth knob; the badge ends flush with
    // it. The group indices here depend on the order of kPanelGroups, so reordering that table
    // moves the badge and rail.
    const double leftHalfRight = KnobX(kPanelGroups[0], 3) + kKnobWidth + kBoxSideMargin;
    DrawBadge(cr, fonts, Box{rimAndClap.x + rimAndClap.width + gap, rimAndClap.y,
                             leftHalfRight - (rimAndClap.x + rimAndClap.width + gap), rimAndClap.height},
              badgeText);
    const double railX = lowTom.x + lowTom.width + gap;
    const double rightHalfRight = KnobX(kPanelGroups[7], 3) + kKnobWidth + kBoxSideMargin;
    // Runs from the top of the low tom's box to the bottom of the high tom's, bridging the gaps
    // between the boxes.
    DrawRail(cr, fonts, Box{railX, lowTom.y, rightHalfRight - railX, highTom.y + highTom.height - lowTom.y});
    return canvas.RgbPixels();
}

}  // namespace artwork
