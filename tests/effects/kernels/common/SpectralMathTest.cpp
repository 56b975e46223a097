/*
 * Compares two fast math routines, an arctangent and a complex magnitude, with their standard
 * library counterparts. Seeded noise supplies repeatable inputs whose scale is spread evenly over
 * powers of ten, so tiny bins are tried as often as large ones. The arctangent may differ by a
 * small tolerance, while the magnitude must match bit for bit in value.
 */
#include "effects/kernels/common/SpectralMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>

namespace zarvo
{
namespace
{

struct Noise
{
    // Must not be 0: the shifts and XORs below would then return 0 for ever.
    std::uint32_t seed = 0x13579bdu;
    double next() noexcept // −1 .. 1
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<double> (seed) / 4294967295.0 * 2.0 - 1.0;
    }
};

// The vocoders' phases: every quadrant, both axes, signed zeros and float-sized bins from
// 1e-30 to 1e6 agree with the library to 2e-15 rad; the special cases agree exactly.
TEST (SpectralMath, Atan2MatchesTheLibrary)
{
    Noise noise;
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double scale = std::pow (10.0, 36.0 * (0.5 * noise.next() + 0.5) - 30.0);
        const double y = static_cast<float> (noise.next() * scale), x = static_cast<float> (noise.next() * scale);
        worst = std::max (worst, std::abs (fastAtan2 (y, x) - std::atan2 (y, x)));
    }
    EXPECT_LT (worst, 2.0e-15);

    const double zero = 0.0, one = 1.0;
    struct Case { double y, x; };
    // EXPECT_NEAR cannot tell −0 from +0, hence the separate sign check. The tolerance is just
    // above one float step of a double near π, about 4.44e-16.
    for (const Case c : { Case { zero, zero }, Case { -zero, zero }, Case { zero, -zero }, Case { -zero, -zero },
                          Case { zero, -one }, Case { -zero, -one }, Case { one, zero }, Case { -one, -zero },
                          Case { one, one }, Case { -one, -one }, Case { 3.0, -3.0 }, Case { 1.0e-30, -2.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.y << ", " << c.x);
        EXPECT_NEAR (fastAtan2 (c.y, c.x), std::atan2 (c.y, c.x), 4.5e-16);
        EXPECT_EQ (std::signbit (fastAtan2 (c.y, c.x)), std::signbit (std::atan2 (c.y, c.x)));
    }
    EXPECT_TRUE (std::isnan (fastAtan2 (std::numeric_limits<double>::quiet_NaN(), 1.0)));
    EXPECT_TRUE (std::isnan (fastAtan2 (1.0, std::numeric_limits<double>::quiet_NaN())));
}

TEST (SpectralMath, BinMagnitudeIsTheComplexAbsolute)
{
    Noise noise;
    for (int i = 0; i < 100000; ++i)
    {
        // Scales run from 1e-20 to 1e10. At the low end a square is near 1e-40, below the smallest
        // normal float, so squaring in single precision would lose digits and fail the exact
        // comparison.
        const double scale = std::pow (10.0, 30.0 * (0.5 * noise.next() + 0.5) - 20.0);
        const auto re = static_cast<float> (noise.next() * scale), im = static_cast<float> (noise.next() * scale);
        ASSERT_EQ (binMagnitude (re, im), std::abs (std::complex<float> (re, im))) << re << ", " << im;
    }
}

} // namespace
} // namespace zarvo
