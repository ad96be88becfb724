// The off-screen bitmap a control draws into before it is copied to the control's window.
#pragma once

#include <windows.h>

class CBackBuffer {
public:
    // A memory device context compatible with `target` holding a compatible bitmap of the given size.
    CBackBuffer(HDC target, int width, int height);
    ~CBackBuffer();
    CBackBuffer(const CBackBuffer&) = delete;
    CBackBuffer& operator=(const CBackBuffer&) = delete;

    // Copies this rectangle of the bitmap to the same place in the target.
    void BlitToTarget(int x, int y, int width, int height);
    // Replaces the bitmap by a blank one of the new size.
    void Resize(int width, int height);

    HDC MemoryDC() const { return memoryDC; }
    HDC TargetDC() const { return targetDC; }
    HBITMAP Bitmap() const { return bitmap; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    void SelectNewBitmap(int width, int height);

    HDC memoryDC;
    HDC targetDC;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousObject = nullptr;
    int width = 0;
    int height = 0;
};
