// Temporary-then-rename output files.
#include "tools/common/AtomicOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/ToolError.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {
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
}  // namespace

CAtomicOutputFile::CAtomicOutputFile(const std::string& path)
    : path(path), temporaryPath(path + "." + std::to_string(ProcessId()) + ".part") {
    stream.open(temporaryPath, std::ios::binary | std::ios::trunc);
    if (!stream) throw CToolError(path + ": cannot create (" + std::strerror(errno) + ")");
}

CAtomicOutputFile::~CAtomicOutputFile() {
    if (committed) return;
    if (stream.is_open()) stream.close();
    std::remove(temporaryPath.c_str());
}

void CAtomicOutputFile::Commit() {
    stream.flush();
    const bool written = static_cast<bool>(stream);
    stream.close();
    if (!written || stream.fail()) throw CToolError(path + ": cannot write (disk full or removed?)");
    if (!RenameOver(temporaryPath, path)) throw CToolError(path + ": cannot rename the finished file into place");
    committed = true;
}
