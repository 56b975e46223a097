/*
 * Runs one of five peak limiters on a stereo sample in place, chosen by the model number in the
 * shared state. Each scales the input, derives a gain from the resulting level, smooths that gain
 * across calls, clamps the wet signal to a ceiling and blends it with the untouched input. Two of
 * them detect on the incoming sample but apply the gain to a delayed one. For these, prepare sizes
 * the buffers, and reset restores the starting values.
 */
#include "effects/kernels/dynamics/LimiterKernels.h"

#include "effects/kernels/dynamics/DynamicsMath.h"

namespace zarvo
{

float softKneeLimiterGain (float ceiling, float kneeDb, float level) noexcept
{
    if (! (level > 1.0e-6f))
        return 1.0f;
    const float hard = level > ceiling ? ceiling / level : 1.0f;
    if (kneeDb <= 0.001f)
        return hard;

    const float levelDb = dynamicsLevelDb (level);
    const float start = dynamicsLevelDb (ceiling) - kneeDb;
    if (levelDb <= start)
        return 1.0f;
    const float t = std::clamp ((levelDb - start) / kneeDb, 0.0f, 1.0f);
    return 1.0f + (hard - 1.0f) * t * t;
}

namespace
{
inline float ceilingGain (float percent) noexcept { return dynamicsDbToGain (clampPercent (percent) * 0.12f - 12.0f); }
inline float trimGain (float percent) noexcept { return dynamicsDbToGain (clampPercent (percent) * 0.06f - 3.0f); }
inline float inputGainOf (float percent) noexcept { return dynamicsDbToGain (clampPercent (percent) * 0.24f); }

// Truncates to whole samples but never to 0: 0.1 ms at 48000 Hz is 4.8 and gives 4, while at 8000
// Hz 0.8 is raised to 1.
inline int lookaheadSamples (float ms, double rate) noexcept
{
    return std::max (static_cast<int> (static_cast<double> (ms) * 0.001 * rate), 1);
}

// Share of the remaining gap kept per sample, the complement of followerCoefficient, so callers
// step by 1 minus this value. The two are not interchangeable.
inline float releaseFactor (float seconds, double rate) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (std::max (static_cast<double> (seconds), 1.0e-6) * std::max (rate, 1.0))));
}

inline float hardTarget (float ceiling, float level) noexcept
{
    return level > ceiling ? ceiling / level : 1.0f;
}

// Per-channel detector: link 0 hears the own channel, 1 the louder of both.
inline void linkedDetectors (float link, float left, float right, float& dL, float& dR) noexcept
{
    const float louder = std::max (std::abs (left), std::abs (right));
    dL = (1.0f - link) * std::abs (left) + link * louder;
    dR = (1.0f - link) * std::abs (right) + link * louder;
}

// A lower target is taken at once; a higher one is approached with the release factor.
inline void instantAttack (float& gain, float target, float release) noexcept
{
    if (target < gain)
        gain = target;
    else
        gain += (1.0f - release) * (target - gain);
}

// The gain stays frozen while the counter runs, and each further drop reloads it. A target equal
// to the gain also counts down, so the hold is timed from the last drop of the gain, not from the
// end of the peak.
inline void instantAttackWithHold (float& gain, int& hold, float target, float release, int holdSamples) noexcept
{
    if (target < gain)
    {
        gain = target;
        hold = holdSamples;
    }
    else if (hold > 0)
        --hold;
    else
        gain += (1.0f - release) * (target - gain);
}

inline float blendWith (float limited, float input, float m) noexcept
{
    return m * limited + (1.0f - m) * input;
}
} // namespace

void SafetyLimiterState::processSample (float& left, float& right, float a, float b, float mix) noexcept
{
    const float ceiling = ceilingGain (a);
    const float inputGain = inputGainOf (b);
    const float xL = left * inputGain;
    const float xR = right * inputGain;

    const float target = hardTarget (ceiling, std::max (std::abs (xL), std::abs (xR)));
    // The 0.5 ms attack is not instant, so the start of a sudden peak can still exceed the ceiling
    // after the gain; the clamp below cuts it off.
    const double time = gain > target ? 0.0005 : 0.08;
    gain += followerCoefficient (time, sampleRate) * (target - gain);

    const float m = wetShare (mix);
    left = blendWith (std::clamp (gain * xL, -ceiling, ceiling), left, m);
    right = blendWith (std::clamp (gain * xR, -ceiling, ceiling), right, m);
}

void BrickwallLimiterState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float ceiling = ceilingGain (p.a);
    const float inputGain = inputGainOf (p.b);
    const float lookaheadMs = clampPercent (p.c) * 0.099f + 0.1f;
    const float release = releaseFactor (clampPercent (p.d) * 0.00485f + 0.015f, rate);
    const float link = percentFraction (p.e);
    const float knee = clampPercent (p.g) * 0.03f;
    const int holdSamples = static_cast<int> (static_cast<double> (clampPercent (p.h) * 0.0001f) * rate);
    const float trim = trimGain (p.i);

    const float xL = left * inputGain;
    const float xR = right * inputGain;
    buffer.push (xL, xR);

    // The detectors read the sample just pushed, while the gain is applied to an older one, so the
    // gain can already be down when a peak leaves the buffer. If the hold is shorter than the
    // lookahead, the gain may have begun to rise by then, and the clamp limits what remains.
    float dL, dR;
    linkedDetectors (link, xL, xR, dL, dR);
    instantAttackWithHold (gainL, holdL, softKneeLimiterGain (ceiling, knee, dL), release, holdSamples);
    instantAttackWithHold (gainR, holdR, softKneeLimiterGain (ceiling, knee, dR), release, holdSamples);

    const auto delayed = buffer.readDelayed (lookaheadSamples (lookaheadMs, rate));
    const float m = wetShare (mix);
    // Trim sits inside the clamp, so raising it cannot lift the wet part above the ceiling. The
    // dry part is neither scaled by the gains nor clamped.
    left = blendWith (std::clamp (gainL * delayed.left * trim, -ceiling, ceiling), left, m);
    right = blendWith (std::clamp (gainR * delayed.right * trim, -ceiling, ceiling), right, m);
}

void TruePeakLimiterState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float ceiling = dynamicsDbToGain (clampPercent (p.a) * 0.12f - 12.0f - clampPercent (p.h) * 0.015f);
    const float inputGain = inputGainOf (p.b);
    const float lookaheadMs = clampPercent (p.c) * 0.078f + 0.2f;
    const float release = releaseFactor (clampPercent (p.d) * 0.0048f + 0.02f, rate);
    const float link = percentFraction (p.e);
    const float amount = percentFraction (p.g);
    const float trim = trimGain (p.i);

    const float xL = left * inputGain;
    const float xR = right * inputGain;
    // The estimates must read the history before it shifts, and older must take previous before
    // previous takes the new sample, or the oldest value is lost. The history holds samples after
    // the input gain, on the same scale as the ceiling.
    const float estL = estimateInterSamplePeak (amount, olderL, previousL, xL);
    const float estR = estimateInterSamplePeak (amount, olderR, previousR, xR);
    olderL = previousL;
    olderR = previousR;
    previousL = xL;
    previousR = xR;
    buffer.push (xL, xR);

    float dL, dR;
    linkedDetectors (link, estL, estR, dL, dR);
    instantAttack (gainL, hardTarget (ceiling, dL), release);
    instantAttack (gainR, hardTarget (ceiling, dR), release);

    const auto delayed = buffer.readDelayed (lookaheadSamples (lookaheadMs, rate));
    const float m = wetShare (mix);
    left = blendWith (std::clamp (gainL * delayed.left * trim, -ceiling, ceiling), left, m);
    right = blendWith (std::clamp (gainR * delayed.right * trim, -ceiling, ceiling), right, m);
}

void SoftClipLimiterState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float ceiling = ceilingGain (p.a);
    const float inputGain = inputGainOf (p.b);
    const float compression = clampPercent (p.c) * 0.0065f + 0.35f;
    const float release = releaseFactor (clampPercent (p.d) * 0.0049f + 0.01f, rate);
    const float softness = clampPercent (p.e) * 0.034f + 0.6f;
    const float amount = percentFraction (p.g);
    const float link = percentFraction (p.h);
    const float trim = trimGain (p.i);

    const float xL = left * inputGain;
    const float xR = right * inputGain;
    float dL, dR;
    linkedDetectors (link, xL, xR, dL, dR);

    const float attack = followerCoefficient (0.00025, rate);
    // Compression is the share of the full cut that is applied. With ceiling 0.5, detector 1.0 and
    // compression 0.35 the target is 0.825 rather than 0.5, which leaves the excess to the
    // clipper.
    auto ride = [&] (float& gain, float d) noexcept
    {
        const float target = d > ceiling && d > 1.0e-6f ? (ceiling / d - 1.0f) * compression + 1.0f : 1.0f;
        gain += (gain > target ? attack : 1.0f - release) * (target - gain);
    };
    ride (gainL, dL);
    ride (gainR, dR);

    const float tanhSoftness = std::tanh (softness);
    auto clip = [&] (float gain, float x) noexcept
    {
        const float u = gain * x / std::max (ceiling, 1.0e-6f);
        // Dividing by tanhSoftness maps u = 1 to the ceiling at any softness, and a softness of at
        // least 0.6 keeps the divisor away from 0. Beyond u = 1 the curve overshoots, hence the
        // clamp. Trim comes after it, so the wet peak is bounded by ceiling times trim.
        const float y = ceiling * (amount * std::tanh (softness * u) / tanhSoftness + (1.0f - amount) * u);
        return trim * std::clamp (y, -ceiling, ceiling);
    };

    const float m = wetShare (mix);
    left = blendWith (clip (gainL, xL), left, m);
    right = blendWith (clip (gainR, xR), right, m);
}

void MaximizerState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float ceiling = ceilingGain (p.a);
    const float drive = dynamicsDbToGain (clampPercent (p.b) * 0.18f);
    const float density = clampPercent (p.c) * 0.18f - 24.0f;
    const float release = releaseFactor (clampPercent (p.d) * 0.0048f + 0.02f, rate);
    const float punch = percentFraction (p.e);
    const float speed = clampPercent (p.g) * 0.0048f + 0.02f;
    const float link = percentFraction (p.h);
    const float trim = trimGain (p.i);

    float xL = left * drive;
    float xR = right * drive;
    // Measured before autoGain is applied, so the automatic gain does not feed back into its own
    // level reading.
    meanSquare += followerCoefficient (std::max (speed, 1.0e-6f), rate) * ((xL * xL + xR * xR) * 0.5f - meanSquare);
    const float rms = std::sqrt (std::max (meanSquare, 0.0f));

    const bool audible = rms > 1.0e-6f;
    // Near silence the gain heads for 1; dividing by a tiny rms would instead drive it to the
    // upper bound of 4.
    const float needed = audible ? std::clamp (dynamicsDbToGain (density) / rms, 0.5f, 4.0f) : 1.0f;
    const float crest = audible ? std::clamp (std::max (std::abs (xL), std::abs (xR)) / rms, 1.0f, 8.0f) : 1.0f;
    // Peaky material gets less gain: with needed 4, crest 8 and punch 1 the divisor is 2.12 and
    // the target about 1.89. Punch 0 leaves needed unchanged.
    const float autoTarget = needed / ((crest - 1.0f) * punch * 0.16f + 1.0f);
    autoGain += followerCoefficient (std::max (punch * 0.08f + 0.01f, 1.0e-6f), rate) * (autoTarget - autoGain);
    xL *= autoGain;
    xR *= autoGain;

    float dL, dR;
    linkedDetectors (link, xL, xR, dL, dR);
    instantAttack (gainL, hardTarget (ceiling, dL), release);
    instantAttack (gainR, hardTarget (ceiling, dR), release);

    const float m = wetShare (mix);
    left = blendWith (trim * std::clamp (gainL * xL, -ceiling, ceiling), left, m);
    right = blendWith (trim * std::clamp (gainR * xR, -ceiling, ceiling), right, m);
}

void LimiterFamilyState::prepare (double rate)
{
    brickwall.buffer.prepare (rate, bufferSeconds);
    truePeak.buffer.prepare (rate, bufferSeconds);
    reset (rate);
}

void LimiterFamilyState::reset (double rate) noexcept
{
    sampleRate = rate;
    // Braces fill the members in declaration order, so reordering a struct's fields changes which
    // value lands where. The two buffered models are set member by member instead, which keeps
    // their sized buffers.
    safety = { rate, 1.0f };

    brickwall.sampleRate = rate;
    brickwall.buffer.clear();
    brickwall.gainL = brickwall.gainR = 1.0f;
    brickwall.holdL = brickwall.holdR = 0;

    truePeak.sampleRate = rate;
    truePeak.buffer.clear();
    truePeak.gainL = truePeak.gainR = 1.0f;
    truePeak.previousL = truePeak.previousR = truePeak.olderL = truePeak.olderR = 0.0f;

    softClip = { rate, 1.0f, 1.0f };
    maximizer = { rate, 0.0f, 1.0f, 1.0f, 1.0f };
}

void processSafetyLimiter (LimiterState& state, float& left, float& right, float a, float b, float mix) noexcept
{
    state.safety.processSample (left, right, a, b, mix);
}

void processLimiter (LimiterState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept
{
    switch (state.model)
    {
        // Safety gets no rate argument and runs at the one stored by the last reset. Only the
        // selected model advances; the others keep their gains and buffers as they were.
        case 0:  state.safety.processSample (left, right, parameters.a, parameters.b, mix); return;
        case 1:  state.brickwall.processSample (left, right, parameters, mix, sampleRate); return;
        case 2:  state.truePeak.processSample (left, right, parameters, mix, sampleRate); return;
        case 3:  state.softClip.processSample (left, right, parameters, mix, sampleRate); return;
        default: state.maximizer.processSample (left, right, parameters, mix, sampleRate); return;
    }
}

} // namespace zarvo
