// Reading a glyph strip's cells from its marker row, and setting text with them.
#include "gui/GlyphStrip.h"

#include "gui/Error.h"

// Turns the opaque pixels of the picture's top row into a table of column starts, which measuring
// and drawing share: a cell's width is the next start minus its own.
CGlyphStrip::CGlyphStrip(std::unique_ptr<CPicture> picture, char first, int count)
    : strip(std::move(picture)), first(first), count(count), cellStart(new int[count + 1]) {
    if (!strip->hasAlpha || strip->height < 2) RaiseError("Glyph Strip Invalid");
    int found = 0;
    for (int column = 0; column < strip->width; ++column) {
        if (strip->PixelAt(column, 0)[3] != 255) continue;
        // Tested before the store because the table has count + 1 slots; a further marker raises
        // instead of writing past the end.
        if (found > count) RaiseError("Glyph Strip Invalid");
        cellStart[found++] = column;
    }
    if (found != count + 1) RaiseError("Glyph Strip Invalid");
}

int CGlyphStrip::Cell(char character) const {
    // Unsigned codes keep characters above 127 in order where char is signed.
    const int cell = static_cast<unsigned char>(character) - static_cast<unsigned char>(first);
    return cell >= 0 && cell < count ? cell : -1;
}

int CGlyphStrip::TextWidth(const char* text) const {
    int width = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const int cell = Cell(*c);
        if (cell >= 0) width += cellStart[cell + 1] - cellStart[cell];
    }
    return width;
}

void CGlyphStrip::Draw(CPicture* canvas, int x, int top, const char* text) const {
    for (const char* c = text; *c != '\0'; ++c) {
        const int cell = Cell(*c);
        if (cell < 0) continue;
        const int cellWidth = cellStart[cell + 1] - cellStart[cell];
        // Source row 1 skips the marker row, which must not show.
        strip->Blit(canvas, x, top, cellStart[cell], 1, cellWidth, Height());
        x += cellWidth;
    }
}
