// The toolkit's colour source: schemes of 46 colours, lazily made brushes and pens, colours inherited from a parent.
#pragma once

#include <windows.h>

#include "machine/Mutex.h"

// Locked around every use of its brushes and pens. No part of this system creates one: controls
// work without it (see CControl).
class ColorManager : public CMutex {
public:
    static constexpr int kColorCount = 46;

    // `colorTable` holds consecutive schemes of kColorCount colours and must outlive the manager.
    explicit ColorManager(const COLORREF* colorTable, ColorManager* parent = nullptr);
    ~ColorManager() override;

    // Each raises "ColorManager: Invalid Color Requested" for an index outside 0..45.
    COLORREF GetColor(int index);
    HBRUSH GetBrush(int index);
    HPEN GetPen(int index);

    void SetScheme(int newScheme) { scheme = newScheme; }
    // An inherited colour, with its brush and pen, comes from the parent.
    void SetInherit(int index, bool fromParent);

private:
    // The manager whose colour the index names: the first one up the parents that does not inherit it.
    ColorManager* Holder(int index);

    int scheme = 0;
    const COLORREF* colorTable;
    HBRUSH brushes[kColorCount] = {};
    HPEN pens[kColorCount] = {};
    bool inherit[kColorCount] = {};
    ColorManager* parent;
};
