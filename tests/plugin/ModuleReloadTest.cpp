// The built plug-in loaded, played and unloaded again and again, as hosts do at every scan: the module
// goes away each time and takes what it built with it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <malloc.h>
#endif

#include "tools/vorbix-host/PluginEffect.h"
#include "tools/vorbix-host/PluginHost.h"
#include "tools/vorbix-host/PluginModule.h"

#if !defined(_WIN32)
// Present when a sanitizer's allocator stands in for malloc; its heap statistics are then the ones to read.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
#endif

namespace {
// Under wine the process's committed memory settles only after some tens of loads (its heap and the
// loader's own bookkeeping), and by how much depends on the module's layout; the loads measured come after.
constexpr int kWarmUpCycles = 100;
constexpr int kCycles = 100;
constexpr double kAllowedGrowthPerCycle = 16 * 1024;

#if defined(_WIN32)
// Committed private memory of the process, region by region (the process counters stay still under wine).
double ProcessMemory() {
    double committed = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* address = nullptr;
         VirtualQuery(address, &region, sizeof region) == sizeof region; address += region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += double(region.RegionSize);
        if (reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize < uintptr_t(address)) break;
    }
    return committed;
}

bool ModuleIsLoaded() { return GetModuleHandleA("ZLVorbix.dll") != nullptr; }
#else
// Heap bytes in use: everything the plug-in allocates comes from the process's one allocator.
double ProcessMemory() {
    if (__sanitizer_get_current_allocated_bytes != nullptr)
        return static_cast<double>(__sanitizer_get_current_allocated_bytes());
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

bool ModuleIsLoaded() {
    void* handle = dlopen(VORBIX_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}
#endif

// One scan-and-play: load, open an instance, play a note through two blocks, close it, unload.
void LoadPlayUnload() {
    CPluginModule module(VORBIX_PLUGIN_PATH);
    CPluginEffect effect(module, CPluginHost::Callback);
    effect.Dispatch(effOpen);
    effect.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect.Dispatch(effSetBlockSize, 0, 512);
    effect.Dispatch(effMainsChanged, 0, 1);
    effect.SendMidi({{0x90, 36, 127, 0}, {0x92, 42, 100, 100}});
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < 2; ++block) effect.ProcessFloat(nullptr, outputs, 512);
    effect.Dispatch(effMainsChanged, 0, 0);
    effect.Close();
}

TEST(ModuleReload, HundredLoadsGrowTheProcessByLessThan16KiBEach) {
    CPluginHost host(44100, 512);
    for (int i = 0; i < kWarmUpCycles; ++i) LoadPlayUnload();
    ASSERT_FALSE(ModuleIsLoaded()) << "the module stays loaded, so its unloading is not tested";
    const double before = ProcessMemory();
    for (int i = 0; i < kCycles; ++i) LoadPlayUnload();
    const double growth = (ProcessMemory() - before) / kCycles;
    std::printf("memory growth per load: %.0f bytes\n", growth);
    EXPECT_LT(growth, kAllowedGrowthPerCycle);
}
}  // namespace
