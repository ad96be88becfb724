// A knob drawn from a film strip: shows one machine parameter and turns with vertical mouse drags.
#pragma once

#include "gui/LiteControl.h"

class CMachine;

class CLiteKnob final : public CLiteControl {
public:
    // As wide as the strip; the strip's height over 38 gives the frame count. Takes the parameter's
    // value from the machine, or 0.5 without one.
    CLiteKnob(CLiteContainer* container, int x, int y, CPicture* strip, CMachine* machine, int parameter);

    void Draw(CPicture* canvas) override;
    void OnLButtonDown(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    // Composes "name value" and hands it to the container.
    void ShowValueText(double shownValue);

    // The frame that shows `value`: frame 0 the lowest value, the last frame the highest.
    int Frame() const;

    CPicture* strip;    // not owned
    CMachine* machine;  // not owned, may be null
    int parameter;
    int frameCount;
    int dragStartY = 0;
    double value;
    double dragStartValue = 0.0;
    bool dragging = false;
};
