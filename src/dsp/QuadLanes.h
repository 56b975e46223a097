#pragma once

#include "dsp/Inlining.h"
#include "dsp/SimdSupport.h"

#include <cstdint>
#include <cstring>

// A `Quad` is a group of lanes, doubles side by side: four in the plain width (one value at a
// time), the SSE2 width (two registers) and the AVX2 width (one register), eight in the
// AVX-512 width (one register); `quadLanes` says how many. Each width lives in its own
// namespace with the same operations, so a kernel written once over them builds for every
// path: the kernels include their body inside a namespace that pulls one width in. Every
// operation rounds each lane exactly as the same scalar expression would, so every width
// gives the same bits.
//
// A comparison gives a mask: a lane of all one bits where it holds, all zero bits elsewhere;
// andMask and orMask work on any bits (a sign, a magnitude).
// The AVX2 width is built for that instruction set only; its callers check the CPU first.

namespace zarvo::quadPlain
{
// The plain width, with no intrinsics: what other compilers and CPUs build, and the
// lane-by-lane twin the vector widths are tested against.
struct Quad
{
    double lane[4];
};

constexpr int quadLanes = 4;

// A comparison's result; in this width a Quad whose lanes hold all one or all zero bits.
using Mask = Quad;

inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (std::uint64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

template <typename Operation>
inline Quad eachLane (Quad a, Quad b, Operation operation) noexcept
{
    return { { operation (a.lane[0], b.lane[0]), operation (a.lane[1], b.lane[1]), operation (a.lane[2], b.lane[2]),
               operation (a.lane[3], b.lane[3]) } };
}

inline double maskOf (bool condition) noexcept { return fromBits (condition ? ~std::uint64_t { 0 } : 0); }

inline Quad all (double x) noexcept { return { { x, x, x, x } }; }
inline Quad quadOf (double a, double b, double c, double d) noexcept { return { { a, b, c, d } }; }
inline Quad loadQuad (const double* x) noexcept { return { { x[0], x[1], x[2], x[3] } }; }
inline void storeQuad (double* x, Quad value) noexcept
{
    for (int i = 0; i < 4; ++i)
        x[i] = value.lane[i];
}
inline void lanesOf (Quad x, double* lanes) noexcept { storeQuad (lanes, x); }
inline double laneOf (Quad x, int lane) noexcept { return x.lane[lane]; }
inline void storeLanes (Quad x, double& a, double& b, double& c, double& d) noexcept
{
    a = x.lane[0];
    b = x.lane[1];
    c = x.lane[2];
    d = x.lane[3];
}
inline Quad add (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return x + y; }); }
inline Quad sub (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return x - y; }); }
inline Quad mul (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return x * y; }); }
inline Quad div (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return x / y; }); }
// As the vector instructions do: the second operand where either is NaN.
inline Quad minOf (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return x < y ? x : y; }); }
inline Quad maxOf (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return x > y ? x : y; }); }
inline Quad negate (Quad a) noexcept { return eachLane (a, a, [] (double x, double) { return fromBits (bitsOf (x) ^ (std::uint64_t { 1 } << 63)); }); }
inline Quad absOf (Quad a) noexcept { return eachLane (a, a, [] (double x, double) { return fromBits (bitsOf (x) & ~(std::uint64_t { 1 } << 63)); }); }
inline Quad cmplt (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return maskOf (x < y); }); }
inline Quad cmpgt (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return maskOf (x > y); }); }
inline Quad cmpge (Quad a, Quad b) noexcept { return eachLane (a, b, [] (double x, double y) { return maskOf (x >= y); }); }
inline Quad andMask (Quad a, Quad b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return fromBits (bitsOf (x) & bitsOf (y)); });
}
inline Quad orMask (Quad a, Quad b) noexcept
{
    return eachLane (a, b, [] (double x, double y) { return fromBits (bitsOf (x) | bitsOf (y)); });
}
inline Quad andBits (Quad a, Quad b) noexcept { return andMask (a, b); }
inline Quad orBits (Quad a, Quad b) noexcept { return orMask (a, b); }
inline int maskBits (Quad mask) noexcept
{
    int bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<int> (bitsOf (mask.lane[i]) >> 63) << i;
    return bits;
}
inline bool anyOf (Quad mask) noexcept { return maskBits (mask) != 0; }
inline bool allOf (Quad mask) noexcept { return maskBits (mask) == 15; }
inline Quad select (Quad mask, Quad whenSet, Quad otherwise) noexcept
{
    Quad out;
    for (int i = 0; i < 4; ++i)
    {
        const auto m = bitsOf (mask.lane[i]);
        out.lane[i] = fromBits ((m & bitsOf (whenSet.lane[i])) | (~m & bitsOf (otherwise.lane[i])));
    }
    return out;
}

// Rows to columns: lane j of quad i goes to lane i of quad j.
inline void transpose (Quad& a, Quad& b, Quad& c, Quad& d) noexcept
{
    Quad* rows[4] { &a, &b, &c, &d };
    Quad columns[4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            columns[j].lane[i] = rows[i]->lane[j];
    a = columns[0];
    b = columns[1];
    c = columns[2];
    d = columns[3];
}

// The same for `quadLanes` rows in place.
inline void transposeLanes (Quad* rows) noexcept { transpose (rows[0], rows[1], rows[2], rows[3]); }

// Every lane rounded to single precision and back. A volatile float keeps GCC from taking
// the round trip out (as it does with two plain doubles side by side).
inline Quad roundedToFloat (Quad x) noexcept
{
    Quad out;
    for (int i = 0; i < 4; ++i)
    {
        const volatile float single = static_cast<float> (x.lane[i]);
        out.lane[i] = static_cast<double> (single);
    }
    return out;
}

// Whether every lane of a holds the same bits as the same lane of b.
inline bool sameBits (Quad a, Quad b) noexcept
{
    for (int i = 0; i < 4; ++i)
        if (bitsOf (a.lane[i]) != bitsOf (b.lane[i]))
            return false;
    return true;
}

// The low 32 bits of each lane.
inline void lowWords (Quad x, std::uint32_t* words) noexcept
{
    for (int i = 0; i < 4; ++i)
        words[i] = static_cast<std::uint32_t> (bitsOf (x.lane[i]));
}

// Lane l of `first` and of `second` side by side at pairs[l].
inline void storePairs (Quad first, Quad second, double* const* pairs) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        pairs[i][0] = first.lane[i];
        pairs[i][1] = second.lane[i];
    }
}

// The lanes of `first` and `second` interleaved: first[0], second[0], first[1], ...
inline void storeInterleaved (Quad first, Quad second, double* to) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        to[2 * i] = first.lane[i];
        to[2 * i + 1] = second.lane[i];
    }
}

// Runs of four values, one run per lane (each run 32-byte aligned), to four rows: value k
// of every lane's run in rows[k]; and back.
inline void rowsFromRuns (const double* const* runs, Quad* rows) noexcept
{
    for (int k = 0; k < 4; ++k)
        rows[k] = quadOf (runs[0][k], runs[1][k], runs[2][k], runs[3][k]);
}

// `copies`, when given, takes the same runs as `runs`.
inline void runsFromRows (const Quad* rows, double* const* runs, double* const* copies = nullptr) noexcept
{
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l)
        {
            runs[l][k] = rows[k].lane[l];
            if (copies != nullptr)
                copies[l][k] = rows[k].lane[l];
        }
}

// Column k of four rows of eight doubles (each row 16-byte aligned): element k of every row.
inline void rowColumns (const double* const* rows, Quad* columns) noexcept
{
    for (int k = 0; k < 8; ++k)
        columns[k] = quadOf (rows[0][k], rows[1][k], rows[2][k], rows[3][k]);
}
} // namespace zarvo::quadPlain

#if ZARVO_SSE2
namespace zarvo::quadSse2
{
// Lanes 0 and 1 in `low`, 2 and 3 in `high`.
struct Quad
{
    __m128d low;
    __m128d high;
};

constexpr int quadLanes = 4;
using Mask = Quad;

inline Quad all (double x) noexcept { return { _mm_set1_pd (x), _mm_set1_pd (x) }; }
inline Quad quadOf (double a, double b, double c, double d) noexcept { return { _mm_set_pd (b, a), _mm_set_pd (d, c) }; }
inline Quad loadQuad (const double* x) noexcept { return { _mm_loadu_pd (x), _mm_loadu_pd (x + 2) }; }
inline void storeQuad (double* x, Quad value) noexcept
{
    _mm_storeu_pd (x, value.low);
    _mm_storeu_pd (x + 2, value.high);
}
inline void lanesOf (Quad x, double* lanes) noexcept
{
    _mm_storeu_pd (lanes, x.low);
    _mm_storeu_pd (lanes + 2, x.high);
}
inline double laneOf (Quad x, int lane) noexcept
{
    const __m128d half = lane < 2 ? x.low : x.high;
    return _mm_cvtsd_f64 ((lane & 1) != 0 ? _mm_unpackhi_pd (half, half) : half);
}
inline void storeLanes (Quad x, double& a, double& b, double& c, double& d) noexcept
{
    _mm_storel_pd (&a, x.low);
    _mm_storeh_pd (&b, x.low);
    _mm_storel_pd (&c, x.high);
    _mm_storeh_pd (&d, x.high);
}
inline Quad add (Quad a, Quad b) noexcept { return { _mm_add_pd (a.low, b.low), _mm_add_pd (a.high, b.high) }; }
inline Quad sub (Quad a, Quad b) noexcept { return { _mm_sub_pd (a.low, b.low), _mm_sub_pd (a.high, b.high) }; }
inline Quad mul (Quad a, Quad b) noexcept { return { _mm_mul_pd (a.low, b.low), _mm_mul_pd (a.high, b.high) }; }
inline Quad div (Quad a, Quad b) noexcept { return { _mm_div_pd (a.low, b.low), _mm_div_pd (a.high, b.high) }; }
inline Quad minOf (Quad a, Quad b) noexcept { return { _mm_min_pd (a.low, b.low), _mm_min_pd (a.high, b.high) }; }
inline Quad maxOf (Quad a, Quad b) noexcept { return { _mm_max_pd (a.low, b.low), _mm_max_pd (a.high, b.high) }; }
inline Quad negate (Quad a) noexcept
{
    const __m128d sign = _mm_set1_pd (-0.0);
    return { _mm_xor_pd (a.low, sign), _mm_xor_pd (a.high, sign) };
}
inline Quad absOf (Quad a) noexcept
{
    const __m128d sign = _mm_set1_pd (-0.0);
    return { _mm_andnot_pd (sign, a.low), _mm_andnot_pd (sign, a.high) };
}
inline Quad cmplt (Quad a, Quad b) noexcept { return { _mm_cmplt_pd (a.low, b.low), _mm_cmplt_pd (a.high, b.high) }; }
inline Quad cmpgt (Quad a, Quad b) noexcept { return { _mm_cmpgt_pd (a.low, b.low), _mm_cmpgt_pd (a.high, b.high) }; }
inline Quad cmpge (Quad a, Quad b) noexcept { return { _mm_cmpge_pd (a.low, b.low), _mm_cmpge_pd (a.high, b.high) }; }
inline Quad andMask (Quad a, Quad b) noexcept { return { _mm_and_pd (a.low, b.low), _mm_and_pd (a.high, b.high) }; }
inline Quad orMask (Quad a, Quad b) noexcept { return { _mm_or_pd (a.low, b.low), _mm_or_pd (a.high, b.high) }; }
inline Quad andBits (Quad a, Quad b) noexcept { return andMask (a, b); }
inline Quad orBits (Quad a, Quad b) noexcept { return orMask (a, b); }
inline bool anyOf (Quad mask) noexcept { return _mm_movemask_pd (_mm_or_pd (mask.low, mask.high)) != 0; }
inline int maskBits (Quad mask) noexcept { return _mm_movemask_pd (mask.low) | (_mm_movemask_pd (mask.high) << 2); }
inline bool allOf (Quad mask) noexcept { return _mm_movemask_pd (_mm_and_pd (mask.low, mask.high)) == 3; }
inline Quad select (Quad mask, Quad whenSet, Quad otherwise) noexcept
{
    return { _mm_or_pd (_mm_and_pd (mask.low, whenSet.low), _mm_andnot_pd (mask.low, otherwise.low)),
             _mm_or_pd (_mm_and_pd (mask.high, whenSet.high), _mm_andnot_pd (mask.high, otherwise.high)) };
}

// Rows to columns: lane j of quad i goes to lane i of quad j.
inline void transpose (Quad& a, Quad& b, Quad& c, Quad& d) noexcept
{
    const Quad columns[4] { { _mm_unpacklo_pd (a.low, b.low), _mm_unpacklo_pd (c.low, d.low) },
                            { _mm_unpackhi_pd (a.low, b.low), _mm_unpackhi_pd (c.low, d.low) },
                            { _mm_unpacklo_pd (a.high, b.high), _mm_unpacklo_pd (c.high, d.high) },
                            { _mm_unpackhi_pd (a.high, b.high), _mm_unpackhi_pd (c.high, d.high) } };
    a = columns[0];
    b = columns[1];
    c = columns[2];
    d = columns[3];
}

inline void transposeLanes (Quad* rows) noexcept { transpose (rows[0], rows[1], rows[2], rows[3]); }

inline Quad roundedToFloat (Quad x) noexcept
{
    return { _mm_cvtps_pd (_mm_cvtpd_ps (x.low)), _mm_cvtps_pd (_mm_cvtpd_ps (x.high)) };
}

inline bool sameBits (Quad a, Quad b) noexcept
{
    const __m128i sameLow = _mm_cmpeq_epi32 (_mm_castpd_si128 (a.low), _mm_castpd_si128 (b.low));
    const __m128i sameHigh = _mm_cmpeq_epi32 (_mm_castpd_si128 (a.high), _mm_castpd_si128 (b.high));
    return _mm_movemask_epi8 (_mm_and_si128 (sameLow, sameHigh)) == 0xFFFF;
}

inline void lowWords (Quad x, std::uint32_t* words) noexcept
{
    // Dwords 0 and 2 of each half.
    const __m128i low = _mm_shuffle_epi32 (_mm_castpd_si128 (x.low), _MM_SHUFFLE (3, 1, 2, 0));
    const __m128i high = _mm_shuffle_epi32 (_mm_castpd_si128 (x.high), _MM_SHUFFLE (3, 1, 2, 0));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (words), _mm_unpacklo_epi64 (low, high));
}

inline void storePairs (Quad first, Quad second, double* const* pairs) noexcept
{
    _mm_storeu_pd (pairs[0], _mm_unpacklo_pd (first.low, second.low));
    _mm_storeu_pd (pairs[1], _mm_unpackhi_pd (first.low, second.low));
    _mm_storeu_pd (pairs[2], _mm_unpacklo_pd (first.high, second.high));
    _mm_storeu_pd (pairs[3], _mm_unpackhi_pd (first.high, second.high));
}

inline void storeInterleaved (Quad first, Quad second, double* to) noexcept
{
    _mm_storeu_pd (to, _mm_unpacklo_pd (first.low, second.low));
    _mm_storeu_pd (to + 2, _mm_unpackhi_pd (first.low, second.low));
    _mm_storeu_pd (to + 4, _mm_unpacklo_pd (first.high, second.high));
    _mm_storeu_pd (to + 6, _mm_unpackhi_pd (first.high, second.high));
}

inline void rowsFromRuns (const double* const* runs, Quad* rows) noexcept
{
    for (int k = 0; k < 4; ++k)
        rows[k] = loadQuad (runs[k]);
    transposeLanes (rows);
}

inline void runsFromRows (const Quad* rows, double* const* runs, double* const* copies = nullptr) noexcept
{
    Quad columns[4] { rows[0], rows[1], rows[2], rows[3] };
    transposeLanes (columns);
    for (int l = 0; l < 4; ++l)
    {
        storeQuad (runs[l], columns[l]);
        if (copies != nullptr)
            storeQuad (copies[l], columns[l]);
    }
}

inline void rowColumns (const double* const* rows, Quad* columns) noexcept
{
    for (int k = 0; k < 8; k += 2)
    {
        const __m128d r0 = _mm_load_pd (rows[0] + k);
        const __m128d r1 = _mm_load_pd (rows[1] + k);
        const __m128d r2 = _mm_load_pd (rows[2] + k);
        const __m128d r3 = _mm_load_pd (rows[3] + k);
        columns[k] = { _mm_unpacklo_pd (r0, r1), _mm_unpacklo_pd (r2, r3) };
        columns[k + 1] = { _mm_unpackhi_pd (r0, r1), _mm_unpackhi_pd (r2, r3) };
    }
}
} // namespace zarvo::quadSse2
#endif

#if ZARVO_AVX2
ZARVO_TARGET_REGION_BEGIN ("avx2")
namespace zarvo::quadAvx2
{
// One register. No fused multiply-add anywhere, so every product rounds as in the other widths.
using Quad = __m256d;

constexpr int quadLanes = 4;
using Mask = Quad;

inline Quad all (double x) noexcept { return _mm256_set1_pd (x); }
inline Quad quadOf (double a, double b, double c, double d) noexcept { return _mm256_set_pd (d, c, b, a); }
inline Quad loadQuad (const double* x) noexcept { return _mm256_loadu_pd (x); }
inline void storeQuad (double* x, Quad value) noexcept { _mm256_storeu_pd (x, value); }
inline void lanesOf (Quad x, double* lanes) noexcept { _mm256_storeu_pd (lanes, x); }
inline double laneOf (Quad x, int lane) noexcept
{
    const __m128d half = lane < 2 ? _mm256_castpd256_pd128 (x) : _mm256_extractf128_pd (x, 1);
    return _mm_cvtsd_f64 ((lane & 1) != 0 ? _mm_unpackhi_pd (half, half) : half);
}
inline void storeLanes (Quad x, double& a, double& b, double& c, double& d) noexcept
{
    const __m128d low = _mm256_castpd256_pd128 (x);
    const __m128d high = _mm256_extractf128_pd (x, 1);
    _mm_storel_pd (&a, low);
    _mm_storeh_pd (&b, low);
    _mm_storel_pd (&c, high);
    _mm_storeh_pd (&d, high);
}
inline Quad add (Quad a, Quad b) noexcept { return _mm256_add_pd (a, b); }
inline Quad sub (Quad a, Quad b) noexcept { return _mm256_sub_pd (a, b); }
inline Quad mul (Quad a, Quad b) noexcept { return _mm256_mul_pd (a, b); }
inline Quad div (Quad a, Quad b) noexcept { return _mm256_div_pd (a, b); }
inline Quad minOf (Quad a, Quad b) noexcept { return _mm256_min_pd (a, b); }
inline Quad maxOf (Quad a, Quad b) noexcept { return _mm256_max_pd (a, b); }
inline Quad negate (Quad a) noexcept { return _mm256_xor_pd (a, _mm256_set1_pd (-0.0)); }
inline Quad absOf (Quad a) noexcept { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), a); }
inline Quad cmplt (Quad a, Quad b) noexcept { return _mm256_cmp_pd (a, b, _CMP_LT_OQ); }
inline Quad cmpgt (Quad a, Quad b) noexcept { return _mm256_cmp_pd (a, b, _CMP_GT_OQ); }
inline Quad cmpge (Quad a, Quad b) noexcept { return _mm256_cmp_pd (a, b, _CMP_GE_OQ); }
inline Quad andMask (Quad a, Quad b) noexcept { return _mm256_and_pd (a, b); }
inline Quad orMask (Quad a, Quad b) noexcept { return _mm256_or_pd (a, b); }
inline Quad andBits (Quad a, Quad b) noexcept { return _mm256_and_pd (a, b); }
inline Quad orBits (Quad a, Quad b) noexcept { return _mm256_or_pd (a, b); }
inline bool anyOf (Quad mask) noexcept { return _mm256_movemask_pd (mask) != 0; }
inline int maskBits (Quad mask) noexcept { return _mm256_movemask_pd (mask); }
inline bool allOf (Quad mask) noexcept { return _mm256_movemask_pd (mask) == 15; }
inline Quad select (Quad mask, Quad whenSet, Quad otherwise) noexcept { return _mm256_blendv_pd (otherwise, whenSet, mask); }

inline void transpose (Quad& a, Quad& b, Quad& c, Quad& d) noexcept
{
    const Quad ab02 = _mm256_unpacklo_pd (a, b);  // a0 b0 a2 b2
    const Quad ab13 = _mm256_unpackhi_pd (a, b);  // a1 b1 a3 b3
    const Quad cd02 = _mm256_unpacklo_pd (c, d);
    const Quad cd13 = _mm256_unpackhi_pd (c, d);
    a = _mm256_permute2f128_pd (ab02, cd02, 0x20);
    b = _mm256_permute2f128_pd (ab13, cd13, 0x20);
    c = _mm256_permute2f128_pd (ab02, cd02, 0x31);
    d = _mm256_permute2f128_pd (ab13, cd13, 0x31);
}

inline void transposeLanes (Quad* rows) noexcept { transpose (rows[0], rows[1], rows[2], rows[3]); }

inline Quad roundedToFloat (Quad x) noexcept { return _mm256_cvtps_pd (_mm256_cvtpd_ps (x)); }

inline bool sameBits (Quad a, Quad b) noexcept
{
    const __m256i same = _mm256_cmpeq_epi64 (_mm256_castpd_si256 (a), _mm256_castpd_si256 (b));
    return _mm256_movemask_pd (_mm256_castsi256_pd (same)) == 15;
}

inline void lowWords (Quad x, std::uint32_t* words) noexcept
{
    const __m256i low = _mm256_permutevar8x32_epi32 (_mm256_castpd_si256 (x), _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (words), _mm256_castsi256_si128 (low));
}

inline void storePairs (Quad first, Quad second, double* const* pairs) noexcept
{
    const Quad even = _mm256_unpacklo_pd (first, second);  // lanes 0 and 2
    const Quad odd = _mm256_unpackhi_pd (first, second);   // lanes 1 and 3
    _mm_storeu_pd (pairs[0], _mm256_castpd256_pd128 (even));
    _mm_storeu_pd (pairs[1], _mm256_castpd256_pd128 (odd));
    _mm_storeu_pd (pairs[2], _mm256_extractf128_pd (even, 1));
    _mm_storeu_pd (pairs[3], _mm256_extractf128_pd (odd, 1));
}

inline void storeInterleaved (Quad first, Quad second, double* to) noexcept
{
    const Quad even = _mm256_unpacklo_pd (first, second);  // 0, 2
    const Quad odd = _mm256_unpackhi_pd (first, second);   // 1, 3
    _mm256_storeu_pd (to, _mm256_permute2f128_pd (even, odd, 0x20));
    _mm256_storeu_pd (to + 4, _mm256_permute2f128_pd (even, odd, 0x31));
}

inline void rowsFromRuns (const double* const* runs, Quad* rows) noexcept
{
    for (int k = 0; k < 4; ++k)
        rows[k] = _mm256_loadu_pd (runs[k]);
    transposeLanes (rows);
}

inline void runsFromRows (const Quad* rows, double* const* runs, double* const* copies = nullptr) noexcept
{
    Quad columns[4] { rows[0], rows[1], rows[2], rows[3] };
    transposeLanes (columns);
    for (int l = 0; l < 4; ++l)
    {
        _mm256_storeu_pd (runs[l], columns[l]);
        if (copies != nullptr)
            _mm256_storeu_pd (copies[l], columns[l]);
    }
}

// Two elements of each row at a time: rows 0 and 2 side by side in one register, 1 and 3 in
// another (16-byte loads straight into both halves, no shuffle), then one unpack each for the
// even and the odd element gives them in lane order.
inline void rowColumns (const double* const* rows, Quad* columns) noexcept
{
    for (int k = 0; k < 8; k += 2)
    {
        const Quad rows02 = _mm256_blend_pd (_mm256_broadcast_pd (reinterpret_cast<const __m128d*> (rows[0] + k)),
                                             _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (rows[2] + k)), 0xC);
        const Quad rows13 = _mm256_blend_pd (_mm256_broadcast_pd (reinterpret_cast<const __m128d*> (rows[1] + k)),
                                             _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (rows[3] + k)), 0xC);
        columns[k] = _mm256_unpacklo_pd (rows02, rows13);
        columns[k + 1] = _mm256_unpackhi_pd (rows02, rows13);
    }
}
} // namespace zarvo::quadAvx2
ZARVO_TARGET_REGION_END
#endif

#if ZARVO_AVX512
ZARVO_TARGET_REGION_BEGIN ("avx512f,avx512dq")
namespace zarvo::quadAvx512
{
// Eight lanes in one register, for the paths that take eight at a time (not the oscillator
// block of one voice, whose four sub-samples fill a Quad of the narrower widths). A
// comparison gives a bit per lane instead of a lane of bits. No fused multiply-add anywhere.
using Quad = __m512d;
using Mask = __mmask8;

constexpr int quadLanes = 8;

inline Quad all (double x) noexcept { return _mm512_set1_pd (x); }
inline Quad loadQuad (const double* x) noexcept { return _mm512_loadu_pd (x); }
inline void storeQuad (double* x, Quad value) noexcept { _mm512_storeu_pd (x, value); }
inline void lanesOf (Quad x, double* lanes) noexcept { _mm512_storeu_pd (lanes, x); }
inline Quad add (Quad a, Quad b) noexcept { return _mm512_add_pd (a, b); }
inline Quad sub (Quad a, Quad b) noexcept { return _mm512_sub_pd (a, b); }
inline Quad mul (Quad a, Quad b) noexcept { return _mm512_mul_pd (a, b); }
inline Quad div (Quad a, Quad b) noexcept { return _mm512_div_pd (a, b); }
// The zero-masked forms with every lane kept: the plain ones make GCC 12 warn about its own
// placeholder source.
constexpr __mmask8 allLanes = 0xFF;
inline Quad minOf (Quad a, Quad b) noexcept { return _mm512_maskz_min_pd (allLanes, a, b); }
inline Quad maxOf (Quad a, Quad b) noexcept { return _mm512_maskz_max_pd (allLanes, a, b); }
inline Quad negate (Quad a) noexcept { return _mm512_xor_pd (a, _mm512_set1_pd (-0.0)); }
inline Quad absOf (Quad a) noexcept { return _mm512_andnot_pd (_mm512_set1_pd (-0.0), a); }
inline Mask cmplt (Quad a, Quad b) noexcept { return _mm512_cmp_pd_mask (a, b, _CMP_LT_OQ); }
inline Mask cmpgt (Quad a, Quad b) noexcept { return _mm512_cmp_pd_mask (a, b, _CMP_GT_OQ); }
inline Mask cmpge (Quad a, Quad b) noexcept { return _mm512_cmp_pd_mask (a, b, _CMP_GE_OQ); }
inline Mask andMask (Mask a, Mask b) noexcept { return static_cast<Mask> (a & b); }
inline Mask orMask (Mask a, Mask b) noexcept { return static_cast<Mask> (a | b); }
inline Quad andBits (Quad a, Quad b) noexcept { return _mm512_and_pd (a, b); }
inline Quad orBits (Quad a, Quad b) noexcept { return _mm512_or_pd (a, b); }
inline bool anyOf (Mask mask) noexcept { return mask != 0; }
inline int maskBits (Mask mask) noexcept { return mask; }
inline bool allOf (Mask mask) noexcept { return mask == 0xFF; }
inline Quad select (Mask mask, Quad whenSet, Quad otherwise) noexcept { return _mm512_mask_blend_pd (mask, otherwise, whenSet); }

// Eight rows to eight columns in place: pairs, then pairs of pairs, then halves.
inline void transposeLanes (Quad* r) noexcept
{
    const __m512i pickLow = _mm512_setr_epi64 (0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i pickHigh = _mm512_setr_epi64 (2, 3, 10, 11, 6, 7, 14, 15);
    Quad t[8], u[8];
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = _mm512_maskz_unpacklo_pd (allLanes, r[i], r[i + 1]);
        t[i + 1] = _mm512_maskz_unpackhi_pd (allLanes, r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4)
    {
        u[i] = _mm512_permutex2var_pd (t[i], pickLow, t[i + 2]);
        u[i + 1] = _mm512_permutex2var_pd (t[i + 1], pickLow, t[i + 3]);
        u[i + 2] = _mm512_permutex2var_pd (t[i], pickHigh, t[i + 2]);
        u[i + 3] = _mm512_permutex2var_pd (t[i + 1], pickHigh, t[i + 3]);
    }
    for (int i = 0; i < 4; ++i)
    {
        r[i] = _mm512_maskz_shuffle_f64x2 (allLanes, u[i], u[i + 4], 0x44);
        r[i + 4] = _mm512_maskz_shuffle_f64x2 (allLanes, u[i], u[i + 4], 0xEE);
    }
}

inline Quad roundedToFloat (Quad x) noexcept { return _mm512_maskz_cvtps_pd (allLanes, _mm512_maskz_cvtpd_ps (allLanes, x)); }

inline bool sameBits (Quad a, Quad b) noexcept
{
    return _mm512_cmpeq_epi64_mask (_mm512_castpd_si512 (a), _mm512_castpd_si512 (b)) == 0xFF;
}

inline void lowWords (Quad x, std::uint32_t* words) noexcept
{
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (words), _mm512_maskz_cvtepi64_epi32 (allLanes, _mm512_castpd_si512 (x)));
}

inline void storePairs (Quad first, Quad second, double* const* pairs) noexcept
{
    const Quad even = _mm512_maskz_unpacklo_pd (allLanes, first, second);  // lanes 0, 2, 4 and 6
    const Quad odd = _mm512_maskz_unpackhi_pd (allLanes, first, second);   // lanes 1, 3, 5 and 7
    alignas (64) double lanes[16];
    _mm512_store_pd (lanes, even);
    _mm512_store_pd (lanes + 8, odd);
    for (int i = 0; i < 4; ++i)
    {
        _mm_storeu_pd (pairs[2 * i], _mm_load_pd (lanes + 2 * i));
        _mm_storeu_pd (pairs[2 * i + 1], _mm_load_pd (lanes + 8 + 2 * i));
    }
}

inline void storeInterleaved (Quad first, Quad second, double* to) noexcept
{
    _mm512_storeu_pd (to, _mm512_permutex2var_pd (first, _mm512_setr_epi64 (0, 8, 1, 9, 2, 10, 3, 11), second));
    _mm512_storeu_pd (to + 8, _mm512_permutex2var_pd (first, _mm512_setr_epi64 (4, 12, 5, 13, 6, 14, 7, 15), second));
}

// Runs of four values, one run per lane (each run 32-byte aligned), to four rows and back:
// lanes l and l + 4 share a register, each half then turns round as a four by four block.
inline void rowsFromRuns (const double* const* runs, Quad* rows) noexcept
{
    Quad u[4];
    for (int l = 0; l < 4; ++l)
        u[l] = _mm512_maskz_insertf64x4 (allLanes, _mm512_castpd256_pd512 (_mm256_loadu_pd (runs[l])), _mm256_loadu_pd (runs[l + 4]), 1);
    const Quad v0 = _mm512_maskz_unpacklo_pd (allLanes, u[0], u[1]);
    const Quad v1 = _mm512_maskz_unpackhi_pd (allLanes, u[0], u[1]);
    const Quad v2 = _mm512_maskz_unpacklo_pd (allLanes, u[2], u[3]);
    const Quad v3 = _mm512_maskz_unpackhi_pd (allLanes, u[2], u[3]);
    const __m512i even = _mm512_setr_epi64 (0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i odd = _mm512_setr_epi64 (2, 3, 10, 11, 6, 7, 14, 15);
    rows[0] = _mm512_permutex2var_pd (v0, even, v2);
    rows[1] = _mm512_permutex2var_pd (v1, even, v3);
    rows[2] = _mm512_permutex2var_pd (v0, odd, v2);
    rows[3] = _mm512_permutex2var_pd (v1, odd, v3);
}

inline void runsFromRows (const Quad* rows, double* const* runs, double* const* copies = nullptr) noexcept
{
    const Quad t0 = _mm512_maskz_unpacklo_pd (allLanes, rows[0], rows[1]);
    const Quad t1 = _mm512_maskz_unpackhi_pd (allLanes, rows[0], rows[1]);
    const Quad t2 = _mm512_maskz_unpacklo_pd (allLanes, rows[2], rows[3]);
    const Quad t3 = _mm512_maskz_unpackhi_pd (allLanes, rows[2], rows[3]);
    const __m512i even = _mm512_setr_epi64 (0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i odd = _mm512_setr_epi64 (2, 3, 10, 11, 6, 7, 14, 15);
    const Quad u[4] { _mm512_permutex2var_pd (t0, even, t2), _mm512_permutex2var_pd (t1, even, t3),
                      _mm512_permutex2var_pd (t0, odd, t2), _mm512_permutex2var_pd (t1, odd, t3) };
    // The halves by their zero-masked extraction, every lane kept (a plain cast to the low
    // half makes GCC 12 warn about its own placeholder).
    constexpr __mmask8 wholeHalf = 0x0F;
    for (int l = 0; l < 4; ++l)
    {
        const __m256d low = _mm512_maskz_extractf64x4_pd (wholeHalf, u[l], 0);
        const __m256d high = _mm512_maskz_extractf64x4_pd (wholeHalf, u[l], 1);
        _mm256_storeu_pd (runs[l], low);
        _mm256_storeu_pd (runs[l + 4], high);
        if (copies != nullptr)
        {
            _mm256_storeu_pd (copies[l], low);
            _mm256_storeu_pd (copies[l + 4], high);
        }
    }
}

inline void rowColumns (const double* const* rows, Quad* columns) noexcept
{
    for (int l = 0; l < 8; ++l)
        columns[l] = _mm512_loadu_pd (rows[l]);
    transposeLanes (columns);
}
} // namespace zarvo::quadAvx512
ZARVO_TARGET_REGION_END
#endif
