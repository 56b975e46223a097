#include "effects/kernels/common/DelayLine.h"
#include "dsp/MathConstants.h"
#include "dsp/SimdSupport.h"
#include "effects/kernels/common/CubicPair.h"
#include "effects/kernels/common/ModulationBlocks.h"
#include "effects/kernels/common/SinCosSideBySide.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void DelayLine::setSize (int n, double rate)
{
    samples.assign (static_cast<std::size_t> (std::max (n, 0)), 0.0f);
    writePosition = 0;
    staleFrom = static_cast<std::int32_t> (samples.size());
    sampleRate = rate;
}

void DelayLine::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
    writePosition = 0;
    staleFrom = static_cast<std::int32_t> (samples.size());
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
        return static_cast<double> (heard (index));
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
    const double theta = (q - whole) * MathConstants<double>::halfPi;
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
} // namespace

void DelayLine::getScannerTapDelays (double centreMs, double spreadMs, ScannerTapDelays& delays) const noexcept
{
    // readCubicMs's own conversion, so each delay is the double readScannerTaps reads at.
    const auto n = static_cast<std::int32_t> (samples.size());
    delays.lineSize = n >= 5 ? n : -1; // short lines keep readCubicSamples's general path
    for (int i = 0; i < scannerTaps; ++i)
    {
        const double d = std::max ((scannerTapFraction[i] - 0.5) * spreadMs + centreMs, 0.15) * 0.001 * sampleRate;
        delays.samples[i] = d;
        // readCubicSamples's hold and split of the delay.
        double held = d;
        if (held > static_cast<double> (n - 4))
            held = static_cast<double> (n - 4);
        else if (! (held >= 1.0))
            held = 1.0;
        const double whole = std::trunc (held);
        delays.whole[i] = static_cast<std::int32_t> (whole);
        delays.fraction[i] = held - whole;
    }
}

float DelayLine::readHeldCubic (const ScannerTapDelays& delays, int tap) const noexcept
{
    const auto n = static_cast<std::int32_t> (samples.size());
    if (n != delays.lineSize)
        return readCubicSamples (delays.samples[tap]);
    // As readCubicSamples goes on after its hold and split.
    const auto taps = tapValues (cubicTapIndices (delays.whole[tap], n));
    return cubicFromTaps (taps.base, taps.older, taps.newer, taps.oldest, delays.fraction[tap]);
}

float DelayLine::readScannerTapsAt (double position, const ScannerTapDelays& delays) const noexcept
{
    // Heads stay inside a cycle, where the fraction is the position itself and q's floor its
    // integer part; anything else takes the floors.
    const double inCycle = position >= 0.0 && position < 1.0 ? position + 0.0 : position - std::floor (position);
    double q = inCycle * static_cast<double> (scannerTaps);
    if (! std::isfinite (q))
        q = 0.0;
    const double whole = q >= 0.0 && q < 16.0 ? static_cast<double> (static_cast<int> (q)) : std::floor (q);
    int j = static_cast<int> (whole); // 0 .. 12: q can round up to exactly 12
    if (j >= scannerTaps)
        j -= scannerTaps;
    const int n = j + 1 == scannerTaps ? 0 : j + 1;
    double s, c;
    sinCosRadiansSideBySide ((q - whole) * MathConstants<double>::halfPi, s, c);
#if ZARVO_SSE2
    const auto size = static_cast<std::int32_t> (samples.size());
    if (size == delays.lineSize)
    {
        // Both taps' reads side by side, tap j in the low lane: readHeldCubic's steps per lane.
        struct Taps
        {
            float y0, y1, yn, y2;
        };
        const auto taps = [this, size, &delays] (int tap) noexcept
        {
            const auto at = tapValues (cubicTapIndices (delays.whole[tap], size));
            return Taps { at.base, at.older, at.newer, at.oldest };
        };
        const Taps a = taps (j), b = taps (n);
        const __m128d y0 = _mm_set_pd (b.y0, a.y0), y1 = _mm_set_pd (b.y1, a.y1);
        const __m128d yn = _mm_set_pd (b.yn, a.yn), y2 = _mm_set_pd (b.y2, a.y2);
        const __m128d t = _mm_set_pd (delays.fraction[n], delays.fraction[j]);
        const __m128d y = cubicFromTapsPair (y0, y1, yn, y2, t);
        // Each read is rounded to float as readHeldCubic returns it, then weighted in double.
        const __m128d weighted = _mm_mul_pd (_mm_cvtps_pd (_mm_cvtpd_ps (y)), _mm_set_pd (s, c));
        return static_cast<float> (_mm_cvtsd_f64 (_mm_add_sd (weighted, _mm_unpackhi_pd (weighted, weighted))));
    }
#endif
    return static_cast<float> (static_cast<double> (readHeldCubic (delays, j)) * c
                               + static_cast<double> (readHeldCubic (delays, n)) * s);
}

void DelayLine::readCubicMsPair (const DelayLine& a, double msA, const DelayLine& b, double msB,
                                 float& outA, float& outB) noexcept
{
#if ZARVO_SSE2
    const auto nA = static_cast<std::int32_t> (a.samples.size());
    const auto nB = static_cast<std::int32_t> (b.samples.size());
    if (nA >= 5 && nB >= 5)
    {
        // readCubicSamples's hold and split; after the hold 1 ≤ d < 2^31, where the integer
        // conversion is the trunc.
        struct Taps
        {
            float y0, y1, yn, y2;
            double t;
        };
        const auto taps = [] (const DelayLine& line, std::int32_t n, double ms) noexcept
        {
            double d = ms * 0.001 * line.sampleRate;
            if (d > static_cast<double> (n - 4))
                d = static_cast<double> (n - 4);
            else if (! (d >= 1.0))
                d = 1.0;
            const auto whole = static_cast<std::int32_t> (d);
            const auto at = line.tapValues (line.cubicTapIndices (whole, n));
            return Taps { at.base, at.older, at.newer, at.oldest, d - static_cast<double> (whole) };
        };
        const Taps ta = taps (a, nA, msA), tb = taps (b, nB, msB);
        const __m128d y0 = _mm_set_pd (tb.y0, ta.y0), y1 = _mm_set_pd (tb.y1, ta.y1);
        const __m128d yn = _mm_set_pd (tb.yn, ta.yn), y2 = _mm_set_pd (tb.y2, ta.y2);
        const __m128d t = _mm_set_pd (tb.t, ta.t);
        const __m128d y = cubicFromTapsPair (y0, y1, yn, y2, t);
        const __m128 out = _mm_cvtpd_ps (y);
        outA = _mm_cvtss_f32 (out);
        outB = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
        return;
    }
#endif
    outA = a.readCubicMs (msA);
    outB = b.readCubicMs (msB);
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
