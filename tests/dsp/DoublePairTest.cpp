#include "dsp/DoublePair.h"
#include "dsp/Inlining.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zarvo
{
namespace
{

std::uint64_t bitsOf (double x)
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// The voice's last step in the shape that GCC 12 once compiled wrong on the plain path: a
// product, each side rounded to float, then a second product.
ZARVO_NO_INLINE DoublePair scaleRoundAndPan (DoublePair sample, double gain, DoublePair pan) noexcept
{
    return (sample * gain).roundedToFloat() * pan;
}

// Each side rounds as its own scalar round trip does, signed zeros, halfway cases, values
// beyond float's range and NaN included, on whichever path this build runs.
TEST (DoublePair, RoundsEachSideToFloatAsTheScalarRoundTrip)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double values[] { -0x1.ee540f28e8661p-32, 0x1.185932c84e483p-15, -0.0, 0.0, 1.0 + 0x1p-24, 1.0 + 0x1p-24 + 0x1p-52,
                            1.0e39, -1.0e39, 0x1p-140, inf, std::numeric_limits<double>::quiet_NaN() };

    for (const double left : values)
        for (const double right : values)
        {
            const auto rounded = scaleRoundAndPan (DoublePair { left, right }, 1.0, DoublePair { 1.0, 1.0 });
            const auto expectedLeft = static_cast<double> (static_cast<float> (left));
            const auto expectedRight = static_cast<double> (static_cast<float> (right));
            EXPECT_EQ (bitsOf (rounded.left()), bitsOf (expectedLeft)) << left << " " << right;
            EXPECT_EQ (bitsOf (rounded.right()), bitsOf (expectedRight)) << left << " " << right;
        }
}

} // namespace
} // namespace zarvo
