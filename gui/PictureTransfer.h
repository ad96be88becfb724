// Moving a picture's pixels into a back buffer's bitmap: all of it, a band of rows, or a tiling.
#pragma once

class CBackBuffer;
class CPicture;

// Each takes a three-byte picture and makes one SetDIBits call.
void PutToBackBuffer(const CPicture& picture, CBackBuffer* backBuffer);
// Rows firstRow .. firstRow + rowCount - 1 land on the same rows of the bitmap, counted from the top.
void PutRowsToBackBuffer(const CPicture& picture, CBackBuffer* backBuffer, int firstRow, int rowCount);
// The picture repeated over the whole bitmap, its (originX, originY) at the bitmap's corner.
void TileIntoBackBuffer(const CPicture& picture, CBackBuffer* backBuffer, int originX, int originY);
