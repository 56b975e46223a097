#include "effects/kernels/creative/CreativeKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/creative/CreativeBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
using namespace creative;

namespace
{
// The tangent's fraction for 0 ≤ x < 1.57 without branches, so a loop over the bands can
// run two at a time. Rational form of tan on |z| ≤ π/4 (relative error near 2e-16); above
// π/4 the cotangent of π/2 − x, with π/2 split in three parts so the reduction stays exact.
inline BandTangent tangentFraction (double x) noexcept
{
    constexpr double quarterPi = 0.78539816339744830962;
    constexpr double dp1 = 7.853981554508209228515625e-1;
    constexpr double dp2 = 7.94662735614792836714e-9;
    constexpr double dp3 = 3.06161699786838294307e-17;
    // 1 above π/4, else 0: selects by arithmetic, which is exact here (x − 0 is x, and
    // 0 × a finite value adds nothing), so the pass needs no branch.
    const double reflected = static_cast<double> (x > quarterPi);
    const double kept = 1.0 - reflected;
    const double z = ((x - reflected * (2.0 * dp1)) - reflected * (2.0 * dp2)) - reflected * (2.0 * dp3);
    const double zz = z * z;
    const double p = ((-1.30936939181383777646e4 * zz + 1.15351664838587416140e6) * zz - 1.79565251976484877988e7) * zz;
    const double q = (((zz + 1.36812963470692954678e4) * zz - 1.32089234440210967447e6) * zz + 2.50083801823357915839e7) * zz
                     - 5.38695755929454629881e7;
    // tan z = z + z p / q = z (q + p) / q; the cotangent turns the fraction over.
    const double zTimesSum = z * (q + p);
    return { kept * zTimesSum - reflected * q, kept * q + reflected * zTimesSum };
}
} // namespace

namespace
{
inline BandFilterGains gainsFromFraction (BandTangent g, double k) noexcept
{
    // With g = n / d: a1 = 1 / (1 + g (g + k)) = d² / (d² + n (n + k d)), a2 = g a1, a3 = g a2.
    // In the prewarp range n and d share a sign, so no term cancels.
    const double n = g.numerator;
    const double d = g.denominator;
    const double r = 1.0 / (d * d + n * (n + k * d));
    return { d * d * r, n * d * r, n * n * r };
}
} // namespace

BandTangent bandTangentRatio (double x) noexcept
{
    if (! (x >= 0.0 && x < 1.57))
        return { std::tan (x), 1.0 };
    return tangentFraction (x);
}

double bandTangent (double x) noexcept
{
    const auto t = bandTangentRatio (x);
    return t.numerator / t.denominator;
}

BandFilterGains bandFilterGains (BandTangent g, double k) noexcept
{
    return gainsFromFraction (g, k);
}

namespace
{
double svfBand (SpectralAnimatorState::Band& b, double x, const BandFilterGains& a) noexcept
{
    const double r = x - b.ic2;
    const double band = a.a1 * b.ic1 + a.a2 * r;
    const double low = b.ic2 + a.a2 * b.ic1 + a.a3 * r;
    b.ic1 = 2.0 * band - b.ic1;
    b.ic2 = 2.0 * low - b.ic2;
    return band;
}
} // namespace

void processSpectralAnimator (SpectralAnimatorState& s, float& left, float& right, const EffectSlotParameters& p,
                              float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;
    const double fs = sampleRate;

    const double mot = s.motion.next (p.f, p.e, activity);
    const double centre = 180.0 * s.centreLaw.get (pct (p.a), [] (double x) { return std::pow (18.0, x); });
    const double spread = pct (p.b) * 2.4 + 0.45;
    const double k = 1.0 / (pct (p.c) * 13.0 + 1.0);
    const double press = pct (p.h) * static_cast<double> (activity.newestPressure) * 0.1;

    if (! (clampPercent (p.d) == s.cachedTilt))
    {
        s.cachedTilt = clampPercent (p.d);
        const double tilt = 2.0 * (pct (p.d) - 0.5);
        for (std::size_t j = 0; j < 8; ++j)
        {
            const double pos = 2.0 * (static_cast<double> (j) / 7.0 - 0.5);
            s.bandGain[j] = std::pow (10.0, pos * tilt * 5.0 / 20.0);
        }
    }
    if (! (clampPercent (p.g) == s.cachedOffset))
    {
        s.cachedOffset = clampPercent (p.g);
        const double offset = pct (p.g) * 0.045;
        s.offsetDown = std::pow (2.0, -offset);
        s.offsetUp = std::pow (2.0, offset);
    }

    // The sixteen filters' gains (a tangent and a division each) are recomputed when the
    // motion has moved by more than the held tolerance, or when anything else they depend on
    // changes; in between the band centres sit within a fraction of a cent of the exact ones.
    auto& held = s.held;
    const std::array<double, 7> inputs { centre, spread, k, press, s.offsetDown, s.offsetUp, fs };
    if (! (std::abs (mot - held.motion) <= static_cast<double> (s.motionTolerance)) || inputs != held.inputs)
    {
        held.motion = mot;
        held.inputs = inputs;
        const double lowest = 20.0;
        const double highest = 0.45 * fs;
        const double tanScale = MathConstants<double>::pi / fs;
        // Prewarp arguments, left bands then right. The clamps keep every one inside
        // 0 ≤ x < 1.57 (a NaN stays NaN), which the branch-free tangent needs.
        std::array<double, 16> x;
        for (std::size_t j = 0; j < 8; ++j)
        {
            const double pos = 2.0 * (static_cast<double> (j) / 7.0 - 0.5);
            const double wanted = centre * std::exp2 ((0.03 * static_cast<double> (j) + 0.12) * mot + pos * press + pos * spread);
            const double fc = std::clamp (wanted, 40.0, 0.42 * fs);
            // Held to the highest centre, the upper bands of a low rate would stack their peaks
            // on one frequency; a band fades out over the half octave above it instead.
            held.fit[j] = std::clamp (1.0 - 2.0 * std::log2 (wanted / (0.42 * fs)), 0.0, 1.0);
            x[j] = tanScale * std::clamp (fc, lowest, highest);
            const double fcRight = fc * ((j % 2 == 0) ? s.offsetDown : s.offsetUp);
            x[j + 8] = tanScale * std::clamp (fcRight, lowest, highest);
        }

        // Gains of all sixteen filters in one branch-free pass.
        for (std::size_t i = 0; i < 16; ++i)
        {
            const auto gains = gainsFromFraction (tangentFraction (x[i]), k);
            held.a1[i] = gains.a1;
            held.a2[i] = gains.a2;
            held.a3[i] = gains.a3;
        }
    }

    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    for (std::size_t j = 0; j < 8; ++j)
    {
        const double bandLeft = svfBand (s.left[j], dryLeft, { held.a1[j], held.a2[j], held.a3[j] });
        const double bandRight = svfBand (s.right[j], dryRight, { held.a1[j + 8], held.a2[j + 8], held.a3[j + 8] });
        sumLeft += static_cast<float> (bandLeft * s.bandGain[j] * held.fit[j]);
        sumRight += static_cast<float> (bandRight * s.bandGain[j] * held.fit[j]);
    }

    const double focus = pct (p.i);
    const double focusGain = 0.3 * (focus * 0.35 + 0.65);
    const auto wetLeft = static_cast<float> (sumLeft * focusGain + (1.0 - focus) * dryLeft * 0.12);
    const auto wetRight = static_cast<float> (sumRight * focusGain + (1.0 - focus) * dryRight * 0.12);
    s.crossfade.apply (dryLeft, dryRight, wetLeft, wetRight, mix, left, right);
}

} // namespace zarvo
