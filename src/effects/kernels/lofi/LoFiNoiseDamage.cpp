/*
 * Adds media noise to the signal or damages it: tape hiss and hum, record crackle, tape dropouts
 * and repeated fragments. Each process function handles one stereo sample, draws its random events
 * from generators in its own state and ends with output gain and dry blend. Draws come in sequence
 * from those generators, so adding, removing or reordering one changes what follows. The glitch
 * functions also share a circular capture buffer, which prepareGlitchHoldState must size before
 * processGlitchHold can do more than leave its input alone.
 */
#include "effects/kernels/lofi/LoFiKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/lofi/LoFiLaws.h"

namespace zarvo
{

using namespace lofi;

namespace
{

// Wraps with one subtraction, so the increment must not be negative or exceed a full turn.
inline void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= MathConstants<double>::twoPi)
        phase -= MathConstants<double>::twoPi;
}
} // namespace

void processTapeNoise (TapeNoiseState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryLeft = left, dryRight = right;

    const float peak = std::max (std::abs (dryLeft), std::abs (dryRight));
    s.follower += smoothingCoefficient (peak > s.follower ? 0.008f : 0.12f, sampleRate) * (peak - s.follower);

    // Floors of −90, −96 and −96 dB: even at zero the tape is never silent.
    const float hissLevel = gainFromDecibels (fractionF (p.a) * 54.0f - 90.0f);
    const float humLevel = gainFromDecibels (fractionF (p.b) * 56.0f - 96.0f);
    const float rumbleLevel = gainFromDecibels (fractionF (p.c) * 52.0f - 96.0f);

    const float noiseLeft = bipolarDraw (s.generator1);
    const float noiseRight = bipolarDraw (s.generator2);

    // Hiss: the noise minus its low band (a high-pass near 900 Hz), coloured by D.
    const float low = lowPassCoefficient (900.0f, sampleRate);
    // These must move before the hiss filters below, which subtract them from the same noise draw.
    s.noiseLowPassLeft += low * (noiseLeft - s.noiseLowPassLeft);
    s.noiseLowPassRight += low * (noiseRight - s.noiseLowPassRight);
    const float colour = lowPassCoefficient (fractionF (p.d) * 14500.0f + 2500.0f, sampleRate);
    s.hissLeft += colour * (noiseLeft - s.noiseLowPassLeft - s.hissLeft);
    s.hissRight += colour * (noiseRight - s.noiseLowPassRight - s.hissRight);

    advancePhase (s.humPhase, MathConstants<double>::twoPi * 50.0 / sampleRate);
    const float hum = (static_cast<float> (std::sin (2.0 * s.humPhase)) * 0.28f + static_cast<float> (std::sin (s.humPhase))) * humLevel;

    s.rumble += lowPassCoefficient (75.0f, sampleRate) * (bipolarDraw (s.generator3) - s.rumble);
    const float rumble = s.rumble * rumbleLevel;

    const double movement = fraction (p.e);
    advancePhase (s.movementPhase, (movement * 1.4 + 0.15) * MathConstants<double>::twoPi / sampleRate);
    const float wobble = static_cast<float> (std::sin (s.movementPhase)) * static_cast<float> (movement) * 0.18f + 1.0f;

    const float follow = fractionF (p.h);
    // H makes the noise follow the music, and the follower counts as full from 0.2. With H at 50
    // and a follower of 0.1, f is 0.5 * 0.5 + 0.5 = 0.75.
    const float f = follow * std::clamp (s.follower * 5.0f, 0.0f, 1.0f) + (1.0f - follow);

    const float stereo = fractionF (p.g);
    const float mid = (s.hissLeft + s.hissRight) * 0.5f * (1.0f - stereo);
    const float tapeLeft = (stereo * s.hissLeft + mid) * hissLevel * wobble + hum;
    const float tapeRight = (stereo * s.hissRight + mid) * hissLevel * wobble + hum;

    const float g = gainFromDecibels (fractionF (p.f) * 6.0f - 3.0f);
    const float m = mixAmount (mix);
    // The dry input is part of the wet signal, so a full mix still carries the music, and the gain
    // applies to both.
    left = wetDry (g * ((tapeLeft + rumble) * f + dryLeft), dryLeft, m);
    right = wetDry (g * ((tapeRight + rumble) * f + dryRight), dryRight, m);
}

void processVinylCrackle (VinylCrackleState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryLeft = left, dryRight = right;

    const float crackle = fractionF (p.b);
    const float pops = fractionF (p.c);
    const float surfaceLevel = gainFromDecibels (fractionF (p.a) * 56.0f - 92.0f);
    // Chances are per sample, so events per second grow with the rate: at 44100 Hz and full
    // letters, about 198 crackles, 10 pops and 529 dust ticks.
    const float crackleChance = crackle * 0.0045f;
    const float popChance = pops * 0.00022f;
    const float dustChance = fractionF (p.e) * 0.012f;

    // Per channel, in this order of draws: surface, crackle test and impulse, dust test and
    // impulse. The channels' generators are independent, so their crackle is uncorrelated.
    auto channelNoise = [&] (std::uint32_t& generator, float& crackleState)
    {
        const float surface = bipolarDraw (generator) * surfaceLevel;
        if (unitDraw (generator) < crackleChance)
            crackleState += (crackle * 0.25f + 0.05f) * bipolarDraw (generator);
        if (unitDraw (generator) < dustChance)
            crackleState += bipolarDraw (generator) * 0.025f;
        return surface;
    };
    const float surfaceLeft = channelNoise (s.generatorLeft, s.crackleLeft);
    const float surfaceRight = channelNoise (s.generatorRight, s.crackleRight);

    // A new pop overwrites the tail of the old one instead of adding to it, as crackle does, and
    // both channels share it.
    if (unitDraw (s.popGenerator) < popChance)
        s.pop = (pops * 0.55f + 0.25f) * bipolarDraw (s.popGenerator);

    // The decay follows the impulses, so a fresh click enters the mix at 90 % of its size. Crackle
    // halves in about 7 samples and a pop in about 46, at any rate.
    s.crackleLeft *= 0.9f;
    s.crackleRight *= 0.9f;
    s.pop *= 0.985f;

    const float rumbleLevel = gainFromDecibels (fractionF (p.d) * 58.0f - 96.0f);
    s.rumble += lowPassCoefficient (65.0f, sampleRate) * (bipolarDraw (s.rumbleGenerator) - s.rumble);
    const float rumble = s.rumble * rumbleLevel;

    const float stereo = fractionF (p.g);
    const float mid = (surfaceLeft + surfaceRight) * 0.5f * (1.0f - stereo);

    // The age filter dulls the record as a whole, music included.
    const float age = lowPassCoefficient (18000.0f - fractionF (p.h) * 13500.0f, sampleRate);
    s.ageLeft += age * (dryLeft + stereo * surfaceLeft + mid + s.crackleLeft + s.pop + rumble - s.ageLeft);
    s.ageRight += age * (dryRight + stereo * surfaceRight + mid + s.crackleRight + s.pop + rumble - s.ageRight);

    const float g = gainFromDecibels (fractionF (p.f) * 6.0f - 3.0f);
    const float m = mixAmount (mix);
    left = wetDry (g * s.ageLeft, dryLeft, m);
    right = wetDry (g * s.ageRight, dryRight, m);
}

void processTapeDropout (TapeDropoutState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryLeft = left, dryRight = right;

    if (s.remaining < 1)
    {
        const float u = unitDraw (s.generator);
        // The chance per second is divided by the rate, so the rate does not alter the density: A
        // at 0 averages 0.02 starts per second of waiting, A at 100 gives 3.52.
        if (static_cast<double> (u) < (fraction (p.a) * 3.5 + 0.02) / sampleRate)
        {
            const float irregular = bipolarDraw (s.generator);
            // C spans 8 to 428 ms and H varies that by up to 65 %: C at 50 is 218 ms, and with H
            // at 100 a draw of -0.5 gives 0.675 * 218, about 147 ms.
            const float seconds = (fractionF (p.h) * irregular * 0.65f + 1.0f) * (fractionF (p.c) * 420.0f + 8.0f) * 0.001f;
            s.length = std::max (1, static_cast<int> (std::min (seconds * static_cast<float> (sampleRate), 1.0e9f)));
            s.remaining = s.length;
            s.depth = fractionF (p.b) * (unitDraw (s.generator) * 0.35f + 0.65f);
            s.dulling = fractionF (p.d) * (unitDraw (s.generator) * 0.4f + 0.6f);
        }
    }

    float target = 1.0f, dull = 0.0f;
    if (s.remaining > 0)
    {
        // A half-sine over the dropout.
        const float w = std::sin ((1.0f - static_cast<float> (s.remaining) / static_cast<float> (std::max (1, s.length)))
                                  * MathConstants<float>::pi);
        // Counted down after the curve is read, so a dropout enters at zero depth, is deepest
        // halfway and has nearly closed by its last sample.
        --s.remaining;
        dull = w * s.dulling;
        target = 1.0f - w * s.depth;
    }

    // Falls fast, recovers with the Recovery time.
    const float seconds = s.smoothedGain <= target ? fractionF (p.e) * 0.18f + 0.005f : 0.002f;
    // The fall has a 2 ms time constant, the rise 5 to 185 ms depending on E, so a slow recovery
    // can outlast the dropout itself.
    s.smoothedGain += smoothingCoefficient (seconds, sampleRate) * (target - s.smoothedGain);

    const float dulling = lowPassCoefficient (18000.0f - dull * 15500.0f, sampleRate);
    s.dullingLeft += dulling * (dryLeft - s.dullingLeft);
    s.dullingRight += dulling * (dryRight - s.dullingRight);
    float yLeft = s.dullingLeft * s.smoothedGain;
    float yRight = s.dullingRight * s.smoothedGain;

    const double link = fraction (p.g);
    if (link < 0.999)
    {
        // Flutter is at most 1.5 %, with G at 0, and acts between dropouts too. Near full link no
        // draws are made here, so G also changes when later dropouts fall.
        const auto flutter = static_cast<float> (1.0 - link) * 0.015f;
        yLeft *= bipolarDraw (s.generator) * flutter + 1.0f;
        yRight *= bipolarDraw (s.generator) * flutter + 1.0f;
    }

    const float g = gainFromDecibels (fractionF (p.f) * 6.0f - 3.0f);
    const float m = mixAmount (mix);
    left = wetDry (g * yLeft, dryLeft, m);
    right = wetDry (g * yRight, dryRight, m);
}

int glitchCaptureLength (double sampleRate) noexcept
{
    // Leaves room for the furthest reach back: a 250 ms segment shifted by 0.8 of its length
    // starts 450 ms behind the write position.
    return std::max (512, truncateToInt (sampleRate * 0.6));
}

void prepareGlitchHoldState (GlitchHoldState& state, double sampleRate)
{
    const auto n = static_cast<std::size_t> (glitchCaptureLength (sampleRate));
    state.captureLeft.assign (n, 0.0f);
    state.captureRight.assign (n, 0.0f);
    resetGlitchHoldState (state, sampleRate);
}

void resetGlitchHoldState (GlitchHoldState& state, double sampleRate) noexcept
{
    std::fill (state.captureLeft.begin(), state.captureLeft.end(), 0.0f);
    std::fill (state.captureRight.begin(), state.captureRight.end(), 0.0f);
    // The whole buffer has just been zeroed, so no part needs hiding and each mark goes to the
    // end.
    state.leftStaleFrom = static_cast<std::int32_t> (state.captureLeft.size());
    state.rightStaleFrom = static_cast<std::int32_t> (state.captureRight.size());
    state.sampleRate = sampleRate;
    state.writePosition = 0;
    state.active = false;
    state.segmentStart = 0;
    state.segmentLength = 1;
    state.segmentPosition = 0;
    state.remaining = 0;
    state.clockCountdown = 1;
    // Must match the seed in the struct, so that a reset state repeats what a new one plays.
    state.generator = 0x6e2d1ac7u;
}

void startGlitchSegment (GlitchHoldState& s, const EffectSlotParameters& p, double sampleRate) noexcept
{
    const auto n = static_cast<int> (s.captureLeft.size());
    // B runs exponentially from 4 to 250 ms, with 31.6 ms at 50. The clamp needs n of at least 3,
    // which processGlitchHold checks before calling.
    const int length = std::clamp (truncateToInt (std::pow (62.5, fraction (p.b)) * 4.0 * 0.001 * sampleRate), 1, n - 2);
    s.segmentLength = length;

    // Without jitter the segment is the `length` samples just before this one; jitter moves
    // it up to 0.8 lengths either way, reaching back into the previous pass of the buffer.
    const float r = unitDraw (s.generator);
    // At write position 1000, length 400 and E at 100, a draw of 0.25 starts at 1000 - 160 - 400 =
    // 440 and one of 0.75 at 760.
    int start = s.writePosition - truncateToInt (fraction (p.e) * static_cast<double> (2.0f * r - 1.0f) * length * -0.8) - length;
    while (start < 0)
        start += n;
    s.segmentStart = start % n;
    s.segmentPosition = 0;
    s.active = true;
    // Counts samples, not passes: C gives 1 to 16 passes, and 50 gives 8.5, which stops halfway
    // through the ninth.
    s.remaining = std::max (1, truncateToInt ((fraction (p.c) * 15.0 + 1.0) * length));
}

void processGlitchHold (GlitchHoldState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto n = static_cast<int> (s.captureLeft.size());
    if (n < 3 || static_cast<int> (s.captureRight.size()) != n)
        return;

    const float dryLeft = left, dryRight = right;
    // Capture goes on during a repeat. It comes before playback, so a segment that reaches this
    // position finds the current sample.
    writeMarked (s.captureLeft, s.leftStaleFrom, s.writePosition, dryLeft);
    writeMarked (s.captureRight, s.rightStaleFrom, s.writePosition, dryRight);

    if (! s.active)
    {
        if (isOn (p.h))
        {
            // Counts only between segments: a full clock period of plain input follows each one.
            if (--s.clockCountdown <= 0)
            {
                s.clockCountdown = std::max (1, truncateToInt (((1.0 - fraction (p.a)) * 1.4 + 0.08) * sampleRate));
                startGlitchSegment (s, p, sampleRate);
            }
        }
        else if (static_cast<double> (unitDraw (s.generator)) < (fraction (p.a) * 8.0 + 0.02) / sampleRate)
        {
            startGlitchSegment (s, p, sampleRate);
        }
    }

    float outLeft = dryLeft, outRight = dryRight;
    if (s.active)
    {
        // D is looked up on each sample, so switching it within a segment jumps to the mirrored
        // position.
        const int i = isOn (p.d) ? s.segmentLength - 1 - s.segmentPosition : s.segmentPosition;
        int index = (s.segmentStart + i) % n;
        if (index < 0)
            index += n;
        outLeft = heardSample (s.captureLeft, s.leftStaleFrom, index);
        outRight = heardSample (s.captureRight, s.rightStaleFrom, index);
        if (isOn (p.g))
            std::swap (outLeft, outRight);
        // Two counters run together: the position wraps after each pass, while remaining ends the
        // whole repeat, perhaps in the middle of one.
        if (++s.segmentPosition >= s.segmentLength)
            s.segmentPosition = 0;
        if (--s.remaining < 1)
            s.active = false;
    }

    // Advances last, since a segment start is worked out from the position of the current sample.
    if (++s.writePosition >= n)
        s.writePosition = 0;

    // Applies between segments as well, where the wet signal is the input itself.
    const float g = gainFromDecibels (fractionF (p.f) * 6.0f - 3.0f);
    const float m = mixAmount (mix);
    left = wetDry (g * outLeft, dryLeft, m);
    right = wetDry (g * outRight, dryRight, m);
}

} // namespace zarvo
