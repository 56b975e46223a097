#include "processor/ScopeTap.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace zarvo
{
namespace
{

// Frame i of the block carries first + i on the left and -(first + i) on the right.
juce::AudioBuffer<float> countingBlock (int channels, int length, float first)
{
    juce::AudioBuffer<float> block (channels, length);
    for (int i = 0; i < length; ++i)
    {
        block.setSample (0, i, first + static_cast<float> (i));
        if (channels > 1)
            block.setSample (1, i, -(first + static_cast<float> (i)));
    }
    return block;
}

struct Frames
{
    std::vector<float> left, right;
};

Frames readAll (ScopeTap& tap)
{
    Frames frames { std::vector<float> (ScopeTap::ringSize), std::vector<float> (ScopeTap::ringSize) };
    const auto count = readLatestScopeSamples (tap, frames.left.data(), ScopeTap::ringSize, frames.right.data());
    frames.left.resize (static_cast<std::size_t> (count));
    frames.right.resize (static_cast<std::size_t> (count));
    return frames;
}

// A tap whose both indices sit at startIndex with `ready` frames waiting, the k-th of them
// carrying 100000 + k.
std::unique_ptr<ScopeTap> tapWith (int startIndex, int ready)
{
    auto tap = std::make_unique<ScopeTap>();
    const auto filler = countingBlock (2, startIndex, 0.0f);
    appendBlockToScopeRing (*tap, filler);
    readAll (*tap);
    appendBlockToScopeRing (*tap, countingBlock (2, ready, 100000.0f));
    return tap;
}

TEST (ScopeTap, AppendWritesTheFirstFramesThatFitAndDropsTheRest)
{
    struct Case
    {
        const char* name;
        int startIndex;
        int ready;
        int blockLength;
        int channels;
        int expectedWritten;
    };
    const Case cases[] {
        { "empty ring", 0, 0, 512, 2, 512 },
        { "100 frames free", 0, 8092, 512, 2, 100 },
        { "full ring", 0, 8192, 512, 2, 0 },
        { "free region wraps", 8000, 0, 512, 2, 512 },
        { "nearly full and wrapped", 8100, 8092, 512, 2, 100 },
        { "mono block wraps", 8000, 0, 512, 1, 512 },
        { "zero-length block", 300, 10, 0, 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tap = tapWith (c.startIndex, c.ready);

        EXPECT_EQ (appendBlockToScopeRing (*tap, countingBlock (c.channels, c.blockLength, 1.0f)), c.expectedWritten);

        const auto frames = readAll (*tap);
        ASSERT_EQ (frames.left.size(), static_cast<std::size_t> (c.ready + c.expectedWritten));
        for (int k = 0; k < c.ready; ++k)
            ASSERT_EQ (frames.left[static_cast<std::size_t> (k)], 100000.0f + static_cast<float> (k));
        for (int i = 0; i < c.expectedWritten; ++i)
        {
            const auto at = static_cast<std::size_t> (c.ready + i);
            const auto expected = 1.0f + static_cast<float> (i);
            ASSERT_EQ (frames.left[at], expected) << "frame " << i;
            ASSERT_EQ (frames.right[at], c.channels == 1 ? expected : -expected) << "frame " << i;
        }
    }
}

TEST (ScopeTap, NonFiniteSamplesArriveAsZero)
{
    auto tap = std::make_unique<ScopeTap>();
    auto block = countingBlock (2, 6, 1.0f);
    block.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    block.setSample (1, 2, std::numeric_limits<float>::infinity());
    block.setSample (0, 4, -std::numeric_limits<float>::infinity());

    appendBlockToScopeRing (*tap, block);
    const auto frames = readAll (*tap);
    EXPECT_EQ (frames.left, (std::vector<float> { 1.0f, 0.0f, 3.0f, 4.0f, 0.0f, 6.0f }));
    EXPECT_EQ (frames.right, (std::vector<float> { -1.0f, -2.0f, 0.0f, -4.0f, -5.0f, -6.0f }));
}

TEST (ScopeTap, AppendToAFullOrBusyRingAllocatesNothing)
{
    auto tap = tapWith (8000, 8000);
    const auto block = countingBlock (2, 512, 1.0f);
    test::AllocationGuard guard;
    appendBlockToScopeRing (*tap, block);
    appendBlockToScopeRing (*tap, block);
}

TEST (ScopeTap, ReadReturnsTheNewestFramesInTimeOrderAndConsumesEverything)
{
    struct Case
    {
        const char* name;
        int startIndex;
        int ready;
        int maximum;
        bool withRight;
        int expectedCount;
    };
    const Case cases[] {
        { "6000 ready, at most 4096", 0, 6000, 4096, true, 4096 },
        { "ready frames wrap", 7000, 6000, 4096, true, 4096 },
        { "fewer ready than asked, left only", 0, 100, 4096, false, 100 },
        { "full ring wrapped, all of it", 8000, 8192, 8192, true, 8192 },
        { "nothing ready", 50, 0, 4096, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tap = tapWith (c.startIndex, c.ready);
        std::vector<float> left (static_cast<std::size_t> (c.maximum), -1.0f);
        std::vector<float> right (static_cast<std::size_t> (c.maximum), -1.0f);

        const auto count = readLatestScopeSamples (*tap, left.data(), c.maximum, c.withRight ? right.data() : nullptr);

        ASSERT_EQ (count, c.expectedCount);
        const auto firstKept = c.ready - count;
        for (int i = 0; i < count; ++i)
        {
            const auto expected = 100000.0f + static_cast<float> (firstKept + i);
            ASSERT_EQ (left[static_cast<std::size_t> (i)], expected) << "frame " << i;
            ASSERT_EQ (right[static_cast<std::size_t> (i)], c.withRight ? -expected : -1.0f) << "frame " << i;
        }
        EXPECT_EQ (tap->fifo.getNumReady(), 0);
    }
}

// The audio thread appends blocks of varying sizes, mono and stereo, while the message thread
// reads, as in the program. Every frame read must be whole (right = left from a mono block,
// -left from a stereo one) and newer than the one before it, and the ramp may break only
// where the writer dropped frames: it drops the tail of a block that does not fit (or all of
// it), never the start of one it writes into, so a run can only resume at a block's first
// frame. (A reader draining the ring while a block is being cut can leave the cut block and
// the next one in one read, so a single read is not always one run.)
// ThreadSanitizer runs this too, to see that the ring's hand-over is ordered.
TEST (ScopeTap, AWriterAndAReaderOnTwoThreadsSeeWholeFramesInOrderResumingOnlyAtBlockStarts)
{
    auto tap = std::make_unique<ScopeTap>();
    constexpr int numBlocks = 3000;
    std::vector<juce::AudioBuffer<float>> blocks;
    std::set<float> blockStarts;
    float next = 1.0f;
    for (int b = 0; b < numBlocks; ++b)
    {
        const auto length = 1 + (b * 97) % 700;
        blocks.push_back (countingBlock (b % 3 == 0 ? 1 : 2, length, next));
        blockStarts.insert (next);
        next += static_cast<float> (length);
    }
    const auto finalFrame = next - 1.0f;
    const auto isMono = [&blocks, &blockStarts] (float frame)
    {
        const auto block = std::distance (blockStarts.begin(), std::prev (blockStarts.upper_bound (frame)));
        return blocks[static_cast<std::size_t> (block)].getNumChannels() == 1;
    };

    std::atomic<bool> written { false };
    std::thread audio ([&]
    {
        for (const auto& block : blocks)
        {
            // A full ring drops frames, which is allowed, but the final ones must land.
            while (&block == &blocks.back() && tap->fifo.getFreeSpace() < block.getNumSamples())
                std::this_thread::yield();
            appendBlockToScopeRing (*tap, block);
            std::this_thread::yield();
        }
        written = true;
    });

    std::vector<float> left (ScopeTap::ringSize), right (ScopeTap::ringSize);
    float newest = 0.0f;
    int framesRead = 0, reads = 0, faults = 0;
    for (bool last = false; ! last;)
    {
        last = written.load();
        const auto count = readLatestScopeSamples (*tap, left.data(), ScopeTap::ringSize, right.data());
        for (int i = 0; i < count; ++i)
        {
            const auto l = left[static_cast<std::size_t> (i)];
            const auto r = right[static_cast<std::size_t> (i)];
            const auto inOrder = l == newest + 1.0f || (l > newest && blockStarts.count (l) != 0);
            faults += (inOrder && r == (isMono (l) ? l : -l)) ? 0 : 1;
            newest = l;
        }
        reads += count > 0 ? 1 : 0;
        framesRead += count;
    }
    audio.join();

    EXPECT_EQ (faults, 0);
    EXPECT_GT (reads, 1);
    EXPECT_GT (framesRead, 0);
    EXPECT_EQ (newest, finalFrame); // the final frame arrives
}

TEST (ScopeTap, ReadWithoutADestinationOrRoomConsumesNothing)
{
    struct Case
    {
        const char* name;
        bool withLeft;
        int maximum;
    };
    const Case cases[] {
        { "null left", false, 4096 },
        { "maximum 0", true, 0 },
        { "negative maximum", true, -5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tap = tapWith (10, 300);
        std::vector<float> left (16), right (16);
        EXPECT_EQ (readLatestScopeSamples (*tap, c.withLeft ? left.data() : nullptr, c.maximum, right.data()), 0);
        EXPECT_EQ (tap->fifo.getNumReady(), 300);
    }
}

TEST (ScopeTap, StartsSilentAndDisabled)
{
    const auto tap = std::make_unique<ScopeTap>();
    EXPECT_FALSE (tap->captureEnabled.load());
    EXPECT_EQ (tap->sampleRate.load(), 48000.0);
    EXPECT_EQ (tap->fifo.getNumReady(), 0);
    EXPECT_EQ (tap->fifo.getFreeSpace(), 8192);
    for (const auto& voice : tap->voices)
    {
        EXPECT_EQ (voice.noteNumber.load(), 0.0f);
        EXPECT_EQ (voice.pitchBend.load(), 0.0f);
        EXPECT_EQ (voice.pressure.load(), 0.0f);
        EXPECT_EQ (voice.slide.load(), 0.5f);
        EXPECT_EQ (voice.velocityGain.load(), 0.0f);
        EXPECT_EQ (voice.level.load(), 0.0f);
    }
}

} // namespace
} // namespace zarvo
