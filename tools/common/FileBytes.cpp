// Whole-file reads for scripts and MIDI files.
#include "tools/common/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/common/ToolError.h"

std::string ReadFileBytes(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) throw CToolError(path + ": cannot read (a folder)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CToolError(path + ": cannot read (" + std::strerror(errno) + ")");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw CToolError(path + ": cannot read (read error)");
    return bytes.str();
}
