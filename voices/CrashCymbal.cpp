// Crash settings: a 3.7 s wash and a main decay of 0.4 to 1.4 s on parameter 34.
#include "voices/CrashCymbal.h"

namespace {

const CCymbalSettings kCrash = {0.026f, 3.7f, {34, 1, 0.4f}, 0.8f};

}  // namespace

CCrashCymbal::CCrashCymbal(int sampleRate, int blockSize) : CCymbal(sampleRate, blockSize, kCrash) {}
