#include "effects/engine/DelayLine.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
#endif

namespace zarvo
{

void DelayLine::setSize (int n, double rate)
{
    samples.assign (static_cast<std::size_t> (std::max (n, 0)), 0.0f);
    writePosition = 0;
    sampleRate = rate;
}

void DelayLine::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
    writePosition = 0;
}

float DelayLine::readCubicShortLine (double d) const noexcept
{
    const auto n = static_cast<std::int32_t> (samples.size());
    if (n == 0)
        return 0.0f;

    // The upper bound is tested before the lower one, so lines shorter than 5 samples read
    // at n − 4 (possibly below 1). A NaN delay falls to the lower bound.
    if (d > static_cast<double> (n - 4))
        d = static_cast<double> (n - 4);
    else if (! (d >= 1.0))
        d = 1.0;

    const double whole = std::trunc (d);
    const double t = d - whole;
    const std::int32_t base = writePosition - static_cast<std::int32_t> (whole);

    const auto at = [this, n] (std::int32_t index) noexcept
    {
        index %= n;
        if (index < 0)
            index += n;
        return static_cast<double> (samples[static_cast<std::size_t> (index)]);
    };

    return cubicFromTaps (at (base), at (base - 1), at (base + 1), at (base - 2), t);
}

float DelayLine::readScannerTaps (double position, double centreMs, double spreadMs) const noexcept
{
    constexpr int taps = 12;
    double q = (position - std::floor (position)) * static_cast<double> (taps);
    if (! std::isfinite (q)) // a non-finite position reads the first tap
        q = 0.0;
    const double whole = std::floor (q);
    const int j = static_cast<int> (whole) % taps; // q can round up to exactly 12
    const int n = (j + 1) % taps;
    // i / 11 for each tap, folded at compile time to the same values the division gives.
    static constexpr double tapFraction[taps] { 0.0 / 11.0, 1.0 / 11.0, 2.0 / 11.0, 3.0 / 11.0, 4.0 / 11.0, 5.0 / 11.0,
                                                6.0 / 11.0, 7.0 / 11.0, 8.0 / 11.0, 9.0 / 11.0, 10.0 / 11.0, 11.0 / 11.0 };
    const auto tapDelayMs = [centreMs, spreadMs] (int i) noexcept
    {
        return std::max ((tapFraction[i] - 0.5) * spreadMs + centreMs, 0.15);
    };
    const double theta = (q - whole) * 1.5707963267948966;
    // Four of these run per sample in a scanner; the inline series is far cheaper than a
    // library call.
    double s, c;
    sinCosRadians (theta, s, c);
    return static_cast<float> (static_cast<double> (readCubicMs (tapDelayMs (j))) * c
                               + static_cast<double> (readCubicMs (tapDelayMs (n))) * s);
}

namespace
{
constexpr int scannerTaps = 12;

// i / 11 for each scanner tap, folded at compile time to the values the division gives.
constexpr double scannerTapFraction[scannerTaps] { 0.0 / 11.0, 1.0 / 11.0, 2.0 / 11.0, 3.0 / 11.0, 4.0 / 11.0, 5.0 / 11.0,
                                                   6.0 / 11.0, 7.0 / 11.0, 8.0 / 11.0, 9.0 / 11.0, 10.0 / 11.0, 11.0 / 11.0 };

// sinCosRadians with its two series side by side in the lanes of one register (the same
// operations per lane, so the same bits); a plain call elsewhere.
inline void sinCosRadiansSideBySide (double x, double& sine, double& cosine) noexcept
{
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    if (! (std::abs (x) < 1.0e9))
    {
        sinCosRadians (x, sine, cosine);
        return;
    }
    const auto t = reduceQuarterTurns (x);
    const __m128d z = _mm_set1_pd (t.z);
    // Low lane the sine series, high lane the cosine series; a − k is a + (−k) exactly.
    __m128d p = _mm_set_pd (1.0 / 20922789888000.0, -1.0 / 1307674368000.0);
    p = _mm_add_pd (_mm_mul_pd (p, z), _mm_set_pd (-1.0 / 87178291200.0, 1.0 / 6227020800.0));
    p = _mm_add_pd (_mm_mul_pd (p, z), _mm_set_pd (1.0 / 479001600.0, -1.0 / 39916800.0));
    p = _mm_add_pd (_mm_mul_pd (p, z), _mm_set_pd (-1.0 / 3628800.0, 1.0 / 362880.0));
    p = _mm_add_pd (_mm_mul_pd (p, z), _mm_set_pd (1.0 / 40320.0, -1.0 / 5040.0));
    p = _mm_add_pd (_mm_mul_pd (p, z), _mm_set_pd (-1.0 / 720.0, 1.0 / 120.0));
    p = _mm_add_pd (_mm_mul_pd (p, z), _mm_set_pd (1.0 / 24.0, -1.0 / 6.0));
    const double ps = _mm_cvtsd_f64 (p);
    const double pc = _mm_cvtsd_f64 (_mm_unpackhi_pd (p, p));
    const double s = t.r + t.r * t.z * ps;
    const double c = (1.0 - 0.5 * t.z) + t.z * t.z * pc;
    switch (t.quadrant)
    {
        case 0:  sine = s;  cosine = c;  break;
        case 1:  sine = c;  cosine = -s; break;
        case 2:  sine = -s; cosine = -c; break;
        default: sine = -c; cosine = s;  break;
    }
#else
    sinCosRadians (x, sine, cosine);
#endif
}
} // namespace

void DelayLine::getScannerTapDelays (double centreMs, double spreadMs, ScannerTapDelays& delays) const noexcept
{
    // readCubicMs's own conversion, so each delay is the double readScannerTaps reads at.
    for (int i = 0; i < scannerTaps; ++i)
        delays.samples[i] = std::max ((scannerTapFraction[i] - 0.5) * spreadMs + centreMs, 0.15) * 0.001 * sampleRate;
}

float DelayLine::readScannerTapsAt (double position, const ScannerTapDelays& delays) const noexcept
{
    double q = (position - std::floor (position)) * static_cast<double> (scannerTaps);
    if (! std::isfinite (q))
        q = 0.0;
    const double whole = std::floor (q);
    int j = static_cast<int> (whole); // 0 .. 12: q can round up to exactly 12
    if (j >= scannerTaps)
        j -= scannerTaps;
    const int n = j + 1 == scannerTaps ? 0 : j + 1;
    double s, c;
    sinCosRadiansSideBySide ((q - whole) * 1.5707963267948966, s, c);
    return static_cast<float> (static_cast<double> (readCubicSamples (delays.samples[j])) * c
                               + static_cast<double> (readCubicSamples (delays.samples[n])) * s);
}

void equalPowerCrossfade (float dryLeft, float dryRight, float wetLeft, float wetRight,
                          float amount, float& outLeft, float& outRight) noexcept
{
    const float a = std::clamp (amount, 0.0f, 1.0f) * 1.5707964f;
    const float c = std::cos (a);
    const float s = std::sin (a);
    outLeft = s * wetLeft + c * dryLeft;
    outRight = s * wetRight + c * dryRight;
}

} // namespace zarvo
