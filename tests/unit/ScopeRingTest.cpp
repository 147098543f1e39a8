/*
 * Checks ScopeRing, which holds 4096 samples per ring and can keep several rings on one shared
 * write index. writeBlock clamps, scales and stores a block, then publishes the new index.
 * Alternatively, beginWrite, write, next and publish fill rings sample by sample. copy returns the
 * newest samples, oldest first, and clear zeroes every ring and resets the index.
 */
#include "engines/ScopeRing.h"
#include "engines/SubEngine.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

namespace
{
std::vector<float> ramp (int count, float step)
{
    std::vector<float> values ((size_t) count);
    for (int i = 0; i < count; ++i)
        values[(size_t) i] = (float) i * step;
    return values;
}
} // namespace

// 5000 samples cannot fit, so only the first 4096 are kept, and the index wraps back to 0.
TEST (ScopeRing, ALongBlockPublishesOnlyItsFirst4096Samples)
{
    grumvale::ScopeRing<1> ring;
    const auto block = ramp (5000, 1.0f / 8192.0f);
    ring.writeBlock (block.data(), 5000, 1.0f);

    EXPECT_EQ (ring.publishedIndex(), 0) << "index advances by 4096 and ends where it started";

    std::vector<float> copy (4096);
    ring.copy (0, copy.data(), 4096);
    for (int i = 0; i < 4096; ++i)
        ASSERT_FLOAT_EQ (copy[(size_t) i], block[(size_t) i]) << i;
}

TEST (ScopeRing, CopyReturnsTheNewestSamplesOldestFirstAcrossTheWrap)
{
    grumvale::ScopeRing<1> ring;
    const auto first = ramp (4000, 0.0f);
    ring.writeBlock (first.data(), 4000, 1.0f);

    std::vector<float> second (200);
    for (int i = 0; i < 200; ++i)
        second[(size_t) i] = 0.001f * (float) (i + 1);
    ring.writeBlock (second.data(), 200, 1.0f);

    // 4000 + 200 = 4200, which wraps to index 104.
    EXPECT_EQ (ring.publishedIndex(), (4000 + 200) % 4096);

    std::vector<float> copy (150);
    // The newest 150 samples are second[50..199], read across the wrap.
    ring.copy (0, copy.data(), 150);
    for (int i = 0; i < 150; ++i)
        EXPECT_FLOAT_EQ (copy[(size_t) i], second[(size_t) (50 + i)]) << i;
}

TEST (ScopeRing, SamplesAreClampedAndScaled)
{
    grumvale::ScopeRing<1> ring;
    const float block[] = { 2.0f, -3.0f, 0.25f, std::numeric_limits<float>::quiet_NaN() };
    // With a scale of 2: 2 → 4 clamps to 1, -3 → -6 clamps to -1, 0.25 → 0.5, and NaN becomes 0.
    ring.writeBlock (block, 4, 2.0f);

    float copy[4] {};
    ring.copy (0, copy, 4);
    EXPECT_EQ (copy[0], 1.0f);
    EXPECT_EQ (copy[1], -1.0f);
    EXPECT_EQ (copy[2], 0.5f);
    EXPECT_EQ (copy[3], 0.0f) << "the window never draws a non-finite value";
}

TEST (ScopeRing, SharedIndexRingsWriteInStepAndClearTogether)
{
    grumvale::ScopeRing<3> rings;
    // All three rings share one slot sequence, and one publish makes the ten slots visible in
    // every ring.
    int slot = rings.beginWrite();
    for (int i = 0; i < 10; ++i, slot = rings.next (slot))
        for (int r = 0; r < 3; ++r)
            rings.write (r, slot, 0.1f * (float) (r + 1));
    rings.publish (slot);

    for (int r = 0; r < 3; ++r)
    {
        float copy[10] {};
        rings.copy (r, copy, 10);
        EXPECT_FLOAT_EQ (copy[9], 0.1f * (float) (r + 1)) << r;
    }

    // Clearing resets the shared index and zeroes every ring, so a copy returns only zeros.
    rings.clear();
    EXPECT_EQ (rings.publishedIndex(), 0);
    std::vector<float> copy (64, 1.0f);
    rings.copy (2, copy.data(), 64);
    EXPECT_EQ (std::accumulate (copy.begin(), copy.end(), 0.0f), 0.0f);
}
