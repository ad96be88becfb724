// The knob: film-strip frame drawing and the drag law that turns pointer rows into parameter steps.
#include "gui/LiteKnob.h"

#include <cstdio>

#include "gui/LiteContainer.h"
#include "gui/Picture.h"
#include "machine/Machine.h"
#include "machine/ScopedLock.h"

namespace {
// 100 rows of vertical travel cover the whole range.
const float kRowsPerRange = 100.0f;
const int kNameCapacity = 64;
const int kValueTextCapacity = 64;
const int kControlTextCapacity = 128;
}  // namespace

CLiteKnob::CLiteKnob(CLiteContainer* container, int x, int y, CPicture* strip, CMachine* machine, int parameter)
    : CLiteControl(container, x, y, strip->width), strip(strip), machine(machine), parameter(parameter) {
    value = machine != nullptr ? machine->GetParameter(parameter) : 0.5;
    frameCount = strip->height / kControlHeight;
    dragging = false;
}

// A host may set any value; outside 0..1 the knob shows the nearest end of its travel rather than a
// frame that is not in the strip.
int CLiteKnob::Frame() const {
    const int lastFrame = frameCount - 1;
    if (lastFrame < 1 || !(value > 0.0)) return 0;
    if (value >= 1.0) return lastFrame;
    return static_cast<int>(lastFrame * value);
}

void CLiteKnob::Draw(CPicture* canvas) { strip->Blit(canvas, x, y, 0, Frame() * height, width, height); }

void CLiteKnob::OnLButtonDown(int, int pointY) {
    dragStartY = pointY;
    dragStartValue = value;
    dragging = true;
    if (machine != nullptr) {
        CScopedLock<CMachine> machineLock(*machine);
        ShowValueText(value);
    }
    container->SetCapturedControl(this);
    container->CaptureMouse();
}

void CLiteKnob::OnMouseMove(int, int pointY) {
    const int steps = frameCount - 1;
    if (!dragging || steps < 1) return;
    // The travel is divided in single precision: 35 rows give 0.3499999940..., so frame 20, not 21.
    const float travel = static_cast<float>(dragStartY - pointY) / kRowsPerRange;
    int step = static_cast<int>((static_cast<double>(travel) + dragStartValue) * steps);
    if (step < 0) step = 0;
    if (step > steps) step = steps;
    const double newValue = static_cast<double>(step) / steps;
    if (newValue == value) return;
    if (machine != nullptr) {
        // The machine stores the value, tells the host, writes it back into this knob and redraws it.
        CScopedLock<CMachine> machineLock(*machine);
        CScopedLock<CMutex> containerLock(*container);
        ShowValueText(newValue);
        machine->SetParameterAutomated(parameter, newValue);
    } else {
        value = newValue;
        container->RedrawRect(x, y, width, height);
    }
}

void CLiteKnob::OnLButtonUp(int, int) {
    if (container->CapturedControl() == this) {
        container->SetCapturedControl(nullptr);
        container->ReleaseMouse();
    }
    dragging = false;
}

void CLiteKnob::ShowValueText(double shownValue) {
    if (machine == nullptr) return;
    char name[kNameCapacity] = "";
    char valueText[kValueTextCapacity] = "";
    char text[kControlTextCapacity];
    machine->GetParameterName(parameter, name);
    machine->ParameterValueToText(parameter, shownValue, valueText);
    std::snprintf(text, sizeof text, "%s %s", name, valueText);
    container->OnControlText(this, text);
}
