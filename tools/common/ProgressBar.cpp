// Progress bar drawing with carriage returns, redrawn only when the percentage changes.
#include "tools/common/ProgressBar.h"

#include <string>

#ifdef _WIN32
#include <io.h>
#define VORBIX_ISATTY _isatty
#define VORBIX_FILENO _fileno
#else
#include <unistd.h>
#define VORBIX_ISATTY isatty
#define VORBIX_FILENO fileno
#endif

namespace {
constexpr int kBarWidth = 40;
}

bool StderrIsTerminal() { return VORBIX_ISATTY(VORBIX_FILENO(stderr)) != 0; }

bool ProgressWanted(int64_t frames, int sampleRate) {
    return StderrIsTerminal() && static_cast<double>(frames) > kProgressMinSeconds * sampleRate;
}

CProgressBar::CProgressBar(std::FILE* out, int64_t total, bool enabled)
    : out(out), total(total > 0 ? total : 1), enabled(enabled) {}

CProgressBar::~CProgressBar() { Finish(); }

void CProgressBar::Advance(int64_t units) {
    if (!enabled) return;
    done += units;
    if (done > total) done = total;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent != shownPercent) Draw(percent);
}

void CProgressBar::Finish() {
    if (!enabled || shownPercent < 0) return;
    std::fprintf(out, "\r%*s\r", kBarWidth + 8, "");
    std::fflush(out);
    shownPercent = -1;
    enabled = false;
}

void CProgressBar::Draw(int percent) {
    const int filled = percent * kBarWidth / 100;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '-');
    std::fprintf(out, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(out);
    shownPercent = percent;
}
