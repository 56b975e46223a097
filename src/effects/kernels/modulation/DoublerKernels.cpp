/*
 * Doubles a stereo signal by blending each sample with short, slowly moving delayed copies of
 * itself, in three independent ways that share one state struct. Preparing sizes the buffers and
 * finishes with the reset, so positions, phases and stale marks match the new sizes. A process
 * call handles one stereo sample in place: it advances its slow phases, turns the letters into two
 * delays or two pitch shifts, reads the taps and mixes them with the dry input. The classic and
 * tape paths read before they store the input, while the detune path stores it first. The stored
 * signal is the dry input, so nothing is fed back.
 */
#include "effects/kernels/modulation/DoublerKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// The two weights sum to 1, so a mix of 0.25 gives a quarter wet and three quarters dry. A mix
// outside 0 to 1 is held to the nearer end.
float blend (float wet, float dry, float mix) noexcept
{
    const float w = std::clamp (mix, 0.0f, 1.0f);
    return w * wet + (1.0f - w) * dry;
}

// Zeroes a ring in place; all of it is heard again.
void zero (std::vector<float>& ring, std::int32_t& staleFrom) noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    // Reads treat indices from the mark onwards as silence; a mark equal to the size leaves no
    // such index.
    staleFrom = static_cast<std::int32_t> (ring.size());
}
} // namespace

void resetDetuneDoubler (DetuneDoublerState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    zero (state.leftRing, state.leftStaleFrom);
    zero (state.rightRing, state.rightStaleFrom);
    state.leftPosition = state.rightPosition = 0;
    state.leftTapPhase = 0.0;
    // Half a cycle from the left: at the start the left channel's first tap has weight 0 and the
    // right channel's has weight 1.
    state.rightTapPhase = 0.5;
    state.lfoPhase = 0.0;
}

void resetDoublerState (DoublerState& state, double sampleRate) noexcept
{
    auto& classic = state.classic;
    zero (classic.leftRing, classic.leftStaleFrom);
    zero (classic.rightRing, classic.rightStaleFrom);
    classic.writePosition = 0;
    classic.leftPhase = classic.rightPhase = 0.0;
    classic.sampleRate = sampleRate;

    auto& tape = state.tape;
    tape.sampleRate = sampleRate;
    tape.wowPhase = 0.0;
    tape.flutterPhase = 1.2;
    tape.left.clear();
    tape.right.clear();
    // The tape kernel asks its lines for delays in milliseconds without passing a rate, so the
    // lines must carry the current one.
    tape.left.sampleRate = tape.right.sampleRate = sampleRate;
    // The cached tone and saturation norm may stay: the process call drops the tone when its rate
    // changes, and the norm depends only on its key.
    tape.lowPassLeft = tape.lowPassRight = 0.0f;

    resetDetuneDoubler (state.detune, sampleRate);
}

void prepareDoublerState (DoublerState& state, double sampleRate)
{
    // At 44100 Hz this is 2205 samples. The longest classic delay is 8 + 10 + 2 = 20 ms, well
    // inside it, and the floor of 1 keeps the ring from being empty.
    const auto classicLength = static_cast<std::size_t> (std::max (1, static_cast<int> (0.05 * sampleRate)));
    state.classic.leftRing.assign (classicLength, 0.0f);
    state.classic.rightRing.assign (classicLength, 0.0f);

    const int tapeLength = std::max (16, 16 + static_cast<int> (0.09 * sampleRate));
    state.tape.left.setSize (tapeLength, sampleRate);
    state.tape.right.setSize (tapeLength, sampleRate);

    // The widest detune window is 120 ms, so 160 ms leaves room: 7056 samples against 5292 at
    // 44100 Hz.
    const auto detuneLength = static_cast<std::size_t> (std::max (static_cast<int> (0.16 * sampleRate), 512));
    state.detune.leftRing.assign (detuneLength, 0.0f);
    state.detune.rightRing.assign (detuneLength, 0.0f);

    // Must follow the sizing, because the stale marks are taken from the ring sizes.
    resetDoublerState (state, sampleRate);
}

void listDoublerLongBuffers (DoublerState& state, LongBufferVisitor& visitor) noexcept
{
    visitor.visitMarked (LongBufferVisitor::allRecords, state.classic.leftRing, state.classic.leftStaleFrom);
    visitor.visitMarked (LongBufferVisitor::allRecords, state.classic.rightRing, state.classic.rightStaleFrom);
    state.tape.left.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
    state.tape.right.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
    visitor.visitMarked (LongBufferVisitor::allRecords, state.detune.leftRing, state.detune.leftStaleFrom);
    visitor.visitMarked (LongBufferVisitor::allRecords, state.detune.rightRing, state.detune.rightStaleFrom);
}

void processClassicDoubler (ClassicDoublerState& state, float& left, float& right, float a, float b, float mix) noexcept
{
    // One write position and one length serve both rings, so they must match. Otherwise the sample
    // passes through unchanged.
    if (state.leftRing.empty() || state.rightRing.size() != state.leftRing.size())
        return;

    const double sr = state.sampleRate;
    state.leftPhase += MathConstants<double>::twoPi * 0.23 / sr;
    wrapPhaseOnce (state.leftPhase);
    state.rightPhase += MathConstants<double>::twoPi * 0.31 / sr;
    wrapPhaseOnce (state.rightPhase);

    const double wobble = static_cast<double> (letterFraction (b)) * 2.0;
    const double spread = static_cast<double> (letterFraction (a)) * 10.0;
    // The weights 0.3 and 0.7 sum to 1, so the motion stays within ±1 and `wobble` is its peak in
    // milliseconds.
    const double leftMotion = 0.3 * std::sin (1.83 * state.leftPhase + 0.6) + 0.7 * std::sin (state.leftPhase);
    const double rightMotion = 0.3 * std::sin (1.61 * state.rightPhase + 2.1) + 0.7 * std::sin (state.rightPhase);
    // With spread 5 and no wobble the taps sit at 3 and 13 ms. With spread 10 the left would reach
    // -2 ms, so the floor holds it at 1 ms.
    const double delayLeft = std::max (8.0 - spread + leftMotion * wobble, 1.0);
    const double delayRight = std::max (8.0 + spread + rightMotion * wobble, 1.0);

    const int length = static_cast<int> (state.leftRing.size());
    const auto wetLeft = static_cast<float> (readModTapMs (state.leftRing.data(), length, state.writePosition, delayLeft, sr, state.leftStaleFrom));
    const auto wetRight = static_cast<float> (readModTapMs (state.rightRing.data(), length, state.writePosition, delayRight, sr, state.rightStaleFrom));

    writeMarked (state.leftRing, state.leftStaleFrom, state.writePosition, left);
    writeMarked (state.rightRing, state.rightStaleFrom, state.writePosition, right);
    // Advances once, after both channels have been read and written at the same position.
    advanceRingPosition (state.writePosition, length);

    left = blend (wetLeft, left, mix);
    right = blend (wetRight, right, mix);
}

void processTapeDoubler (TapeDoublerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    const double d = static_cast<double> (letterFraction (p.d));
    const double e = static_cast<double> (letterFraction (p.e));
    const double f = static_cast<double> (letterFraction (p.f));

    // E both speeds up and deepens the wow: 0.17 Hz at amount 0.7 when E is 0, 0.34 Hz at amount 1
    // when E is full.
    state.wowPhase += (e * 0.17 + 0.17) * MathConstants<double>::twoPi / sampleRate;
    wrapPhaseFully (state.wowPhase);
    state.flutterPhase += (f * 3.0 + 3.5) * MathConstants<double>::twoPi / sampleRate;
    wrapPhaseFully (state.flutterPhase);

    const double spread = static_cast<double> (letterFraction (p.a)) * 10.0;
    const double wobble = static_cast<double> (letterFraction (p.b)) * 1.8;
    const double wowAmount = e * 0.3 + 0.7;

    // Flutter adds at most 0.16 to a wow of at most 1, so the delay swings by up to 1.16 × 1.8,
    // about 2.1 ms. At F = 0 there is no flutter.
    const double rightMotion = 0.16 * f * std::sin (0.91 * state.flutterPhase + 2.0) + wowAmount * std::sin (1.07 * state.wowPhase + 1.4);
    const double leftMotion = 0.16 * f * std::sin (state.flutterPhase) + wowAmount * std::sin (state.wowPhase);
    const double delayRight = std::max (10.0 + spread + rightMotion * wobble, 1.0);
    const double delayLeft = std::max (10.0 - spread + leftMotion * wobble, 1.0);

    const float wetLeft = state.left.readCubicMs (delayLeft);
    const float wetRight = state.right.readCubicMs (delayRight);

    // The tone cache is keyed by D alone, but the coefficient also depends on the rate. Without
    // this clearing, a new rate would go on using the old coefficient.
    if (sampleRate != state.coefficientRate)
    {
        state.coefficientRate = sampleRate;
        state.tone = CachedLaw {};
    }
    const auto a = static_cast<float> (state.tone.get (d, [sampleRate] (double x)
    {
        // The cutoff falls from 14500 Hz at D = 0 to 2900 Hz at full D. The upper clamp keeps it
        // below half the sample rate: at 22050 Hz it stops at 9922.5 Hz.
        const double fc = std::clamp (14500.0 * std::pow (0.2, x), 20.0, 0.45 * sampleRate);
        return static_cast<double> (cutoffCoefficient (static_cast<float> (fc), sampleRate));
    }));
    state.lowPassLeft += a * (wetLeft - state.lowPassLeft);
    state.lowPassRight += a * (wetRight - state.lowPassRight);

    // Always saturates, even at D = 0 (k = 1); the filter states keep the clean values.
    const float k = letterFraction (p.d) * 0.85f + 1.0f;
    const auto norm = static_cast<float> (state.saturationNorm.get (static_cast<double> (k), [] (double x)
    {
        return static_cast<double> (std::tanh (static_cast<float> (x)));
    }));
    // Dividing by tanh(k) maps an input of 1 back to 1, while quiet signals gain about k /
    // tanh(k), or 1.31 at k = 1. Since k is at least 1, the divisor cannot be zero.
    const float valueLeft = std::tanh (state.lowPassLeft * k) / norm;
    const float valueRight = std::tanh (state.lowPassRight * k) / norm;

    state.left.push (left);
    state.right.push (right);

    left = blend (valueLeft, left, mix);
    right = blend (valueRight, right, mix);
}

float detuneTapPair (DetuneDoublerState& state, const std::vector<float>& ring, int position, double& tapPhase, double cents,
                     double windowMs, std::int32_t heardTo) noexcept
{
    const int ringLength = static_cast<int> (ring.size());
    // The window stays four samples short of the ring, which bounds the delay when a ring is
    // small. The ring must hold more than four samples, since this length is a divisor below.
    const double length = std::min (windowMs * 0.001 * state.sampleRate, static_cast<double> (ringLength - 4));

    // A positive shift makes the phase fall: the delay shortens and the pitch rises.
    tapPhase = wrapCycles (tapPhase + (1.0 - std::exp2 (cents / 1200.0)) / length);

    // The second tap is half a cycle on, so its raised-cosine weight is the first one's
    // complement.
    const double second = wrapCycles (tapPhase + 0.5);
    // The weight is 0 at phase 0, just where the first tap jumps between no delay and the full
    // window, so the jump is not heard. The second tap jumps at phase 0.5, where its own weight is
    // 0.
    const double weight = 0.5 - 0.5 * std::cos (MathConstants<double>::twoPi * tapPhase);
    // Delay is phase times length, so the length cancels out of the pitch: at +12 cents the delay
    // shrinks by about 0.007 samples per sample, and the tap reads 1.007 times as fast.
    const double first = readRingCubic (ring.data(), ringLength, position, tapPhase * length, heardTo);
    const double other = readRingCubic (ring.data(), ringLength, position, second * length, heardTo);
    return static_cast<float> (weight * first + (1.0 - weight) * other);
}

void processDetuneDoubler (DetuneDoublerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    // Eight samples leave at least four for the window that `detuneTapPair` divides by.
    if (state.leftRing.size() < 8 || state.rightRing.size() != state.leftRing.size())
        return;

    // Written first: the newest tap position (delay 0) is the current input.
    writeMarked (state.leftRing, state.leftStaleFrom, state.leftPosition, left);
    writeMarked (state.rightRing, state.rightStaleFrom, state.rightPosition, right);

    const double spread = static_cast<double> (letterFraction (p.a)) * 18.0 + 1.0;
    const double wobble = static_cast<double> (letterFraction (p.b)) * 3.0;
    const double base = (static_cast<double> (letterFraction (p.d)) - 0.5) * 6.0;
    const double window = static_cast<double> (letterFraction (p.e)) * 90.0 + 30.0;
    const double asymmetry = static_cast<double> (letterFraction (p.f)) * 4.0;

    state.lfoPhase += MathConstants<double>::twoPi * 0.19 / sampleRate;
    wrapPhaseFully (state.lfoPhase);
    const double w = std::sin (state.lfoPhase) * wobble;

    // The slow sine moves the two sides in opposite directions. With spread 10 and base, wobble
    // and asymmetry at 0, the shifts are -5 and +5 cents; asymmetry raises only the right.
    const double centsLeft = base - spread / 2.0 + w;
    const double centsRight = base + spread / 2.0 - w + asymmetry;

    const float wetLeft = detuneTapPair (state, state.leftRing, state.leftPosition, state.leftTapPhase, centsLeft, window, state.leftStaleFrom);
    const float wetRight = detuneTapPair (state, state.rightRing, state.rightPosition, state.rightTapPhase, centsRight, window, state.rightStaleFrom);

    // Moves on only after the taps are read, because they measure their delay from the sample just
    // written.
    advanceRingPosition (state.leftPosition, static_cast<std::int32_t> (state.leftRing.size()));
    advanceRingPosition (state.rightPosition, static_cast<std::int32_t> (state.rightRing.size()));

    left = blend (wetLeft, left, mix);
    right = blend (wetRight, right, mix);
}

} // namespace zarvo
