/*
 * Derives the limiter's timing from the sample rate and clears its running state; reset keeps the
 * timing and the on/off ramp.
 */
#include "processor/OutputLimiter.h"

#include "processor/Rounding.h"

#include <cmath>

namespace zarvo
{

void OutputLimiter::prepare (double sampleRate, bool enabled)
{
    rate = juce::jmax (sampleRate, 1.0);
    lookahead = juce::jmax (1, roundHalfEven (rate * 0.001));
    delay.prepare (rate, delaySeconds);
    // At 48000 Hz this is 1 - exp(-1 / 4800), about 0.00021.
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

} // namespace zarvo
