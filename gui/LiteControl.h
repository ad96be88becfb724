// A windowless control: a rectangle in its container's list, drawn into the container's canvas.
#pragma once

#include "gui/ListNode.h"

class CLiteContainer;
class CPicture;

class CLiteControl : public CListNode<CLiteControl> {
public:
    static constexpr int kControlHeight = 38;

    // Appends the control to the end of the container's list, visible and active, 38 pixels high.
    CLiteControl(CLiteContainer* container, int x, int y, int width);

    virtual void Draw(CPicture* canvas) = 0;
    virtual void OnMouseMove(int, int) {}
    virtual void OnLButtonDown(int, int) {}
    virtual void OnLButtonUp(int, int) {}

    // Whether the control overlaps the rectangle; right and bottom are inclusive.
    bool Intersects(int left, int top, int right, int bottom) const;

    int x;
    int y;
    int width;
    int height = kControlHeight;
    bool visible = true;  // drawn
    bool active = true;   // found by the container's hit test
    CLiteContainer* container;

protected:
    // No virtual destructor: the owner deletes a control by its exact type.
    ~CLiteControl() = default;
};
