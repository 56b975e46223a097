#pragma once

// Signal blocks shared by the drive and tone kernels: oversampled shaper stages (one per drive
// model), the static waveshaper curve, the output-compensation law and a one-pole high-pass.
// Everything here is audio-thread safe and keeps no memory beyond the state handed to it.

#include "effects/engine/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace zarvo
{

// The oversampling frame's low-pass coefficients are fixed fractions of the oversampled rate,
// so they do not depend on the sample rate: a pole at 0.45 fs at four times the rate (two in
// cascade) and one at 0.42 fs at twice the rate.
inline const float shaperAlpha4x = static_cast<float> (1.0 - std::exp (-twoPi * 0.45 / 4.0));
inline const float shaperAlpha2x = static_cast<float> (1.0 - std::exp (-twoPi * 0.42 / 2.0));

// Memory of one oversampled shaper stage. Four-times stages use lowPass[0], [1] (first and
// second pole) for the left channel and [2], [3] for the right; two-times stages use [0] for
// the left and [1] for the right.
struct OversampledShaperStage
{
    double sampleRate = 44100.0;
    float previousLeft = 0.0f;
    float previousRight = 0.0f;
    std::array<float, 4> lowPass {};

    void reset (double rate) noexcept
    {
        sampleRate = rate;
        previousLeft = previousRight = 0.0f;
        lowPass.fill (0.0f);
    }
};

struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

// Linear interpolation up from the previous input, the curve on every sub-sample, one or two
// one-poles at the high rate and the last filter state kept: no decimation filter, on purpose,
// as the drive sound depends on this exact frame. curve (x, channel) gets channel 0 or 1.
template <int subSamples, typename Curve>
StereoSample runOversampledFrame (OversampledShaperStage& stage, float left, float right, Curve&& curve) noexcept
{
    static_assert (subSamples == 2 || subSamples == 4);
    const float inputs[2] { left, right };
    float* const previous[2] { &stage.previousLeft, &stage.previousRight };
    float outputs[2] {};

    for (int channel = 0; channel < 2; ++channel)
    {
        const float in = inputs[channel];
        const float prev = *previous[channel];
        const float step = in - prev;
        if constexpr (subSamples == 4)
        {
            const float alpha = shaperAlpha4x;
            float s1 = stage.lowPass[static_cast<std::size_t> (2 * channel)];
            float s2 = stage.lowPass[static_cast<std::size_t> (2 * channel + 1)];
            const float xs[4] { prev + step * 0.25f, prev + step * 0.5f, prev + step * 0.75f, in };
            for (float x : xs)
            {
                const float y = curve (x, channel);
                s1 += (y - s1) * alpha;
                s2 += (s1 - s2) * alpha;
            }
            stage.lowPass[static_cast<std::size_t> (2 * channel)] = s1;
            stage.lowPass[static_cast<std::size_t> (2 * channel + 1)] = s2;
            outputs[channel] = s2;
        }
        else
        {
            const float alpha = shaperAlpha2x;
            float s = stage.lowPass[static_cast<std::size_t> (channel)];
            const float xs[2] { prev + step * 0.5f, in };
            for (float x : xs)
                s += (curve (x, channel) - s) * alpha;
            stage.lowPass[static_cast<std::size_t> (channel)] = s;
            outputs[channel] = s;
        }
        *previous[channel] = in;
    }
    return { outputs[0], outputs[1] };
}

// Tube Distortion: two tanh stages with the bias offset removed; e even-harmonic amount,
// k curve gain, s sag gain (1 = none), c character.
inline StereoSample shapeTubeDistortion4x (OversampledShaperStage& stage, float left, float right,
                                          float g, float b, float e, float k, float s, float c) noexcept
{
    const float o = b + 0.18f * e;
    const float u = 0.35f * k + 0.75f;
    const float offset1 = std::tanh (k * o);
    const float offset2 = std::tanh (u * 0.35f * o);
    const float drive = g * s;
    const float blend2 = 0.65f + 0.15f * c;
    const float blend1 = 0.35f - 0.15f * c;
    return runOversampledFrame<4> (stage, left, right, [&] (float x, int) noexcept
    {
        const float y1 = std::tanh (k * (x * drive + o)) - offset1;
        const float y2 = std::tanh (u * (y1 + 0.35f * o)) - offset2;
        return blend2 * y2 + blend1 * y1;
    });
}

// Fuzz: soft/hard blend, a cubic texture fold and a hard ceiling; only part of the bias offset
// is taken out, the kernel's DC blocker removes the rest.
inline StereoSample shapeFuzz4x (OversampledShaperStage& stage, float left, float right,
                                float g, float b, float h, float t) noexcept
{
    const float k = 1.0f + 1.8f * t;
    const float w = 0.1f + 0.35f * t;
    const float a = 1.8f + 2.0f * h;
    const float d = std::clamp (k * b, -1.0f, 1.0f);
    const float offset = 0.35f * d;
    return runOversampledFrame<4> (stage, left, right, [&] (float x, int) noexcept
    {
        const float v = x * g + b;
        const float p = (1.0f - h) * std::tanh (a * v) + h * std::clamp (v, -1.0f, 1.0f);
        const float z = k * (p - w * p * p * p);
        return std::clamp (z, -1.0f, 1.0f) - offset;
    });
}

// Rectifier: mode 1 keeps the positive half, mode 2 the negative half, any other mode folds
// to the magnitude (full-wave). r rectify amount, q asymmetry.
inline StereoSample shapeRectifier4x (OversampledShaperStage& stage, float left, float right,
                                     float g, float b, int mode, float r, float q) noexcept
{
    const float outerGain = 1.0f + 1.5f * r;
    const float straight = (1.0f - 0.7f * q) * (1.0f - r);
    return runOversampledFrame<4> (stage, left, right, [&] (float x, int) noexcept
    {
        const float v = x * g + b;
        const float rectified = mode == 1 ? std::max (v, 0.0f) : (mode == 2 ? std::min (v, 0.0f) : std::abs (v));
        return std::tanh (outerGain * (straight * v + r * rectified));
    });
}

// Triangle fold with period 4 in v·f: identity within ±1 at f = 1, folding back beyond.
// fmod keeps the sign of the dividend, so negative remainders are lifted by one period.
inline float wavefold (float v, float f) noexcept
{
    float p = std::fmod (v * f + 1.0f, 4.0f);
    if (p < 0.0f)
        p += 4.0f;
    return 1.0f - std::abs (p - 2.0f);
}

// Wavefolder: m symmetry offset, f fold gain, sigma softness (sine-rounded folds).
inline StereoSample shapeWavefolder4x (OversampledShaperStage& stage, float left, float right,
                                      float g, float b, float m, float f, float sigma) noexcept
{
    const float offset = 0.3f * wavefold (b + m, f);
    const float shift = b + m;
    return runOversampledFrame<4> (stage, left, right, [&] (float x, int) noexcept
    {
        const float folded = wavefold (x * g + shift, f);
        return sigma * std::sin (1.5707964f * folded) + (1.0f - sigma) * folded - offset;
    });
}

// Tape: the hysteresis memories live with the Tape kernel and follow every sub-sample before
// the curve; h hysteresis amount, s compression gain.
inline StereoSample shapeTape2x (OversampledShaperStage& stage, float left, float right,
                                std::array<float, 2>& memories, float g, float b, float h, float s) noexcept
{
    const float beta = 0.002f + 0.025f * h;
    const float memoryShare = 0.25f * h;
    const float directShare = 1.0f - 0.25f * h;
    const float drive = g * s;
    const float offset = std::tanh (1.4f * b);
    return runOversampledFrame<2> (stage, left, right, [&] (float x, int channel) noexcept
    {
        float& mem = memories[static_cast<std::size_t> (channel)];
        mem += (x - mem) * beta;
        return std::tanh (1.4f * ((memoryShare * mem + directShare * x) * drive + b)) - offset;
    });
}

// Tube Saturation: e even-harmonic amount, blend between the first and the second stage, s sag.
inline StereoSample shapeTubeSaturation2x (OversampledShaperStage& stage, float left, float right,
                                          float g, float b, float e, float blend, float s) noexcept
{
    const float o = b + 0.1f * e;
    const float r = 0.45f * o;
    const float offset1 = std::tanh (1.25f * o);
    const float offset2 = std::tanh (r);
    const float drive = g * s;
    return runOversampledFrame<2> (stage, left, right, [&] (float x, int) noexcept
    {
        const float y1 = std::tanh (1.25f * (x * drive + o)) - offset1;
        const float y2 = std::tanh (1.1f * y1 + r) - offset2;
        return blend * y2 + (1.0f - blend) * y1;
    });
}

// Tube Preamp: c tube drive, blend between the stages, s sag.
inline StereoSample shapeTubePreamp2x (OversampledShaperStage& stage, float left, float right,
                                      float g, float b, float c, float blend, float s) noexcept
{
    const float k = 1.0f + 1.8f * c;
    const float t = 0.9f + 0.8f * c;
    const float u = 0.35f * b;
    const float offset1 = std::tanh (k * b);
    const float offset2 = std::tanh (t * u);
    const float drive = g * s;
    return runOversampledFrame<2> (stage, left, right, [&] (float x, int) noexcept
    {
        const float y1 = std::tanh (k * (x * drive + b)) - offset1;
        const float y2 = std::tanh (t * (y1 + u)) - offset2;
        return blend * y2 + (1.0f - blend) * y1;
    });
}

// Static curve of the Modern Waveshaper: 1 hard clip, 2 diode (negative side saturates at
// −0.7), anything else soft.
inline float shapeDistortionCurve (float v, int mode) noexcept
{
    if (mode == 1)
        return std::clamp (v, -1.0f, 1.0f);
    if (mode == 2)
        return v >= 0.0f ? std::tanh (v) : 0.7f * std::tanh (1.6f * v);
    return std::tanh (v);
}

// A level in dB as a gain; −100 dB or less is silence.
inline float decibelsToGainOrSilence (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

// Takes back the share k of every dB of drive above 6 dB (amount in percent); drive below
// 6 dB raises the level instead.
inline float outputCompensationGain (float driveDb, float amountPercent, float k) noexcept
{
    return decibelsToGainOrSilence (-(driveDb - 6.0f) * k * letterFraction (amountPercent));
}

// Compensation of the Saturation and Amp / Preamp kernels: the share k of the whole drive.
inline float wholeDriveCompensationGain (float driveDb, float amountPercent, float k) noexcept
{
    return decibelsToGainOrSilence (-driveDb * k * letterFraction (amountPercent));
}

// Corner held to 20 Hz .. 0.45 fs, the usual range of the kernels' one-pole filters.
inline float limitCorner (float hz, double sampleRate) noexcept
{
    return std::clamp (hz, 20.0f, 0.45f * static_cast<float> (sampleRate));
}

// DC blockers of the tube-type models sit at 20 Hz unless the rate is so low that 0.45 fs
// falls below 18 Hz.
inline float tubeDcBlockerCorner (double sampleRate) noexcept
{
    const float ceiling = 0.45f * static_cast<float> (sampleRate);
    return ceiling < 18.0f ? ceiling : 20.0f;
}

inline float onePoleHighPass (float& state, float x, float cornerHz, double sampleRate) noexcept
{
    state += cutoffCoefficient (limitCorner (cornerHz, sampleRate), sampleRate) * (x - state);
    return x - state;
}

// The same high-pass with its coefficient already computed (cached by the kernels).
inline float onePoleHighPassWith (float& state, float x, float coefficient) noexcept
{
    state += coefficient * (x - state);
    return x - state;
}

inline float onePoleLowPass (float& state, float x, float coefficient) noexcept
{
    state += coefficient * (x - state);
    return state;
}

// Level follower with separate rising and falling coefficients, 1 − exp(−1 / max(τ·fs, 1)).
inline float followerCoefficient (float seconds, double sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / std::max (seconds * static_cast<float> (sampleRate), 1.0f));
}

inline void followPeak (float& envelope, float peak, float rising, float falling) noexcept
{
    envelope += (peak > envelope ? rising : falling) * (peak - envelope);
}

inline float blendDryWet (float dry, float wet, float m) noexcept
{
    return m * wet + (1.0f - m) * dry;
}

inline float clampedMix (float mix) noexcept
{
    return mix > 0.0f ? std::min (mix, 1.0f) : 0.0f; // NaN reads as 0
}

// Coefficients that depend only on the letters A..I and the rate, recomputed only when one
// of those changes. The cache holds derived values only, so a stale or cleared cache can never
// change the output.
template <typename Coefficients>
struct LetterCache
{
    template <typename Compute>
    const Coefficients& get (const EffectSlotParameters& p, double sampleRate, Compute&& compute) noexcept
    {
        const std::array<float, 9> letters { p.a, p.b, p.c, p.d, p.e, p.f, p.g, p.h, p.i };
        if (! valid || rate != sampleRate || std::memcmp (letters.data(), key.data(), sizeof (key)) != 0)
        {
            key = letters;
            rate = sampleRate;
            value = compute();
            valid = true;
        }
        return value;
    }

    std::array<float, 9> key {};
    double rate = 0.0;
    bool valid = false;
    Coefficients value {};
};

} // namespace zarvo
