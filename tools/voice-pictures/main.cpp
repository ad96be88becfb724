// vorbix-voice-pictures DIR: one picture per voice, DIR/NN-<voice name>.png, each struck once at default settings.
#include <cctype>
#include <cstdio>
#include <string>

#include "drumkit/KitParameters.h"
#include "tools/voice-pictures/VoicePicture.h"
#include "tools/voice-pictures/VoiceRender.h"

namespace {
// Long enough for each voice to fall silent at its default Decay: the cymbals ring for seconds.
double SecondsShown(int voice) {
    if (voice == 9 || voice == 10) return 1.5;
    if (voice == 8) return 1.0;
    return 0.8;
}

std::string FileName(int voice) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", voice);
    std::string name = kVoiceName[voice];
    for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return number + name + ".png";
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorbix-voice-pictures DIR\n");
        return 2;
    }
    for (int voice = 0; voice < kKitVoiceCount; ++voice) {
        const std::string path = std::string(argv[1]) + "/" + FileName(voice);
        const std::string title = std::to_string(voice) + "  " + kVoiceName[voice] + ", default settings";
        if (!DrawVoicePicture(title, RenderVoiceAlone(voice, SecondsShown(voice)), kPictureSampleRate, path)) {
            std::fprintf(stderr, "vorbix-voice-pictures: %s: cannot write\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
