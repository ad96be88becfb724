// Block scaling: copy and add semantics, and the packed path matching the scalar one bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/AlignedMemory.h"
#include "voice/CpuFeatures.h"
#include "voice/ScaleBlock.h"

namespace {

// Checks ScaleBlock, which writes or adds source times gain, through its packed and scalar
// versions and through the dispatch on the processor flags. Each run fills CGuardedBuffer objects
// from fixed seeds, so two buffers with the same seed start out identical and can be compared bit
// for bit afterwards. The counts lie on and around multiples of eight, down to zero, to exercise
// whole groups and leftovers. Tests that switch the flags use the ScaleBlockPaths fixture, which
// restores them.
constexpr int kCounts[] = {0, 1, 7, 8, 9, 63, 64, 65};
// Must stay the largest entry of kCounts, because the buffers are sized and filled for it.
constexpr int kMaxCount = 65;
constexpr int kGuard = 8;  // doubles before and after each used range that must stay as they were
constexpr double kGuardValue = -12345.0;

// A 16-byte aligned block with guard doubles around the region handed to ScaleBlock, at an offset of
// 0 (aligned) or 1 double (unaligned).
class CGuardedBuffer {
public:
    CGuardedBuffer(int offset, uint32_t seed) : memory(AllocateAlignedDoubles(kAllocated)), offset(offset) {
        uint32_t state = seed;
        for (int i = 0; i < kAllocated; ++i) memory[i] = kGuardValue;
        for (int i = 0; i < kMaxCount; ++i) {
            state = state * 1664525u + 1013904223u;
            // Values of many magnitudes, signs and mantissas, including subnormal products.
            const double unit = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
            // Values 0 to 6 multiply by up to 2^18. A 7 gives at most 5e-306, which the gain 1e-10
            // takes below the normal range of a double.
            const int scale = static_cast<int>(state & 7u);
            Data()[i] = scale == 7 ? unit * 1e-305 : unit * (1 << (scale * 3));
        }
    }
    ~CGuardedBuffer() { FreeAlignedDoubles(memory); }
    // A copy would free the same memory a second time.
    CGuardedBuffer(const CGuardedBuffer&) = delete;
    CGuardedBuffer& operator=(const CGuardedBuffer&) = delete;

    // The eight guard doubles take 64 bytes and keep the 16-byte alignment, so an offset of 1
    // moves the region exactly 8 bytes off it.
    double* Data() { return memory + kGuard + offset; }
    // Nothing before the region, nothing from count on and nothing after it was written.
    bool GuardsIntact(int count) {
        for (int i = 0; i < kGuard; ++i)
            if (Data()[-1 - i] != kGuardValue || Data()[kMaxCount + i] != kGuardValue) return false;
        // Needs Remember to have been called before the scaling, or original is empty. With count
        // equal to kMaxCount it compares zero bytes.
        return std::memcmp(Data() + count, original.data() + count, (kMaxCount - count) * sizeof(double)) == 0;
    }
    void Remember() { original.assign(Data(), Data() + kMaxCount); }

private:
    // The extra double makes room for offset 1, where the last guard sits at index 81 of 82.
    static constexpr int kAllocated = kMaxCount + 2 * kGuard + 1;
    double* memory;
    int offset;
    std::vector<double> original;
};

bool IsAligned16(const void* pointer) { return (reinterpret_cast<std::uintptr_t>(pointer) & 15u) == 0; }

// The flags of every path this processor can take: scalar, SSE2 and, where it has it, AVX2.
std::vector<int32_t> PathFlags() {
    std::vector<int32_t> flags = {0, static_cast<int32_t>(CpuSSE2)};
    if (DetectCpuFlags() & CpuAVX2) flags.push_back(static_cast<int32_t>(CpuSSE2 | CpuAVX2));
    return flags;
}

// Restores the process-wide flags after a test that switches them.
class ScaleBlockPaths : public ::testing::Test {
protected:
    void SetUp() override { saved = GetCpuFlags(); }
    // Runs even when a failed ASSERT leaves the test early, so the flags do not leak into other
    // tests.
    void TearDown() override { SetCpuFlags(saved); }
    int32_t saved = 0;
};

}  // namespace

TEST_F(ScaleBlockPaths, OverwriteWithGainOneCopiesAndAddWithGainOneAdds) {
    for (int32_t flags : PathFlags()) {
        SetCpuFlags(flags);
        for (int offset : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << " offset " << offset);
            CGuardedBuffer source(offset, 1), destination(offset, 2);
            std::vector<double> before(destination.Data(), destination.Data() + kMaxCount);
            ScaleBlock(destination.Data(), source.Data(), 1.0, kMaxCount, false);
            for (int i = 0; i < kMaxCount; ++i) ASSERT_EQ(destination.Data()[i], before[i] + source.Data()[i]) << i;
            ScaleBlock(destination.Data(), source.Data(), 1.0, kMaxCount, true);
            EXPECT_EQ(std::memcmp(destination.Data(), source.Data(), kMaxCount * sizeof(double)), 0);
        }
    }
}

// Each packed form (two lanes, and four where the processor has AVX2) against the scalar loops.
TEST(ScaleBlock, PackedMatchesScalarBitForBitAndStaysInsideTheCount) {
    struct PackedForm {
        const char* what;
        ScaleBlockFunction scale;
    };
    std::vector<PackedForm> forms = {{"two lanes", ScaleBlockPacked}};
    if (DetectCpuFlags() & CpuAVX2) forms.push_back({"four lanes", kScaleBlockAvx2});
    struct Layout {
        const char* what;
        int destinationOffset, sourceOffset;
    };
    const Layout layouts[] = {{"both aligned", 0, 0}, {"both unaligned", 1, 1}, {"destination unaligned", 1, 0},
                              {"source unaligned", 0, 1}};
    const double gains[] = {0.5, static_cast<double>(0.3f), -1.7, 1e-10};
    for (const PackedForm& form : forms) {
        for (const Layout& layout : layouts) {
            for (int count : kCounts) {
                for (bool overwrite : {true, false}) {
                    for (double gain : gains) {
                        SCOPED_TRACE(testing::Message() << form.what << ", " << layout.what << " count " << count
                                                        << " overwrite " << overwrite << " gain " << gain);
                        CGuardedBuffer source(layout.sourceOffset, 7);
                        CGuardedBuffer packed(layout.destinationOffset, 11), scalar(layout.destinationOffset, 11);
                        ASSERT_EQ(IsAligned16(packed.Data()), layout.destinationOffset == 0);
                        packed.Remember();
                        scalar.Remember();
                        form.scale(packed.Data(), source.Data(), gain, count, overwrite);
                        ScaleBlockScalar(scalar.Data(), source.Data(), gain, count, overwrite);
                        ASSERT_EQ(std::memcmp(packed.Data(), scalar.Data(), kMaxCount * sizeof(double)), 0);
                        ASSERT_TRUE(packed.GuardsIntact(count));
                        ASSERT_TRUE(scalar.GuardsIntact(count));
                    }
                }
            }
        }
    }
}

TEST_F(ScaleBlockPaths, DispatchGivesTheSameResultWithAndWithoutSse2) {
    for (int count : kCounts) {
        for (bool overwrite : {true, false}) {
            SCOPED_TRACE(testing::Message() << "count " << count << " overwrite " << overwrite);
            CGuardedBuffer source(0, 3), withSse2(0, 5), without(0, 5);
            SetCpuFlags(CpuMMX | CpuSSE | CpuSSE2);
            ScaleBlock(withSse2.Data(), source.Data(), 0.7, count, overwrite);
            // Only the SSE2 bit differs from the first call, so a difference in the result can
            // come only from it.
            SetCpuFlags(CpuMMX | CpuSSE);
            ScaleBlock(without.Data(), source.Data(), 0.7, count, overwrite);
            ASSERT_EQ(std::memcmp(withSse2.Data(), without.Data(), kMaxCount * sizeof(double)), 0);
        }
    }
}

// A voice's stereo mix in one pass gives the bits of its two adding ScaleBlock calls on every path and
// alignment, writes nothing past the count, and sums both gains in order when both channels are one buffer.
TEST_F(ScaleBlockPaths, MixIntoStereoMatchesTwoAddingScaleBlocks) {
    for (int32_t flags : PathFlags()) {
        SetCpuFlags(flags);
        for (int offset : {0, 1}) {
            for (int count : kCounts) {
                SCOPED_TRACE(testing::Message() << "flags " << flags << " offset " << offset << " count " << count);
                CGuardedBuffer source(1 - offset, 3), left(offset, 5), right(1 - offset, 9);
                CGuardedBuffer expectedLeft(offset, 5), expectedRight(1 - offset, 9);
                left.Remember();
                right.Remember();
                MixIntoStereo(left.Data(), right.Data(), source.Data(), 0.7, -1.3, count);
                ScaleBlockScalar(expectedLeft.Data(), source.Data(), 0.7, count, false);
                ScaleBlockScalar(expectedRight.Data(), source.Data(), -1.3, count, false);
                ASSERT_EQ(std::memcmp(left.Data(), expectedLeft.Data(), kMaxCount * sizeof(double)), 0);
                ASSERT_EQ(std::memcmp(right.Data(), expectedRight.Data(), kMaxCount * sizeof(double)), 0);
                ASSERT_TRUE(left.GuardsIntact(count));
                ASSERT_TRUE(right.GuardsIntact(count));

                CGuardedBuffer both(offset, 5), expectedBoth(offset, 5);
                MixIntoStereo(both.Data(), both.Data(), source.Data(), 0.7, -1.3, count);
                ScaleBlockScalar(expectedBoth.Data(), source.Data(), 0.7, count, false);
                ScaleBlockScalar(expectedBoth.Data(), source.Data(), -1.3, count, false);
                ASSERT_EQ(std::memcmp(both.Data(), expectedBoth.Data(), kMaxCount * sizeof(double)), 0);
            }
        }
    }
}
