// destination = source * gain, or destination += source * gain, on whole buffers; and a voice's mix into both channels.
#pragma once

// Takes the path ChosenVectorPath gives: four lanes with AVX2, two with SSE2, else scalar; all give identical results.
void ScaleBlock(double* destination, const double* source, double gain, int count, bool overwrite);

// The two paths, exposed so tests can compare them directly.
void ScaleBlockScalar(double* destination, const double* source, double gain, int count, bool overwrite);
void ScaleBlockPacked(double* destination, const double* source, double gain, int count, bool overwrite);

// left[i] += source[i] * gainLeft, then right[i] += source[i] * gainRight: the two adding ScaleBlock calls of a
// voice's stereo mix in one pass over the source, with the same bits.
void MixIntoStereo(double* left, double* right, const double* source, double gainLeft, double gainRight, int count);
void MixIntoStereoScalar(double* left, double* right, const double* source, double gainLeft, double gainRight,
                         int count);
void MixIntoStereoPacked(double* left, double* right, const double* source, double gainLeft, double gainRight,
                         int count);

// The four-lane forms, for the AVX2 path (built in BlockMathAvx2.cpp); the same bits as the scalar loops.
using ScaleBlockFunction = void (*)(double* destination, const double* source, double gain, int count, bool overwrite);
using MixIntoStereoFunction = void (*)(double* left, double* right, const double* source, double gainLeft,
                                       double gainRight, int count);
extern const ScaleBlockFunction kScaleBlockAvx2;
extern const MixIntoStereoFunction kMixIntoStereoAvx2;
