// Child processes, the stage watchdog, crash reports and the memory figure, natively and on Windows.
#include "tools/vorbix-host/StressProcess.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#endif

namespace {
using Clock = std::chrono::steady_clock;

// Plain arrays, so a crash handler can print them without touching the heap.
char stepName[64] = "";
// Reads "start" until the first Enter, so a crash or hang before that still names a stage.
char stageLabel[256] = "start";
// INT64_MAX means no deadline is set: NowMs never exceeds it, so the watchdog keeps polling
// without acting.
std::atomic<int64_t> stageDeadline{INT64_MAX};
// Kept just for the hang message; stageDeadline alone decides when a stage has run too long.
std::atomic<int64_t> stageLimitMs{0};
bool verbose = false;
int64_t stageStartMs = 0;

// Taken from the steady clock, so setting the system's time neither trips nor postpones a
// deadline.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Cuts text that does not fit: a capacity of 64 keeps at most 63 bytes and the terminator. The
// capacity must be at least 1, because capacity - 1 wraps round at 0.
void CopyInto(char* destination, std::size_t capacity, const std::string& text) {
    const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

// Polls every 100 ms, so a hang is reported up to about that long after its limit. It has no way
// out but ending the process.
void Watch() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (NowMs() <= stageDeadline.load()) continue;
        std::printf("FAIL %s: hang: %s did not finish within %.0f s\n", stepName, stageLabel,
                    static_cast<double>(stageLimitMs.load()) / 1000.0);
        std::fflush(stdout);
        // The stuck thread may hold locks that destructors or exit handlers need, so they are
        // skipped. _Exit need not flush stdio either, hence the fflush before it.
        std::_Exit(CStage::kHangExitCode);
    }
}

#if defined(_WIN32)
// The value returned lets the process end with the exception's code as its exit code, which
// RunChildProcess in the parent recognises as a crash.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers) {
    std::printf("FAIL %s: crash (exception 0x%08lx) in %s\n", stepName,
                static_cast<unsigned long>(pointers->ExceptionRecord->ExceptionCode), stageLabel);
    std::fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashHandlers() {
    // Without these modes Windows may show an error box, and the child would sit behind it until
    // its time limit.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(ReportCrash);
}

// An empty argument becomes "" so that it keeps its place in the command line, and say "hi"
// becomes "say \"hi\"".
std::string QuoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}
#else
void ReportCrash(int signal) {
    char line[512];
    // The names take at most 63 and 255 characters, so the whole line fits and n is its true
    // length.
    const int n = std::snprintf(line, sizeof line, "FAIL %s: crash (signal %d) in %s\n", stepName, signal, stageLabel);
    // write bypasses stdio, whose lock the interrupted code may hold. A failed write is ignored,
    // since the process is ending anyway.
    if (n > 0 && write(STDOUT_FILENO, line, static_cast<std::size_t>(n)) < 0) {
    }
    ::signal(signal, SIG_DFL);
    // With the default action restored, the repeated signal ends the process, so the parent's
    // WIFSIGNALED sees a crash and not an ordinary exit.
    raise(signal);
}

void InstallCrashHandlers() {
    // An own stack, so a stack overflow is reported too.
    static char alternateStack[64 * 1024];
    // An alternate stack belongs to one thread, here the one that calls StartWatch.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE}) {
        struct sigaction current {};
        // Only queries the present action; whatever is not the default, an ignored signal
        // included, stays as it is.
        sigaction(signal, nullptr, &current);
        if (current.sa_handler != SIG_DFL) continue;  // a sanitizer's handler reports better
        struct sigaction action {};
        action.sa_handler = ReportCrash;
        // Without this flag the handler would run on the normal stack, which has no room left
        // after an overflow.
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
#endif
}  // namespace

// The step name and start time are set before the handlers and the thread that may use them exist.
void CStage::StartWatch(const std::string& step, bool printStages) {
    CopyInto(stepName, sizeof stepName, step);
    verbose = printStages;
    stageStartMs = NowMs();
    InstallCrashHandlers();
    std::thread(Watch).detach();
}

void CStage::Enter(const std::string& label, double limitSeconds) {
    const int64_t limit = static_cast<int64_t>(limitSeconds * 1000.0);
    if (verbose) {
        const int64_t now = NowMs();
        // stageLabel still names the stage just finished, so the time belongs to it. The last
        // stage gets no such line, as no Enter follows it.
        std::printf("  (%.2f s) %s\n", static_cast<double>(now - stageStartMs) / 1000.0, stageLabel);
        std::fflush(stdout);
        stageStartMs = now;
    }
    // The old deadline is disarmed before the label changes, so that it is not held against the
    // new stage. The new one is armed last, when label and limit match: 30 s sets it 30000 ms from
    // now.
    stageDeadline.store(INT64_MAX);
    CopyInto(stageLabel, sizeof stageLabel, label);
    stageLimitMs.store(limit);
    stageDeadline.store(NowMs() + limit);
}

#if defined(_WIN32)

CChildOutcome RunChildProcess(const std::vector<std::string>& args, double limitSeconds) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string commandLine = QuoteArgument(program);
    for (const std::string& arg : args) commandLine += " " + QuoteArgument(arg);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const auto start = Clock::now();
    // TRUE lets the child inherit our handles. A child that cannot be started counts as crashed,
    // with the system's error as its code.
    if (!CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return {true, true, static_cast<int>(GetLastError()), 0.0};
    CloseHandle(process.hThread);
    const DWORD waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(limitSeconds * 1000.0));
    CChildOutcome outcome{waited == WAIT_OBJECT_0, false, 0, 0.0};
    if (!outcome.finished) {
        TerminateProcess(process.hProcess, 99);
        // Termination is only requested above; this waits until the process has really ended, so
        // the exit code read next is final.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    // Unhandled exceptions end with codes in this range, such as 0xC0000005 for an access
    // violation, while the watchdog's exit code 3 stays an ordinary failure.
    outcome.crashed = outcome.finished && code >= 0xC0000000u;
    outcome.exitCode = static_cast<int>(code);
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

int64_t ProcessMemoryBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
        return 0;
    return static_cast<int64_t>(counters.PagefileUsage);  // private bytes; wine leaves PrivateUsage 0
}

#else

CChildOutcome RunChildProcess(const std::vector<std::string>& args, double limitSeconds) {
    std::vector<std::string> all = {"vorbix-host"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must not change or grow until execv has
    // used them.
    for (std::string& arg : all) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    const auto start = Clock::now();
    // Flushed so that our earlier text comes before the child's on the shared output.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        // This path is the running binary itself, whatever the working directory. execv returns
        // only on failure, and the forked copy then leaves at once with 127, without running the
        // parent's exit handlers.
        execv("/proc/self/exe", argv.data());
        std::_Exit(127);
    }
    if (child < 0) return {true, true, 0, 0.0};
    const auto deadline = start + std::chrono::duration<double>(limitSeconds);
    int status = 0;
    CChildOutcome outcome{true, false, 0, 0.0};
    // waitpid has no time limit of its own, so it is polled: 0 means the child still runs. The 10
    // ms sleep bounds how finely `seconds` is measured.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(child, &status, 0);
            outcome.finished = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After a kill, crashed stays false and exitCode 0; only `finished` tells what happened.
    if (outcome.finished) {
        outcome.crashed = WIFSIGNALED(status);
        outcome.exitCode = outcome.crashed ? WTERMSIG(status) : WEXITSTATUS(status);
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

// The second field of statm is the resident set in pages: 2500 pages of 4096 bytes give 10240000.
// An unreadable file gives 0.
int64_t ProcessMemoryBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

#endif
