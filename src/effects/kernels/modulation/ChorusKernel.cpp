#include "effects/kernels/modulation/ChorusKernel.h"

#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define ZARVO_CHORUS_SSE2 1
 #include <emmintrin.h>
#else
 #define ZARVO_CHORUS_SSE2 0
#endif

namespace zarvo
{

#if ZARVO_CHORUS_SSE2
namespace
{
// readModTapMs of the left and the right ring at once: the index work per channel, the delay
// clamps and the Catmull-Rom arithmetic on a pair, with the very operations of the scalar
// read in each lane (so the same bits).
inline __m128d readTapPair (const float* leftRing, const float* rightRing, int length, int position,
                            double msLeft, double msRight, double sampleRate) noexcept
{
    __m128d d = _mm_mul_pd (_mm_mul_pd (_mm_set_pd (msRight, msLeft), _mm_set1_pd (0.001)), _mm_set1_pd (sampleRate));
    d = _mm_min_pd (_mm_set1_pd (static_cast<double> (length - 3)), d); // d > top: top (NaN stays)
    d = _mm_max_pd (d, _mm_set1_pd (1.0));                              // not d ≥ 1: 1 (NaN too)
    const __m128i whole = _mm_cvttpd_epi32 (d); // d ≥ 1, so truncation is the integer part
    const __m128d f = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));

    const auto taps = [length, position] (const float* ring, int w, float* out) noexcept
    {
        const auto at = ringCubicIndices (length, position, w);
        out[0] = ring[at.base];
        out[1] = ring[at.newer];
        out[2] = ring[at.older];
        out[3] = ring[at.oldest];
    };
    float l[4], r[4];
    taps (leftRing, _mm_cvtsi128_si32 (whole), l);
    taps (rightRing, _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1)), r);
    const __m128d p0 = _mm_set_pd (r[0], l[0]);
    const __m128d newer = _mm_set_pd (r[1], l[1]);
    const __m128d p1 = _mm_set_pd (r[2], l[2]);
    const __m128d p2 = _mm_set_pd (r[3], l[3]);

    const __m128d half = _mm_set1_pd (0.5), oneHalf = _mm_set1_pd (1.5);
    const __m128d a3 = _mm_add_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneHalf, p0), _mm_mul_pd (half, newer)),
                                               _mm_mul_pd (oneHalf, p1)),
                                   _mm_mul_pd (half, p2));
    const __m128d a2 = _mm_sub_pd (_mm_add_pd (_mm_sub_pd (newer, _mm_mul_pd (_mm_set1_pd (2.5), p0)),
                                               _mm_mul_pd (_mm_set1_pd (2.0), p1)),
                                   _mm_mul_pd (half, p2));
    const __m128d a1 = _mm_sub_pd (_mm_mul_pd (half, p1), _mm_mul_pd (half, newer));
    return _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (a3, f), a2), f), a1), f), p0);
}
} // namespace
#endif

void resetChorus (ChorusState& state) noexcept
{
    std::fill (state.leftRing.begin(), state.leftRing.end(), 0.0f);
    std::fill (state.rightRing.begin(), state.rightRing.end(), 0.0f);
    state.writePosition = 0;
    state.voicePhases.fill (0.0);
    state.smoothA = 50.0f;
    state.smoothB = 50.0f;
    state.smoothC = 50.0f;
    state.smoothD = 40.0f;
    state.smoothE = 70.0f;
    state.smoothF = 50.0f;
    state.smoothG = 20.0f;
}

void resetChorusState (ChorusState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    resetChorus (state);
}

void prepareChorusState (ChorusState& state, double sampleRate)
{
    const auto length = static_cast<std::size_t> (std::max (1, static_cast<int> (0.06 * sampleRate)));
    state.leftRing.assign (length, 0.0f);
    state.rightRing.assign (length, 0.0f);
    resetChorusState (state, sampleRate);
}

int chorusVoiceCount (float smoothedC) noexcept
{
    return std::clamp (roundHalfToEven (static_cast<double> (letterFraction (smoothedC) * 4.0f)) + 2, 2, 6);
}

void processChorus (ChorusState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    if (state.leftRing.empty() || state.rightRing.size() != state.leftRing.size())
        return;

    // No adoption on the first call: after a reset the controls glide from the start values.
    const auto k = static_cast<float> (state.smoothing.get (sampleRate, [] (double fs) { return timeConstantCoefficient (0.03f, fs); }));
    state.smoothA += k * (p.a - state.smoothA);
    state.smoothB += k * (p.b - state.smoothB);
    state.smoothC += k * (p.c - state.smoothC);
    state.smoothD += k * (p.d - state.smoothD);
    state.smoothE += k * (p.e - state.smoothE);
    state.smoothF += k * (p.f - state.smoothF);
    state.smoothG += k * (p.g - state.smoothG);

    const double rate = state.rate.get (static_cast<double> (letterFraction (state.smoothA)),
                                        [] (double x) { return 0.05 * std::pow (100.0, x); });
    const int voices = chorusVoiceCount (state.smoothC);
    const double base = static_cast<double> (letterFraction (state.smoothD)) * 22.0 + 8.0;
    const double depth = static_cast<double> (letterFraction (state.smoothB)) * 6.0;
    const double stereo = static_cast<double> (letterFraction (state.smoothE)) * pi;
    const double voiceSpread = static_cast<double> (letterFraction (state.smoothF)) * 4.0;
    const double rateSpread = static_cast<double> (letterFraction (state.smoothG)) * 0.08;
    const bool triangle = p.h >= 50.0f;
    // The right channel's sine is the left one turned by the stereo angle.
    const double stereoCos = state.stereoCos.get (stereo, [] (double x) { return std::cos (x); });
    const double stereoSin = state.stereoSin.get (stereo, [] (double x) { return std::sin (x); });

    const auto triangleAt = [] (double theta) noexcept
    {
        const double x = theta / twoPi;
        return 4.0 * std::abs (x - std::floor (x) - 0.5) - 1.0;
    };

    if (state.layoutVoices != voices)
    {
        state.layoutVoices = voices;
        for (int i = 0; i < voices; ++i)
        {
            const double f = static_cast<double> (i) / static_cast<double> (voices);
            const auto v = static_cast<std::size_t> (i);
            state.voiceAngle[v] = twoPi * f;
            // Alternating rate offsets make neighbouring voices drift apart.
            state.voiceRateWeight[v] = (i % 2 == 0 ? 1.0 : -1.0) * (0.7 * f + 0.3);
            state.voiceSpreadWeight[v] = f - 0.5;
        }
    }

    const int length = static_cast<int> (state.leftRing.size());
    const float* const leftRing = state.leftRing.data();
    const float* const rightRing = state.rightRing.data();
    const std::int32_t position = state.writePosition;
    const double step = twoPi * rate / sampleRate;
    double sumLeft = 0.0, sumRight = 0.0;
#if ZARVO_CHORUS_SSE2
    __m128d sums = _mm_setzero_pd();
#endif
    for (int i = 0; i < voices; ++i)
    {
        const auto v = static_cast<std::size_t> (i);
        auto& phase = state.voicePhases[v];
        phase += (1.0 + rateSpread * state.voiceRateWeight[v]) * step;
        wrapPhaseOnce (phase);

        const double thetaLeft = state.voiceAngle[v] + phase;
        const double offset = state.voiceSpreadWeight[v] * voiceSpread + base;
        double lfoLeft, lfoRight;
        if (triangle)
        {
            lfoLeft = triangleAt (thetaLeft);
            lfoRight = triangleAt (thetaLeft + stereo);
        }
        else
        {
            double s, c;
            sinCosRadians (thetaLeft, s, c);
            lfoLeft = s;
            lfoRight = s * stereoCos + c * stereoSin;
        }
        const double delayLeft = (0.5 * lfoLeft + 0.5) * depth + offset;
        const double delayRight = (0.5 * lfoRight + 0.5) * depth + offset;

#if ZARVO_CHORUS_SSE2
        sums = _mm_add_pd (sums, readTapPair (leftRing, rightRing, length, position, delayLeft, delayRight, sampleRate));
#else
        sumLeft += readModTapMs (leftRing, length, position, delayLeft, sampleRate);
        sumRight += readModTapMs (rightRing, length, position, delayRight, sampleRate);
#endif
    }
#if ZARVO_CHORUS_SSE2
    _mm_storel_pd (&sumLeft, sums);
    _mm_storeh_pd (&sumRight, sums);
#endif

    const double root = std::sqrt (static_cast<double> (voices));
    const auto wetLeft = static_cast<float> (sumLeft / root);
    const auto wetRight = static_cast<float> (sumRight / root);

    const auto at = static_cast<std::size_t> (state.writePosition);
    state.leftRing[at] = left;
    state.rightRing[at] = right;
    advanceRingPosition (state.writePosition, length);

    equalPowerCrossfade (left, right, wetLeft, wetRight, mix, left, right);
}

} // namespace zarvo
