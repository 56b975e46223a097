#pragma once

#include "dsp/DoublePair.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zarvo
{

// tanh for the voice filter's saturators, within a few units in the last place of the
// library's tanh but several times cheaper: the 24 dB core alone runs twenty of them per
// stereo sample.
//
// Below 8 the curve is a degree-7 Taylor polynomial around the nearest multiple of 1/32
// (|d| <= 1/64, truncation error below 2e-16), evaluated in Estrin's scheme to keep the
// dependency chain short; the rare larger inputs take the exponential form.
constexpr int fastTanhSegmentsPerUnit = 32;
constexpr double fastTanhPolynomialLimit = 8.0;
constexpr int fastTanhSegments = 8 * fastTanhSegmentsPerUnit + 1;  // centres 0, 1/32, ..., 8
constexpr int fastTanhCoefficients = 8;                             // degree 7

// Coefficients per segment for the scaled offset u = 32 (|x| - centre), |u| <= 1/2; one
// segment fills one 64-byte cache line.
struct alignas (64) FastTanhSegment : std::array<double, fastTanhCoefficients>
{
};
using FastTanhTable = std::array<FastTanhSegment, fastTanhSegments>;

// Built during static initialisation, before any audio; read-only afterwards.
extern const FastTanhTable fastTanhTable;

inline double fastTanh (double x) noexcept
{
    const double a = std::abs (x);
    if (! (a < fastTanhPolynomialLimit))
    {
        if (a != a)
            return x;  // NaN stays NaN
        return std::copysign (1.0 - 2.0 / (std::exp (a + a) + 1.0), x);
    }

    // Round to the nearest centre by the shifter trick: adding 1.5 * 2^52 leaves the
    // rounded integer in the low mantissa bits, and subtracting it again gives it exactly.
    constexpr double shifter = 6755399441055744.0;
    const double scaled = a * fastTanhSegmentsPerUnit;
    const double shifted = scaled + shifter;
    std::uint64_t bits = 0;
    std::memcpy (&bits, &shifted, sizeof bits);
    const double u = scaled - (shifted - shifter);
    // Below 8 the centre index is at most 256 and fills the low word alone.
    const auto& c = fastTanhTable[static_cast<std::uint32_t> (bits)];

    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double p0 = c[0] + c[1] * u;
    const double p1 = c[2] + c[3] * u;
    const double p2 = c[4] + c[5] * u;
    const double p3 = c[6] + c[7] * u;
    const double q0 = p0 + p1 * u2;
    const double q1 = p2 + p3 * u2;
    return std::copysign (q0 + q1 * u4, x);
}

// fastTanh of both sides at once, with the same bits as two scalar calls. A side outside
// the polynomial's range (rare) sends both through the scalar form.
inline DoublePair fastTanh (DoublePair x) noexcept
{
#if ZARVO_SSE2
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d a = _mm_andnot_pd (signBit, x.v);
    if (_mm_movemask_pd (_mm_cmplt_pd (a, _mm_set1_pd (fastTanhPolynomialLimit))) != 3)
        return { fastTanh (x.left()), fastTanh (x.right()) };

    const __m128d shifter = _mm_set1_pd (6755399441055744.0);
    const __m128d scaled = _mm_mul_pd (a, _mm_set1_pd (fastTanhSegmentsPerUnit));
    const __m128d shifted = _mm_add_pd (scaled, shifter);
    const __m128d u = _mm_sub_pd (scaled, _mm_sub_pd (shifted, shifter));
    const __m128i bits = _mm_castpd_si128 (shifted);
    const auto* cl = fastTanhTable[static_cast<std::uint32_t> (_mm_cvtsi128_si32 (bits))].data();
    const auto* cr = fastTanhTable[static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (bits, bits)))].data();
    const auto c = [cl, cr] (int k) { return _mm_loadh_pd (_mm_load_sd (cl + k), cr + k); };

    const __m128d u2 = _mm_mul_pd (u, u);
    const __m128d u4 = _mm_mul_pd (u2, u2);
    const __m128d p0 = _mm_add_pd (c (0), _mm_mul_pd (c (1), u));
    const __m128d p1 = _mm_add_pd (c (2), _mm_mul_pd (c (3), u));
    const __m128d p2 = _mm_add_pd (c (4), _mm_mul_pd (c (5), u));
    const __m128d p3 = _mm_add_pd (c (6), _mm_mul_pd (c (7), u));
    const __m128d q0 = _mm_add_pd (p0, _mm_mul_pd (p1, u2));
    const __m128d q1 = _mm_add_pd (p2, _mm_mul_pd (p3, u2));
    const __m128d magnitude = _mm_add_pd (q0, _mm_mul_pd (q1, u4));
    return DoublePair (_mm_or_pd (_mm_andnot_pd (signBit, magnitude), _mm_and_pd (signBit, x.v)));
#else
    return { fastTanh (x.left()), fastTanh (x.right()) };
#endif
}

// The same curve bit for bit, shaped for recursions where one tanh feeds the next (the 24 dB
// ladder runs several in a row per sample). A second table covers both signs, so neither the
// absolute value nor the sign transfer sits on the path, and holds each segment's
// coefficients for the plain offset d = x - centre, so the segment index is known one
// multiply sooner. Scaling by powers of two is exact, so every product and sum of the
// polynomial is the scaled image of fastTanh's own and rounds the same way.
constexpr int fastTanhSignedCentre = fastTanhSegments - 1;  // index of the segment at 0
using FastTanhSignedTable = std::array<FastTanhSegment, 2 * fastTanhSegments - 1>;

// Built from fastTanhTable during static initialisation; read-only afterwards.
extern const FastTanhSignedTable fastTanhSignedTable;

inline double fastTanhLowLatency (double x) noexcept
{
    return fastTanh (x);
}

// Where each coefficient sits within a segment of the signed and the tanh-of-tanh tables:
// c0, c1, c4, c5 in the first half and c2, c3, c6, c7 in the second, so that one 256-bit load
// per half and side gives the AVX2 forms p0 | p2 and p1 | p3 with no shuffle across halves.
// The order is its own inverse: slot k holds coefficient fastTanhCoefficientSlot[k].
inline constexpr int fastTanhCoefficientSlot[fastTanhCoefficients] { 0, 1, 4, 5, 2, 3, 6, 7 };

#if ZARVO_SSE2
// Both sides' segment coefficients side by side, k-th in c[k]: one aligned load per side
// for every two coefficients and a shuffle, fewer operations than a load and an insert each.
struct FastTanhCoefficientPairs
{
    __m128d c[fastTanhCoefficients];
    __m128d operator[] (int k) const noexcept { return c[k]; }
};

inline FastTanhCoefficientPairs fastTanhCoefficientPairs (const double* left, const double* right) noexcept
{
    FastTanhCoefficientPairs pairs;
    for (int k = 0; k < fastTanhCoefficients; k += 2)
    {
        const __m128d l = _mm_load_pd (left + k);
        const __m128d r = _mm_load_pd (right + k);
        pairs.c[fastTanhCoefficientSlot[k]] = _mm_unpacklo_pd (l, r);
        pairs.c[fastTanhCoefficientSlot[k + 1]] = _mm_unpackhi_pd (l, r);
    }
    return pairs;
}
#endif

// Tells the compiler which way the range test goes, so the polynomial path runs straight
// through and the rare large input is laid out of the way.
inline bool fastTanhRare (bool condition) noexcept
{
#if defined(__GNUC__)
    return __builtin_expect (condition, 0) != 0;
#else
    return condition;
#endif
}

// Both sides through the scalar form; out of line, so the rare large input costs the
// common path no registers.
DoublePair fastTanhEachSide (DoublePair x) noexcept;

// Adding 1.5 * 2^47 (whose unit in the last place is 1/32) rounds a value below 8 to the
// grid of 1/32, ties to even as fastTanh rounds 32 |x|, and leaves its grid step in the low
// mantissa bits; the signed table's shifter adds the centre's index to that step.
inline constexpr double fastTanhGridShifter = 211106232532992.0;
inline constexpr double fastTanhSignedShifter = fastTanhGridShifter + fastTanhSignedCentre / static_cast<double> (fastTanhSegmentsPerUnit);

// The pair forms' constants, defined out of line on purpose: the compiler then reads each
// from memory as an operand instead of building it from a scalar every time.
struct alignas (16) FastTanhPairConstants
{
    double signBit[2];
    double limit[2];
    double signedShifter[2];
    double gridShifter[2];
};
extern const FastTanhPairConstants fastTanhPairConstants;

// Whether both sides lie where the polynomial holds (below 8 in magnitude; NaN does not):
// there the InRange forms below give the bits of the full ones without their range test.
inline bool fastTanhCovers (DoublePair x) noexcept
{
#if ZARVO_SSE2
    const __m128d signBit = _mm_load_pd (fastTanhPairConstants.signBit);
    return _mm_movemask_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, x.v), _mm_load_pd (fastTanhPairConstants.limit))) == 3;
#else
    return std::abs (x.left()) < fastTanhPolynomialLimit && std::abs (x.right()) < fastTanhPolynomialLimit;
#endif
}

// fastTanhLowLatency for a pair that fastTanhCovers.
inline DoublePair fastTanhInRange (DoublePair x) noexcept
{
#if ZARVO_SSE2
    const __m128d signBit = _mm_load_pd (fastTanhPairConstants.signBit);
    const __m128d shifter = _mm_load_pd (fastTanhPairConstants.signedShifter);
    const __m128d shifted = _mm_add_pd (x.v, shifter);
    const __m128d d = _mm_sub_pd (x.v, _mm_sub_pd (shifted, shifter));
    const __m128i bits = _mm_castpd_si128 (shifted);
    const auto* cl = fastTanhSignedTable[static_cast<std::uint32_t> (_mm_cvtsi128_si32 (bits))].data();
    const auto* cr = fastTanhSignedTable[static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (bits, bits)))].data();
    const auto c = fastTanhCoefficientPairs (cl, cr);

    const __m128d d2 = _mm_mul_pd (d, d);
    const __m128d d4 = _mm_mul_pd (d2, d2);
    const __m128d p0 = _mm_add_pd (c[0], _mm_mul_pd (c[1], d));
    const __m128d p1 = _mm_add_pd (c[2], _mm_mul_pd (c[3], d));
    const __m128d p2 = _mm_add_pd (c[4], _mm_mul_pd (c[5], d));
    const __m128d p3 = _mm_add_pd (c[6], _mm_mul_pd (c[7], d));
    const __m128d q0 = _mm_add_pd (p0, _mm_mul_pd (p1, d2));
    const __m128d q1 = _mm_add_pd (p2, _mm_mul_pd (p3, d2));
    const __m128d y = _mm_add_pd (q0, _mm_mul_pd (q1, d4));
    // The polynomial already carries x's sign; this only keeps tanh(-0) at -0.
    return DoublePair (_mm_or_pd (y, _mm_and_pd (signBit, x.v)));
#else
    return { fastTanh (x.left()), fastTanh (x.right()) };
#endif
}

inline DoublePair fastTanhLowLatency (DoublePair x) noexcept
{
    // Off the value's path: only a predicted branch depends on it.
    if (fastTanhRare (! fastTanhCovers (x)))
        return fastTanhEachSide (x);
    return fastTanhInRange (x);
}

// tanh(tanh(x)), the ladder's doubled input saturation, as one polynomial per segment of
// 1/32 instead of two tanh in a row: half the latency on the ladder's per-sample chain.
// Degree 8 around each centre (the composed curve has a singularity about 1.004 i away from
// the real axis, so it needs one degree more than tanh alone); within 2.5e-16 of tanh(tanh(x)).
// Each segment keeps its first eight coefficients in one cache line and the ninth beside.
struct FastTanhOfTanhTable
{
    std::array<FastTanhSegment, fastTanhSegments> low;
    std::array<double, fastTanhSegments> eighth;
};

// Built during static initialisation, before any audio; read-only afterwards.
extern const FastTanhOfTanhTable fastTanhOfTanhTable;

inline double fastTanhOfTanhPolynomial (const double* slots, double eighth, double d) noexcept
{
    const auto c = [slots] (int k) { return slots[fastTanhCoefficientSlot[k]]; };
    const double d2 = d * d;
    const double d4 = d2 * d2;
    const double p0 = c (0) + c (1) * d;
    const double p1 = c (2) + c (3) * d;
    const double p2 = c (4) + c (5) * d;
    const double p3 = (c (6) + c (7) * d) + eighth * d2;
    const double q0 = p0 + p1 * d2;
    const double q1 = p2 + p3 * d2;
    return q0 + q1 * d4;
}

inline double fastTanhOfTanh (double x) noexcept
{
    const double a = std::abs (x);
    if (! (a < fastTanhPolynomialLimit))
        return fastTanh (fastTanh (x));

    const double shifted = a + fastTanhGridShifter;
    std::uint64_t bits = 0;
    std::memcpy (&bits, &shifted, sizeof bits);
    const double d = a - (shifted - fastTanhGridShifter);
    const auto index = static_cast<std::uint32_t> (bits);
    const double y = fastTanhOfTanhPolynomial (fastTanhOfTanhTable.low[index].data(), fastTanhOfTanhTable.eighth[index], d);
    return std::copysign (y, x);
}

// Both sides out of line through the scalar form, for the rare large input.
DoublePair fastTanhOfTanhEachSide (DoublePair x) noexcept;

// fastTanhOfTanh of a pair that fastTanhCovers.
inline DoublePair fastTanhOfTanhInRange (DoublePair x) noexcept
{
#if ZARVO_SSE2
    const __m128d signBit = _mm_load_pd (fastTanhPairConstants.signBit);
    const __m128d a = _mm_andnot_pd (signBit, x.v);
    const __m128d shifter = _mm_load_pd (fastTanhPairConstants.gridShifter);
    const __m128d shifted = _mm_add_pd (a, shifter);
    const __m128d d = _mm_sub_pd (a, _mm_sub_pd (shifted, shifter));
    const __m128i bits = _mm_castpd_si128 (shifted);
    const auto il = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (bits));
    const auto ir = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (bits, bits)));
    const auto* cl = fastTanhOfTanhTable.low[il].data();
    const auto* cr = fastTanhOfTanhTable.low[ir].data();
    const auto c = fastTanhCoefficientPairs (cl, cr);
    const __m128d eighth = _mm_loadh_pd (_mm_load_sd (&fastTanhOfTanhTable.eighth[il]), &fastTanhOfTanhTable.eighth[ir]);

    const __m128d d2 = _mm_mul_pd (d, d);
    const __m128d d4 = _mm_mul_pd (d2, d2);
    const __m128d p0 = _mm_add_pd (c[0], _mm_mul_pd (c[1], d));
    const __m128d p1 = _mm_add_pd (c[2], _mm_mul_pd (c[3], d));
    const __m128d p2 = _mm_add_pd (c[4], _mm_mul_pd (c[5], d));
    const __m128d p3 = _mm_add_pd (_mm_add_pd (c[6], _mm_mul_pd (c[7], d)), _mm_mul_pd (eighth, d2));
    const __m128d q0 = _mm_add_pd (p0, _mm_mul_pd (p1, d2));
    const __m128d q1 = _mm_add_pd (p2, _mm_mul_pd (p3, d2));
    const __m128d y = _mm_add_pd (q0, _mm_mul_pd (q1, d4));
    return DoublePair (_mm_or_pd (_mm_andnot_pd (signBit, y), _mm_and_pd (signBit, x.v)));
#else
    return { fastTanhOfTanh (x.left()), fastTanhOfTanh (x.right()) };
#endif
}

// Both sides at once, with the bits of two scalar calls.
inline DoublePair fastTanhOfTanh (DoublePair x) noexcept
{
    if (fastTanhRare (! fastTanhCovers (x)))
        return fastTanhOfTanhEachSide (x);
    return fastTanhOfTanhInRange (x);
}

#if ZARVO_AVX2
// The AVX2 forms of fastTanhInRange and fastTanhOfTanhInRange: the same products and sums in
// the same order, so the same bits, with both sides' p0 | p2 and p1 | p3 worked out in one
// 256-bit register each straight from the segments' halves. Plain inline (not forced): the
// compiler inlines them into the AVX2 functions that call them (a template forced inline
// cannot take them in before it lands in one).

// Each side's segment from the shifted value's low word (the segment index), scaled by
// `shift` into a byte offset or an index for an 8-byte scale.
template <int shift>
ZARVO_AVX2_FUNCTION inline void fastTanhSegmentOffsetsAvx2 (__m128d shifted, std::uint32_t& left, std::uint32_t& right) noexcept
{
    const __m128i scaled = _mm_slli_epi32 (_mm_castpd_si128 (shifted), shift);
    left = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (scaled));
    right = static_cast<std::uint32_t> (_mm_extract_epi32 (scaled, 2));
}

ZARVO_AVX2_FUNCTION inline __m256d fastTanhBothHalvesAvx2 (__m128d half) noexcept
{
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (half), half, 1);
}

ZARVO_AVX2_FUNCTION inline DoublePair fastTanhInRangeAvx2 (DoublePair x) noexcept
{
    const __m128d signBit = _mm_load_pd (fastTanhPairConstants.signBit);
    const __m128d shifter = _mm_load_pd (fastTanhPairConstants.signedShifter);
    const __m128d shifted = _mm_add_pd (x.v, shifter);
    const __m128d d = _mm_sub_pd (x.v, _mm_sub_pd (shifted, shifter));
    std::uint32_t offsetLeft = 0, offsetRight = 0;
    fastTanhSegmentOffsetsAvx2<6> (shifted, offsetLeft, offsetRight);  // 64 bytes a segment
    const auto* table = reinterpret_cast<const char*> (fastTanhSignedTable.data());
    const auto* cl = reinterpret_cast<const double*> (table + offsetLeft);
    const auto* cr = reinterpret_cast<const double*> (table + offsetRight);

    const __m256d lowLeft = _mm256_load_pd (cl);
    const __m256d lowRight = _mm256_load_pd (cr);
    const __m256d highLeft = _mm256_load_pd (cl + 4);
    const __m256d highRight = _mm256_load_pd (cr + 4);

    const __m128d d2 = _mm_mul_pd (d, d);
    const __m128d d4 = _mm_mul_pd (d2, d2);
    const __m256d dd = fastTanhBothHalvesAvx2 (d);
    const __m256d p02 = _mm256_add_pd (_mm256_unpacklo_pd (lowLeft, lowRight), _mm256_mul_pd (_mm256_unpackhi_pd (lowLeft, lowRight), dd));
    const __m256d p13 = _mm256_add_pd (_mm256_unpacklo_pd (highLeft, highRight), _mm256_mul_pd (_mm256_unpackhi_pd (highLeft, highRight), dd));
    const __m256d q01 = _mm256_add_pd (p02, _mm256_mul_pd (p13, fastTanhBothHalvesAvx2 (d2)));
    const __m128d y = _mm_add_pd (_mm256_castpd256_pd128 (q01), _mm_mul_pd (_mm256_extractf128_pd (q01, 1), d4));
    return DoublePair (_mm_or_pd (y, _mm_and_pd (signBit, x.v)));
}

ZARVO_AVX2_FUNCTION inline DoublePair fastTanhOfTanhInRangeAvx2 (DoublePair x) noexcept
{
    const __m128d signBit = _mm_load_pd (fastTanhPairConstants.signBit);
    const __m128d a = _mm_andnot_pd (signBit, x.v);
    const __m128d shifter = _mm_load_pd (fastTanhPairConstants.gridShifter);
    const __m128d shifted = _mm_add_pd (a, shifter);
    const __m128d d = _mm_sub_pd (a, _mm_sub_pd (shifted, shifter));
    std::uint32_t il = 0, ir = 0;
    fastTanhSegmentOffsetsAvx2<0> (shifted, il, ir);
    const auto* cl = fastTanhOfTanhTable.low[il].data();
    const auto* cr = fastTanhOfTanhTable.low[ir].data();

    const __m256d lowLeft = _mm256_load_pd (cl);
    const __m256d lowRight = _mm256_load_pd (cr);
    const __m256d highLeft = _mm256_load_pd (cl + 4);
    const __m256d highRight = _mm256_load_pd (cr + 4);
    const __m128d eighth = _mm_loadh_pd (_mm_load_sd (&fastTanhOfTanhTable.eighth[il]), &fastTanhOfTanhTable.eighth[ir]);

    const __m128d d2 = _mm_mul_pd (d, d);
    const __m128d d4 = _mm_mul_pd (d2, d2);
    const __m256d dd = fastTanhBothHalvesAvx2 (d);
    // The degree-8 term joins p3 only; -0 added to p1 leaves every value as it is.
    const __m256d eighthTerm = _mm256_insertf128_pd (_mm256_set1_pd (-0.0), _mm_mul_pd (eighth, d2), 1);
    const __m256d p02 = _mm256_add_pd (_mm256_unpacklo_pd (lowLeft, lowRight), _mm256_mul_pd (_mm256_unpackhi_pd (lowLeft, lowRight), dd));
    const __m256d p13 = _mm256_add_pd (_mm256_add_pd (_mm256_unpacklo_pd (highLeft, highRight),
                                                      _mm256_mul_pd (_mm256_unpackhi_pd (highLeft, highRight), dd)),
                                       eighthTerm);
    const __m256d q01 = _mm256_add_pd (p02, _mm256_mul_pd (p13, fastTanhBothHalvesAvx2 (d2)));
    const __m128d y = _mm_add_pd (_mm256_castpd256_pd128 (q01), _mm_mul_pd (_mm256_extractf128_pd (q01, 1), d4));
    return DoublePair (_mm_or_pd (_mm_andnot_pd (signBit, y), _mm_and_pd (signBit, x.v)));
}
#endif

} // namespace zarvo
