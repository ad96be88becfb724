// destination = source * gain, or destination += source * gain, on whole buffers.
#pragma once

// Uses packed two-lane arithmetic when the CPU flags carry CpuSSE2, scalar otherwise; both give identical results.
void ScaleBlock(double* destination, const double* source, double gain, int count, bool overwrite);

// The two paths, exposed so tests can compare them directly.
void ScaleBlockScalar(double* destination, const double* source, double gain, int count, bool overwrite);
void ScaleBlockPacked(double* destination, const double* source, double gain, int count, bool overwrite);
