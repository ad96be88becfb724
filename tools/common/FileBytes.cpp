// Whole-file reads for scripts and MIDI files.
#include "tools/common/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/common/ToolError.h"

std::string ReadFileBytes(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) throw CToolError(path + ": cannot read (a folder)");
    if (!std::filesystem::exists(path, ignored)) throw CToolError(path + ": no such file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CToolError(path + ": cannot read (" + std::strerror(errno) + ")");
    // Read in pieces up to the limit, so a device or pipe without end (/dev/zero) cannot fill the memory.
    std::string bytes;
    char piece[65536];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        bytes.append(piece, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kLargestInputBytes) {
            throw CToolError(path + ": larger than " + std::to_string(kLargestInputBytes >> 20) +
                             " MiB; scripts and MIDI files are far smaller, is it the right file?");
        }
    }
    if (in.bad()) throw CToolError(path + ": cannot read (read error)");
    return bytes;
}
