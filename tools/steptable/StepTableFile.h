// Writes a band-limited step in the module's "BINARY" 109 resource layout.
#pragma once

#include <string>
#include <vector>

// Little-endian: int32 zero crossings, int32 oversampling, int32 entry count, then the entries as doubles.
// Returns false if the file cannot be written.
bool WriteStepTableFile(const std::string& path, int zeroCrossings, int oversampling,
                        const std::vector<double>& entries);
