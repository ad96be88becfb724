// Counts the test program's live C++ heap allocations, to show that something frees all it allocates.
#pragma once

#include <cstdint>

namespace editortest {
int64_t LiveAllocations();
}
