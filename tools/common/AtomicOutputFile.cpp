// Temporary-then-rename output files, their removal on a signal, and the input/output check.
#include "tools/common/AtomicOutputFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "tools/common/ToolError.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
// Writes output files under temporary names beside their targets and renames them once complete,
// so a reader never finds a half-written regular file under the final name. The constructor
// resolves the target and opens the stream, Finish closes and checks it, and Place renames; the
// destructor removes what was not placed. The names of temporary files also stand in a table of
// atomic slots, from which the signal handler deletes them when the process is ended early. A set
// finishes all its files before it places the first.
long ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
}

// Replaces an existing target too (std::rename does not on Windows).
bool RenameOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// The temporary files that exist right now, for the signal handler: it may only read these slots and
// remove files, so they are plain pointers into strings that outlive their slot.
constexpr int kPartSlots = 64;
// A null slot is free. Each pointer is the c_str of an object's temporaryPath, so that string must
// not change or go away while it is registered.
std::atomic<const char*> partSlots[kPartSlots];

void RemoveParts() {
    for (std::atomic<const char*>& slot : partSlots) {
        const char* part = slot.load();
#ifdef _WIN32
        if (part != nullptr) DeleteFileA(part);
#else
        if (part != nullptr) unlink(part);
#endif
    }
}

// Uses _exit because destructors and stdio flushing are not allowed in a signal handler. SIGINT,
// number 2, gives exit code 130.
extern "C" void OnEndingSignal(int signalNumber) {
    RemoveParts();
    _exit(128 + signalNumber);
}

// The handlers are installed once per process, however many output files are created.
void InstallSignalCleanup() {
    static std::once_flag installed;
    std::call_once(installed, [] {
#ifdef _WIN32
        std::signal(SIGINT, OnEndingSignal);
        std::signal(SIGTERM, OnEndingSignal);
#else
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
#endif
    });
}

// The compare-and-exchange claims a slot only if it is still null, so two threads cannot take the
// same one.
void RegisterPart(const char* part) {
    for (std::atomic<const char*>& slot : partSlots) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, part)) return;
    }
}

// Finds the slot by pointer, not by text, so it needs the same c_str that was registered.
void UnregisterPart(const char* part) {
    for (std::atomic<const char*>& slot : partSlots) {
        const char* expected = part;
        if (slot.compare_exchange_strong(expected, nullptr)) return;
    }
}

// The renames of a set run with the ending signals held back, so a signal cannot leave half a set placed.
class CHeldSignals {
public:
    // Blocks the signals for the calling thread and remembers its former mask.
    CHeldSignals() {
#ifndef _WIN32
        sigset_t set;
        sigemptyset(&set);
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signalNumber);
        pthread_sigmask(SIG_BLOCK, &set, &previous);
#endif
    }
    ~CHeldSignals() {
#ifndef _WIN32
        // Restores the former mask rather than unblocking, so signals the caller had blocked stay
        // blocked. One that arrived meanwhile is delivered now, after the renames.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
#endif
    }

private:
#ifndef _WIN32
    sigset_t previous;
#endif
};

// Follows symbolic links to the file they finally name (relative links from their own folder).
fs::path FinalTarget(const fs::path& path) {
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        // A path that does not exist is no link either, so a new name, or the missing target of a
        // dangling link, is returned as it stands.
        if (!fs::is_symlink(fs::symlink_status(target, error))) return target;
        const fs::path next = fs::read_symlink(target, error);
        if (error) return target;
        // A link out/a.wav naming ../b.wav becomes out/../b.wav.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    throw CToolError(path.string() + ": too many levels of symbolic links");
}

bool IsSpecialFile(const fs::file_status& status) {
    return status.type() == fs::file_type::character || status.type() == fs::file_type::block ||
           status.type() == fs::file_type::fifo || status.type() == fs::file_type::socket;
}
}  // namespace

CAtomicOutputFile::CAtomicOutputFile(const std::string& path) : path(path) {
    InstallSignalCleanup();
    const fs::path target = FinalTarget(path);
    finalPath = target.string();
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (status.type() == fs::file_type::directory) throw CToolError(path + ": is a folder, not a file");
    inPlace = IsSpecialFile(status);
    if (inPlace) {
        temporaryPath = finalPath;
        stream.open(finalPath, std::ios::binary | std::ios::out);
    } else {
        // For process 4321, out.wav is written as out.wav.4321.part. Being in the same folder
        // keeps the rename within one file system.
        temporaryPath = finalPath + "." + std::to_string(ProcessId()) + ".part";
        // Registered before the file is opened, so no signal can fall between its creation and its
        // entry in the table.
        RegisterPart(temporaryPath.c_str());
        stream.open(temporaryPath, std::ios::binary | std::ios::trunc);
    }
    if (!stream) {
        // Fetched first, before another call can change errno.
        const std::string reason = std::strerror(errno);
        // The destructor does not run when the constructor throws, so the slot must be freed here,
        // before the string it points to is destroyed.
        if (!inPlace) UnregisterPart(temporaryPath.c_str());
        throw CToolError(path + ": cannot create (" + reason + ")");
    }
}

CAtomicOutputFile::~CAtomicOutputFile() {
    if (stream.is_open()) stream.close();
    if (inPlace || placed) return;
    // Removed before it is unregistered, so a signal in between still finds the name.
    std::remove(temporaryPath.c_str());
    UnregisterPart(temporaryPath.c_str());
}

void CAtomicOutputFile::Finish() {
    if (finished) return;
    const bool failedBefore = !stream;
    errno = 0;
    stream.flush();
    const bool written = static_cast<bool>(stream);
    const int writeError = errno;
    // Closed before the check, because closing can fail as well. After a failure finished stays
    // false, so Place refuses and the destructor removes the file.
    stream.close();
    if (!written || stream.fail()) {
        // A write that failed while rendering left no reason behind; the usual one is a full disk.
        const std::string reason =
            !failedBefore && writeError != 0 ? std::strerror(writeError) : "a write failed; is the disk full?";
        throw CToolError(path + ": cannot write (" + reason + ")");
    }
    finished = true;
}

void CAtomicOutputFile::Place() {
    if (inPlace || placed) return;
    if (!finished) throw CToolError(path + ": placed before it was finished");
    if (!RenameOver(temporaryPath, finalPath)) {
        throw CToolError(path + ": cannot rename the finished file into place (" + std::strerror(errno) + ")");
    }
    placed = true;
    // Only after the rename: until then the handler must know the file, and afterwards the old
    // name no longer exists.
    UnregisterPart(temporaryPath.c_str());
}

CAtomicOutputFile& CAtomicOutputSet::Add(const std::string& path) {
    files.push_back(std::make_unique<CAtomicOutputFile>(path));
    return *files.back();
}

void CAtomicOutputSet::Commit() {
    for (auto& file : files) file->Finish();
    // Lives until the end of the function, so it covers all the renames but not the slower
    // finishing above.
    CHeldSignals held;
    for (auto& file : files) file->Place();
}

void RefuseInputsAsOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    for (const std::string& output : outputs) {
        for (const std::string& input : inputs) {
            std::error_code error;
            // On an error, such as an output that does not exist yet, equivalent returns false and
            // the pair passes.
            if (fs::equivalent(input, output, error)) {
                throw CToolError(output + ": is the input " + input + "; writing there would destroy it");
            }
        }
    }
}
