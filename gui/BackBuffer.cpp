// The back buffer's memory device context and bitmap, and the copy to its target.
#include "gui/BackBuffer.h"

// Keeps a bitmap selected into a memory device context, so drawing goes off screen until
// BlitToTarget copies a rectangle to the target.
CBackBuffer::CBackBuffer(HDC target, int width, int height) : memoryDC(CreateCompatibleDC(target)), targetDC(target) {
    SelectNewBitmap(width, height);
}

CBackBuffer::~CBackBuffer() {
    SelectObject(memoryDC, previousObject);
    DeleteObject(bitmap);
    DeleteDC(memoryDC);
}

void CBackBuffer::SelectNewBitmap(int newWidth, int newHeight) {
    // Made from the target, because a new memory context holds a monochrome bitmap and would yield
    // a monochrome one.
    bitmap = CreateCompatibleBitmap(targetDC, newWidth, newHeight);
    previousObject = SelectObject(memoryDC, bitmap);
    width = newWidth;
    height = newHeight;
}

void CBackBuffer::Resize(int newWidth, int newHeight) {
    // A bitmap must be deselected before it can be deleted.
    SelectObject(memoryDC, previousObject);
    DeleteObject(bitmap);
    SelectNewBitmap(newWidth, newHeight);
}

void CBackBuffer::BlitToTarget(int x, int y, int blitWidth, int blitHeight) {
    BitBlt(targetDC, x, y, blitWidth, blitHeight, memoryDC, x, y, SRCCOPY);
}
