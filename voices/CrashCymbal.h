// Crash cymbal: a long wash, main decay 0.4 to 1.4 s.
#pragma once

#include "voices/Cymbal.h"

class CCrashCymbal : public CCymbal {
public:
    CCrashCymbal(int sampleRate, int blockSize);
};
