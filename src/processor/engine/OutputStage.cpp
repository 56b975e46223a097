/*
 * The last steps on a block of output: a feedback echo, a level ramp, a fade to silence around a
 * sound switch, and the peak and CPU meters. Echo settings are worked out apart from the
 * per-sample work, which then relies on their delay fitting the echo's lines. Ramps and echo lines
 * carry their state from block to block. The meters publish through atomics, with the maxima
 * raised by a shared compare-and-exchange loop.
 */
#include "processor/engine/OutputStage.h"

#include "effects/builtin/BuiltInDsp.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr float maximumEchoFeedback = 0.92f;
constexpr float peakDecayPerBlock = 0.85f;
constexpr float maximumCpuLoad = 999.0f;
constexpr double cpuAverageSeconds = 2.0;

float clampFraction (float value, float upper) noexcept
{
    // Written so that a NaN lands on 0.
    return value > 0.0f ? (value < upper ? value : upper) : 0.0f;
}
} // namespace

EchoBlockSettings makeEchoBlockSettings (const BuiltInEcho& echo, float timeMs, float feedbackPercent,
                                         float mixPercent, double sampleRate) noexcept
{
    EchoBlockSettings settings;
    const auto size = static_cast<int> (echo.left.size());

    // Clamped before the conversion: a modulated time far out of range must not overflow int.
    const auto wanted = static_cast<double> (timeMs) * 0.001 * sampleRate;
    // One sample less than the line, because a delay of the full length would read the very cell
    // about to be written.
    const auto longest = std::max (size - 1, 1);
    // A NaN time fails both comparisons and ends up as 1 sample. With a line of 4800, a wanted
    // 12000 becomes 4799.
    settings.delaySamples = wanted >= static_cast<double> (longest) ? longest
                          : wanted >= 1.0                            ? static_cast<int> (wanted)
                                                                     : 1;
    // Lines of length 0 or 1 have no room for a delay of 1, so it drops to 0 here.
    settings.delaySamples = std::min (settings.delaySamples, std::max (size - 1, 0));
    settings.feedback = clampFraction (feedbackPercent * 0.01f, maximumEchoFeedback);
    settings.mix = clampFraction (mixPercent * 0.01f, 1.0f);
    return settings;
}

// The settings must come from this echo at its present size, and both lines must be equally long,
// since the left one's size bounds the index into each.
void processEchoSample (BuiltInEcho& echo, const EchoBlockSettings& settings, float& left, float& right) noexcept
{
    const auto size = static_cast<int> (echo.left.size());
    if (size == 0)
        return;

    // The delay is shorter than the line, so one wrap is enough: size 1000, write position 10 and
    // delay 300 give -290, then 710.
    auto readPosition = echo.writePosition - settings.delaySamples;
    if (readPosition < 0)
        readPosition += size;

    const auto read = static_cast<std::size_t> (readPosition);
    const auto write = static_cast<std::size_t> (echo.writePosition);
    const auto delayedLeft = echo.left[read];
    const auto delayedRight = echo.right[read];

    // Nothing resets the lines while the program runs, so one non-finite sample let in
    // would keep the echo silent for good.
    echo.left[write] = builtin::finiteOrZero (left + settings.feedback * delayedLeft);
    echo.right[write] = builtin::finiteOrZero (right + settings.feedback * delayedRight);
    if (++echo.writePosition >= size)
        echo.writePosition = 0;

    // The lines were fed from the unmixed input, so they keep filling even at a mix of 0.
    left = (1.0f - settings.mix) * left + settings.mix * delayedLeft;
    right = (1.0f - settings.mix) * right + settings.mix * delayedRight;
}

void applyLevelRamp (LinearRamp& ramp, float target, juce::AudioBuffer<float>& buffer) noexcept
{
    // JUCE 7's SmoothedValue restarts its ramp on any change of target, however small.
    if (! juce::approximatelyEqual (target, ramp.getTargetValue()))
        ramp.setTargetValue (target);

    const auto numSamples = buffer.getNumSamples();
    const auto start = ramp.getCurrentValue();
    // Moves the ramp on by the whole block before the early return, so it keeps time even when no
    // sample is scaled.
    const auto end = ramp.skip (numSamples);

    // Unity leaves every sample as it is; a cleared buffer has nothing to scale.
    if (numSamples <= 0 || buffer.hasBeenCleared() || (start == 1.0f && end == 1.0f))
        return;

    // The last sample stops one step short of the end value, which the next block starts on: 0 to
    // 1 over 4 samples gives 0, 0.25, 0.5, 0.75.
    const auto step = (end - start) / static_cast<float> (numSamples);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int k = 0; k < numSamples; ++k)
            samples[k] *= start + static_cast<float> (k) * step;
    }
}

// Returns true once the fade has fully reached silence. It must be called for each block, since
// the ramp moves only with the samples it handles.
bool applySoundSwitchFade (LinearRamp& fade, bool fadeRequested, juce::AudioBuffer<float>& buffer) noexcept
{
    fade.setTargetValue (fadeRequested ? 0.0f : 1.0f);

    // The second test keeps muting after the ramp has settled at 0; only a settled 1 skips the
    // work.
    if (fade.isSmoothing() || fade.getCurrentValue() != 1.0f)
    {
        const auto numChannels = buffer.getNumChannels();
        const auto numSamples = buffer.getNumSamples();
        for (int i = 0; i < numSamples; ++i)
        {
            // Drawn once per sample, outside the channel loop, so that all channels share one
            // gain.
            const auto g = fade.getNextValue();
            // Eases both ends of the linear ramp: 0.25 becomes about 0.156, while 0 and 1 stay
            // exact.
            const auto w = g * g * (3.0f - 2.0f * g);
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.getWritePointer (channel)[i] *= w;
        }
    }

    return fade.getCurrentValue() == 0.0f;
}

void raiseAtomicMaximum (std::atomic<float>& value, float candidate) noexcept
{
    auto current = value.load();
    // A failed exchange reloads the current value, so the loop ends as soon as another thread has
    // stored something at least as high.
    while (candidate > current && ! value.compare_exchange_weak (current, candidate))
    {
    }
}

void updatePeakMeters (const juce::AudioBuffer<float>& buffer, std::atomic<float>& peak,
                       std::atomic<float>& peakHold) noexcept
{
    auto blockPeak = 0.0f;
    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            blockPeak = std::max (blockPeak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

    const auto shown = peak.load();
    // Rises at once but falls by a factor per call: after a peak of 1, silent blocks show 0.85,
    // then 0.7225.
    peak.exchange (blockPeak > shown ? blockPeak : shown * peakDecayPerBlock);
    raiseAtomicMaximum (peakHold, blockPeak);
}

void updateCpuMeter (std::atomic<float>& load, std::atomic<float>& loadMax, juce::int64 startTicks,
                     int numSamples, double hostSampleRate) noexcept
{
    const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    const auto blockSeconds = static_cast<double> (numSamples) / std::max (hostSampleRate, 1.0);

    auto blockLoad = 0.0;
    // Percent of the block's playing time: 2.5 ms of work on a 10 ms block is 25.
    if (blockSeconds > 0.0)
        blockLoad = std::clamp (100.0 * elapsed / blockSeconds, 0.0, static_cast<double> (maximumCpuLoad));

    const auto previous = static_cast<double> (load.load());
    // Weighted by block length, so the averaging time holds for different block sizes; an empty
    // block has weight 0 and leaves the load as it was.
    const auto averaged = previous + (blockLoad - previous) * (1.0 - std::exp (-blockSeconds / cpuAverageSeconds));
    load.exchange (static_cast<float> (averaged));
    // The maximum follows the averaged load, so a single slow block raises it only slightly.
    raiseAtomicMaximum (loadMax, static_cast<float> (averaged));
}

} // namespace zarvo
