// The event queue: time order, note-off priority on a shared frame, flushing, copying, two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "machine/ControlBuffer.h"

namespace {

CControlEvent MakeEvent(int time, int kind, int index, double value = 0.0) {
    CControlEvent event;
    std::memset(&event, 0, sizeof event);
    event.time = time;
    event.kind = kind;
    event.index = index;
    event.value = value;
    return event;
}

void Push(CControlBuffer& queue, const CControlEvent& event) { queue.PushEvent(&event); }

// Pops everything and returns (time, kind, index) in pop order.
struct Popped {
    int time, kind, index;
    bool operator==(const Popped& other) const {
        return time == other.time && kind == other.kind && index == other.index;
    }
};

std::vector<Popped> Drain(CControlBuffer& queue) {
    std::vector<Popped> popped;
    CControlEvent event;
    while (queue.PopEvent(&event)) popped.push_back({event.time, event.kind, event.index});
    return popped;
}

std::ostream& operator<<(std::ostream& out, const Popped& p) {
    return out << "{t=" << p.time << " kind=" << p.kind << " index=" << p.index << "}";
}

}  // namespace

TEST(ControlBuffer, PopsEarliestFirstAndNoteOffBeforeNoteOnOnTheSameFrame) {
    CControlBuffer queue;
    Push(queue, MakeEvent(5, EventNoteOn, 36));
    Push(queue, MakeEvent(0, EventParameter, 7));
    Push(queue, MakeEvent(5, EventNoteOff, 36));
    EXPECT_EQ(queue.GetCount(), 3);
    const std::vector<Popped> expected = {{0, EventParameter, 7}, {5, EventNoteOff, 36}, {5, EventNoteOn, 36}};
    EXPECT_EQ(Drain(queue), expected);
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(ControlBuffer, EqualTimesPopInPushOrderApartFromTheNoteOff) {
    CControlBuffer queue;
    Push(queue, MakeEvent(3, EventNoteOn, 1));
    Push(queue, MakeEvent(3, EventNoteOn, 2));
    Push(queue, MakeEvent(3, EventParameter, 3));
    Push(queue, MakeEvent(3, EventNoteOff, 4));
    Push(queue, MakeEvent(3, EventNoteOff, 5));
    // A later note-off does not jump over an earlier frame.
    Push(queue, MakeEvent(9, EventNoteOff, 6));
    Push(queue, MakeEvent(1, EventNoteOn, 7));
    const std::vector<Popped> expected = {{1, EventNoteOn, 7},     {3, EventNoteOff, 4}, {3, EventNoteOff, 5},
                                          {3, EventNoteOn, 1},     {3, EventNoteOn, 2},  {3, EventParameter, 3},
                                          {9, EventNoteOff, 6}};
    EXPECT_EQ(Drain(queue), expected);
}

TEST(ControlBuffer, EventsKeepEveryField) {
    CControlBuffer queue;
    CControlEvent in = MakeEvent(12, EventNoteOn, 60, VelocityToValue(100));
    for (int i = 0; i < 8; ++i) in.noteData[i] = static_cast<uint8_t>(0xA0 + i);
    queue.PushEvent(&in);
    CControlEvent out;
    ASSERT_TRUE(queue.PopEvent(&out));
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

TEST(ControlBuffer, PopOnEmptyQueueReturnsFalseAndLeavesOutUntouched) {
    CControlBuffer queue;
    EXPECT_EQ(queue.GetCount(), 0);
    CControlEvent out;
    std::memset(&out, 0x5A, sizeof out);
    CControlEvent before = out;
    EXPECT_FALSE(queue.PopEvent(&out));
    EXPECT_EQ(std::memcmp(&before, &out, sizeof out), 0);

    // Also once a queue has been emptied.
    Push(queue, MakeEvent(0, EventTrigger, 0));
    ASSERT_TRUE(queue.PopEvent(&out));
    before = out;
    EXPECT_FALSE(queue.PopEvent(&out));
    EXPECT_EQ(std::memcmp(&before, &out, sizeof out), 0);
}

TEST(ControlBuffer, FlushDueMovesEventsOfThisBlockAndShiftsTheRest) {
    CControlBuffer source, sink;
    Push(sink, MakeEvent(20, EventParameter, 99));
    Push(source, MakeEvent(70, EventNoteOn, 2));
    Push(source, MakeEvent(10, EventNoteOn, 1));
    Push(source, MakeEvent(64, EventNoteOn, 3));
    Push(source, MakeEvent(63, EventNoteOn, 4));
    source.FlushDue(&sink, 64);
    EXPECT_EQ(source.GetCount(), 2);
    EXPECT_EQ(sink.GetCount(), 3);
    const std::vector<Popped> left = {{0, EventNoteOn, 3}, {6, EventNoteOn, 2}};
    EXPECT_EQ(Drain(source), left);
    const std::vector<Popped> moved = {{10, EventNoteOn, 1}, {20, EventParameter, 99}, {63, EventNoteOn, 4}};
    EXPECT_EQ(Drain(sink), moved);
}

TEST(ControlBuffer, CopyToMergesCopiesIntoTheSinkAndKeepsTheSource) {
    CControlBuffer source, sink;
    Push(source, MakeEvent(4, EventNoteOn, 1));
    Push(source, MakeEvent(8, EventNoteOn, 2));
    Push(sink, MakeEvent(4, EventNoteOn, 10));
    Push(sink, MakeEvent(6, EventNoteOn, 11));
    source.CopyTo(&sink);
    const std::vector<Popped> merged = {{4, EventNoteOn, 10}, {4, EventNoteOn, 1}, {6, EventNoteOn, 11},
                                        {8, EventNoteOn, 2}};
    EXPECT_EQ(Drain(sink), merged);
    const std::vector<Popped> kept = {{4, EventNoteOn, 1}, {8, EventNoteOn, 2}};
    EXPECT_EQ(Drain(source), kept);
}

TEST(ControlBuffer, ClearEmptiesTheQueue) {
    CControlBuffer queue;
    for (int i = 0; i < 5; ++i) Push(queue, MakeEvent(i, EventNoteOn, i));
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    CControlEvent out;
    EXPECT_FALSE(queue.PopEvent(&out));
    Push(queue, MakeEvent(1, EventNoteOn, 1));
    EXPECT_EQ(queue.GetCount(), 1);
}

TEST(ControlBuffer, ConcurrentPushAndPopLoseAndDuplicateNothing) {
    constexpr int kEvents = 4000;
    CControlBuffer queue;
    std::thread producer([&queue] {
        for (int i = 0; i < kEvents; ++i) Push(queue, MakeEvent(i % 97, i % 2 ? EventNoteOff : EventNoteOn, i));
    });
    std::vector<int> seen(kEvents, 0);
    int received = 0;
    std::thread consumer([&] {
        CControlEvent event;
        // A lost event would keep the consumer waiting; give up long after the producer is done.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (received < kEvents && std::chrono::steady_clock::now() < deadline) {
            if (queue.PopEvent(&event)) {
                ASSERT_GE(event.index, 0);
                ASSERT_LT(event.index, kEvents);
                ++seen[event.index];
                ++received;
            } else {
                std::this_thread::yield();
            }
        }
    });
    producer.join();
    consumer.join();
    EXPECT_EQ(queue.GetCount(), 0);
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(seen[i], 1) << "event " << i;
}

// The audio thread asking an empty queue never waits for another thread that holds the queue's mutex.
TEST(ControlBuffer, PopOnAnEmptyQueueDoesNotWaitForTheMutex) {
    CControlBuffer queue;
    std::atomic<bool> held{false}, release{false}, answered{false};
    std::thread holder([&] {
        queue.Lock();
        held = true;
        while (!release) std::this_thread::yield();
        queue.Unlock();
    });
    while (!held) std::this_thread::yield();
    std::thread audio([&] {
        CControlEvent out{};
        EXPECT_FALSE(queue.PopEvent(&out));
        answered = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!answered && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const bool answeredWhileHeld = answered;
    release = true;
    holder.join();
    audio.join();
    EXPECT_TRUE(answeredWhileHeld);
}

TEST(ControlEvent, VelocityIsSinglePrecisionTimesSinglePrecisionReciprocal) {
    EXPECT_EQ(VelocityToValue(127), 1.0);
    EXPECT_EQ(VelocityToValue(64), static_cast<double>(64.0f * 0.007874016f));
    EXPECT_NEAR(VelocityToValue(64), 0.503937005996704, 1e-15);
    EXPECT_NE(VelocityToValue(64), 64.0 / 127.0);
}
