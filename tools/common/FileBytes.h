// Reads a whole input file into memory, with an error that names the file.
#pragma once

#include <cstddef>
#include <string>

// No script or MIDI file comes near this; anything larger is the wrong file (or a device without end).
constexpr std::size_t kLargestInputBytes = std::size_t(64) << 20;

// Throws CToolError "<path>: ..." when the file is missing, cannot be read or is larger than the limit.
std::string ReadFileBytes(const std::string& path);
