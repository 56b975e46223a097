/*
 * Checks a stereo ring buffer for its sizing, whole-sample reads, fractional cubic reads, clearing
 * and use without allocation. The tests size a buffer with prepare, write left/right pairs with
 * push, then read back by a delay counted from the newest pair. Delay 0 is the last push and size
 * − 1 the oldest slot, which is also where the next push lands. Some tests look at the channel
 * arrays and writeIndex directly, so a change to the storage layout affects them too.
 */
#include "effects/kernels/common/LookaheadBuffer.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarvo
{
namespace
{

// Left carries n for the n-th push (1-based), right carries -n.
void pushCounting (LookaheadBuffer& buffer, int pushes)
{
    // Counting from 1 keeps written values apart from the zeros of unwritten slots, and floats
    // hold these integers exactly, so results can be compared with ==. After P pushes, delay d
    // gives P − d while that pair is still held: 700 pushes at delay 668 give 32.
    for (int n = 1; n <= pushes; ++n)
        buffer.push (static_cast<float> (n), static_cast<float> (-n));
}

TEST (LookaheadBuffer, PrepareSizesBothChannelsWithAFloorOf32)
{
    struct Case { double sampleRate; double seconds; int size; };
    // The expected sizes are the span's whole samples plus 8, but at least 32: 44100 × 0.015 =
    // 661.5 gives 661 + 8 = 669, while 8000 × 0.001 gives 8 + 8 = 16 and is raised to 32.
    const Case cases[] {
        { 44100.0, 0.015, 669 },   // lookahead limiters
        { 8000.0, 0.001, 32 },     // floor, not 16
        { 48000.0, 0.006, 296 },   // master output limiter
        { 48000.0, 0.04, 1928 },   // Haas width
        { 192000.0, 0.01, 1928 },  // time alignment
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.seconds << " s");
        LookaheadBuffer buffer;
        pushCounting (buffer, 3);  // ignored while empty
        buffer.prepare (c.sampleRate, c.seconds);
        EXPECT_EQ (buffer.size(), c.size);
        EXPECT_EQ (buffer.right.size(), buffer.left.size());
        EXPECT_EQ (buffer.writeIndex, 0);
        EXPECT_EQ (buffer.sampleRate, c.sampleRate);
        for (int d = 0; d < buffer.size(); ++d)
            EXPECT_EQ (buffer.readDelayed (d).left, 0.0f);
    }
}

TEST (LookaheadBuffer, ReadDelayedReturnsThePairPushedThatManyPushesAgoWithClampedDelay)
{
    struct Case { int pushes; int delay; float expectedLeft; };
    const Case cases[] {
        { 5, 0, 5.0f },        // the pair just pushed
        { 5, 4, 1.0f },
        { 5, -3, 5.0f },       // negative acts as 0
        { 5, 668, 0.0f },      // oldest slot, not yet written
        { 5, 10000, 0.0f },    // acts as 668
        { 669, 668, 1.0f },    // filled exactly once: the first push is the oldest
        { 700, 0, 700.0f },
        { 700, 668, 32.0f },
        { 700, 10000, 32.0f },
        { 0, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.pushes << " pushes, delay " << c.delay);
        LookaheadBuffer buffer;
        buffer.prepare (44100.0, 0.015);
        pushCounting (buffer, c.pushes);
        const auto frame = buffer.readDelayed (c.delay);
        EXPECT_EQ (frame.left, c.expectedLeft);
        // For an expected 0 this compares with −0.0f, which equals 0.0f, so unwritten slots pass
        // too.
        EXPECT_EQ (frame.right, -c.expectedLeft);
    }
}

TEST (LookaheadBuffer, ReadCubicAtWholeDelaysIsExactAndClampsLikeItsRange)
{
    LookaheadBuffer buffer;
    buffer.prepare (44100.0, 0.015);
    // Non-linear data that has wrapped the ring, so interpolation errors would show.
    for (int n = 0; n < 1500; ++n)
        buffer.push (std::sin (0.37f * static_cast<float> (n)), std::cos (0.11f * static_cast<float> (n)) * 3.0f);

    const int size = buffer.size();
    // The cubic range ends three samples before that of readDelayed: with 669 slots the last delay
    // is 665, not 668. Equality is exact because a whole delay has to return the stored sample
    // itself.
    for (int d = 0; d <= size - 4; ++d)
    {
        ASSERT_EQ (buffer.readCubic (buffer.left, d), buffer.readDelayed (d).left) << "delay " << d;
        ASSERT_EQ (buffer.readCubic (buffer.right, d), buffer.readDelayed (d).right) << "delay " << d;
    }

    struct Case { double delay; int actsAs; };
    // Converting NaN or infinity to an integer is undefined in C++, so such delays have to be
    // dealt with before they become an index. NaN acts as 0, infinity as the longest delay.
    const Case cases[] {
        { -2.5, 0 },
        { static_cast<double> (size), size - 4 },
        { 1.0e9, size - 4 },
        { std::numeric_limits<double>::infinity(), size - 4 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (buffer.readCubic (buffer.left, c.delay), buffer.readDelayed (c.actsAs).left) << "delay " << c.delay;
}

TEST (LookaheadBuffer, SubSampleReadAtTheNewestSampleStaysBetweenTheTwoNewest)
{
    // Smallest ring, filled exactly once: the oldest slot (where the next push goes) holds
    // an outlier that must not leak into a read between the two newest samples.
    LookaheadBuffer buffer;
    buffer.prepare (8000.0, 0.001);
    buffer.push (1000.0f, -1000.0f);
    // Starting at 1 counts the outlier as the first push, so a ring of 32 gets exactly 32 and
    // writeIndex returns to 0. The last two left values are 30 % 7 = 2 and 31 % 7 = 3, so the
    // reads below must stay within 2 to 3.
    for (int n = 1; n < buffer.size(); ++n)
        buffer.push (static_cast<float> (n % 7), 1.0f);
    ASSERT_EQ (buffer.writeIndex, 0);

    const float newest = buffer.readDelayed (0).left;
    const float previous = buffer.readDelayed (1).left;
    for (const double frac : { 0.1, 0.25, 0.5, 0.75, 0.9 })
    {
        const float value = buffer.readCubic (buffer.left, frac);
        EXPECT_GE (value, std::min (newest, previous)) << "frac " << frac;
        EXPECT_LE (value, std::max (newest, previous)) << "frac " << frac;
        EXPECT_FLOAT_EQ (buffer.readCubic (buffer.right, frac), 1.0f) << "frac " << frac;
    }
}

TEST (LookaheadBuffer, ClearZeroesInPlaceAndAnEmptyBufferPassesSilence)
{
    LookaheadBuffer buffer;
    buffer.prepare (48000.0, 0.006);
    // 400 pushes wrap the 296 slots and leave the write position at 104, so the later check of
    // left[0] shows that clear also moved it back to 0.
    pushCounting (buffer, 400);
    const float* storage = buffer.left.data();
    {
        // The inner scope ends the guard before the gtest macros, which may allocate themselves.
        test::AllocationGuard guard;
        buffer.clear();
    }
    EXPECT_EQ (buffer.size(), 296);
    EXPECT_EQ (buffer.sampleRate, 48000.0);
    EXPECT_EQ (buffer.left.data(), storage);
    for (int d = 0; d < buffer.size(); ++d)
        ASSERT_EQ (buffer.readDelayed (d).right, 0.0f) << "delay " << d;

    buffer.push (7.0f, -7.0f);
    EXPECT_EQ (buffer.left[0], 7.0f);
    EXPECT_EQ (buffer.readDelayed (0).left, 7.0f);
    EXPECT_EQ (buffer.readDelayed (0).right, -7.0f);

    LookaheadBuffer empty;
    empty.push (1.0f, 1.0f);
    empty.clear();
    EXPECT_EQ (empty.size(), 0);
    EXPECT_EQ (empty.readDelayed (0).left, 0.0f);
    EXPECT_EQ (empty.readDelayed (5).right, 0.0f);
    EXPECT_EQ (empty.readCubic (empty.left, 2.5), 0.0f);
}

TEST (LookaheadBuffer, PerSampleOperationsNeverAllocate)
{
    LookaheadBuffer buffer;
    buffer.prepare (48000.0, 0.006);
    float sink = 0.0f;
    {
        test::AllocationGuard guard;
        for (int n = 0; n < 1000; ++n)
        {
            buffer.push (0.5f, -0.5f);
            // Both delays run past their limits: n % 300 reaches 299 with 295 the last slot, and n
            // × 0.37 exceeds 292 from n = 790, so the clamped paths are covered as well. Summing
            // into sink keeps the reads in use.
            sink += buffer.readDelayed (n % 300).left + buffer.readCubic (buffer.right, n * 0.37);
        }
        buffer.clear();
    }
    EXPECT_TRUE (std::isfinite (sink));
}

} // namespace
} // namespace zarvo
