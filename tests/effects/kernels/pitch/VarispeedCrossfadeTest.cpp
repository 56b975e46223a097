#include "effects/kernels/pitch/GrainPitchShifters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zarvo
{
namespace
{

// The cached crossfade shape against h^e computed outright, over a dense sweep of the cycle
// for the exponents the letter reaches: a weight error of a few 1e-5 (below −90 dB of the
// taps it blends), exact silence and full weight at the cycle's ends and middle, and a new
// exponent takes effect at once.
TEST (VarispeedCrossfade, CachedShapeFollowsThePowerLaw)
{
    auto state = std::make_unique<VarispeedShiftState>();
    for (const double e : { 0.55, 1.0, 1.65, 2.75, 0.55 })
    {
        SCOPED_TRACE (e);
        double worst = 0.0;
        for (int i = 0; i < 100000; ++i)
        {
            const double phase = static_cast<double> (i) / 100000.0;
            const double h = 0.5 - 0.5 * std::cos (6.283185307179586 * phase);
            worst = std::max (worst, std::abs (state->crossfadeWeight (phase, e) - std::pow (h, e)));
        }
        EXPECT_LT (worst, 3.0e-5);
        EXPECT_EQ (state->crossfadeWeight (0.0, e), 0.0);
        EXPECT_EQ (state->crossfadeWeight (0.5, e), 1.0);
        EXPECT_EQ (state->crossfadeWeight (1.0, e), 0.0);
    }
}

} // namespace
} // namespace zarvo
