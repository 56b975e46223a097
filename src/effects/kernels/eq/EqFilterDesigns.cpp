/*
 * Turns a frequency, gain and width into normalised biquad coefficients for bells, shelves and
 * pass filters. The bell and shelf designs take their corner from eqCorner and their amplitude
 * from cornerTerms, and the shelves add a slope term from shelfK. The pass design works out its
 * own corner from a percent control with separate limits.
 */
#include "effects/kernels/eq/EqFilterDesigns.h"

namespace zarvo
{
namespace
{
constexpr double twoPi = 2.0 * 3.141592653589793;

// What the three bell and shelf designs share: the corner and the shelf/bell amplitude.
struct CornerTerms
{
    double amplitude, cosW0, sinW0;
};

CornerTerms cornerTerms (const EqCorner& corner, double gainDb) noexcept
{
    // Dividing by 40 rather than 20 gives the square root of the linear gain, because the designs
    // apply it twice: +12 dB gives about 1.995 here and a gain of about 3.98 at the bell's centre.
    return { std::pow (10.0, gainDb / 40.0), corner.cosW0, corner.sinW0 };
}

CornerTerms cornerTerms (double sampleRate, double hz, double gainDb) noexcept
{
    return cornerTerms (eqCorner (sampleRate, hz), gainDb);
}

// The shelf's slope term; a slope that would put a negative value under the root flattens
// the corner (k = 0) instead of producing NaN.
double shelfK (const CornerTerms& t, double slope) noexcept
{
    const double s = std::clamp (slope, 0.1, 4.0);
    const double a = t.amplitude;
    // At slope 1 this is 2 whatever the gain. At slope 4 and amplitude 3 it would be −0.5, so it
    // is held to 0.
    const double radicand = std::max ((1.0 / s - 1.0) * (a + 1.0 / a) + 2.0, 0.0);
    return 2.0 * std::sqrt (a) * (t.sinW0 / 2.0) * std::sqrt (radicand);
}
} // namespace

EqCorner eqCorner (double sampleRate, double hz) noexcept
{
    // At 44.1 kHz a request for 30 kHz becomes 19845 Hz. This keeps w0 at or below 0.9π at audio
    // rates, so the sine stays positive.
    const double f = std::max (std::min (hz, eqMaximumCornerHz (sampleRate)), 20.0);
    const double w0 = twoPi * f / sampleRate;
    return { std::cos (w0), std::sin (w0) };
}

void designPeakingSection (StereoBiquad& section, double sampleRate, double hz, double gainDb, double q) noexcept
{
    // Sharing the corner overload keeps both forms of the bell on identical coefficients.
    designPeakingSection (section, eqCorner (sampleRate, hz), gainDb, q);
}

void designPeakingSection (StereoBiquad& section, const EqCorner& corner, double gainDb, double q) noexcept
{
    const auto t = cornerTerms (corner, gainDb);
    // A larger q makes alpha smaller and the bell narrower; the floor keeps the divisor away from
    // zero.
    const double alpha = t.sinW0 / (2.0 * std::max (q, 0.1));
    const double a0 = std::max (1.0 + alpha / t.amplitude, 1e-12);
    // At 0 dB the amplitude is 1, so numerator and denominator match and the section passes its
    // input unchanged.
    section.b0 = (1.0 + alpha * t.amplitude) / a0;
    section.b1 = -2.0 * t.cosW0 / a0;
    section.b2 = (1.0 - alpha * t.amplitude) / a0;
    section.a1 = -2.0 * t.cosW0 / a0;
    section.a2 = (1.0 - alpha / t.amplitude) / a0;
}

void designLowShelfSection (StereoBiquad& section, double sampleRate, double hz, double gainDb, double slope) noexcept
{
    const auto t = cornerTerms (sampleRate, hz, gainDb);
    const double a = t.amplitude;
    const double c = t.cosW0;
    const double k = shelfK (t, slope);
    const double a0 = std::max ((a + 1.0) + (a - 1.0) * c + k, 1e-12);
    // The gain is amplitude squared at DC and 1 at half the sample rate.
    section.b0 = a * ((a + 1.0) - (a - 1.0) * c + k) / a0;
    section.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c) / a0;
    section.b2 = a * ((a + 1.0) - (a - 1.0) * c - k) / a0;
    section.a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c) / a0;
    section.a2 = ((a + 1.0) + (a - 1.0) * c - k) / a0;
}

void designHighShelfSection (StereoBiquad& section, double sampleRate, double hz, double gainDb, double slope) noexcept
{
    const auto t = cornerTerms (sampleRate, hz, gainDb);
    const double a = t.amplitude;
    const double c = t.cosW0;
    const double k = shelfK (t, slope);
    const double a0 = std::max ((a + 1.0) - (a - 1.0) * c + k, 1e-12);
    // Mirrors the low shelf by flipping the sign of the cosine terms, so DC keeps a gain of 1 and
    // half the sample rate gets amplitude squared.
    section.b0 = a * ((a + 1.0) + (a - 1.0) * c + k) / a0;
    section.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0;
    section.b2 = a * ((a + 1.0) + (a - 1.0) * c - k) / a0;
    section.a1 = 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0;
    section.a2 = ((a + 1.0) - (a - 1.0) * c - k) / a0;
}

void designPassSection (StereoBiquad& section, double sampleRate, float percent, bool highPass) noexcept
{
    const double hz = static_cast<double> (eqFrequencyFromPercent (eqClampPercent (percent)));
    // At 100 % and 44.1 kHz the ratio of about 0.4535 is held to 0.45, keeping the corner below
    // half the rate.
    const double fn = std::clamp (hz / sampleRate, 1e-4, 0.45);
    const double w = twoPi * fn;
    // This is sin(w) / (2Q) with Q = 1/√2, the Butterworth value.
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    const double c = std::cos (w);
    if (highPass)
    {
        section.b0 = (1.0 + c) / 2.0 / a0;
        // Minus twice b0, so the numerator sums to zero and DC is blocked; the low-pass uses plus
        // twice b0 and has a gain of 1 at DC.
        section.b1 = -(1.0 + c) / a0;
    }
    else
    {
        section.b0 = (1.0 - c) / 2.0 / a0;
        section.b1 = (1.0 - c) / a0;
    }
    // Both numerators are symmetric, so this must follow the branch that sets b0.
    section.b2 = section.b0;
    section.a1 = -2.0 * c / a0;
    section.a2 = (1.0 - alpha) / a0;
}

} // namespace zarvo
