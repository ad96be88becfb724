/*
 * Checks that a newly constructed control buffer reports a count of zero.
 */
#include <gtest/gtest.h>

#include "machine/ControlBuffer.h"

TEST(Smoke, QueueStartsEmpty) {
    CControlBuffer queue;
    EXPECT_EQ(queue.GetCount(), 0);
}
