#pragma once

#include "dsp/SimdSupport.h"

namespace zarvo
{

// A voice's left and right value side by side, so that the two channels of a stereo
// recursion run as one: on SSE2 in one register, elsewhere as two plain doubles. Every
// operation rounds each side exactly as the same scalar expression would, so a pair gives
// the bits two scalar runs give.
struct DoublePair
{
#if ZARVO_SSE2
    __m128d v;

    DoublePair() noexcept : v (_mm_setzero_pd()) {}
    explicit DoublePair (__m128d value) noexcept : v (value) {}
    DoublePair (double both) noexcept : v (_mm_set1_pd (both)) {}
    DoublePair (double left, double right) noexcept : v (_mm_set_pd (right, left)) {}

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_add_pd (a.v, b.v)); }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_sub_pd (a.v, b.v)); }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_mul_pd (a.v, b.v)); }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_div_pd (a.v, b.v)); }

    // Each side rounded to single precision and back.
    DoublePair roundedToFloat() const noexcept { return DoublePair (_mm_cvtps_pd (_mm_cvtpd_ps (v))); }
#else
    double l = 0.0;
    double r = 0.0;

    DoublePair() noexcept = default;
    DoublePair (double both) noexcept : l (both), r (both) {}
    DoublePair (double left, double right) noexcept : l (left), r (right) {}

    double left() const noexcept { return l; }
    double right() const noexcept { return r; }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { a.l * b.l, a.r * b.r }; }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return { a.l / b.l, a.r / b.r }; }

    // GCC 12 at -O2 and above pairs the two sides' round trips into one vector conversion to
    // float and back, then drops that as if it changed nothing. A volatile float on each side
    // keeps the rounding where it is written.
    DoublePair roundedToFloat() const noexcept
    {
        const volatile float left = static_cast<float> (l);
        const volatile float right = static_cast<float> (r);
        return { static_cast<double> (left), static_cast<double> (right) };
    }
#endif

    friend DoublePair operator+ (double a, DoublePair b) noexcept { return DoublePair (a) + b; }
    friend DoublePair operator- (double a, DoublePair b) noexcept { return DoublePair (a) - b; }
    friend DoublePair operator* (double a, DoublePair b) noexcept { return DoublePair (a) * b; }
    friend DoublePair operator+ (DoublePair a, double b) noexcept { return a + DoublePair (b); }
    friend DoublePair operator- (DoublePair a, double b) noexcept { return a - DoublePair (b); }
    friend DoublePair operator* (DoublePair a, double b) noexcept { return a * DoublePair (b); }
    friend DoublePair operator/ (DoublePair a, double b) noexcept { return a / DoublePair (b); }
};

} // namespace zarvo
