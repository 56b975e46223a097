#include "processor/engine/OutputLimiter.h"

#include "dsp/Rounding.h"
#include "effects/builtin/BuiltInDsp.h"
#include "effects/kernels/dynamics/LimiterKernels.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{


void OutputLimiter::prepare (double sampleRate, bool enabled)
{
    rate = juce::jmax (sampleRate, 1.0);
    lookahead = juce::jmax (1, roundHalfEven (rate * 0.001));
    delay.prepare (rate, delaySeconds);
    release = static_cast<float> (1.0 - std::exp (-1.0 / (rate * 0.1)));
    onOffRamp.reset (static_cast<int> (std::floor (rate * 0.01)));
    onOffRamp.setCurrentAndTargetValue (enabled ? 1.0f : 0.0f);
    gain = 1.0f;
    history.fill (0.0f);
    hold = 0;
}

void OutputLimiter::reset() noexcept
{
    delay.clear();
    gain = 1.0f;
    history.fill (0.0f);
    hold = 0;
}

void OutputLimiter::process (juce::AudioBuffer<float>& buffer, bool enabled) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    if (numChannels == 0 || numSamples == 0)
        return;

    onOffRamp.setTargetValue (enabled ? 1.0f : 0.0f);

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // The peak estimates depend on the input alone: worked out first, several samples at a
    // time, a stretch at once; only the gain and the delay go one sample after the other.
    constexpr int stretch = 64;
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        // The two samples before the stretch, then the stretch, per side.
        float xL[stretch + 2];
        float xR[stretch + 2];
        float peaks[stretch];
        xL[0] = history[1];
        xL[1] = history[0];
        xR[0] = history[3];
        xR[1] = history[2];
        for (int i = 0; i < n; ++i)
        {
            xL[i + 2] = builtin::finiteOrZero (left[start + i]);
            xR[i + 2] = right != nullptr ? builtin::finiteOrZero (right[start + i]) : xL[i + 2];
        }
        for (int i = 0; i < n; ++i)
            peaks[i] = std::max (estimateInterSamplePeak (1.0f, xL[i], xL[i + 1], xL[i + 2]),
                                 estimateInterSamplePeak (1.0f, xR[i], xR[i + 1], xR[i + 2]));
        // history: previous left, left before it, previous right, right before it.
        history = { xL[n + 1], xL[n], xR[n + 1], xR[n] };

        for (int i = 0; i < n; ++i)
        {
            const auto peak = peaks[i];
            const auto target = peak > ceiling ? ceiling / peak : 1.0f;
            if (gain > target)
            {
                gain = target;
                hold = lookahead;
            }
            else if (hold > 0)
            {
                --hold;
            }
            else
            {
                gain += (target - gain) * release;
            }

            delay.push (xL[i + 2], xR[i + 2]);
            const auto delayed = delay.readDelayed (lookahead);

            // The gain was set for the loudest estimate, but the sample leaving the delay is
            // checked on its own as well, so nothing above the ceiling gets through.
            const auto loudest = std::max (std::abs (delayed.left), std::abs (delayed.right));
            const auto safeGain = loudest > ceiling ? std::min (ceiling / loudest, gain) : gain;

            const auto w = onOffRamp.getNextValue();
            auto outL = delayed.left + (delayed.left * safeGain - delayed.left) * w;
            auto outR = delayed.right + (delayed.right * safeGain - delayed.right) * w;
            if (w >= 1.0f)
            {
                // The gain division can round one step above the ceiling.
                outL = std::clamp (outL, -ceiling, ceiling);
                outR = std::clamp (outR, -ceiling, ceiling);
            }

            left[start + i] = outL;
            if (right != nullptr)
                right[start + i] = outR;
        }
    }
}

} // namespace zarvo
