// 16-byte aligned arrays of doubles for sample buffers, so packed two-lane arithmetic can use aligned loads.
#pragma once

// Returns a zeroed array of `count` doubles aligned to 16 bytes (a valid pointer even for count 0).
double* AllocateAlignedDoubles(int count);
void FreeAlignedDoubles(double* block);
