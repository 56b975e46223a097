/*
 * Filters one stereo sample at a time through one of six models. In the first four, the controls
 * glide, an envelope taken from the dry input shifts the cutoff percent, and the resulting
 * coefficients drive a stage whose low-pass, band-pass and high-pass outputs are morphed by the
 * mode. The two wah models instead move the centre of a resonant band, by position or by input
 * level, and voice its output through a tanh. Exponentials and tangents are kept in per-model
 * caches keyed by exact values, so changing a law means changing its key as well. The result is
 * always mixed with the untouched input.
 */
#include "effects/kernels/filter/FilterKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
float percent (float letter) noexcept { return clampPercent (letter) * 0.01f; }

// Smoothing coefficient for a time constant; the guarded form keeps it at most 1 at very low rates.
float smoothing (float seconds, double sampleRate) noexcept
{
    // 20 ms at 48 kHz is 960 samples and gives about 0.00104, so 63 percent of a step is covered
    // in 20 ms.
    return 1.0f - std::exp (-1.0f / (seconds * static_cast<float> (sampleRate)));
}

float guardedSmoothing (float seconds, double sampleRate) noexcept
{
    // The time never counts as less than one sample, so the coefficient stays at or below 1 − 1/e,
    // about 0.632.
    return 1.0f - std::exp (-1.0f / std::max (seconds * static_cast<float> (sampleRate), 1.0f));
}

// The 20 ms and 15 ms glide coefficients for the rate, computed once per rate.
const FilterCoefficientCache& glideCoefficients (FilterCoefficientCache& c, double sampleRate, bool guarded) noexcept
{
    // The guarded flag is not part of the key, so one cache must be used with the same flag
    // throughout: false for the state-variable model, true for those that go through
    // smoothedCutoffPercent.
    if (! (c.rate == sampleRate))
    {
        c.rate = sampleRate;
        c.slow = guarded ? guardedSmoothing (0.02f, sampleRate) : smoothing (0.02f, sampleRate);
        c.modeGlide = guarded ? guardedSmoothing (0.015f, sampleRate) : smoothing (0.015f, sampleRate);
    }
    return c;
}

// Parts of the envelope follower's law: the sensitivity from I, the attack time from G and
// the release time from H.
float envelopeSensitivity (float letterI) noexcept
{
    // Runs from 0.25 at 0 through 1 at 50 to 4 at 100, equal ratios for equal steps of the letter.
    return std::pow (4.0f, (clampPercent (letterI) - 50.0f) * 0.02f);
}

float envelopeCoefficient (float seconds, double sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (seconds * static_cast<float> (sampleRate)));
}

// From 1 ms at 0 to 100 ms at 100.
float envelopeAttackSeconds (float letterG) noexcept { return 0.001f + 0.00099f * clampPercent (letterG); }
// From 20 ms at 0 to half a second at 100.
float envelopeReleaseSeconds (float letterH) noexcept { return 0.02f + 0.0048f * clampPercent (letterH); }

// followFilterEnvelope with its letter-derived values kept in the model's cache.
float followFilterEnvelopeCached (FilterCoefficientCache& c, float& envelope, float left, float right,
                                  const EffectSlotParameters& p, double sampleRate) noexcept
{
    if (! (c.followerRate == sampleRate))
    {
        c.followerRate = sampleRate;
        // Both times depend on the rate. NaN equals nothing, itself included, so the tests below
        // miss and each coefficient is recomputed when it is next needed.
        c.attackLetter = c.releaseLetter = std::numeric_limits<float>::quiet_NaN();
    }
    if (! (p.i == c.envelopeLetterI))
    {
        c.envelopeLetterI = p.i;
        c.envelopeScale = envelopeSensitivity (p.i);
    }
    // The louder channel sets the level, so one envelope moves the cutoff of both channels
    // together.
    const float target = c.envelopeScale * std::max (std::abs (left), std::abs (right));
    float coefficient;
    if (target > envelope)
    {
        // Only the coefficient of the current direction is refreshed; the other waits until the
        // envelope turns.
        if (! (p.g == c.attackLetter))
        {
            c.attackLetter = p.g;
            c.attack = envelopeCoefficient (envelopeAttackSeconds (p.g), sampleRate);
        }
        coefficient = c.attack;
    }
    else
    {
        if (! (p.h == c.releaseLetter))
        {
            c.releaseLetter = p.h;
            c.release = envelopeCoefficient (envelopeReleaseSeconds (p.h), sampleRate);
        }
        coefficient = c.release;
    }
    envelope += (target - envelope) * coefficient;
    // Only the returned value is held to 1, not the stored envelope. A peak of 0.5 at sensitivity
    // 4 pulls it towards 2, and the cutoff then stays put until the envelope has fallen back below
    // 1.
    return std::clamp (envelope, 0.0f, 1.0f);
}

template <typename Smoothed>
void smoothControls (Smoothed& s, const EffectSlotParameters& p, float slow, float modeCoefficient) noexcept
{
    // The cutoff glides in percent, which is logarithmic in frequency, so a sweep moves in octaves
    // rather than in Hz.
    s.cutoff += (clampPercent (p.a) - s.cutoff) * slow;
    s.resonance += (clampPercent (p.b) - s.resonance) * slow;
    // The letter is stretched to 0..2, the range the morph expects: 0 low-pass, 1 band-pass, 2
    // high-pass.
    s.mode += (2.0f * percent (p.c) - s.mode) * modeCoefficient;
}

bool twentyFourDb (const EffectSlotParameters& p) noexcept { return clampPercent (p.e) >= 50.0f; }

float mixOut (float wet, float dry, float mix) noexcept
{
    const float m = std::clamp (mix, 0.0f, 1.0f);
    return m * wet + (1.0f - m) * dry;
}

template <typename Smoothed>
float smoothedCutoffPercent (Smoothed& s, float left, float right, const EffectSlotParameters& p,
                             double sampleRate) noexcept
{
    const auto& c = glideCoefficients (s.cache, sampleRate, true);
    // Moves the resonance and the mode as well as the cutoff, so a caller must run this before it
    // reads either of them for the sample.
    smoothControls (s, p, c.slow, c.modeGlide);
    const float e = followFilterEnvelopeCached (s.cache, s.envelope, left, right, p, sampleRate);
    return modulatedCutoffPercent (s.cutoff, e, p.f);
}

// Four one-poles with a saturated feedback from the last.
float tickLadderStage (std::array<float, 4>& pole, float x, float g, float k, float drive, bool steep,
                       float mode) noexcept
{
    // Uses the last pole as the previous sample left it, so the loop needs no equation solved. The
    // tanh bounds the feedback to ±1, and what is subtracted from the input therefore stays within
    // ±k.
    const float feedback = std::tanh ((1.0f + 0.22f * k) * pole[3]);
    const float u = applyFilterDrive (x - k * feedback, drive);
    // In this order each pole follows the value its predecessor has just taken, not the one from
    // the sample before.
    pole[0] += (u - pole[0]) * g;
    pole[1] += (pole[0] - pole[1]) * g;
    pole[2] += (pole[1] - pole[2]) * g;
    pole[3] += (pole[2] - pole[3]) * g;
    // All four poles run at either slope, because the feedback comes from the fourth; the slope
    // only chooses which ones are heard.
    const float lp = steep ? pole[3] : pole[1];
    // The difference of two low-passes leaves the band between them. The high-pass below is the
    // undriven input minus the low-pass.
    const float bp = steep ? pole[1] - pole[3] : pole[0] - pole[1];
    return morphFilterModes (lp, 1.8f * bp, x - lp, mode);
}

// tanh for the OTA's poles: x P(x²) / Q(x²) in double, fitted for a relative error under
// 4e-10 up to |x| = 10 (where tanh is 1 in single precision), so the rounded result is the
// correctly rounded tanh or its neighbour. Six of them run one after another per sample;
// this chain is much shorter than the exponential and division of the shaper tanh.
constexpr double otaTanhLimit = 10.0;
constexpr double otaP[] { 0.99999999968439241188, 0.13820676563251116933, 0.0040490489813893370992,
                          0.000032004815009779663537, 4.2715657871705144418e-8, -2.7871770781105360591e-11,
                          2.0719106054388158928e-14 };
constexpr double otaQ[] { 0.47154009576024459188, 0.027895752961787765049, 0.00042682628047767065701,
                          1.5935766952205729548e-6 }; // after the constant 1

} // namespace

float otaTanh (float x) noexcept
{
    // The fraction is evaluated for the magnitude and the sign put back at the end, so the curve
    // is exactly odd and infinities give the value at the limit.
    const double magnitude = std::abs (static_cast<double> (x));
    const double a = magnitude > otaTanhLimit ? otaTanhLimit : magnitude; // NaN stays NaN
    const double s = a * a;
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const auto line = [s] (double c0, double c1) noexcept { return c0 + c1 * s; };
    // Terms are grouped in pairs and joined by s² and s⁴, which shortens the chain of dependent
    // operations. otaTanhPair repeats this grouping, and both must change together or their last
    // bits will part.
    const double p = (line (otaP[0], otaP[1]) + s2 * line (otaP[2], otaP[3])) + s4 * (line (otaP[4], otaP[5]) + s2 * otaP[6]);
    const double q = (line (1.0, otaQ[0]) + s2 * line (otaQ[1], otaQ[2])) + s4 * otaQ[3];
    return std::copysign (static_cast<float> (a * p / q), x);
}

namespace
{
template <int count>
void otaTanhInPlace (float* v) noexcept
{
    for (int i = 0; i < count; ++i)
        v[i] = otaTanh (v[i]);
}

// Each pole saturates its input and its own state (the portable form of the packed stage).
[[maybe_unused]] void tickOtaStages (std::array<float, 4>& left, std::array<float, 4>& right, float& xLeft, float& xRight,
                    float g, float k, float drive, bool steep, float mode) noexcept
{
    // The old states, fourth pole first and the channels interleaved, are saturated before any
    // pole moves. The fourth serves twice: as feedback and in its own update at the end.
    float before[8] { left[3], right[3], left[0], right[0], left[1], right[1], left[2], right[2] };
    otaTanhInPlace<8> (before);
    float u[2] { xLeft - k * before[0], xRight - k * before[1] };
    const float d = percent (drive);
    if (d > 0.00001f) // the drive law of applyFilterDrive
    {
        float shaped[2] { (4.0f * d + 1.0f) * u[0], (4.0f * d + 1.0f) * u[1] };
        otaTanhInPlace<2> (shaped);
        u[0] = shaped[0] * d + (1.0f - d) * u[0];
        u[1] = shaped[1] * d + (1.0f - d) * u[1];
    }
    // The input after feedback is saturated once more, with or without drive, since the first pole
    // integrates a difference of two tanh values.
    otaTanhInPlace<2> (u);
    left[0] += (u[0] - before[2]) * g;
    right[0] += (u[1] - before[3]) * g;
    // The next pole takes the tanh of the value just updated, so the stages form a serial chain
    // and cannot be computed side by side.
    float n[2] { left[0], right[0] };
    otaTanhInPlace<2> (n);
    left[1] += (n[0] - before[4]) * g;
    right[1] += (n[1] - before[5]) * g;
    n[0] = left[1];
    n[1] = right[1];
    otaTanhInPlace<2> (n);
    left[2] += (n[0] - before[6]) * g;
    right[2] += (n[1] - before[7]) * g;
    n[0] = left[2];
    n[1] = right[2];
    otaTanhInPlace<2> (n);
    left[3] += (n[0] - before[0]) * g;
    right[3] += (n[1] - before[1]) * g;

    const auto out = [steep, mode] (const std::array<float, 4>& pole, float x) noexcept
    {
        // x is still the input from before drive and feedback, so the high-pass is what the
        // low-pass lacks of the original signal.
        const float lp = steep ? pole[3] : pole[1];
        const float bp = steep ? pole[1] - pole[3] : pole[0] - pole[1];
        return morphFilterModes (lp, 1.65f * bp, x - lp, mode);
    };
    xLeft = out (left, xLeft);
    xRight = out (right, xRight);
}

#if ZARVO_SSE2
// otaTanh of the two floats in the low half of x (the high half of the result is zero), with
// the very operations of the scalar form in each lane.
inline __m128 otaTanhPair (__m128 x) noexcept
{
    // The operand order matters: the minimum instruction returns its second operand when either is
    // NaN, so a NaN input stays NaN as in the scalar form. The mask clears the sign bit.
    const __m128d a = _mm_min_pd (_mm_set1_pd (otaTanhLimit),
                                  _mm_and_pd (_mm_cvtps_pd (x), _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL))));
    const __m128d s = _mm_mul_pd (a, a);
    const __m128d s2 = _mm_mul_pd (s, s);
    const __m128d s4 = _mm_mul_pd (s2, s2);
    const auto line = [s] (double c0, double c1) noexcept { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (_mm_set1_pd (c1), s)); };
    const __m128d p = _mm_add_pd (_mm_add_pd (line (otaP[0], otaP[1]), _mm_mul_pd (s2, line (otaP[2], otaP[3]))),
                                  _mm_mul_pd (s4, _mm_add_pd (line (otaP[4], otaP[5]), _mm_mul_pd (s2, _mm_set1_pd (otaP[6])))));
    const __m128d q = _mm_add_pd (_mm_add_pd (line (1.0, otaQ[0]), _mm_mul_pd (s2, line (otaQ[1], otaQ[2]))),
                                  _mm_mul_pd (s4, _mm_set1_pd (otaQ[3])));
    const __m128 magnitude = _mm_cvtpd_ps (_mm_div_pd (_mm_mul_pd (a, p), q));
    // Takes the sign bit of each input lane, as copysign does.
    return _mm_or_ps (magnitude, _mm_and_ps (_mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u))), x));
}

inline __m128 otaTanhQuad (__m128 x) noexcept
{
    // A double register holds two lanes, so the four floats are worked out as two pairs.
    return _mm_movelh_ps (otaTanhPair (x), otaTanhPair (_mm_movehl_ps (x, x)));
}

// tickOtaStages on left/right lanes: the same operations per channel, so the same bits, with
// both channels in one register along the chain of saturated poles, and the tanh of the
// poles kept from the end of the previous sample.
void tickOtaStagesPacked (PoleFilterState& s, float& xLeft, float& xRight, float g, float k, float drive,
                          bool steep, float mode) noexcept
{
    // Interleaving puts the channels of one pole next to each other: left 1, right 1, left 2,
    // right 2.
    const __m128 low = _mm_unpacklo_ps (_mm_loadu_ps (s.left.data()), _mm_loadu_ps (s.right.data()));  // poles 1, 2
    const __m128 high = _mm_unpackhi_ps (_mm_loadu_ps (s.left.data()), _mm_loadu_ps (s.right.data())); // poles 3, 4
    // Holds pole 4 then pole 1, and the next register poles 2 and 3, the order in which the kept
    // tanh values are stored.
    const __m128 poles41 = _mm_shuffle_ps (high, low, _MM_SHUFFLE (1, 0, 3, 2));
    const __m128 poles23 = _mm_shuffle_ps (low, high, _MM_SHUFFLE (1, 0, 3, 2));
    // The kept values count only if the poles are bit for bit those they were computed from.
    // Anything that alters the poles between samples makes the comparison fail and the tanh is
    // computed again.
    const __m128i same = _mm_and_si128 (
        _mm_cmpeq_epi32 (_mm_castps_si128 (poles41), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s.poleTanhOf.data()))),
        _mm_cmpeq_epi32 (_mm_castps_si128 (poles23), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s.poleTanhOf.data() + 4))));
    __m128 before41, before23;
    // The mask has one bit per byte, so 0xffff means that all eight poles match.
    if (_mm_movemask_epi8 (same) == 0xffff)
    {
        before41 = _mm_loadu_ps (s.poleTanh.data());
        before23 = _mm_loadu_ps (s.poleTanh.data() + 4);
    }
    else
    {
        before41 = otaTanhQuad (poles41);
        before23 = otaTanhQuad (poles23);
    }
    // From here only the two low lanes, left and right, carry meaning; the upper ones hold
    // leftovers that the pair functions and the unpacking below ignore.
    const __m128 tanh4 = before41, tanh1 = _mm_movehl_ps (before41, before41);
    const __m128 tanh2 = before23, tanh3 = _mm_movehl_ps (before23, before23);

    const __m128 x = _mm_unpacklo_ps (_mm_set_ss (xLeft), _mm_set_ss (xRight));
    const __m128 gain = _mm_set1_ps (g);
    // The feedback uses the fourth pole's tanh from the end of the last sample, the same
    // one-sample delay as in the scalar form.
    __m128 u = _mm_sub_ps (x, _mm_mul_ps (_mm_set1_ps (k), tanh4));
    const float d = percent (drive);
    if (d > 0.00001f) // the drive law of applyFilterDrive
    {
        const __m128 shaped = otaTanhPair (_mm_mul_ps (_mm_set1_ps (4.0f * d + 1.0f), u));
        u = _mm_add_ps (_mm_mul_ps (shaped, _mm_set1_ps (d)), _mm_mul_ps (_mm_set1_ps (1.0f - d), u));
    }
    u = otaTanhPair (u);
    const __m128 p1 = _mm_add_ps (low, _mm_mul_ps (_mm_sub_ps (u, tanh1), gain));
    const __m128 n1 = otaTanhPair (p1);
    const __m128 p2 = _mm_add_ps (_mm_movehl_ps (low, low), _mm_mul_ps (_mm_sub_ps (n1, tanh2), gain));
    const __m128 n2 = otaTanhPair (p2);
    const __m128 p3 = _mm_add_ps (high, _mm_mul_ps (_mm_sub_ps (n2, tanh3), gain));
    const __m128 n3 = otaTanhPair (p3);
    const __m128 p4 = _mm_add_ps (_mm_movehl_ps (high, high), _mm_mul_ps (_mm_sub_ps (n3, tanh4), gain));
    // Not used for this sample's output: it completes the set of tanh values the next sample
    // starts from.
    const __m128 n4 = otaTanhPair (p4);

    const __m128 poles12 = _mm_unpacklo_ps (p1, p2); // left 1, left 2, right 1, right 2
    const __m128 poles34 = _mm_unpacklo_ps (p3, p4);
    _mm_storeu_ps (s.left.data(), _mm_movelh_ps (poles12, poles34));
    // This instruction takes its low half from the second operand, so the arguments are swapped to
    // keep the poles in the order 1 to 4.
    _mm_storeu_ps (s.right.data(), _mm_movehl_ps (poles34, poles12));
    // Poles and their tanh values are stored in matching order, 4, 1, 2, 3; storing one without
    // the other would let a stale tanh pass the comparison.
    _mm_storeu_ps (s.poleTanhOf.data(), _mm_movelh_ps (p4, p1));
    _mm_storeu_ps (s.poleTanhOf.data() + 4, _mm_movelh_ps (p2, p3));
    _mm_storeu_ps (s.poleTanh.data(), _mm_movelh_ps (n4, n1));
    _mm_storeu_ps (s.poleTanh.data() + 4, _mm_movelh_ps (n2, n3));

    const __m128 lp = steep ? p4 : p2;
    const __m128 bp = _mm_mul_ps (_mm_set1_ps (1.65f), steep ? _mm_sub_ps (p2, p4) : _mm_sub_ps (p1, p2));
    const __m128 hp = _mm_sub_ps (x, lp);
    const float m = std::clamp (mode, 0.0f, 2.0f); // morphFilterModes
    // Written with the operations of morphFilterModes in the same order, so both paths round
    // alike.
    const __m128 y = m <= 1.0f ? _mm_add_ps (lp, _mm_mul_ps (_mm_sub_ps (bp, lp), _mm_set1_ps (m)))
                               : _mm_add_ps (bp, _mm_mul_ps (_mm_sub_ps (hp, bp), _mm_set1_ps (m - 1.0f)));
    xLeft = _mm_cvtss_f32 (y);
    xRight = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
}
#endif

float tickSallenKeyStage (std::array<float, 8>& v, float x, float g, float k, float drive, bool steep,
                          float mode) noexcept
{
    // Drive acts on the input alone; the feedback, the second pole of the previous sample, is
    // linear here.
    const float a = applyFilterDrive (x, drive) - k * v[3];
    v[0] += (a - v[0]) * g;
    v[1] += (v[0] - v[1]) * g;
    v[2] = v[0];
    // Carries the second pole over to the next sample's feedback.
    v[3] = v[1];
    float bp = 2.0f * (v[0] - v[1]);
    // With two poles the high-pass is a − 2 × first + second, which is what remains when the
    // one-pole high-pass is applied twice; it starts from the input after drive and feedback.
    if (! steep)
        return morphFilterModes (v[1], bp, a - 2.0f * v[0] + v[1], mode);

    // The second pair of poles filters the first pair's low-pass and has a feedback loop of its
    // own through v[7].
    v[4] += (v[1] - k * v[7] - v[4]) * g;
    v[5] += (v[4] - v[5]) * g;
    v[6] = v[4];
    v[7] = v[5];
    // The steep band-pass is mostly the second pair's band with part of the first pair's added.
    bp = 0.75f * 2.0f * (v[4] - v[5]) + 0.55f * bp;
    return morphFilterModes (v[5], bp, x - v[5], mode);
}

void resetSmoothed (float& cutoff, float& resonance, float& mode, float& envelope) noexcept
{
    // Start points for the glides rather than settings: 70 percent is about 2.5 kHz, and the
    // controls move from here to their letters.
    cutoff = 70.0f;
    resonance = 25.0f;
    mode = 0.0f;
    envelope = 0.0f;
}
} // namespace

void FilterState::reset (double sampleRate) noexcept
{
    auto& sv = stateVariable;
    // The coefficient cache of this model, like those of the next three, is left alone: it is
    // keyed by rate and letter and refreshes itself when either differs.
    sv.sections.fill ({});
    resetSmoothed (sv.cutoff, sv.resonance, sv.mode, sv.envelope);
    sv.sampleRate = sampleRate;
    sv.driveFrame.reset (sampleRate);

    for (auto* pole : { &ladder, &ota })
    {
        pole->sampleRate = sampleRate;
        pole->left.fill (0.0f);
        pole->right.fill (0.0f);
        // Zero poles with zero tanh values agree with each other, so the packed stage can use them
        // on the first sample.
        pole->poleTanh.fill (0.0f);
        pole->poleTanhOf.fill (0.0f);
        resetSmoothed (pole->cutoff, pole->resonance, pole->mode, pole->envelope);
    }

    sallenKey.sampleRate = sampleRate;
    sallenKey.left.fill (0.0f);
    sallenKey.right.fill (0.0f);
    resetSmoothed (sallenKey.cutoff, sallenKey.resonance, sallenKey.mode, sallenKey.envelope);

    wah = {};
    // Set after the assignment, which would otherwise put the default rate back.
    wah.sampleRate = sampleRate;
    autoWah = {};
    autoWah.sampleRate = sampleRate;
}

float filterCutoffHz (float cutoffPercent, double sampleRate) noexcept
{
    // Percent to Hz over three decades from 20 Hz: 0 gives 20 Hz, 50 about 632 Hz and 100 about 20
    // kHz.
    const float hz = std::pow (10.0f, 3.0f * percent (cutoffPercent) + 1.30103f);
    // The inner maximum keeps the upper bound from dropping below the lower one at very low rates,
    // which std::clamp does not allow.
    return std::clamp (hz, 20.0f, std::max (20.0f, static_cast<float> (0.49 * sampleRate)));
}

float morphFilterModes (float lp, float bp, float hp, float mode) noexcept
{
    const float m = std::clamp (mode, 0.0f, 2.0f);
    // Two straight crossfades that meet at the band-pass: 0.5 is halfway from low-pass to
    // band-pass, 1.5 halfway on to high-pass.
    return m <= 1.0f ? lp + (bp - lp) * m : bp + (hp - bp) * (m - 1.0f);
}

float followFilterEnvelope (float& envelope, float left, float right, const EffectSlotParameters& p,
                            double sampleRate) noexcept
{
    // The same law as followFilterEnvelopeCached, computed directly; a change to one belongs in
    // the other too.
    const float target = envelopeSensitivity (p.i) * std::max (std::abs (left), std::abs (right));
    const float time = target > envelope ? envelopeAttackSeconds (p.g) : envelopeReleaseSeconds (p.h);
    envelope += (target - envelope) * envelopeCoefficient (time, sampleRate);
    return std::clamp (envelope, 0.0f, 1.0f);
}

float modulatedCutoffPercent (float basePercent, float envelope, float amountPercent) noexcept
{
    // An amount of 50 leaves the cutoff alone, and below it the envelope closes the filter. With
    // 75 and an envelope of 0.4 the shift is 25 × 0.02 × 0.4 × 100 = 20 percent, about two octaves
    // up.
    return std::clamp ((clampPercent (amountPercent) - 50.0f) * 0.02f * envelope * 100.0f + basePercent, 0.0f, 100.0f);
}

float applyFilterDrive (float x, float drivePercent) noexcept
{
    const float d = percent (drivePercent);
    if (d <= 0.00001f)
        return x;
    // Blends the shaped signal with the straight one, so drive fades in from nothing. Quiet
    // signals gain 1 + 4d², which is 2 at half drive, while loud ones are rounded off. The OTA
    // stages carry their own copies of this law.
    return std::tanh ((4.0f * d + 1.0f) * x) * d + (1.0f - d) * x;
}

float tickMorphingSvf (MorphingSvfSection& s, float x, double a1, double a2, double a3, double k, float mode) noexcept
{
    // Trapezoidal integrators solved for the current sample, so the feedback has no delay. Both
    // outputs must be computed from the old ic1 and ic2 before these are advanced.
    const double w = static_cast<double> (x) - s.ic2;
    const double band = a1 * s.ic1 + a2 * w;
    const double low = s.ic2 + a2 * s.ic1 + a3 * w;
    s.ic1 = 2.0 * band - s.ic1;
    s.ic2 = 2.0 * low - s.ic2;
    const double high = static_cast<double> (x) - k * band - low;
    // The mode is not clamped here, so the caller has to keep it within 0..2.
    const double m = static_cast<double> (mode);
    const double y = m <= 1.0 ? low + (band - low) * m : band + (high - band) * (m - 1.0);
    return static_cast<float> (y);
}

void processStateVariableFilter (StateVariableFilterState& s, float& left, float& right, const EffectSlotParameters& p,
                                  float mix, double sampleRate) noexcept
{
    // The dry pair drives the envelope and the final mix, so it is saved before the outputs
    // overwrite it.
    const float dryL = left, dryR = right;
    const auto& c = glideCoefficients (s.cache, sampleRate, false);
    smoothControls (s, p, c.slow, c.modeGlide);
    const float e = followFilterEnvelopeCached (s.cache, s.envelope, dryL, dryR, p, sampleRate);
    const float cutoffPercent = modulatedCutoffPercent (s.cutoff, e, p.f);
    // Half of the other models' ceiling: this model tops out an octave lower.
    const double fc = std::clamp (static_cast<double> (std::pow (10.0f, 3.0f * cutoffPercent * 0.01f + 1.30103f)),
                                  20.0, std::max (20.0, 0.245 * sampleRate));
    // The tangent places the corner exactly despite the bilinear warping. With fc at 0.245 of the
    // rate its argument is just under π/4, so g stays below 1.
    const double g = std::tan (MathConstants<double>::pi * fc / sampleRate);
    // The damping is 1 / Q, with Q from 0.5 at zero resonance to 10 at full.
    const double k = 1.0 / (static_cast<double> (s.resonance) * 0.01 * 9.5 + 0.5);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;

    const float d = percent (p.d);
    // The shaper works on four stereo frames per sample, so the harmonics it adds have more room
    // before they fold back. At zero drive the block still runs and returns its input, so the
    // signal path does not change with the setting.
    const auto driven = runOversampledFrameBlock<4> (s.driveFrame, dryL, dryR, [d] (float* v) noexcept {
        float shaped[8];
        for (int i = 0; i < 8; ++i)
            shaped[i] = v[i] * (4.0f * d + 1.0f);
        shaperTanhInPlace<8> (shaped);
        for (int i = 0; i < 8; ++i)
            v[i] = shaped[i] * d + v[i] * (1.0f - d);
    });

    const float mode = std::clamp (s.mode, 0.0f, 2.0f);
    // Sections 0 and 1 are the first stage of left and right, 2 and 3 the second.
    float yL = tickMorphingSvf (s.sections[0], driven.left, a1, a2, a3, k, mode);
    float yR = tickMorphingSvf (s.sections[1], driven.right, a1, a2, a3, k, mode);
    // The second stage filters the first one's morphed output with the same mode, so a band-pass,
    // for instance, is applied twice.
    if (twentyFourDb (p))
    {
        yL = tickMorphingSvf (s.sections[2], yL, a1, a2, a3, k, mode);
        yR = tickMorphingSvf (s.sections[3], yR, a1, a2, a3, k, mode);
    }
    left = mixOut (yL, dryL, mix);
    right = mixOut (yR, dryR, mix);
}

void processLadderFilter (PoleFilterState& s, float& left, float& right, const EffectSlotParameters& p, float mix,
                          double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryL = left, dryR = right;
    // Comes before k and the mode are read, since this call also glides them.
    const float fc = filterCutoffHz (smoothedCutoffPercent (s, dryL, dryR, p, sampleRate), sampleRate);
    // The bounds keep the poles moving at the lowest cutoffs and short of a full step at the
    // highest.
    const float g = std::clamp (cutoffCoefficient (fc, sampleRate), 0.0001f, 0.82f);
    const float k = 3.65f * s.resonance * 0.01f;
    const bool steep = twentyFourDb (p);
    left = mixOut (tickLadderStage (s.left, dryL, g, k, p.d, steep, s.mode), dryL, mix);
    right = mixOut (tickLadderStage (s.right, dryR, g, k, p.d, steep, s.mode), dryR, mix);
}

void processOtaFilter (PoleFilterState& s, float& left, float& right, const EffectSlotParameters& p, float mix,
                       double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryL = left, dryR = right;
    const float fc = filterCutoffHz (smoothedCutoffPercent (s, dryL, dryR, p, sampleRate), sampleRate);
    // At 48 kHz, 1 kHz gives about 0.131. The upper bound is reached near 0.152 of the rate, about
    // 7.3 kHz there, and higher cutoffs sound the same.
    const float g = std::clamp (2.0f * std::sin (static_cast<float> (MathConstants<double>::pi) * fc / static_cast<float> (sampleRate)),
                                0.0001f, 0.92f);
    const float k = 3.2f * s.resonance * 0.01f;
    // The stage overwrites its inputs with the outputs, so it gets copies and the dry pair remains
    // for the mix.
    float yL = dryL, yR = dryR;
#if ZARVO_SSE2
    tickOtaStagesPacked (s, yL, yR, g, k, p.d, twentyFourDb (p), s.mode);
#else
    tickOtaStages (s.left, s.right, yL, yR, g, k, p.d, twentyFourDb (p), s.mode);
#endif
    left = mixOut (yL, dryL, mix);
    right = mixOut (yR, dryR, mix);
}

void processSallenKeyFilter (SallenKeyFilterState& s, float& left, float& right, const EffectSlotParameters& p,
                             float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryL = left, dryR = right;
    const float fc = filterCutoffHz (smoothedCutoffPercent (s, dryL, dryR, p, sampleRate), sampleRate);
    const float g = std::clamp (cutoffCoefficient (fc, sampleRate), 0.0001f, 0.78f);
    // At most 1.78, lower than in the pole filters, as the loop closes around two poles instead of
    // four.
    const float k = 1.78f * s.resonance * 0.01f;
    const bool steep = twentyFourDb (p);
    left = mixOut (tickSallenKeyStage (s.left, dryL, g, k, p.d, steep, s.mode), dryL, mix);
    right = mixOut (tickSallenKeyStage (s.right, dryR, g, k, p.d, steep, s.mode), dryR, mix);
}

namespace
{
WahBandCoefficients wahBandCoefficients (float centreHz, float resonancePercent, double sampleRate) noexcept
{
    // Held below half the rate, where the tangent would run to infinity; the 40 keeps the bounds
    // in order at very low rates.
    const double f = std::clamp (static_cast<double> (centreHz), 20.0, std::max (0.45 * sampleRate, 40.0));
    // The resonance percent gives a Q from 0.7 to 8.
    const double k = 1.0 / (static_cast<double> (percent (resonancePercent)) * 7.3 + 0.7);
    const double g = std::tan (MathConstants<double>::pi * f / sampleRate);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    return { k, a1, a2, g * a2 };
}

WahBandOutput tickWahBand (MorphingSvfSection& s, float x, const WahBandCoefficients& c) noexcept
{
    // The same integrator solution as tickMorphingSvf, but with all three outputs returned, since
    // the voicing blends low and band itself.
    const double w = static_cast<double> (x) - s.ic2;
    const double band = c.a1 * s.ic1 + c.a2 * w;
    const double low = s.ic2 + c.a2 * s.ic1 + c.a3 * w;
    s.ic1 = 2.0 * band - s.ic1;
    s.ic2 = 2.0 * low - s.ic2;
    const double high = static_cast<double> (x) - c.k * band - low;
    return { static_cast<float> (low), static_cast<float> (band), static_cast<float> (high) };
}

// Both channels share the centre and the resonance, so the coefficients (a tangent) are
// worked out once per change rather than per channel and sample.
const WahBandCoefficients& cachedWahBand (WahLawCache& c, float centreHz, float resonancePercent,
                                          double sampleRate) noexcept
{
    // The result is a reference into the cache, so it holds only until the next call with other
    // values. Equality is exact, and a centre that moves is recomputed each time.
    if (! (centreHz == c.bandCentre && resonancePercent == c.bandResonance && sampleRate == c.bandRate))
    {
        c.bandCentre = centreHz;
        c.bandResonance = resonancePercent;
        c.bandRate = sampleRate;
        c.band = wahBandCoefficients (centreHz, resonancePercent, sampleRate);
    }
    return c.band;
}

void cacheWahGlides (WahLawCache& c, double sampleRate) noexcept
{
    if (! (c.rate == sampleRate))
    {
        c.rate = sampleRate;
        c.smooth12 = guardedSmoothing (0.012f, sampleRate);
        c.smooth18 = guardedSmoothing (0.018f, sampleRate);
        c.smooth20 = guardedSmoothing (0.02f, sampleRate);
    }
}
} // namespace

WahBandOutput tickWahBandFilter (MorphingSvfSection& s, float x, float centreHz, float resonancePercent,
                                 double sampleRate) noexcept
{
    // Works out the coefficients on each call, where the wah models go through the cache.
    return tickWahBand (s, x, wahBandCoefficients (centreHz, resonancePercent, sampleRate));
}

float voiceWah (float low, float band, float resonancePercent, float characterPercent) noexcept
{
    const float r = percent (resonancePercent);
    const float c = percent (characterPercent);
    const float pushed = (1.0f + 0.55f * r) * band + 0.42f * low;
    const float bright = (1.35f + 1.05f * r) * band + 0.1f * low;
    // The character crossfades from a voicing with more low-pass to one with a stronger band and
    // little low-pass.
    const float y = pushed + c * (bright - pushed);
    // The first divisor offsets the level that resonance adds. The second makes a level of 1 come
    // out as 1; the tanh then limits peaks to about 1.26.
    return std::tanh (1.08f * y / (1.0f + 0.32f * r)) / std::tanh (1.08f);
}

float wahCentreHz (float positionPercent, float rangePercent) noexcept
{
    const float r = percent (rangePercent);
    const float low = std::max (420.0f - 140.0f * r, 20.0f);
    const float high = std::max (1800.0f + 1400.0f * r, low + 1.0f);
    // The sweep is geometric, so equal pedal travel gives equal musical intervals. At range 0 it
    // runs from 420 to 1800 Hz and the middle is about 869 Hz; at full range it runs from 280 to
    // 3200 Hz.
    return low * std::pow (high / low, percent (positionPercent));
}

float autoWahCentreHz (float basePercent, float sweepRangePercent, float envelope, float directionPercent,
                       double sampleRate) noexcept
{
    const float baseHz = 260.0f * std::pow (6.923077f, percent (basePercent)); // 1800 / 260
    // The sweep spans 0.25 to 3.25 octaves at full envelope. A range of 25 gives one octave, so a
    // base of 260 Hz rises to 520 Hz, or would fall to 130 Hz and is held at 180.
    const float octaves = 0.25f + 0.03f * clampPercent (sweepRangePercent);
    const float direction = clampPercent (directionPercent) >= 50.0f ? 1.0f : -1.0f;
    const float ceiling = std::min (4200.0f, static_cast<float> (0.4 * sampleRate));
    return std::clamp (baseHz * std::exp2 (direction * envelope * octaves), 180.0f, std::max (180.0f, ceiling));
}

void processWah (WahFilterState& s, float& left, float& right, const EffectSlotParameters& p, float mix,
                 double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    auto& c = s.cache;
    cacheWahGlides (c, sampleRate);
    const float twenty = c.smooth20;
    // Each control has its own glide time: 12 ms for the position, 18 ms for the resonance and 20
    // ms for the rest.
    s.position += (clampPercent (p.a) - s.position) * c.smooth12;
    s.resonance += (clampPercent (p.b) - s.resonance) * c.smooth18;
    s.range += (clampPercent (p.c) - s.range) * twenty;
    s.character += (clampPercent (p.e) - s.character) * twenty;

    // The centre needs a power, so it is recomputed only while the position or the range is still
    // gliding.
    if (! (s.position == c.centreFrom[0] && s.range == c.centreFrom[1]))
    {
        c.centreFrom[0] = s.position;
        c.centreFrom[1] = s.range;
        c.centre = wahCentreHz (s.position, s.range);
    }
    const auto& band = cachedWahBand (c, c.centre, s.resonance, sampleRate);
    const float dryL = left, dryR = right;
    // Drive comes before the band filter, so the harmonics it adds are swept along with the
    // signal.
    const auto bandL = tickWahBand (s.left, applyFilterDrive (dryL, p.d), band);
    const auto bandR = tickWahBand (s.right, applyFilterDrive (dryR, p.d), band);
    left = mixOut (voiceWah (bandL.low, bandL.band, s.resonance, s.character), dryL, mix);
    right = mixOut (voiceWah (bandR.low, bandR.band, s.resonance, s.character), dryR, mix);
}

void processAutoWah (AutoWahFilterState& s, float& left, float& right, const EffectSlotParameters& p, float mix,
                     double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    auto& c = s.cache;
    cacheWahGlides (c, sampleRate);
    const float twenty = c.smooth20;
    s.base += (clampPercent (p.a) - s.base) * twenty;
    s.sweepRange += (clampPercent (p.c) - s.sweepRange) * twenty;
    s.character += (clampPercent (p.i) - s.character) * twenty;
    s.resonance += (clampPercent (p.b) - s.resonance) * c.smooth18;

    const float dryL = left, dryR = right;
    if (! (p.f == c.levelLetter))
    {
        c.levelLetter = p.f;
        // Runs from 0.125 at 0 through about 0.707 at 50 to 4 at 100.
        c.levelScale = std::pow (32.0f, (clampPercent (p.f) - 50.0f) * 0.01f) * 0.70710678f;
    }
    // The target itself is held to 1, so a loud input cannot wind the envelope up and the release
    // starts as soon as the level drops.
    const float target = std::min (1.0f, c.levelScale * std::max (std::abs (dryL), std::abs (dryR)));
    if (! (c.timeRate == sampleRate))
    {
        c.timeRate = sampleRate;
        // The coefficients depend on the rate too, so a new rate voids both; NaN makes the
        // comparisons below miss.
        c.attackTime = c.releaseTime = std::numeric_limits<float>::quiet_NaN();
    }
    const auto coefficient = [sampleRate] (float time) noexcept { return 1.0f - std::exp (-1.0f / (time * static_cast<float> (sampleRate))); };
    float k;
    if (target > s.envelope)
    {
        // Attack runs from 1 to 80 ms.
        const float time = 0.001f + 0.00079f * clampPercent (p.g);
        if (! (time == c.attackTime))
        {
            c.attackTime = time;
            c.attack = coefficient (time);
        }
        k = c.attack;
    }
    else
    {
        // Release runs from 30 ms to 0.7 s.
        const float time = 0.03f + 0.0067f * clampPercent (p.h);
        if (! (time == c.releaseTime))
        {
            c.releaseTime = time;
            c.release = coefficient (time);
        }
        k = c.release;
    }
    s.envelope += (target - s.envelope) * k;
    s.envelope = std::clamp (s.envelope, 0.0f, 1.0f);

    // autoWahCentreHz with the base frequency kept while the base stands still.
    if (! (s.base == c.centreFrom[0]))
    {
        c.centreFrom[0] = s.base;
        c.centre = 260.0f * std::pow (6.923077f, percent (s.base));
    }
    // From here the steps are those of autoWahCentreHz, with the smoothed range; a change to the
    // sweep belongs in both places.
    const float octaves = 0.25f + 0.03f * clampPercent (s.sweepRange);
    // The direction switches at 50 without a glide, so with the envelope raised the centre jumps
    // to the other side of the base.
    const float direction = clampPercent (p.e) >= 50.0f ? 1.0f : -1.0f;
    const float ceiling = std::min (4200.0f, static_cast<float> (0.4 * sampleRate));
    const float fc = std::clamp (c.centre * std::exp2 (direction * s.envelope * octaves), 180.0f, std::max (180.0f, ceiling));

    // The centre follows the envelope and can change on each sample; the cache then still spares
    // the right channel a second tangent.
    const auto& band = cachedWahBand (c, fc, s.resonance, sampleRate);
    const auto bandL = tickWahBand (s.left, applyFilterDrive (dryL, p.d), band);
    const auto bandR = tickWahBand (s.right, applyFilterDrive (dryR, p.d), band);
    left = mixOut (voiceWah (bandL.low, bandL.band, s.resonance, s.character), dryL, mix);
    right = mixOut (voiceWah (bandR.low, bandR.band, s.resonance, s.character), dryR, mix);
}

void processFilter (FilterState& s, float& left, float& right, const EffectSlotParameters& p, float mix,
                    double sampleRate) noexcept
{
    switch (s.model)
    {
        case 0: processStateVariableFilter (s.stateVariable, left, right, p, mix, sampleRate); return;
        case 1: processLadderFilter (s.ladder, left, right, p, mix, sampleRate); return;
        case 2: processOtaFilter (s.ota, left, right, p, mix, sampleRate); return;
        case 3: processSallenKeyFilter (s.sallenKey, left, right, p, mix, sampleRate); return;
        case 4: processWah (s.wah, left, right, p, mix, sampleRate); return;
        // Model 5 and any index not listed run the auto-wah, so no value passes the input through
        // unprocessed.
        default: processAutoWah (s.autoWah, left, right, p, mix, sampleRate); return;
    }
}

} // namespace zarvo
