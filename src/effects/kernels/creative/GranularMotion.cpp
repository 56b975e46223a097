#include "effects/kernels/creative/CreativeKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/SinCosSideBySide.h"
#include "effects/kernels/creative/CreativeBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
using namespace creative;

namespace
{
// How far pitch and motion move each grain's speed: 0.08 g + 0.15 and 0.03 g + 0.16.
constexpr std::array<double, 6> grainPitchShare { 0.08 * 0.0 + 0.15, 0.08 * 1.0 + 0.15, 0.08 * 2.0 + 0.15,
                                                  0.08 * 3.0 + 0.15, 0.08 * 4.0 + 0.15, 0.08 * 5.0 + 0.15 };
constexpr std::array<double, 6> grainMotionShare { 0.03 * 0.0 + 0.16, 0.03 * 1.0 + 0.16, 0.03 * 2.0 + 0.16,
                                                   0.03 * 3.0 + 0.16, 0.03 * 4.0 + 0.16, 0.03 * 5.0 + 0.16 };
// cos and sin of 2π × 0.213 × g: each grain's scatter wobble runs this far ahead of its window.
constexpr std::array<double, 6> grainWobbleCosine { 1.0, 0.23038942667659063, -0.8938414241512638, -0.6422526531765846,
                                                     0.5979049830575188, 0.9177546256839815 };
constexpr std::array<double, 6> grainWobbleSine { 0.0, 0.9730985109821265, 0.4483832160900323, -0.7664930068093496,
                                                   -0.8015669848708766, 0.3971478906347799 };

// wrapCycles for a grain phase: a phase below 2 (every step is under one cycle) takes one
// subtraction instead of the floor, with the same result.
inline double wrapGrainPhase (double phase) noexcept
{
    if (phase >= 0.0 && phase < 2.0)
        return phase >= 1.0 ? phase - 1.0 : phase;
    return wrapCycles (phase);
}
} // namespace

void processGranularMotion (GranularMotionState& s, float& left, float& right, const EffectSlotParameters& p,
                            float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;
    const double fs = sampleRate;

    const double mot = s.motion.next (p.h, p.g, activity);
    const double delay = pct (p.a) * 1.6 + 0.02;
    const double grain = pct (p.b) * 0.285 + 0.015;
    const double n = std::max (grain, 0.006) * fs;
    const double scatter = pct (p.c) * 0.22;
    const double pitch = 2.0 * (pct (p.d) - 0.5);
    const double density = pct (p.e) * 0.7 + 0.3;
    const double feedback = pct (p.f) * 0.88;
    const double stereo = pct (p.i) * 0.5 + 0.5;

    // One sine and cosine per grain serve both its window and its scatter wobble, whose angle
    // is the grain's plus a fixed offset. Each grain reads the left and the right line side by side.
    DoublePair sums (0.0);
    for (std::size_t g = 0; g < 6; ++g)
    {
        const double a = grainPitchShare[g] * pitch + grainMotionShare[g] * mot;
        double& phase = s.grainPhase[g];
        phase = wrapGrainPhase (phase + (1.0 + a) / n);
        const double angle = MathConstants<double>::twoPi * phase;
        double sine, cosine;
        sinCosRadiansSideBySide (angle, sine, cosine);
        // The window's law takes the cosine of the angle rounded to single precision; two
        // Taylor terms carry the cosine across that rounding step, well inside a double's
        // precision, so the float result is the library's.
        const auto angleSingle = static_cast<float> (angle);
        const double step = static_cast<double> (angleSingle) - angle;
        const auto windowCosine = static_cast<float> (cosine - step * sine - 0.5 * step * step * cosine);
        const float window = 0.5f - 0.5f * windowCosine;
        const double offset = (phase - 0.5) * grain;
        const double w = sine * grainWobbleCosine[g] + cosine * grainWobbleSine[g];
        const double dLeft = std::max (0.001, delay + offset + w * scatter);
        const double dRight = std::max (0.001, delay - offset * 0.71 - stereo * w * scatter);
        const auto reads = readLinePairCubic (s.left, s.right, DoublePair (dLeft, dRight)).widened();
        sums = sums + reads * static_cast<double> (window) * density;
    }
    const double sumLeft = sums.left();
    const double sumRight = sums.right();

    s.left.push (static_cast<float> (sumLeft * 0.27 * feedback + dryLeft));
    s.right.push (static_cast<float> (sumRight * 0.27 * feedback + dryRight));
    s.crossfade.apply (dryLeft, dryRight, static_cast<float> (sumLeft * 0.27), static_cast<float> (sumRight * 0.27), mix, left, right);
}

} // namespace zarvo
