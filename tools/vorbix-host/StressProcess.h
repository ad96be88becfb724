// The torture's process seams: each step runs in a child process of the host itself, so a crash or a hang
// ends only that child; inside it, a watchdog and crash handlers name the stage that hung or crashed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CChildOutcome {
    bool finished;      // false: killed after the time limit
    bool crashed;       // ended by a signal or an unhandled exception
    int exitCode;       // the exit code, or the signal / exception code when crashed
    double seconds;
};

// Starts this program again with `args` (output shared with ours) and waits at most `limitSeconds`.
CChildOutcome RunChildProcess(const std::vector<std::string>& args, double limitSeconds);

// The stage the child is in: the crash handlers print it, and the watchdog ends the child with exit code
// kHangExitCode when one stage takes longer than its limit.
class CStage {
public:
    static constexpr int kHangExitCode = 3;
    static constexpr double kDefaultLimitSeconds = 30.0;

    // Starts the watchdog thread and installs the crash handlers (where no one else, e.g. a sanitizer,
    // has installed its own). Call once in the child. With `printStages` each stage is printed with the
    // time it took when the next one starts.
    static void StartWatch(const std::string& step, bool printStages);
    // Enters a new stage; its limit runs from now.
    static void Enter(const std::string& label, double limitSeconds = kDefaultLimitSeconds);
};

// Memory the process holds that a leak makes grow (resident set natively, private bytes on Windows).
int64_t ProcessMemoryBytes();
