/*
 * Mixes each channel with a copy of itself read from a ring line at a delay that a sine keeps
 * moving. prepare must run first to size both lines; processSample then zeroes non-finite input,
 * advances the shared phase, reads both lines, and only after that writes the new samples and
 * blends.
 */
#include "effects/builtin/BuiltInFlanger.h"

#include "dsp/MathConstants.h"
#include "effects/builtin/BuiltInDsp.h"

#include <cmath>

namespace zarvo
{

namespace
{
constexpr double lineSeconds = 0.02;
constexpr double minimumDelayMs = 1.0;
constexpr double sweepMs = 8.0;

// Reads before the current sample is written: whole delay k is the sample pushed k
// samples ago; the fraction leans toward the next older one.
double readLine (const std::vector<float>& line, int writePosition, double delaySamples) noexcept
{
    const int size = static_cast<int> (line.size());
    const int whole = static_cast<int> (delaySamples);
    const double fraction = delaySamples - whole;

    int i = writePosition - whole;
    // One wrap is enough because the caller keeps delaySamples below size. With size 960,
    // writePosition 1 and delay 2.25, i goes from -1 to 959 and the result is 0.75 of slot 959
    // plus 0.25 of slot 958.
    if (i < 0)
        i += size;
    const int older = i == 0 ? size - 1 : i - 1;
    return line[static_cast<size_t> (i)] * (1.0 - fraction) + line[static_cast<size_t> (older)] * fraction;
}
} // namespace

void BuiltInFlanger::prepare (double sampleRate)
{
    const double wanted = std::trunc (lineSeconds * sampleRate);
    const auto size = static_cast<size_t> (wanted > 1.0 ? wanted : 1.0);
    leftLine.assign (size, 0.0f);
    rightLine.assign (size, 0.0f);
    writePosition = 0;
}

void BuiltInFlanger::processSample (float& left, float& right, double rateHz, float depth, float mix,
                                    double sampleRate) noexcept
{
    left = builtin::finiteOrZero (left);
    right = builtin::finiteOrZero (right);

    const int size = static_cast<int> (leftLine.size());
    if (size == 0 || rightLine.size() != leftLine.size())
        return;

    builtin::advanceLfoPhase (lfoPhase, rateHz, sampleRate);

    const double sweep = static_cast<double> (builtin::clampUnit (depth)) * sweepMs;
    // Bounded on both sides with NaN-proof comparisons: the result indexes memory.
    const double longest = size - 2;
    // At 48 kHz and full depth, lfo 0 gives 5 ms or 240 samples and lfo 1 gives 432. A NaN fails
    // both comparisons and becomes 0.
    const auto toSamples = [&] (double lfo)
    {
        double d = ((lfo * 0.5 + 0.5) * sweep + minimumDelayMs) * 0.001 * sampleRate;
        if (d > longest)
            d = longest;
        return d > 0.0 ? d : 0.0;
    };
    const double delayLeft = toSamples (std::sin (lfoPhase));
    const double delayRight = toSamples (std::sin (lfoPhase + MathConstants<double>::halfPi));

    const double wetLeft = readLine (leftLine, writePosition, delayLeft);
    const double wetRight = readLine (rightLine, writePosition, delayRight);

    leftLine[static_cast<size_t> (writePosition)] = left;
    rightLine[static_cast<size_t> (writePosition)] = right;
    if (++writePosition >= size)
        writePosition = 0;

    const double m = builtin::clampUnit (mix);
    left = static_cast<float> (wetLeft * m + (1.0 - m) * left);
    right = static_cast<float> (wetRight * m + (1.0 - m) * right);
}

} // namespace zarvo
