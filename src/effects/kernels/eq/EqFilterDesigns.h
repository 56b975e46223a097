#pragma once

// The second-order section and the designs that the EQ family builds its filters from,
// plus the percent-to-physical laws its controls share. The gate, limiter and utility
// kernels reuse the same designs, so nothing here knows about an EQ state.

#include <algorithm>
#include <cmath>

namespace zarvo
{

// One stereo second-order section in transposed direct form II. Coefficients are stored
// already divided by a0. A design writes only the coefficients, so a running filter can be
// redesigned without a click; only the owner's reset clears the states.
struct StereoBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double z1L = 0.0, z2L = 0.0;
    double z1R = 0.0, z2R = 0.0;

    void processSample (double& left, double& right) noexcept
    {
        const double yL = b0 * left + z1L;
        z1L = b1 * left - a1 * yL + z2L;
        z2L = b2 * left - a2 * yL;
        left = yL;

        const double yR = b0 * right + z1R;
        z1R = b1 * right - a1 * yR + z2R;
        z2R = b2 * right - a2 * yR;
        right = yR;
    }

    void clearState() noexcept { z1L = z2L = z1R = z2R = 0.0; }
};

// Cosine and sine of a design's corner, hz held to 20 Hz..0.45 × rate (the upper limit
// first, so a very low rate still designs at 20 Hz). A caller that redesigns every sample
// at a fixed frequency keeps these and skips the trigonometry; the result is the same.
struct EqCorner
{
    double cosW0, sinW0;
};
EqCorner eqCorner (double sampleRate, double hz) noexcept;

// The highest corner a design takes at this rate; eqCorner holds higher ones to it.
inline double eqMaximumCornerHz (double sampleRate) noexcept { return 0.45 * sampleRate; }

// Bell around hz; q is held to at least 0.1.
void designPeakingSection (StereoBiquad& section, double sampleRate, double hz, double gainDb, double q) noexcept;
void designPeakingSection (StereoBiquad& section, const EqCorner& corner, double gainDb, double q) noexcept;
// Shelves with the slope held to 0.1..4 (1 is the steepest without overshoot).
void designLowShelfSection (StereoBiquad& section, double sampleRate, double hz, double gainDb, double slope) noexcept;
void designHighShelfSection (StereoBiquad& section, double sampleRate, double hz, double gainDb, double slope) noexcept;
// Butterworth high- or low-pass at the frequency of a 0..100 % control.
void designPassSection (StereoBiquad& section, double sampleRate, float percent, bool highPass) noexcept;

// 20 Hz at 0 %, 632 Hz at 50 %, 20 kHz at 100 %, logarithmic. Single precision on purpose:
// stored control positions were made with this float law and must land on the same Hz.
inline float eqFrequencyFromPercent (float percent) noexcept
{
    constexpr float log10Of20 = 1.30103f;
    return std::pow (10.0f, percent * 0.01f * 3.0f + log10Of20);
}

// A percent control held to 0..100; NaN reads as 0.
inline float eqClampPercent (float percent) noexcept
{
    return percent > 0.0f ? std::min (percent, 100.0f) : 0.0f;
}

// ±12 dB over 0..100 %, 0 dB at 50 %.
inline double eqBellGainDb (double percent) noexcept
{
    return (percent - 50.0) * 0.24;
}

// −100 dB or less is silence rather than a tiny gain.
inline double eqDbToGain (double db) noexcept
{
    return db <= -100.0 ? 0.0 : std::pow (10.0, db * 0.05);
}

// The output trim of a 0..100 % control: ±12 dB around 50 %.
inline double eqOutputTrimDb (float percent) noexcept
{
    return eqBellGainDb (static_cast<double> (eqClampPercent (percent)));
}

// One-pole low-pass coefficient with the corner held to 20 Hz..0.45 × rate.
inline double eqOnePoleCoefficient (double sampleRate, double hz) noexcept
{
    const double f = std::max (std::min (hz, 0.45 * sampleRate), 20.0);
    return 1.0 - std::exp (-2.0 * 3.141592653589793 * f / sampleRate);
}

// Per-sample coefficient of the family's 15 ms control smoothing.
inline double eqSmoothingCoefficient (double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (sampleRate * 0.015));
}

// The wet share of the dry/wet blend, held to 0..1 (NaN reads as dry).
inline float eqMixAmount (float mix) noexcept
{
    return mix > 0.0f ? std::min (mix, 1.0f) : 0.0f;
}

} // namespace zarvo
