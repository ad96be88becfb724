// Reads a whole input file into memory, with an error that names the file.
#pragma once

#include <string>

// Throws CToolError "<path>: cannot read (<reason>)" when the file cannot be opened or read.
std::string ReadFileBytes(const std::string& path);
