// A one-line progress bar on stderr for long renders; silent when stderr is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// Shown only for renders of more than this much audio, so short renders stay quiet.
constexpr double kProgressMinSeconds = 5.0;

bool StderrIsTerminal();
// True when stderr is a terminal and the audio to render (all passes together) is long enough to wait for.
bool ProgressWanted(int64_t frames, int sampleRate);

// "[#####-----]  50% mix, 0:12 left": the pass being rendered and the time left at the pace so far.
class CProgressBar {
public:
    CProgressBar(std::FILE* out, int64_t total, bool enabled);
    ~CProgressBar();
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;

    void SetPass(const std::string& name);
    void Advance(int64_t units);
    // Erases the bar, leaving the line as it was.
    void Finish();

    // "1:05" or "1:02:05".
    static std::string ClockText(double seconds);

private:
    void Draw(int percent);

    std::FILE* out;
    int64_t total;
    int64_t done = 0;
    int shownPercent = -1;
    std::size_t shownWidth = 0;
    bool enabled;
    std::string pass;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
