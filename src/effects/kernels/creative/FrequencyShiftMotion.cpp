/*
 * Shifts every frequency of each channel by an offset in Hz, inside a damped feedback loop.
 * Motion, pressure and note events set the two offsets, and shiftMotionChannel turns each input
 * into a filtered and a delayed copy that a rotating phase combines. The damped result is both the
 * wet output and what the feedback line stores, so each echo is shifted again. The feedback reads
 * must precede the pushes.
 */
#include "effects/kernels/creative/CreativeKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/creative/CreativeBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
using namespace creative;

float FrequencyShiftMotionState::DampingLaw::get (double fraction, double hostRate) noexcept
{
    // Recomputes the power and coefficient only when the fraction or the rate changes.
    if (! (fraction == letter && hostRate == rate))
    {
        letter = fraction;
        rate = hostRate;
        coefficient = onePoleCoefficient (18000.0 * std::pow (0.09, fraction), hostRate);
    }
    return coefficient;
}

float shiftMotionChannel (FrequencyShiftMotionState& s, float x, std::array<float, 62>& history,
                          std::int32_t& index, double& phase, double shiftHz) noexcept
{
    // Every sample is stored twice, 31 apart, so the 31 newest lie in one run without wraps.
    const auto at = static_cast<std::size_t> (index);
    // At index 30 the writes land on 30 and 61, and newest[-30] is slot 31, so the run stays
    // inside the 62 entries.
    history[at] = x;
    history[at + 31] = x;
    const float* newest = history.data() + at + 31; // newest[-k] is k samples old

    // Only the taps an odd distance from the centre are non-zero; the others would add
    // exact zeros to the sum.
    double q = 0.0;
    for (std::size_t k = 0; k < 31; k += 2)
        q += static_cast<double> (s.taps[k] * newest[-static_cast<std::ptrdiff_t> (k)]);
    // The filter's centre is 15 samples old, so the direct path waits equally long; out of step,
    // the two would no longer cancel the unwanted sideband.
    const double d = newest[-15];

    phase = wrapCycles (phase + shiftHz / s.sampleRate);
    const double angle = MathConstants<double>::twoPi * phase;
    const double y = std::cos (angle) * d - std::sin (angle) * q;
    index = index >= 30 ? 0 : index + 1;
    return static_cast<float> (y);
}

void processFrequencyShiftMotion (FrequencyShiftMotionState& s, float& left, float& right, const EffectSlotParameters& p,
                                  float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;

    const double mot = s.motion.next (p.d, p.c, activity);
    const double centre = (pct (p.a) - 0.5) * 200.0;
    const double motionShift = mot * pct (p.b) * 1200.0;
    const double press = pct (p.g) * static_cast<double> (activity.newestPressure) * 350.0;
    // A note start wins over a release when both flags are set.
    const double direction = activity.noteStarted ? 1.0 : (activity.allReleased ? -1.0 : 0.0);
    const double jump = pct (p.h) * direction * 240.0;
    const double feedback = pct (p.f) * 0.6;
    const double opposition = pct (p.e);

    const double shiftLeft = motionShift + centre + press + jump;
    // Opposition scales the right channel's motion from 1 through 0 at one half to -1, so a motion
    // shift of 100 Hz becomes -100 Hz at full opposition.
    const double shiftRight = (1.0 - 2.0 * opposition) * motionShift + centre - press * 0.35 - jump * 0.5;

    // The unequal loop times, 17 and 19 ms, keep the two channels' echoes from coinciding.
    const auto inLeft = static_cast<float> (dryLeft + feedback * s.feedbackLeft.readCubic (0.017));
    const auto inRight = static_cast<float> (dryRight + feedback * s.feedbackRight.readCubic (0.019));
    const float yLeft = shiftMotionChannel (s, inLeft, s.historyLeft, s.indexLeft, s.phaseLeft, shiftLeft);
    const float yRight = shiftMotionChannel (s, inRight, s.historyRight, s.indexRight, s.phaseRight, shiftRight);

    const float a = s.dampingLaw.get (pct (p.i), sampleRate);
    s.dampingLeft += a * (yLeft - s.dampingLeft);
    s.dampingRight += a * (yRight - s.dampingRight);
    s.feedbackLeft.push (s.dampingLeft);
    s.feedbackRight.push (s.dampingRight);

    s.crossfade.apply (dryLeft, dryRight, s.dampingLeft, s.dampingRight, mix, left, right);
}

} // namespace zarvo
