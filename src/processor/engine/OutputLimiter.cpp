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

    for (int i = 0; i < numSamples; ++i)
    {
        const auto xL = builtin::finiteOrZero (left[i]);
        const auto xR = right != nullptr ? builtin::finiteOrZero (right[i]) : xL;

        // history: previous left, left before it, previous right, right before it.
        const auto peak = std::max (estimateInterSamplePeak (1.0f, history[1], history[0], xL),
                                    estimateInterSamplePeak (1.0f, history[3], history[2], xR));
        history = { xL, history[0], xR, history[2] };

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

        delay.push (xL, xR);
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

        left[i] = outL;
        if (right != nullptr)
            right[i] = outR;
    }
}

} // namespace zarvo
