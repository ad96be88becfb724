// Ride settings: a 1.6 s wash and a main decay of 0.2 to 0.7 s on parameter 37.
#include "voices/RideCymbal.h"

namespace {

const CCymbalSettings kRide = {0.016f, 1.6f, {37, 0.5, 0.2f}, 0.9f};

}  // namespace

CRideCymbal::CRideCymbal(int sampleRate, int blockSize) : CCymbal(sampleRate, blockSize, kRide) {}
