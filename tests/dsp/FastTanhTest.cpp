#include "dsp/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zarvo
{
namespace
{

// The filter's saturators must sound as the library's tanh does: the difference stays at
// the level of double rounding everywhere, segment edges and the switch to the
// exponential form included.
TEST (FastTanh, StaysWithinRoundingOfTheLibraryTanh)
{
    double worstAbsolute = 0.0;
    double worstRelative = 0.0;
    for (double x = -24.0; x <= 24.0; x += 1.0 / 4096.0 + 1.0e-9)
    {
        const double expected = std::tanh (x);
        const double error = std::abs (fastTanh (x) - expected);
        worstAbsolute = std::max (worstAbsolute, error);
        if (expected != 0.0)
            worstRelative = std::max (worstRelative, error / std::abs (expected));
    }
    EXPECT_LT (worstAbsolute, 1.0e-15);
    EXPECT_LT (worstRelative, 4.0e-15);

    // Segment edges, the top of the polynomial range and tiny inputs.
    for (double x : { 1.0 / 64.0, 3.0 / 64.0, 255.0 / 64.0, 7.9999999999, 8.0, 8.0000000001, 1.0e-300, 1.0e-8, 0.5, 1.0 })
    {
        EXPECT_NEAR (fastTanh (x), std::tanh (x), 4.0e-15 * std::tanh (x)) << x;
        EXPECT_EQ (fastTanh (-x), -fastTanh (x)) << x;
    }
}

// The stereo filter takes both sides' tanh at once: each side must be the scalar result,
// bit for bit, whatever range the other side is in.
TEST (FastTanh, PairGivesTheScalarBitsOnEachSide)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = { 0.0, -0.0, 1.0e-300, 0.015625, -0.3, 0.5, 1.0, -2.71, 7.9999999999, 8.0, -9.5, 30.0, nan };
    const auto sameBits = [] (double x, double y)
    { return std::memcmp (&x, &y, sizeof x) == 0 || (std::isnan (x) && std::isnan (y)); };
    for (const double a : values)
        for (const double b : values)
        {
            const auto pair = fastTanh (DoublePair { a, b });
            EXPECT_TRUE (sameBits (pair.left(), fastTanh (a))) << a << " beside " << b;
            EXPECT_TRUE (sameBits (pair.right(), fastTanh (b))) << b << " beside " << a;
        }
    for (double x = -8.5; x <= 8.5; x += 1.0 / 1024.0 + 1.0e-9)
    {
        const auto pair = fastTanh (DoublePair { x, -0.5 * x });
        ASSERT_EQ (pair.left(), fastTanh (x)) << x;
        ASSERT_EQ (pair.right(), fastTanh (-0.5 * x)) << x;
    }
}

// The ladder's tanh is a differently shaped evaluation of the same polynomials: it must give
// fastTanh's bits exactly, on both signs, at segment edges and ties, for tiny and subnormal
// inputs and across the switch to the exponential form.
TEST (FastTanh, LowLatencyPairGivesTheSameBits)
{
    const auto sameBits = [] (double x, double y)
    { return std::memcmp (&x, &y, sizeof x) == 0 || (std::isnan (x) && std::isnan (y)); };
    const auto check = [&sameBits] (double a, double b)
    {
        const auto pair = fastTanhLowLatency (DoublePair { a, b });
        return sameBits (pair.left(), fastTanh (a)) && sameBits (pair.right(), fastTanh (b));
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double special[] = { 0.0, -0.0, 4.9e-324, -4.9e-324, 2.2e-308, -1.0e-300, 1.0e-160, -1.0e-154, 1.0e-8,
                               1.0 / 64.0, -1.0 / 64.0, 3.0 / 64.0, -5.0 / 64.0, 0.5, -1.0, 7.9921875, -7.9999999999,
                               8.0, -8.0, 30.0, nan };
    for (const double a : special)
        for (const double b : special)
            EXPECT_TRUE (check (a, b)) << a << " beside " << b;

    // Every tie and its neighbours in the polynomial's range, then a dense irregular sweep.
    for (int k = -512; k <= 512; ++k)
    {
        const double tie = k / 64.0;
        ASSERT_TRUE (check (tie, std::nextafter (tie, 1.0))) << tie;
        ASSERT_TRUE (check (std::nextafter (tie, -1.0), -tie)) << tie;
    }
    for (double x = -8.25; x <= 8.25; x += 1.0 / 4096.0 + 1.0e-9)
        ASSERT_TRUE (check (x, -0.37 * x)) << x;
}

// The ladder's doubled input saturation in one step: it must stay at the level of double
// rounding from tanh(tanh(x)) everywhere (segment edges, the switch at 8 and tiny inputs
// included), and the stereo form must give each side the scalar bits.
TEST (FastTanh, TanhOfTanhStaysWithinRoundingOfTheComposedCurve)
{
    double worstAbsolute = 0.0;
    double worstRelative = 0.0;
    double worstAgainstTwoSteps = 0.0;
    for (double x = -12.0; x <= 12.0; x += 1.0 / 8192.0 + 1.0e-9)
    {
        const auto expected = static_cast<double> (std::tanh (std::tanh (static_cast<long double> (x))));
        const double y = fastTanhOfTanh (x);
        const double error = std::abs (y - expected);
        worstAbsolute = std::max (worstAbsolute, error);
        if (expected != 0.0)
            worstRelative = std::max (worstRelative, error / std::abs (expected));
        worstAgainstTwoSteps = std::max (worstAgainstTwoSteps, std::abs (y - fastTanh (fastTanh (x))));
    }
    // Two units in the last place at most; relatively, the truncation near |x| = 1/64 (where
    // the value is small) stays below fastTanh's own bound.
    EXPECT_LT (worstAbsolute, 2.5e-16);
    EXPECT_LT (worstRelative, 2.5e-15);
    EXPECT_LT (worstAgainstTwoSteps, 5.0e-16) << "what the ladder computed in two steps";

    const auto sameBits = [] (double x, double y)
    { return std::memcmp (&x, &y, sizeof x) == 0 || (std::isnan (x) && std::isnan (y)); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double special[] = { 0.0, -0.0, 4.9e-324, -1.0e-300, 1.0e-8, 1.0 / 64.0, -3.0 / 64.0, 0.5, -1.0,
                               7.9999999999, 8.0, -9.5, 30.0, nan };
    for (const double a : special)
    {
        for (const double b : special)
        {
            const auto pair = fastTanhOfTanh (DoublePair { a, b });
            EXPECT_TRUE (sameBits (pair.left(), fastTanhOfTanh (a))) << a << " beside " << b;
            EXPECT_TRUE (sameBits (pair.right(), fastTanhOfTanh (b))) << b << " beside " << a;
        }
        if (! std::isnan (a))
        {
            EXPECT_NEAR (fastTanhOfTanh (a), std::tanh (std::tanh (a)), 2.5e-16) << a;
        }
    }
    EXPECT_TRUE (std::signbit (fastTanhOfTanh (-0.0)));
    for (double x = -8.5; x <= 8.5; x += 1.0 / 1024.0 + 1.0e-9)
    {
        const auto pair = fastTanhOfTanh (DoublePair { x, -0.5 * x });
        ASSERT_EQ (pair.left(), fastTanhOfTanh (x)) << x;
        ASSERT_EQ (pair.right(), fastTanhOfTanh (-0.5 * x)) << x;
    }
}

#if ZARVO_AVX2
// The filter's steady cores use AVX2 forms of both saturators where the CPU has it; inside
// the polynomial's range they must give the scalar bits on both sides, at every tie and
// its neighbours, for signed zeros, subnormals and up to the edge of the range.
TEST (FastTanh, Avx2FormsGiveTheScalarBits)
{
    if (! avx2Available)
        GTEST_SKIP() << "no AVX2 on this CPU";

    const auto sameBits = [] (double x, double y) { return std::memcmp (&x, &y, sizeof x) == 0; };
    const auto check = [&sameBits] (double a, double b)
    {
        const auto tanhPair = fastTanhInRangeAvx2 (DoublePair { a, b });
        const auto tanhOfTanhPair = fastTanhOfTanhInRangeAvx2 (DoublePair { a, b });
        return sameBits (tanhPair.left(), fastTanh (a)) && sameBits (tanhPair.right(), fastTanh (b))
               && sameBits (tanhOfTanhPair.left(), fastTanhOfTanh (a)) && sameBits (tanhOfTanhPair.right(), fastTanhOfTanh (b));
    };

    const double special[] = { 0.0, -0.0, 4.9e-324, -4.9e-324, 2.2e-308, -1.0e-300, 1.0e-8, 1.0 / 64.0, -3.0 / 64.0,
                               0.5, -1.0, 7.9921875, -7.9999999999 };
    for (const double a : special)
        for (const double b : special)
            EXPECT_TRUE (check (a, b)) << a << " beside " << b;

    for (int k = -511; k <= 511; ++k)
    {
        const double tie = k / 64.0;
        ASSERT_TRUE (check (tie, std::nextafter (tie, 1.0))) << tie;
        ASSERT_TRUE (check (std::nextafter (tie, -1.0), -tie)) << tie;
    }
    for (double x = -7.99; x <= 7.99; x += 1.0 / 4096.0 + 1.0e-9)
        ASSERT_TRUE (check (x, -0.37 * x)) << x;
}
#endif

TEST (FastTanh, LimitsAndSpecialValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ (fastTanh (0.0), 0.0);
    EXPECT_TRUE (std::signbit (fastTanh (-0.0)));
    EXPECT_EQ (fastTanh (30.0), 1.0);
    EXPECT_EQ (fastTanh (-1.0e6), -1.0);
    EXPECT_EQ (fastTanh (inf), 1.0);
    EXPECT_EQ (fastTanh (-inf), -1.0);
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
} // namespace zarvo
