// Windowless controls: joining the container's list and the overlap test of a redraw.
#include "gui/LiteControl.h"

#include "gui/LiteContainer.h"

namespace {
// One axis of the overlap: either end inside the span, or the control reaching past both ends.
bool Overlaps(int start, int length, int low, int high) {
    const int end = start + length - 1;
    return (start >= low && start <= high) || (end >= low && end <= high) || (start < low && end > high);
}
}  // namespace

CLiteControl::CLiteControl(CLiteContainer* container, int x, int y, int width)
    : x(x), y(y), width(width), container(container) {
    AppendTo(container->ListHead());
}

bool CLiteControl::Intersects(int left, int top, int right, int bottom) const {
    return Overlaps(x, width, left, right) && Overlaps(y, height, top, bottom);
}
