#pragma once

#include "dsp/SimdSupport.h"

#if ZARVO_SSE2
namespace zarvo
{
// DelayLine::cubicFromTaps of two reads side by side, before its rounding to float: the same
// operations per lane, so the same bits.
inline __m128d cubicFromTapsPair (__m128d y0, __m128d y1, __m128d yn, __m128d y2, __m128d t) noexcept
{
    const __m128d half = _mm_set1_pd (0.5);
    const __m128d a1 = _mm_mul_pd (half, _mm_sub_pd (y1, yn));
    const __m128d a2 = _mm_sub_pd (_mm_add_pd (_mm_sub_pd (yn, _mm_mul_pd (_mm_set1_pd (2.5), y0)),
                                               _mm_mul_pd (_mm_set1_pd (2.0), y1)),
                                   _mm_mul_pd (half, y2));
    const __m128d a3 = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (1.5), _mm_sub_pd (y0, y1)), _mm_mul_pd (half, _mm_sub_pd (y2, yn)));
    return _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (a3, t), a2), t), a1), t), y0);
}
} // namespace zarvo
#endif
