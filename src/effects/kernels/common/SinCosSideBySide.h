#pragma once

#include "dsp/SimdSupport.h"
#include "effects/kernels/common/ModulationBlocks.h"

namespace zarvo
{

// sinCosRadians with its two series side by side in the lanes of one register: the same
// operations per lane, so the same bits, in about half the time where both outputs are
// needed. Without SSE2 it is a plain call.
inline void sinCosRadiansSideBySide (double x, double& sine, double& cosine) noexcept
{
#if ZARVO_SSE2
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

} // namespace zarvo
