/*
 * Carries stereo frames from the audio thread to the display through a fixed ring. The writer
 * fills up to two runs of slots and then publishes them together; the reader copies the tail of
 * what is ready and releases all of it. Neither side waits for the other.
 */
#include "processor/ScopeTap.h"

#include <cmath>

namespace zarvo
{
namespace
{
float finiteOrZero (float sample) noexcept
{
    return std::isfinite (sample) ? sample : 0.0f;
}
} // namespace

void copyBlockToScopeRing (ScopeTap& tap, int firstSlot, int count, int sourceOffset,
                           const float* left, const float* right) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& frame = tap.ring[static_cast<std::size_t> (firstSlot + i)];
        frame.left = finiteOrZero (left[sourceOffset + i]);
        frame.right = finiteOrZero (right[sourceOffset + i]);
    }
}

int appendBlockToScopeRing (ScopeTap& tap, const juce::AudioBuffer<float>& block) noexcept
{
    if (block.getNumChannels() < 1)
        return 0;

    const auto* left = block.getReadPointer (0);
    const auto* right = block.getNumChannels() > 1 ? block.getReadPointer (1) : left;
    const auto count = juce::jmin (tap.fifo.getFreeSpace(), block.getNumSamples());

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    tap.fifo.prepareToWrite (count, start1, size1, start2, size2);
    copyBlockToScopeRing (tap, start1, size1, 0, left, right);
    // The second run continues the block at sample size1, where the first run met the end of the
    // ring.
    copyBlockToScopeRing (tap, start2, size2, size1, left, right);
    tap.fifo.finishedWrite (size1 + size2);
    return size1 + size2;
}

int readLatestScopeSamples (ScopeTap& tap, float* left, int maximumFrames, float* right) noexcept
{
    if (left == nullptr || maximumFrames <= 0)
        return 0;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    tap.fifo.prepareToRead (tap.fifo.getNumReady(), start1, size1, start2, size2);

    const auto total = size1 + size2;
    const auto skip = juce::jmax (total - maximumFrames, 0);

    for (int k = skip; k < total; ++k)
    {
        // With runs of 100 slots from 8093 and 50 from 0 and a maximum of 60, skip is 90: k = 90
        // reads slot 8183, k = 100 reads slot 0.
        const auto slot = k < size1 ? start1 + k : start2 + (k - size1);
        const auto& frame = tap.ring[static_cast<std::size_t> (slot)];
        left[k - skip] = frame.left;
        if (right != nullptr)
            right[k - skip] = frame.right;
    }

    tap.fifo.finishedRead (total);
    return total - skip;
}

} // namespace zarvo
