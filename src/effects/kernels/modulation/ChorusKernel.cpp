/*
 * Mixes two to six modulated delay taps per channel into a stereo chorus, one sample per call, in
 * place. processChorus glides the raw letters into the state, derives rate, depth and spreads from
 * the glided values, advances each voice's phase, turns it into a left and a right delay, and
 * reads the taps. Only then does it store the dry input in the rings and blend dry with wet. The
 * rings must be sized by prepareChorusState first; a reset clears them without resizing. Where
 * SSE2 is present, pair helpers carry two voices or two channels per register.
 */
#include "effects/kernels/modulation/ChorusKernel.h"

#include "dsp/MathConstants.h"
#include "dsp/SimdSupport.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

#if ZARVO_SSE2
namespace
{
// readModTapMs of the left and the right ring at once: the index work per channel, the delay
// clamps and the Catmull-Rom arithmetic on a pair, with the very operations of the scalar
// read in each lane (so the same bits).
inline __m128d readTapPair (const float* leftRing, const float* rightRing, int length, int position,
                            double msLeft, double msRight, double sampleRate) noexcept
{
    __m128d d = _mm_mul_pd (_mm_mul_pd (_mm_set_pd (msRight, msLeft), _mm_set1_pd (0.001)), _mm_set1_pd (sampleRate));
    // Operand order matters here: both instructions return their second operand when a NaN is
    // involved, so a NaN passes the minimum and then becomes 1 in the maximum. With a ring of 2880
    // samples the delay stays within 1 to 2877.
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
    // Cubic coefficients in f, fitted so that f = 0 gives p0 and f = 1 gives p1. For a ramp newer,
    // p0, p1, p2 = 1, 2, 3, 4 they come to a3 = 0, a2 = 0, a1 = 1, and the result is 2 + f.
    // Regrouping the terms would change the rounding and break the match with the scalar read.
    const __m128d a3 = _mm_add_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneHalf, p0), _mm_mul_pd (half, newer)),
                                               _mm_mul_pd (oneHalf, p1)),
                                   _mm_mul_pd (half, p2));
    const __m128d a2 = _mm_sub_pd (_mm_add_pd (_mm_sub_pd (newer, _mm_mul_pd (_mm_set1_pd (2.5), p0)),
                                               _mm_mul_pd (_mm_set1_pd (2.0), p1)),
                                   _mm_mul_pd (half, p2));
    const __m128d a1 = _mm_sub_pd (_mm_mul_pd (half, p1), _mm_mul_pd (half, newer));
    return _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (a3, f), a2), f), a1), f), p0);
}

// sinCosRadians of two angles at once with the very operations of the scalar series in each
// lane (the quadrant's low bits come from the shifted sum, as the integer conversion would
// give them). Angles the scalar form hands to the library are done one at a time by it.
inline void sinCosPair (__m128d x, __m128d& sine, __m128d& cosine) noexcept
{
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
    // A NaN compares false and takes this branch too. One lane out of range sends both through the
    // scalar form.
    if (_mm_movemask_pd (_mm_cmplt_pd (magnitude, _mm_set1_pd (1.0e9))) != 3)
    {
        double in[2], s[2], c[2];
        _mm_storeu_pd (in, x);
        sinCosRadians (in[0], s[0], c[0]);
        sinCosRadians (in[1], s[1], c[1]);
        sine = _mm_loadu_pd (s);
        cosine = _mm_loadu_pd (c);
        return;
    }
    // At this magnitude neighbouring doubles are 1 apart, so the addition rounds x × 2/π to a
    // whole quadrant and leaves its low bits at the bottom of the mantissa. For x = 3: 1.91 rounds
    // to 2, r = 3 − π ≈ −0.1416, and both signs flip, giving sine 0.1411 and cosine −0.9900.
    // Algebraic simplification of the add and subtract would destroy this.
    const __m128d shift = _mm_set1_pd (6755399441055744.0);
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (0.6366197723675814)), shift);
    const __m128d quadrant = _mm_sub_pd (shifted, shift);
    // π/2 is subtracted in two parts, since a single rounded product would lose low bits of r when
    // the quadrant is large.
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (quadrant, _mm_set1_pd (1.5707963267341256))),
                                  _mm_mul_pd (quadrant, _mm_set1_pd (6.077100506506192e-11)));
    const __m128d z = _mm_mul_pd (r, r);
    const auto step = [z] (__m128d acc, double next) noexcept { return _mm_add_pd (_mm_mul_pd (acc, z), _mm_set1_pd (next)); };
    __m128d ps = _mm_set1_pd (-1.0 / 1307674368000.0);
    ps = step (ps, 1.0 / 6227020800.0);
    ps = step (ps, -1.0 / 39916800.0);
    ps = step (ps, 1.0 / 362880.0);
    ps = step (ps, -1.0 / 5040.0);
    ps = step (ps, 1.0 / 120.0);
    ps = step (ps, -1.0 / 6.0);
    const __m128d s = _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, z), ps));
    __m128d pc = _mm_set1_pd (1.0 / 20922789888000.0);
    pc = step (pc, -1.0 / 87178291200.0);
    pc = step (pc, 1.0 / 479001600.0);
    pc = step (pc, -1.0 / 3628800.0);
    pc = step (pc, 1.0 / 40320.0);
    pc = step (pc, -1.0 / 720.0);
    pc = step (pc, 1.0 / 24.0);
    const __m128d c = _mm_add_pd (_mm_sub_pd (_mm_set1_pd (1.0), _mm_mul_pd (_mm_set1_pd (0.5), z)),
                                  _mm_mul_pd (_mm_mul_pd (z, z), pc));

    // Odd quadrants swap the two series; quadrants 2 and 3 negate the sine, 1 and 2 the cosine.
    const __m128i bits = _mm_castpd_si128 (shifted);
    // SSE2 has no 64-bit integer compare, so only the low half of each lane is tested for bit 0;
    // the shuffle then copies that answer over the whole lane to make a full mask.
    const __m128i odd32 = _mm_cmpeq_epi32 (_mm_and_si128 (bits, _mm_set_epi32 (0, 1, 0, 1)), _mm_set_epi32 (0, 1, 0, 1));
    const __m128d odd = _mm_castsi128_pd (_mm_shuffle_epi32 (odd32, _MM_SHUFFLE (2, 2, 0, 0)));
    const __m128d first = _mm_or_pd (_mm_and_pd (odd, c), _mm_andnot_pd (odd, s));
    const __m128d second = _mm_or_pd (_mm_and_pd (odd, s), _mm_andnot_pd (odd, c));
    const __m128d signBit = _mm_set1_pd (-0.0);
    // The shifts bring bit 1 and bit 0 to the sign position, where the mask drops everything else.
    // Negative quadrants work as well: −1 ends in binary 11 and so acts as quadrant 3.
    const __m128i bit1AtSign = _mm_slli_epi64 (bits, 62);
    const __m128i bit0AtSign = _mm_slli_epi64 (bits, 63);
    sine = _mm_xor_pd (first, _mm_and_pd (_mm_castsi128_pd (bit1AtSign), signBit));
    cosine = _mm_xor_pd (second, _mm_and_pd (_mm_castsi128_pd (_mm_xor_si128 (bit0AtSign, bit1AtSign)), signBit));
}
} // namespace
#endif

namespace
{
using Letters = EffectSlotParameters;
// Pairs each glided field with the raw letter it follows. Letter h is absent because processChorus
// reads it directly as a waveform switch. Another gliding letter needs an entry here, a larger
// count and a start value in resetChorus.
constexpr GlidingLetters<ChorusState, 7> chorusLetters { { { { &ChorusState::smoothA, &Letters::a },
                                                             { &ChorusState::smoothB, &Letters::b },
                                                             { &ChorusState::smoothC, &Letters::c },
                                                             { &ChorusState::smoothD, &Letters::d },
                                                             { &ChorusState::smoothE, &Letters::e },
                                                             { &ChorusState::smoothF, &Letters::f },
                                                             { &ChorusState::smoothG, &Letters::g } } } };
} // namespace

// The cached voice count, voice layout and blend gains are left alone: they depend only on their
// inputs, so they stay valid over a reset. The start values repeat the field defaults of
// ChorusState and have to change together with them.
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

// Ring lengths stay as they are, so a higher rate shortens the time they hold: 2880 samples are 60
// ms at 48 kHz but 30 ms at 96 kHz, and longer delays would then be clamped. A new rate therefore
// calls for prepareChorusState.
void resetChorusState (ChorusState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    resetChorus (state);
}

void prepareChorusState (ChorusState& state, double sampleRate)
{
    // With letter fractions from 0 to 1 the longest delay asked for is 30 + 6 + 1.33 ms (base,
    // depth, spread of the last of six voices), well inside 60 ms. The floor of 1 keeps the rings
    // from being empty.
    const auto length = static_cast<std::size_t> (std::max (1, static_cast<int> (0.06 * sampleRate)));
    state.leftRing.assign (length, 0.0f);
    state.rightRing.assign (length, 0.0f);
    resetChorusState (state, sampleRate);
}

void listChorusLongBuffers (ChorusState& state, LongBufferVisitor& visitor) noexcept
{
    visitor.visit (LongBufferVisitor::allRecords, state.leftRing);
    visitor.visit (LongBufferVisitor::allRecords, state.rightRing);
}

int chorusVoiceCount (float smoothedC) noexcept
{
    // A fraction of 0.375 gives 1.5, which rounds to 2 and makes 4 voices; 0.625 gives 2.5, which
    // also rounds to 2 and makes 4.
    return std::clamp (roundHalfToEven (static_cast<double> (letterFraction (smoothedC) * 4.0f)) + 2, 2, 6);
}

void processChorus (ChorusState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    // Unprepared rings leave the input untouched and no control moves.
    if (state.leftRing.empty() || state.rightRing.size() != state.leftRing.size())
        return;

    // No adoption on the first call: after a reset the controls glide from the start values.
    const auto k = static_cast<float> (state.smoothing.get (sampleRate, [] (double fs) { return timeConstantCoefficient (0.03f, fs); }));
    // Has to run before the laws below, which read the glided fields.
    chorusLetters.glide (state, p, k);

    // Exponential from 0.05 Hz to 5 Hz; the middle of the letter gives 0.5 Hz.
    const double rate = state.rate.get (static_cast<double> (letterFraction (state.smoothA)),
                                        [] (double x) { return 0.05 * std::pow (100.0, x); });
    // Written as a negated equality so that the initial NaN counts as a change and the first call
    // computes the count.
    if (! (state.smoothC == state.voiceCountLetter))
    {
        state.voiceCountLetter = state.smoothC;
        state.voiceCount = chorusVoiceCount (state.smoothC);
    }
    const int voices = state.voiceCount;
    const double base = static_cast<double> (letterFraction (state.smoothD)) * 22.0 + 8.0;
    const double depth = static_cast<double> (letterFraction (state.smoothB)) * 6.0;
    const double stereo = static_cast<double> (letterFraction (state.smoothE)) * MathConstants<double>::pi;
    const double voiceSpread = static_cast<double> (letterFraction (state.smoothF)) * 4.0;
    const double rateSpread = static_cast<double> (letterFraction (state.smoothG)) * 0.08;
    const bool triangle = p.h >= 50.0f;
    // The right channel's sine is the left one turned by the stereo angle.
    const double stereoCos = state.stereoCos.get (stereo, [] (double x) { return std::cos (x); });
    const double stereoSin = state.stereoSin.get (stereo, [] (double x) { return std::sin (x); });

    // Starts at its peak: 1 at angle 0, 0 at π/2, −1 at π. The floor accepts an angle of any
    // number of turns, so the sums passed in need no wrapping.
    const auto triangleAt = [] (double theta) noexcept
    {
        const double x = theta / MathConstants<double>::twoPi;
        return 4.0 * std::abs (x - std::floor (x) - 0.5) - 1.0;
    };

    // The initial 0 never equals a real count, so the first call fills the tables. Running phases
    // are kept when the count changes.
    if (state.layoutVoices != voices)
    {
        state.layoutVoices = voices;
        state.voiceRoot = std::sqrt (static_cast<double> (voices));
        for (int i = 0; i < voices; ++i)
        {
            // With 4 voices f runs 0, 0.25, 0.5, 0.75, the rate weights are 0.3, −0.475, 0.65,
            // −0.825, and the spread weights go from −0.5 to 0.25.
            const double f = static_cast<double> (i) / static_cast<double> (voices);
            const auto v = static_cast<std::size_t> (i);
            state.voiceAngle[v] = MathConstants<double>::twoPi * f;
            // Alternating rate offsets make neighbouring voices drift apart.
            state.voiceRateWeight[v] = (i % 2 == 0 ? 1.0 : -1.0) * (0.7 * f + 0.3);
            state.voiceSpreadWeight[v] = f - 0.5;
        }
    }

    const int length = static_cast<int> (state.leftRing.size());
    const float* const leftRing = state.leftRing.data();
    const float* const rightRing = state.rightRing.data();
    const std::int32_t position = state.writePosition;
    const double step = MathConstants<double>::twoPi * rate / sampleRate;

    // First every voice's phase and both delays, then the taps: the LFO work of all voices
    // is independent, so it runs two voices at a time where SSE2 is there.
    std::array<double, 6> delayLeft {}, delayRight {};
#if ZARVO_SSE2
    // Only the sine runs in pairs. The else ahead of the #endif makes the scalar loop the triangle
    // branch here, while without SSE2 that loop serves both waveforms.
    if (! triangle)
    {
        const __m128d twoPiPair = _mm_set1_pd (MathConstants<double>::twoPi);
        for (int i = 0; i < voices; i += 2)
        {
            const auto v = static_cast<std::size_t> (i);
            const __m128d increment = _mm_mul_pd (_mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (_mm_set1_pd (rateSpread), _mm_loadu_pd (&state.voiceRateWeight[v]))),
                                                  _mm_set1_pd (step));
            __m128d phase = _mm_add_pd (_mm_loadu_pd (&state.voicePhases[v]), increment);
            phase = _mm_sub_pd (phase, _mm_and_pd (_mm_cmpgt_pd (phase, twoPiPair), twoPiPair)); // wrapPhaseOnce
            if (i + 1 < voices)
                _mm_storeu_pd (&state.voicePhases[v], phase);
            else
                _mm_storel_pd (&state.voicePhases[v], phase); // the lane past the last voice keeps its phase

            __m128d s, c;
            sinCosPair (_mm_add_pd (_mm_loadu_pd (&state.voiceAngle[v]), phase), s, c);
            // sin(x + φ) = sin x · cos φ + cos x · sin φ, which spares a second sine per voice.
            const __m128d lfoRight = _mm_add_pd (_mm_mul_pd (s, _mm_set1_pd (stereoCos)), _mm_mul_pd (c, _mm_set1_pd (stereoSin)));
            const __m128d offset = _mm_add_pd (_mm_mul_pd (_mm_loadu_pd (&state.voiceSpreadWeight[v]), _mm_set1_pd (voiceSpread)),
                                               _mm_set1_pd (base));
            const __m128d half = _mm_set1_pd (0.5), depthPair = _mm_set1_pd (depth);
            // The LFO is mapped to 0…1, so modulation only lengthens the delay: offset 16.8 ms and
            // depth 3 ms sweep 16.8 to 19.8 ms. With an odd count the upper lane lands in an entry
            // the tap loop does not read.
            _mm_storeu_pd (&delayLeft[v], _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (half, s), half), depthPair), offset));
            _mm_storeu_pd (&delayRight[v], _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (half, lfoRight), half), depthPair), offset));
        }
    }
    else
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
            // A triangle cannot be turned by the angle formula, so the right channel is evaluated
            // at its own angle.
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
        delayLeft[v] = (0.5 * lfoLeft + 0.5) * depth + offset;
        delayRight[v] = (0.5 * lfoRight + 0.5) * depth + offset;
    }

    float wetLeft, wetRight;
#if ZARVO_SSE2
    __m128d sums = _mm_setzero_pd();
    for (int i = 0; i < voices; ++i)
    {
        const auto v = static_cast<std::size_t> (i);
        sums = _mm_add_pd (sums, readTapPair (leftRing, rightRing, length, position, delayLeft[v], delayRight[v], sampleRate));
    }
    // Dividing by √n holds the level of uncorrelated voices about even as their count changes; 4
    // voices are halved.
    const __m128 wet = _mm_cvtpd_ps (_mm_div_pd (sums, _mm_set1_pd (state.voiceRoot)));
    wetLeft = _mm_cvtss_f32 (wet);
    wetRight = _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, _MM_SHUFFLE (1, 1, 1, 1)));
#else
    double sumLeft = 0.0, sumRight = 0.0;
    for (int i = 0; i < voices; ++i)
    {
        const auto v = static_cast<std::size_t> (i);
        sumLeft += readModTapMs (leftRing, length, position, delayLeft[v], sampleRate);
        sumRight += readModTapMs (rightRing, length, position, delayRight[v], sampleRate);
    }
    wetLeft = static_cast<float> (sumLeft / state.voiceRoot);
    wetRight = static_cast<float> (sumRight / state.voiceRoot);
#endif

    // The write follows all reads, and precedes the blend because that overwrites left and right.
    // Only dry input enters the rings, so there is no feedback.
    const auto at = static_cast<std::size_t> (state.writePosition);
    state.leftRing[at] = left;
    state.rightRing[at] = right;
    advanceRingPosition (state.writePosition, length);

    // equalPowerCrossfade with its gains kept while the mix stands still.
    if (! (mix == state.blendMix))
    {
        state.blendMix = mix;
        // A quarter turn over the mix range: 0.5 gives both gains about 0.707, and their squares
        // sum to 1.
        const float a = std::clamp (mix, 0.0f, 1.0f) * 1.5707964f;
        state.blendDry = std::cos (a);
        state.blendWet = std::sin (a);
    }
    left = state.blendWet * wetLeft + state.blendDry * left;
    right = state.blendWet * wetRight + state.blendDry * right;
}

} // namespace zarvo
