#include "effects/engine/DelayLine.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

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
