/*
 * Each processRotarySpeaker call splits one stereo sample into a low and a high band and sends
 * each through a short delay whose length and gain follow a turning rotor. Speeds glide toward
 * targets set by letter A, the speeds drive the phases, and the phases drive the four taps. All
 * four rings share one write position, which moves once at the end of the call. Prepare must have
 * sized the rings, or the input passes through unchanged.
 */
#include "effects/kernels/modulation/RotarySpeakerKernel.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void resetRotarySpeakerState (RotarySpeakerState& state, double sampleRate) noexcept
{
    for (auto* ring : { &state.hornLeft, &state.hornRight, &state.drumLeft, &state.drumRight })
        std::fill (ring->begin(), ring->end(), 0.0f);
    state.writePosition = 0;
    state.hornPhase = state.drumPhase = 0.0;
    state.sampleRate = sampleRate;
    state.hornSpeed = state.drumSpeed = 0.0f;
    state.firstLeft = state.firstRight = state.secondLeft = state.secondRight = 0.0f;
    // No real rate is 0, so the next process call recomputes the coefficients.
    state.coefficientRate = 0.0;
}

void prepareRotarySpeakerState (RotarySpeakerState& state, double sampleRate)
{
    // 441 samples at 44.1 kHz. The minimum of 1 keeps the rings from being empty at very low
    // rates.
    const auto length = static_cast<std::size_t> (std::max (1, static_cast<int> (0.01 * sampleRate)));
    for (auto* ring : { &state.hornLeft, &state.hornRight, &state.drumLeft, &state.drumRight })
        ring->assign (length, 0.0f);
    resetRotarySpeakerState (state, sampleRate);
}

void listRotarySpeakerLongBuffers (RotarySpeakerState& state, LongBufferVisitor& visitor) noexcept
{
    for (auto* ring : { &state.hornLeft, &state.hornRight, &state.drumLeft, &state.drumRight })
        visitor.visit (LongBufferVisitor::allRecords, *ring);
}

// Leaves the write position alone, because the other rings still need it for the same sample; the
// caller advances it after the last tap.
float readRotorTap (RotarySpeakerState& state, std::vector<float>& ring, float x, double delayMs) noexcept
{
    const int length = static_cast<int> (ring.size());
    ring[static_cast<std::size_t> (state.writePosition)] = x;

    float d = static_cast<float> (delayMs * 0.001 * state.sampleRate);
    // Keeps the read point and its cubic neighbours within the ring.
    if (d > static_cast<float> (length - 3))
        d = static_cast<float> (length - 3);
    // Written as a negated test so that NaN also becomes 0, as does the negative limit of a ring
    // shorter than 3 samples.
    if (! (d >= 0.0f))
        d = 0.0f;
    return readRingCubic (ring.data(), length, state.writePosition, d);
}

void processRotarySpeaker (RotarySpeakerState& state, float& left, float& right, float a, float b, float mix) noexcept
{
    // One position indexes all four rings, so they must be equally long.
    const auto size = state.hornLeft.size();
    if (size == 0 || state.hornRight.size() != size || state.drumLeft.size() != size || state.drumRight.size() != size)
        return;

    const double sr = state.sampleRate;
    // The exponentials run only when the rate differs from the one they were computed for, not for
    // each sample.
    if (sr != state.coefficientRate)
    {
        state.coefficientRate = sr;
        state.hornRise = timeConstantCoefficient (0.3f, sr);
        state.hornFall = timeConstantCoefficient (0.7f, sr);
        state.drumRise = timeConstantCoefficient (0.9f, sr);
        state.drumFall = timeConstantCoefficient (2.2f, sr);
        state.crossover = 1.0f - std::exp (-5026.5483f / static_cast<float> (sr)); // 800 Hz
    }

    const float depth = letterFraction (b);
    const float speed = letterFraction (a);

    // At A = 0 both targets are 0 and the rotors coast to a stop.
    const float hornTarget = speed > 0.0f ? 6.2f * speed + 0.8f : 0.0f;
    // Just above A = 0 the drum aims for 0.6 Hz and the horn for 0.8 Hz; at full speed they reach
    // 2 and 7 Hz.
    const float drumTarget = speed > 0.0f ? 1.4f * speed + 0.6f : 0.0f;

    // Rotors speed up faster than they slow down.
    const float hornK = hornTarget > state.hornSpeed ? state.hornRise : state.hornFall;
    // One-pole glide: the step shrinks with the remaining distance, so the speed approaches its
    // target without overshooting.
    state.hornSpeed += hornK * (hornTarget - state.hornSpeed);
    const float drumK = drumTarget > state.drumSpeed ? state.drumRise : state.drumFall;
    state.drumSpeed += drumK * (drumTarget - state.drumSpeed);

    state.hornPhase = wrapCycles (state.hornPhase + static_cast<double> (state.hornSpeed) / sr);
    state.drumPhase = wrapCycles (state.drumPhase + static_cast<double> (state.drumSpeed) / sr);
    const double hornTheta = MathConstants<double>::twoPi * state.hornPhase;
    const double drumTheta = MathConstants<double>::twoPi * state.drumPhase;

    // Two one-poles at 800 Hz: the drum takes the low-passed band, the horn the rest.
    const float c = state.crossover;
    // The second pole takes the first one's new value, so the order of these lines matters.
    state.firstLeft += c * (left - state.firstLeft);
    state.secondLeft += c * (state.firstLeft - state.secondLeft);
    state.firstRight += c * (right - state.firstRight);
    state.secondRight += c * (state.firstRight - state.secondRight);

    const float drumBandLeft = state.secondLeft, drumBandRight = state.secondRight;
    // Taking the high band by subtraction means the two bands add up to the input again before the
    // rotors act on them.
    const float hornBandLeft = left - state.secondLeft, hornBandRight = right - state.secondRight;

    // The ears hear each rotor half a turn apart.
    const double d = static_cast<double> (depth);
    // Half a turn negates a sine, so the right ear needs no second call.
    const double hornSinLeft = std::sin (hornTheta), hornSinRight = -hornSinLeft;
    const double drumSinLeft = std::sin (drumTheta), drumSinRight = -drumSinLeft;

    // Around 0.5 ms the horn swings by at most 0.35 ms, from 0.15 to 0.85 ms, while its gain runs
    // from 0.65 to 1.35. The same sine drives both, so the longest delay coincides with the
    // highest gain.
    const float hornLeft = readRotorTap (state, state.hornLeft, hornBandLeft, 0.35 * d * hornSinLeft + 0.5)
                           * static_cast<float> (1.0 + 0.35 * d * hornSinLeft);
    const float hornRight = readRotorTap (state, state.hornRight, hornBandRight, 0.35 * d * hornSinRight + 0.5)
                            * static_cast<float> (1.0 + 0.35 * d * hornSinRight);
    // The drum moves less: 0.38 to 0.62 ms, with a gain of 0.8 to 1.2.
    const float drumLeft = readRotorTap (state, state.drumLeft, drumBandLeft, 0.12 * d * drumSinLeft + 0.5)
                           * static_cast<float> (1.0 + 0.2 * d * drumSinLeft);
    const float drumRight = readRotorTap (state, state.drumRight, drumBandRight, 0.12 * d * drumSinRight + 0.5)
                            * static_cast<float> (1.0 + 0.2 * d * drumSinRight);

    // Must follow all four taps; moving earlier would put the bands of one sample in different
    // slots.
    advanceRingPosition (state.writePosition, static_cast<std::int32_t> (size));

    const float w = std::clamp (mix, 0.0f, 1.0f);
    // The dry terms need the untouched input, so the outputs are written last.
    left = w * (drumLeft + hornLeft) + (1.0f - w) * left;
    right = w * (drumRight + hornRight) + (1.0f - w) * right;
}

} // namespace zarvo
