// Colour lookups through the inheritance chain, with brushes and pens cached where the colour lives.
#include "gui/ColorManager.h"

#include "gui/Error.h"

namespace {
// Resolves a colour index to the manager that holds it, then answers from that manager's table or
// cache. GetColor, GetBrush and GetPen all go through Holder, which also rejects bad indices.
// Brushes and pens are made on first request and belong to the holder, whose destructor deletes
// them, so callers must not.
bool ValidColorIndex(int index) { return index >= 0 && index < ColorManager::kColorCount; }
}  // namespace

ColorManager::ColorManager(const COLORREF* colorTable, ColorManager* parent)
    : colorTable(colorTable), parent(parent) {}

ColorManager::~ColorManager() {
    for (HBRUSH brush : brushes)
        if (brush != nullptr) DeleteObject(brush);
    for (HPEN pen : pens)
        if (pen != nullptr) DeleteObject(pen);
}

void ColorManager::SetInherit(int index, bool fromParent) {
    if (ValidColorIndex(index)) inherit[index] = fromParent;
}

ColorManager* ColorManager::Holder(int index) {
    if (!ValidColorIndex(index)) RaiseError("ColorManager: Invalid Color Requested");
    // A manager without a parent answers for itself, even for an index marked as inherited.
    ColorManager* holder = this;
    while (holder->inherit[index] && holder->parent != nullptr) holder = holder->parent;
    return holder;
}

COLORREF ColorManager::GetColor(int index) {
    ColorManager* holder = Holder(index);
    // Schemes lie one after another: scheme 1, index 2 is entry 1 * 46 + 2 = 48.
    return holder->colorTable[holder->scheme * kColorCount + index];
}

HBRUSH ColorManager::GetBrush(int index) {
    ColorManager* holder = Holder(index);
    if (holder->brushes[index] == nullptr) holder->brushes[index] = CreateSolidBrush(holder->GetColor(index));
    return holder->brushes[index];
}

HPEN ColorManager::GetPen(int index) {
    ColorManager* holder = Holder(index);
    if (holder->pens[index] == nullptr) holder->pens[index] = CreatePen(PS_SOLID, 1, holder->GetColor(index));
    return holder->pens[index];
}
