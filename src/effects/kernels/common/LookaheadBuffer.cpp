#include "effects/kernels/common/LookaheadBuffer.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr int minimumSize = 32;
constexpr int guardSamples = 8;

// Every index a clamped read touches lies within one ring length below the write index.
inline size_t wrapOnce (int index, int size) noexcept
{
    return static_cast<size_t> (index < 0 ? index + size : index);
}
} // namespace

void LookaheadBuffer::prepare (double newSampleRate, double seconds)
{
    sampleRate = newSampleRate;
    const double wanted = std::trunc (newSampleRate * seconds) + guardSamples;
    const int n = wanted > minimumSize ? static_cast<int> (wanted) : minimumSize;
    left.assign (static_cast<size_t> (n), 0.0f);
    right.assign (static_cast<size_t> (n), 0.0f);
    writeIndex = 0;
    leftStaleFrom = rightStaleFrom = n;
}

void LookaheadBuffer::clear() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    writeIndex = 0;
    leftStaleFrom = static_cast<std::int32_t> (left.size());
    rightStaleFrom = static_cast<std::int32_t> (right.size());
}

float LookaheadBuffer::readCubic (const std::vector<float>& channel, double delay) const noexcept
{
    const int n = static_cast<int> (channel.size());
    if (n == 0)
        return 0.0f;

    // Comparisons written so that a NaN delay reads as 0 instead of indexing at random.
    const double maxDelay = std::max (0, n - 4);
    if (! (delay > 0.0))
        delay = 0.0;
    if (delay > maxDelay)
        delay = maxDelay;

    const int whole = static_cast<int> (delay);
    const double frac = delay - whole;
    const int newest = writeIndex < n ? writeIndex : writeIndex % n;
    const int p = newest - 1 - whole;

    const auto heard = heardTo();
    const auto at = [&channel, heard] (size_t index) { return heardSample (channel, heard, static_cast<std::int32_t> (index)); };
    const double y0 = at (wrapOnce (p, n));
    const double y1 = at (wrapOnce (p - 1, n));
    const double y2 = at (wrapOnce (p - 2, n));
    // At delay 0 the slot after the newest sample is the oldest in the ring, not a newer
    // neighbour; y0 stands in for it so a sub-sample read stays between the two newest.
    const double yNewer = whole == 0 ? y0 : static_cast<double> (at (wrapOnce (p + 1, n)));

    const double c3 = 1.5 * y0 - 0.5 * yNewer - 1.5 * y1 + 0.5 * y2;
    const double c2 = yNewer - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c1 = 0.5 * (y1 - yNewer);
    return static_cast<float> (((c3 * frac + c2) * frac + c1) * frac + y0);
}

} // namespace zarvo
