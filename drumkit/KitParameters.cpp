// The kit's parameter tables: names, defaults, owning voices, each voice's Level index and name.
#include "drumkit/KitParameters.h"

const char* const kParameterName[kParameterCount] = {
    "BD Tune", "BD Level", "BD Balance", "BD Attack", "BD Decay",
    "SD Tune", "SD Level", "SD Balance", "SD Tone", "SD Snappy",
    "LT Tune", "LT Level", "LT Balance", "LT Decay",
    "MT Tune", "MT Level", "MT Balance", "MT Decay",
    "HT Tune", "HT Level", "HT Balance", "HT Decay",
    "RS Level", "RS Balance",
    "CP Level", "CP Balance",
    "CH Level", "CH Balance", "CH Decay",
    "OH Level", "OH Balance", "OH Decay",
    "CC Level", "CC Balance", "CC Decay",
    "RC Level", "RC Balance", "RC Decay",
};

// SD Tone, SD Snappy and the two hi-hat Decays start at single-precision values held as doubles.
const double kParameterDefault[kParameterCount] = {
    1.0, 1.0, 0.5, 0.5, 1.0,              // bass drum
    0.5, 1.0, 0.5, 0.4f, 0.8f,            // snare drum
    1.0, 1.0, 0.5, 0.5,                   // low tom
    1.0, 1.0, 0.5, 0.5,                   // mid tom
    1.0, 1.0, 0.5, 0.5,                   // high tom
    1.0, 0.5,                             // rim shot
    1.0, 0.5,                             // clap
    1.0, 0.5, 0.3f,                       // closed hi-hat
    1.0, 0.5, 0.3f,                       // open hi-hat
    1.0, 0.5, 0.5,                        // crash cymbal
    1.0, 0.5, 0.5,                        // ride cymbal
};

const int32_t kParameterVoice[kParameterCount] = {
    0, -1, -1, 0, 0,    // bass drum
    1, -1, -1, 1, 1,    // snare drum
    2, -1, -1, 2,       // low tom
    3, -1, -1, 3,       // mid tom
    4, -1, -1, 4,       // high tom
    -1, -1,             // rim shot
    -1, -1,             // clap
    -1, -1, 7,          // closed hi-hat
    -1, -1, 8,          // open hi-hat
    -1, -1, 9,          // crash cymbal
    -1, -1, 10,         // ride cymbal
};

const int32_t kVoiceLevelIndex[kKitVoiceCount] = {1, 6, 11, 15, 19, 22, 24, 26, 29, 32, 35};

const char* const kVoiceName[kKitVoiceCount] = {
    "Bass Drum", "Snare Drum",    "Low Tom",     "Mid Tom",      "High Tom",   "Rim Shot",
    "Clap",      "Closed Hi Hat", "Open Hi Hat", "Crash Cymbal", "Ride Cymbal",
};
