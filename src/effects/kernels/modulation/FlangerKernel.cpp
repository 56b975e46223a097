/*
 * Mixes a stereo signal with a copy whose delay is swept by a slow oscillator, and feeds part of
 * that copy back into the delay rings. Preparing sizes the rings and then resets them. Each
 * process call glides the letters, advances the oscillator, reads both taps, stores input plus
 * damped feedback and finally blends the output. The rings share one write position, so they must
 * be equally long.
 */
#include "effects/kernels/modulation/FlangerKernel.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// +1 at phase 0, like the sine's peak a quarter cycle later.
double flangerTriangle (double phase) noexcept
{
    // Subtracting the floor accepts a phase beyond one turn, so the caller can add the stereo
    // offset without wrapping. Fractions 0, 0.25 and 0.5 give 1, 0 and -1.
    const double x = phase / MathConstants<double>::twoPi;
    return 4.0 * std::abs (x - std::floor (x) - 0.5) - 1.0;
}
} // namespace

namespace
{
using Letters = EffectSlotParameters;
// F is left out because it is a switch, compared with 50 directly, not a value to glide.
constexpr GlidingLetters<FlangerState, 6> flangerLetters { { { { &FlangerState::smoothA, &Letters::a },
                                                               { &FlangerState::smoothB, &Letters::b },
                                                               { &FlangerState::smoothC, &Letters::c },
                                                               { &FlangerState::smoothD, &Letters::d },
                                                               { &FlangerState::smoothE, &Letters::e },
                                                               { &FlangerState::smoothG, &Letters::g } } } };
} // namespace

void resetFlanger (FlangerState& state, double sampleRate) noexcept
{
    std::fill (state.leftRing.begin(), state.leftRing.end(), 0.0f);
    std::fill (state.rightRing.begin(), state.rightRing.end(), 0.0f);
    state.writePosition = 0;
    state.lfoPhase = 0.0;
    state.sampleRate = sampleRate;
    state.smoothA = state.smoothB = state.smoothC = state.smoothD = state.smoothE = 50.0f;
    state.smoothG = 0.0f;
    state.dampLeft = state.dampRight = 0.0;
    // Makes the next processed sample take its letters at once, replacing the start values above
    // before they are used.
    state.started = false;
}

void prepareFlangerState (FlangerState& state, double sampleRate)
{
    // The longest delay is 10 + 8 = 18 ms, so 50 ms is ample.
    const auto length = static_cast<std::size_t> (std::max (static_cast<int> (0.05 * sampleRate), 1));
    state.leftRing.assign (length, 0.0f);
    state.rightRing.assign (length, 0.0f);
    resetFlanger (state, sampleRate);
}

void listFlangerLongBuffers (FlangerState& state, LongBufferVisitor& visitor) noexcept
{
    visitor.visit (LongBufferVisitor::allRecords, state.leftRing);
    visitor.visit (LongBufferVisitor::allRecords, state.rightRing);
}

void processFlanger (FlangerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    if (state.leftRing.empty() || state.rightRing.size() != state.leftRing.size())
        return;

    if (! state.started)
    {
        flangerLetters.adopt (state, p);
        state.started = true;
    }

    const auto k = static_cast<float> (state.smoothing.get (sampleRate, [] (double fs) { return timeConstantCoefficient (0.03f, fs); }));
    flangerLetters.glide (state, p, k);

    // The exponential law spreads slow and fast rates evenly over the control: 0.03 Hz at 0, about
    // 0.49 Hz halfway and 8 Hz at the top.
    const double rate = state.rate.get (static_cast<double> (letterFraction (state.smoothA)),
                                        [] (double x) { return 0.03 * std::pow (266.67, x); });
    state.lfoPhase += MathConstants<double>::twoPi * rate / sampleRate;
    wrapPhaseOnce (state.lfoPhase);

    const double manual = static_cast<double> (letterFraction (state.smoothD)) * 9.9 + 0.1;
    const double depth = static_cast<double> (letterFraction (state.smoothB)) * 8.0;
    // Runs from -0.95 to 0.95, negative below 50. Staying under 1 in size lets the echoes die
    // away.
    const float feedback = (clampPercent (state.smoothC) - 50.0f) * 0.019f;
    const double offset = static_cast<double> (letterFraction (state.smoothE)) * MathConstants<double>::pi;

    double lfoLeft, lfoRight;
    if (p.f >= 50.0f)
    {
        lfoLeft = flangerTriangle (state.lfoPhase);
        lfoRight = flangerTriangle (state.lfoPhase + offset);
    }
    else
    {
        lfoLeft = std::sin (state.lfoPhase);
        lfoRight = std::sin (state.lfoPhase + offset);
    }

    // The oscillator is moved to 0 to 1, so depth only adds to the manual delay: 5 ms manual and 4
    // ms depth sweep from 5 to 9 ms.
    const double delayLeft = (0.5 * lfoLeft + 0.5) * depth + manual;
    const double delayRight = (0.5 * lfoRight + 0.5) * depth + manual;

    const int length = static_cast<int> (state.leftRing.size());
    const double wetLeft = readModTapMs (state.leftRing.data(), length, state.writePosition, delayLeft, sampleRate);
    const double wetRight = readModTapMs (state.rightRing.data(), length, state.writePosition, delayRight, sampleRate);

    // Damping shapes only what is fed back; the output keeps the bright read.
    const double c = 1.0 - static_cast<double> (letterFraction (state.smoothG) * 0.9f);
    // With G at 0, c is 1 and the memory equals the read, so nothing is dulled. At full G, c is
    // 0.1 and the memory follows slowly.
    state.dampLeft += (wetLeft - state.dampLeft) * c;
    state.dampRight += (wetRight - state.dampRight) * c;

    const auto at = static_cast<std::size_t> (state.writePosition);
    // `left` and `right` still hold the dry input here; the blend must come after this store.
    state.leftRing[at] = static_cast<float> (state.dampLeft) * feedback + left;
    state.rightRing[at] = static_cast<float> (state.dampRight) * feedback + right;
    advanceRingPosition (state.writePosition, length);

    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = w * static_cast<float> (wetLeft) + (1.0f - w) * left;
    right = w * static_cast<float> (wetRight) + (1.0f - w) * right;
}

} // namespace zarvo
