// Whole-file reads for scripts and MIDI files.
#include "tools/common/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/common/ToolError.h"

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CToolError(path + ": cannot read (" + std::strerror(errno) + ")");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw CToolError(path + ": cannot read (read error)");
    return bytes.str();
}
