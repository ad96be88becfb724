// Driving a kit from a test: events into its input, and a thread of its own for a fresh noise sequence.
#pragma once

#include <cstring>
#include <thread>

#include "drumkit/DrumKit.h"
#include "machine/Port.h"

// Runs f on a thread of its own, on which the kit's noise starts from the beginning of its sequence.
template <class F>
auto OnFreshThread(F f) -> decltype(f()) {
    decltype(f()) result{};
    std::thread thread([&] { result = f(); });
    thread.join();
    return result;
}

inline void Send(CDrumKit& kit, int kind, int index, double value, int time) {
    CControlEvent event;
    std::memset(&event, 0, sizeof event);
    event.kind = kind;
    event.index = index;
    event.value = value;
    event.time = time;
    kit.Port(0)->Control()->PushEvent(&event);
}
