// The shared sine and triangle tables and the stored band-limited step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "voice/SharedTables.h"

namespace {

// Checks the tables that GetSharedTables hands out, by comparing chosen entries and ranges with
// known values. The sine and triangle are single periods of 8192 entries, so a quarter period is
// 2048 entries. The StoredStep fixture holds the step tests, which are skipped when no step table
// is loaded. Sizes are asserted before entries are read, since a shorter table would be indexed
// past its end.
struct TableEntry {
    int index;
    double value;
};

TEST(SharedTables, SineHasItsQuarterPointsExactly) {
    const CWaveTable& sine = GetSharedTables().sineTable;
    ASSERT_EQ(sine.size, 8192);
    EXPECT_EQ(sine.data[0], 0.0);
    EXPECT_EQ(sine.data[2048], 1.0);
    EXPECT_EQ(sine.data[6144], -1.0);
    // Entry 1024 is an eighth of the period, 45 degrees, where the sine is sqrt(0.5).
    EXPECT_NEAR(sine.data[1024], std::sqrt(0.5), 1e-15);
}

TEST(SharedTables, TriangleRunsInPhaseWithTheSine) {
    const CSharedTables& tables = GetSharedTables();
    const CWaveTable& triangle = tables.triangleTable;
    ASSERT_EQ(triangle.size, 8192);
    // The triangle moves 1/2048 per entry: 1024 / 2048 = 0.5, and the last entry lies one step
    // below 0, at -1/2048.
    const TableEntry cases[] = {
        {0, 0.0}, {1024, 0.5}, {2048, 1.0}, {4096, 0.0}, {6144, -1.0}, {8191, -0.00048828125},
    };
    for (const TableEntry& c : cases) EXPECT_EQ(triangle.data[c.index], c.value) << "entry " << c.index;
    for (int i = 1; i < 8192; ++i) {
        // The triangle is 0 at the middle, where a computed sine may miss 0 by a rounding error,
        // so the signs need not agree.
        if (i == 4096) continue;
        ASSERT_EQ(triangle.data[i] > 0, tables.sineTable.data[i] > 0) << "entry " << i;
    }
}

// The morph computes the triangle only for a table that holds TriangleAt's values bit for bit (-0 at the middle
// entry), of a power-of-two size.
TEST(SharedTables, OnlyTheExactTriangleIsMarked) {
    EXPECT_TRUE(GetSharedTables().triangleTable.IsExactTriangle());
    EXPECT_FALSE(GetSharedTables().sineTable.IsExactTriangle());
    struct Case {
        int size;
        int changed;  // the entry set to +0, or -1
        bool marked;
    };
    // In the {16, 8} case +0 replaces the -0 of the middle entry; the two compare equal, so a
    // plain == would miss the change.
    const Case cases[] = {{16, -1, true}, {16, 8, false}, {16, 3, false}, {12, -1, false}, {2, -1, false}};
    for (const Case& c : cases) {
        CWaveTable table(c.size);
        // TriangleAt takes the phase in quarter periods, from 0 up to 4: entry 3 of 16 is at 0.75.
        for (int k = 0; k < c.size; ++k) table.data[k] = TriangleAt(4.0 * k / c.size);
        if (c.changed >= 0) table.data[c.changed] = 0.0;
        table.MarkIfExactTriangle();
        EXPECT_EQ(table.IsExactTriangle(), c.marked) << "size " << c.size << ", entry " << c.changed;
    }
}

class StoredStep : public ::testing::Test {
protected:
    void SetUp() override {
        if (step.table == nullptr || step.table->size == 0) GTEST_SKIP() << "no step table resource bound";
    }
    const CStepTable& step = GetSharedTables().stepTable;
};

TEST_F(StoredStep, HeaderAndEndPoints) {
    EXPECT_EQ(step.zeroCrossings, 32);
    EXPECT_EQ(step.oversampling, 256);
    // 2 * 32 crossings * 256 entries, plus the end point, makes 16385.
    ASSERT_EQ(step.table->size, 16385);
    // Nearly 0 at the start; the generated step matches the reference 7.23e-7 only roughly.
    EXPECT_NEAR(step.table->data[0], 7.23e-7, 2e-7);
    EXPECT_EQ(step.table->data[16384], 1.0);
}

TEST_F(StoredStep, RisesWithOvershootAndSettlesOnOne) {
    const double* s = step.table->data;
    const double* peak = std::max_element(s, s + step.table->size);
    EXPECT_GT(*peak, 1.15);
    EXPECT_LT(*peak, 1.3);
    // The peak must lie 3 to 6 zero crossings in, entries 768 to 1536, far ahead of the middle at
    // 8192.
    EXPECT_GT(peak - s, 3 * 256);
    EXPECT_LT(peak - s, 6 * 256);
    // First entry to reach one half, expected near 3.08 * 256 = 788, give or take 64.
    const double* firstHalf = std::find_if(s, s + step.table->size, [](double v) { return v >= 0.5; });
    EXPECT_NEAR(static_cast<double>(firstHalf - s) / 256, 3.08, 0.25);
    for (int j = 8192; j < step.table->size; ++j) ASSERT_NEAR(s[j], 1.0, 0.0102) << "entry " << j;
}

}  // namespace
