// Progress bar drawing with carriage returns, redrawn only when the percentage changes.
#include "tools/common/ProgressBar.h"

#include <algorithm>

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
constexpr int kBarWidth = 30;
}

bool StderrIsTerminal() { return VORBIX_ISATTY(VORBIX_FILENO(stderr)) != 0; }

bool ProgressWanted(int64_t frames, int sampleRate) {
    return StderrIsTerminal() && static_cast<double>(frames) > kProgressMinSeconds * sampleRate;
}

// A total of zero or less becomes 1, so Advance can divide by it.
CProgressBar::CProgressBar(std::FILE* out, int64_t total, bool enabled)
    : out(out), total(total > 0 ? total : 1), enabled(enabled) {}

CProgressBar::~CProgressBar() { Finish(); }

void CProgressBar::SetPass(const std::string& name) {
    pass = name;
    // Until the first Advance has drawn something there is no bar to relabel.
    if (enabled && shownPercent >= 0) Draw(shownPercent);
}

void CProgressBar::Advance(int64_t units) {
    if (!enabled) return;
    done += units;
    if (done > total) done = total;
    const int percent = static_cast<int>(done * 100 / total);
    // shownPercent starts at -1, so the first call draws even at 0%.
    if (percent != shownPercent) Draw(percent);
}

// Blanks the widest line drawn and returns to column 0. The bar stays off afterwards, so a second
// call, as from the destructor, does nothing.
void CProgressBar::Finish() {
    if (!enabled || shownPercent < 0) return;
    std::fprintf(out, "\r%*s\r", static_cast<int>(shownWidth), "");
    std::fflush(out);
    shownPercent = -1;
    enabled = false;
}

std::string CProgressBar::ClockText(double seconds) {
    // Rounds before splitting, so 59.6 gives 1:00 and not 0:60. Negative input gives 0:00.
    const long whole = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

void CProgressBar::Draw(int percent) {
    // Rounds down: 50% fills 15 of 30 cells and 99% fills 29, so the bar is full only at 100%.
    const int filled = percent * kBarWidth / 100;
    std::string line = "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] ";
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    line += number;
    if (!pass.empty()) line += " " + pass;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Scales the time so far by work left over work done: 3 s at a quarter gives 9 s, shown as
    // 0:09. With nothing done there is no pace yet, and the division would be by zero.
    if (done > 0) line += ", " + ClockText(elapsed * static_cast<double>(total - done) / done) + " left";
    // Pad over what a longer line before left on screen.
    const std::size_t width = line.size() - 1;
    if (width < shownWidth) line += std::string(shownWidth - width, ' ');
    shownWidth = std::max(shownWidth, width);
    std::fputs(line.c_str(), out);
    std::fflush(out);
    shownPercent = percent;
}
