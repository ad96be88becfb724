// Draws the knob strip: a grey two-part knob with a soft shadow, a blue pointer and a value arc.
#include "tools/artwork/KnobStrip.h"

#include <cmath>

#include "tools/artwork/ArtCanvas.h"
#include "tools/artwork/PanelLayout.h"
#include "tools/artwork/PanelStyle.h"

namespace artwork {
namespace {

// Draws one picture of the knob for each position and stacks them top to bottom in a single
// transparent canvas, returned as straight-alpha rows. For each frame the loop works out the
// pointer angle and the knob centre, then paints the value arc, shadow, body and pointer in that
// order, so each layer covers the ones before it. Only the arc and the pointer depend on the
// angle; shadow and body are the same in every frame.
constexpr double kSkirtRadius = 11.5;
constexpr double kCapRadius = 8.6;

// Cairo measures angles from three o'clock; the knob's from twelve, clockwise.
double CairoAngle(double clockDegrees) { return (clockDegrees - 90.0) * M_PI / 180.0; }

void DrawShadow(cairo_t* cr, double cx, double cy) {
    // The shadow's centre is 1.6 pixels low and its radius 14.1 against the skirt's 11.5, so it
    // shows about 1 pixel above the knob and 4.2 below. It starts to fade at radius 9, hidden
    // under the skirt.
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx, cy + 1.6, kSkirtRadius - 2.5, cx, cy + 1.6, kSkirtRadius + 2.6);
    AddColorStop(shadow, 0.0, kDeepShadow, 0.7);
    AddColorStop(shadow, 1.0, kDeepShadow, 0.0);
    cairo_set_source(cr, shadow);
    cairo_arc(cr, cx, cy + 1.6, kSkirtRadius + 2.6, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
}

void DrawValueArc(cairo_t* cr, double cx, double cy, double pointerDegrees) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.0);
    SetColor(cr, 0x15171A);
    cairo_arc(cr, cx, cy, kValueArcRadius, CairoAngle(-kKnobSweepDegrees), CairoAngle(kKnobSweepDegrees));
    cairo_stroke(cr);
    // The first frame's pointer is exactly at the start, so only the dark track is drawn. Without
    // this return the round caps would leave a blue dot there.
    if (pointerDegrees <= -kKnobSweepDegrees) return;
    SetColor(cr, kAccentBlue, 0.25);
    cairo_set_line_width(cr, 3.2);
    cairo_arc(cr, cx, cy, kValueArcRadius, CairoAngle(-kKnobSweepDegrees), CairoAngle(pointerDegrees));
    cairo_stroke(cr);
    SetColor(cr, 0x3A8EE6);
    cairo_set_line_width(cr, 1.6);
    cairo_arc(cr, cx, cy, kValueArcRadius, CairoAngle(-kKnobSweepDegrees), CairoAngle(pointerDegrees));
    cairo_stroke(cr);
}

void DrawBody(cairo_t* cr, double cx, double cy) {
    // The skirt: light from above, a dark rim.
    cairo_pattern_t* skirt = cairo_pattern_create_linear(0.0, cy - kSkirtRadius, 0.0, cy + kSkirtRadius);
    AddColorStop(skirt, 0.0, 0x9CA2AA);
    AddColorStop(skirt, 0.5, 0x6C7179);
    AddColorStop(skirt, 1.0, 0x3C4046);
    cairo_set_source(cr, skirt);
    cairo_arc(cr, cx, cy, kSkirtRadius, 0.0, 2.0 * M_PI);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(skirt);
    SetColor(cr, 0x121316, 0.85);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    // The cap: a flatter gradient, lit the other way, so it reads as a raised top.
    cairo_pattern_t* cap = cairo_pattern_create_linear(0.0, cy - kCapRadius, 0.0, cy + kCapRadius);
    AddColorStop(cap, 0.0, 0x60656D);
    AddColorStop(cap, 1.0, 0x7C818A);
    cairo_set_source(cr, cap);
    cairo_arc(cr, cx, cy, kCapRadius, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);

    // Off-centre to the upper left; the cap's circle used as the path below keeps the sheen off
    // the skirt.
    cairo_pattern_t* sheen = cairo_pattern_create_radial(cx - 2.5, cy - 3.5, 0.5, cx - 2.5, cy - 3.5, kCapRadius + 1.0);
    AddColorStop(sheen, 0.0, 0xFFFFFF, 0.18);
    AddColorStop(sheen, 1.0, 0xFFFFFF, 0.0);
    cairo_set_source(cr, sheen);
    cairo_arc(cr, cx, cy, kCapRadius, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);

    SetColor(cr, 0x2A2D32, 0.9);
    cairo_set_line_width(cr, 0.7);
    cairo_arc(cr, cx, cy, kCapRadius, 0.0, 2.0 * M_PI);
    cairo_stroke(cr);
}

void DrawPointer(cairo_t* cr, double cx, double cy, double pointerDegrees) {
    const double angle = CairoAngle(pointerDegrees);
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, kDeepShadow, 0.45);
    cairo_set_line_width(cr, 3.4);
    cairo_move_to(cr, cx + dx * 3.0, cy + dy * 3.0);
    // Ends at radius 9.7, past the cap's 8.6, so the pointer reaches 1.1 pixels onto the skirt.
    // The wider dark stroke is left showing as an outline around the blue one.
    cairo_line_to(cr, cx + dx * (kSkirtRadius - 1.8), cy + dy * (kSkirtRadius - 1.8));
    cairo_stroke(cr);
    SetColor(cr, kAccentBlue);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, cx + dx * 3.0, cy + dy * 3.0);
    cairo_line_to(cr, cx + dx * (kSkirtRadius - 1.8), cy + dy * (kSkirtRadius - 1.8));
    cairo_stroke(cr);
}

}  // namespace

std::vector<uint8_t> DrawKnobStrip() {
    ArtCanvas canvas(kKnobWidth, kKnobHeight * kKnobFrames);
    cairo_t* cr = canvas.Context();
    for (int frame = 0; frame < kKnobFrames; ++frame) {
        // Dividing by kKnobFrames - 1 puts the first and last frames exactly on the two ends of
        // the sweep. With 5 frames and a sweep of 135, frame 1 would be at -67.5 and frame 2 at 0.
        const double pointerDegrees = -kKnobSweepDegrees + 2.0 * kKnobSweepDegrees * frame / (kKnobFrames - 1);
        const double cx = kKnobCentreX;
        const double cy = kKnobCentreY + frame * kKnobHeight;
        cairo_save(cr);
        cairo_rectangle(cr, 0, frame * kKnobHeight, kKnobWidth, kKnobHeight);
        // Keeps the shadow and arc from spilling into neighbouring frames. A clip can only shrink,
        // so without the save and restore the next frame's clip would be empty.
        cairo_clip(cr);
        DrawValueArc(cr, cx, cy, pointerDegrees);
        DrawShadow(cr, cx, cy);
        DrawBody(cr, cx, cy);
        DrawPointer(cr, cx, cy, pointerDegrees);
        cairo_restore(cr);
    }
    // Pixels no layer touched get the group fill colour with zero alpha.
    return canvas.RgbaPixels(kGroupFill);
}

}  // namespace artwork
