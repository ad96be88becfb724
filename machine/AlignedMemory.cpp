// 16-byte aligned sample arrays.
#include "machine/AlignedMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace {
constexpr std::size_t kAlignment = 16;
}

double* AllocateAlignedDoubles(int count) {
    // Always at least one element, so a 0-frame buffer is still a valid, freeable pointer.
    const std::size_t bytes = (count > 0 ? static_cast<std::size_t>(count) : 1) * sizeof(double);
#ifdef _WIN32
    void* block = _aligned_malloc(bytes, kAlignment);
#else
    void* block = nullptr;
    if (posix_memalign(&block, kAlignment, bytes) != 0) block = nullptr;
#endif
    if (block == nullptr) throw std::bad_alloc();
    std::memset(block, 0, bytes);
    return static_cast<double*>(block);
}

void FreeAlignedDoubles(double* block) {
#ifdef _WIN32
    _aligned_free(block);
#else
    std::free(block);
#endif
}
