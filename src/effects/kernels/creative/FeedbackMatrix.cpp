/*
 * Runs a stereo sample through four delay lines that feed one another. The lines are read and
 * damped into t, mixed by an orthogonal matrix into h, then pushed back with some input. Even
 * lines take the left input and feed the left output, odd lines the right. All four reads come
 * before the first push, so the mix combines outputs of the same moment.
 */
#include "effects/kernels/creative/CreativeKernels.h"

#include "effects/kernels/creative/CreativeBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
using namespace creative;

void processFeedbackMatrix (FeedbackMatrixState& s, float& left, float& right, const EffectSlotParameters& p,
                            float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    static constexpr std::array<double, 4> ratio { 1.0, 1.333, 1.667, 2.117 };
    const float dryLeft = left;
    const float dryRight = right;

    const double mot = s.motion.next (p.g, p.f, activity);
    const double base = pct (p.a) * 0.86 + 0.04;
    const double feedback = pct (p.b) * 0.91;
    const float a = onePoleCoefficient (18000.0 * std::pow (0.07, pct (p.c)), sampleRate);
    const double skew = 2.0 * (pct (p.d) - 0.5);
    const double spread = pct (p.e);
    const double cross = pct (p.i);

    std::array<double, 4> t {};
    for (std::size_t i = 0; i < 4; ++i)
    {
        const double seconds = ((0.012 * static_cast<double> (i) + 0.025) * mot + 1.0) * base * ratio[i];
        s.damping[i] += a * (s.lines[i].readCubic (seconds) - s.damping[i]);
        t[i] = s.damping[i];
    }

    const std::array<double, 4> h { (t[0] + t[1] + t[2] + t[3]) / 2.0, (t[0] - t[1] + t[2] - t[3]) / 2.0,
                                    (t[0] + t[1] - t[2] - t[3]) / 2.0, (t[0] - t[1] - t[2] + t[3]) / 2.0 };
    const double kick = activity.noteStarted ? pct (p.h) * 0.16 : 0.0;
    // A skew of 0.5 blends 0.12 of a neighbouring row with 0.88 of the line's own; at 0 the
    // neighbour has no weight.
    const double skewAmount = std::abs (skew) * 0.24;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const double neighbour = skew > 0.0 ? h[(k + 1) % 4] : h[(k + 3) % 4];
        const double in = (k % 2 == 0) ? dryLeft : dryRight;
        // Neither the matrix nor the skew blend adds energy, so fractions within 0..1 keep the
        // linear loop gain at or below 0.91 + 0.08 = 0.99.
        const double v = (skewAmount * neighbour + (1.0 - skewAmount) * h[k]) * feedback + (kick + 0.18) * in
                         + t[(k + 1) % 4] * cross * 0.08;
        s.lines[k].push (static_cast<float> (std::tanh (v)));
    }

    const double oLeft = (t[0] + t[2]) * 0.42;
    const double oRight = (t[1] + t[3]) * 0.42;
    const double mid = (oLeft + oRight) / 2.0;
    // Zero spread leaves the same wet signal on both sides.
    const double side = (oLeft - oRight) / 2.0 * spread;
    const double m = mixAmount (mix);
    left = static_cast<float> (dryLeft + (mid + side) * m);
    right = static_cast<float> (dryRight + (mid - side) * m);
}

} // namespace zarvo
