// The event queue: time order, note-off priority on a shared frame, flushing, copying, two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <list>
#include <random>
#include <thread>
#include <vector>

#include "machine/ControlBuffer.h"

namespace {

// Tests the event queue that carries timed events between threads. Events pop by frame, and within
// a frame note-offs come first and the others follow in push order. The first tests fix single
// rules with short hand-made lists, pushed with MakeEvent and Push and read back with Drain. The
// later ones run two threads at once, compare long random runs with a slow list that follows the
// same rules, fill the queue to its limit, and check that an empty pop doesn't block.
CControlEvent MakeEvent(int time, int kind, int index, double value = 0.0) {
    CControlEvent event;
    // Clears the fields not set below as well, noteData among them, so no event carries stray
    // bytes.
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
    // Leaves value out: the tests tell events apart by index, and EventsKeepEveryField covers the
    // rest.
    bool operator==(const Popped& other) const {
        return time == other.time && kind == other.kind && index == other.index;
    }
};

Popped Of(const CControlEvent& event) { return {event.time, event.kind, event.index}; }

// Empties the queue as it reads, so a test that also wants the count must ask for it first.
std::vector<Popped> Drain(CControlBuffer& queue) {
    std::vector<Popped> popped;
    CControlEvent event;
    while (queue.PopEvent(&event)) popped.push_back(Of(event));
    return popped;
}

// Lets a failed comparison print the events readably.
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
    // Both note-offs overtake the three events already on frame 3 but keep their own order, 4
    // before 5.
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
    // Eight different bytes, 0xA0 to 0xA7, so a lost or swapped byte shows in the comparison.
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
    // Fills the event with a pattern, so a write by the failed pop would show.
    std::memset(&out, 0x5A, sizeof out);
    CControlEvent before = out;
    EXPECT_FALSE(queue.PopEvent(&out));
    EXPECT_EQ(std::memcmp(&before, &out, sizeof out), 0);

    // Also once a queue has been emptied.
    Push(queue, MakeEvent(0, EventTrigger, 0));
    ASSERT_TRUE(queue.PopEvent(&out));
    // The successful pop has changed the event, so a new copy is needed to compare with.
    before = out;
    EXPECT_FALSE(queue.PopEvent(&out));
    EXPECT_EQ(std::memcmp(&before, &out, sizeof out), 0);
}

TEST(ControlBuffer, FlushDueMovesEventsOfThisBlockAndShiftsTheRest) {
    CControlBuffer source, sink;
    // The sink already holds an event, so the flushed ones at 10 and 63 have to be merged around
    // it, not just appended.
    Push(sink, MakeEvent(20, EventParameter, 99));
    Push(source, MakeEvent(70, EventNoteOn, 2));
    Push(source, MakeEvent(10, EventNoteOn, 1));
    Push(source, MakeEvent(64, EventNoteOn, 3));
    Push(source, MakeEvent(63, EventNoteOn, 4));
    // With 64 frames, times 10 and 63 are due and keep their times. 64 is the first frame of the
    // next block and becomes 0, and 70 becomes 6.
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
    // Shares frame 4 with the source; the sink's own event was there first, so it pops before the
    // copy.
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
    // A cleared queue must still take new events.
    Push(queue, MakeEvent(1, EventNoteOn, 1));
    EXPECT_EQ(queue.GetCount(), 1);
}

TEST(ControlBuffer, ConcurrentPushAndPopLoseAndDuplicateNothing) {
    constexpr int kEvents = 4000;
    CControlBuffer queue;
    std::thread producer([&queue] {
        // The index is unique, while times repeat every 97 events and kinds alternate. Pop order
        // therefore depends on timing between the threads, so the test counts each index instead
        // of checking an order.
        for (int i = 0; i < kEvents; ++i) Push(queue, MakeEvent(i % 97, i % 2 ? EventNoteOff : EventNoteOn, i));
    });
    // Written by the consumer alone and read after it is joined, so it needs no lock.
    std::vector<int> seen(kEvents, 0);
    int received = 0;
    std::thread consumer([&] {
        CControlEvent event;
        // A lost event would keep the consumer waiting; give up long after the producer is done.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (received < kEvents && std::chrono::steady_clock::now() < deadline) {
            if (queue.PopEvent(&event)) {
                // Guards the array access below. A failure here leaves only the consumer's
                // function; the test itself goes on to the joins.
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

namespace {
// The ordering rules written the plain way: a list kept in time order, each push inserted after every event
// of its frame, each pop taking the first note-off of the earliest frame, or else its first event.
class ReferenceQueue {
public:
    void Push(const CControlEvent& event) {
        auto at = events.begin();
        while (at != events.end() && at->time <= event.time) ++at;
        events.insert(at, event);
    }
    bool Pop(CControlEvent* out) {
        if (events.empty()) return false;
        auto chosen = events.begin();
        // With note-on 1, parameter 3 and note-off 4 on the earliest frame, this picks 4, and the
        // next pop takes 1. Without a note-off the first event stays chosen.
        for (auto at = events.begin(); at != events.end() && at->time == events.front().time; ++at) {
            if (at->kind == EventNoteOff) {
                chosen = at;
                break;
            }
        }
        *out = *chosen;
        events.erase(chosen);
        return true;
    }
    void FlushDue(ReferenceQueue* sink, int frames) {
        for (auto at = events.begin(); at != events.end();) {
            if (at->time < frames) {
                // Moving events in list order keeps those of one frame in order, behind what the
                // sink already had on that frame.
                sink->Push(*at);
                at = events.erase(at);
            } else {
                // Events that stay are at or past the limit, so no time goes below zero, and
                // taking the same amount off each keeps the list sorted.
                at->time -= frames;
                ++at;
            }
        }
    }

private:
    std::list<CControlEvent> events;
};
}  // namespace

// Mostly ordered pushes with stragglers, shared frames, note-offs among them, pops and flushes in between,
// one at a time or a few at once: every pop, and the sinks' contents, match the plain rules exactly.
TEST(ControlBuffer, AnyMixOfPushesPopsAndFlushesFollowsTheOrderRules) {
    // A fixed seed gives the same run each time, so a failure can be repeated.
    std::mt19937 random(20261218);
    for (int round = 0; round < 40; ++round) {
        CControlBuffer queue, sink;
        ReferenceQueue expected, expectedSink;
        int frame = 0;
        for (int step = 0; step < 3000; ++step) {
            const int action = static_cast<int>(random() % 16);
            // Of 16 values, 0 to 9 push (0 pushes a batch), 10 to 13 pop one event, 14 pops up to
            // four and 15 flushes.
            if (action < 10) {
                // Mostly in time order, sometimes far back, often on the frame just used.
                const int roll = static_cast<int>(random() % 8);
                // 0 jumps to any frame below 600, 1 to 3 move on by 0 to 4 frames, and 4 to 7 stay
                // on the same frame.
                if (roll == 0) {
                    frame = static_cast<int>(random() % 600);
                } else if (roll < 4) {
                    frame += static_cast<int>(random() % 5);
                }
                const int kinds[] = {EventNoteOff, EventNoteOn, EventParameter};
                const int kind = kinds[random() % 3];
                const CControlEvent event = MakeEvent(frame, kind, step);
                expected.Push(event);
                // Now and then a few events at once, which must be the same as one push after another.
                if (action == 0) {
                    // The batch isn't in time order: at frame 40 its times are 40, 40 and 20, so
                    // PushEvents has to place each event by itself.
                    const CControlEvent batch[3] = {event, MakeEvent(frame, EventNoteOff, -step),
                                                    MakeEvent(frame / 2, EventNoteOn, step + 100000)};
                    expected.Push(batch[1]);
                    expected.Push(batch[2]);
                    queue.PushEvents(batch, 3);
                } else {
                    queue.PushEvent(&event);
                }
            } else if (action < 14) {
                CControlEvent got{}, want{};
                const bool popped = queue.PopEvent(&got);
                // Pops the reference queue too, so both sides stay in step, including when both
                // are empty.
                ASSERT_EQ(popped, expected.Pop(&want));
                if (popped) {
                    ASSERT_EQ(Of(got), Of(want));
                }
            } else if (action == 14) {
                CControlEvent got[4], want;
                const int32_t popped = queue.PopEvents(got, 4);
                for (int32_t i = 0; i < popped; ++i) {
                    ASSERT_TRUE(expected.Pop(&want));
                    ASSERT_EQ(Of(got[i]), Of(want));
                }
                // Fewer than four is right only when the queue ran dry, so the reference must be
                // empty as well.
                if (popped < 4) {
                    ASSERT_FALSE(expected.Pop(&want));
                }
            } else {
                const int frames = static_cast<int>(random() % 300);
                queue.FlushDue(&sink, frames);
                expected.FlushDue(&expectedSink, frames);
                // The flush moved the waiting events nearer by this many frames. The push position
                // moves with them, or later pushes would drift ever further ahead; 250 less 280
                // stops at 0.
                frame = std::max(0, frame - frames);
            }
        }
        // Drains both pairs, with the reference leading; the count of 0 afterwards shows that the
        // real queue held nothing extra.
        for (auto [actual, reference] : {std::pair{&queue, &expected}, std::pair{&sink, &expectedSink}}) {
            CControlEvent got{}, want{};
            while (reference->Pop(&want)) {
                ASSERT_TRUE(actual->PopEvent(&got));
                ASSERT_EQ(Of(got), Of(want));
            }
            EXPECT_EQ(actual->GetCount(), 0);
        }
    }
}

// A full queue refuses further pushes whole and counts them; what it holds is untouched and pops in order.
TEST(ControlBuffer, AFullQueueDropsAndCountsNewEventsAndKeepsItsOwn) {
    CControlBuffer queue;
    for (int i = 0; i < CControlBuffer::kMaxEvents; ++i) Push(queue, MakeEvent(i, EventNoteOn, i));
    // If taken in, this note-off would pop ahead of the note-on at frame 5. Indexes -1 and -2
    // match nothing in the loop below, so a wrongly accepted event fails there.
    Push(queue, MakeEvent(5, EventNoteOff, -1));
    Push(queue, MakeEvent(CControlBuffer::kMaxEvents, EventNoteOn, -2));
    EXPECT_EQ(queue.GetCount(), CControlBuffer::kMaxEvents);
    EXPECT_EQ(queue.DroppedCount(), 2);
    CControlEvent event;
    for (int i = 0; i < CControlBuffer::kMaxEvents; ++i) {
        ASSERT_TRUE(queue.PopEvent(&event));
        ASSERT_EQ(event.index, i);
    }
    EXPECT_FALSE(queue.PopEvent(&event));
    // Popping must give the room back, so a queue that was once full takes events again.
    Push(queue, MakeEvent(0, EventNoteOn, 7));
    EXPECT_EQ(queue.GetCount(), 1);
}

// The audio thread asking an empty queue never waits for another thread that holds the queue's mutex.
TEST(ControlBuffer, PopOnAnEmptyQueueDoesNotWaitForTheMutex) {
    CControlBuffer queue;
    std::atomic<bool> held{false}, release{false}, answered{false};
    std::thread holder([&] {
        queue.Lock();
        // Set only once the mutex is held, so the audio thread can't start its pop too early and
        // pass by luck.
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
    // If the pop does block, the wait ends after five seconds. Releasing the mutex then lets both
    // threads finish, so the test fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!answered && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // Must be read before the release, since after it even a pop that had been blocked would
    // answer.
    const bool answeredWhileHeld = answered;
    release = true;
    holder.join();
    audio.join();
    EXPECT_TRUE(answeredWhileHeld);
}

TEST(ControlEvent, VelocityIsSinglePrecisionTimesSinglePrecisionReciprocal) {
    EXPECT_EQ(VelocityToValue(127), 1.0);
    EXPECT_EQ(VelocityToValue(64), static_cast<double>(64.0f * 0.007874016f));
    // The double quotient 64.0 / 127.0 is about 0.503937007874, some 2e-9 away, so this tolerance
    // tells the two calculations apart.
    EXPECT_NEAR(VelocityToValue(64), 0.503937005996704, 1e-15);
    EXPECT_NE(VelocityToValue(64), 64.0 / 127.0);
}
