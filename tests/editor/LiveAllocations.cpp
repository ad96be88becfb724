// Replaces the global allocation operators of the test program with counting ones over malloc and free.
#include "tests/editor/LiveAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts live blocks, not bytes: Allocate adds one, Free takes one away, and the operators below
// all go through these two. It is atomic because threads may allocate at once, and
// constant-initialised, so it is ready before other globals' constructors call new.
std::atomic<int64_t> live{0};

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which would pass for exhausted memory here.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    ++live;
    return block;
}

void Free(void* block) {
    // Deleting null is legal and must not lower the count.
    if (block == nullptr) return;
    --live;
    std::free(block);
}
}  // namespace

namespace editortest {
int64_t LiveAllocations() { return live.load(); }
}  // namespace editortest

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
