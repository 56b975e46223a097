/*
 * Holds the state of the six creative models and sends each stereo sample to the selected one.
 * prepareCreativeState sizes the delay lines and then calls resetCreativeKernels, which also
 * computes the shift model's filter taps, so preparation has to come before processCreative. Each
 * model keeps its own sub-state, and a sample advances the chosen model alone. The small functions
 * at the top give out-of-line access to the math and line reads in CreativeBlocks.h.
 */
#include "effects/kernels/creative/CreativeKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/creative/CreativeBlocks.h"

#include <cmath>

namespace zarvo
{
using namespace creative;

double creativeExponential (double x) noexcept
{
    return exponential (x);
}

double creativeTanh (double x) noexcept
{
    return hyperbolicTangent (x);
}

// Both inputs are taken by value, so y0 and y1 may name the caller's own input variables.
void creativeTanhPair (double x0, double x1, double& y0, double& y1) noexcept
{
    const auto y = hyperbolicTangentPair (DoublePair (x0, x1));
    y0 = y.left();
    y1 = y.right();
}

void readCreativeLinePair (const DelayLine& a, double secondsA, const DelayLine& b, double secondsB, float& outA, float& outB) noexcept
{
    const auto reads = readLinePairCubic (a, b, DoublePair (secondsA, secondsB));
    outA = reads.left();
    outB = reads.right();
}

//==============================================================================
void resetCreativeKernels (CreativeFamilyState& state, double sampleRate) noexcept
{
    auto& res = state.resonator;
    res.sampleRate = sampleRate;
    // The clock divides by its own copy of the rate, so it is set together with the model's copy.
    // A changed value makes the next advance() renew its cached step.
    res.clock.sampleRate = sampleRate;
    resetEvolvingResonator (res);

    auto& mat = state.matrix;
    mat.sampleRate = sampleRate;
    for (auto& line : mat.lines)
        line.clear();
    mat.damping.fill (0.0f);
    mat.motion.reset (sampleRate);

    auto& animator = state.spectral;
    animator.sampleRate = sampleRate;
    animator.left.fill ({});
    animator.right.fill ({});
    // Puts NaN back into the held motion, and since no comparison with NaN succeeds, gains from
    // before the reset cannot pass as still valid.
    animator.held = {};
    animator.motion.reset (sampleRate);

    auto& gran = state.granular;
    gran.sampleRate = sampleRate;
    gran.left.clear();
    gran.right.clear();
    for (std::size_t g = 0; g < 6; ++g)
        gran.grainPhase[g] = grainStart[g];
    gran.motion.reset (sampleRate);

    auto& dif = state.diffusion;
    dif.sampleRate = sampleRate;
    dif.clock.sampleRate = sampleRate;
    resetEvolvingDiffusion (dif);

    auto& sh = state.shift;
    sh.sampleRate = sampleRate;
    for (int n = 0; n < 31; ++n)
    {
        // Centres the 31 taps on n = 15, giving i = -15..15. The even offsets of a Hilbert filter
        // are zero, which also keeps i = 0 out of the division. For negative odd i the remainder
        // is -1, so the test is against 0, not 1.
        const int i = n - 15;
        const double h = (i % 2 != 0) ? 2.0 / (MathConstants<double>::pi * static_cast<double> (i)) : 0.0;
        // Hamming window, 0.08 at both ends and 1 in the centre. For n = 16, h = 0.637 and the
        // window is 0.990, so the tap is about 0.630; n = 14 gets the same value negated.
        const double window = 0.54 - 0.46 * std::cos (MathConstants<double>::twoPi * static_cast<double> (n) / 30.0);
        sh.taps[static_cast<std::size_t> (n)] = static_cast<float> (h * window);
    }
    sh.historyLeft.fill (0.0f);
    sh.historyRight.fill (0.0f);
    sh.indexLeft = sh.indexRight = 0;
    sh.phaseLeft = 0.0;
    // A quarter cycle ahead of the left phase, which starts at 0.
    sh.phaseRight = 0.25;
    sh.feedbackLeft.clear();
    sh.feedbackRight.clear();
    sh.dampingLeft = sh.dampingRight = 0.0f;
    sh.motion.reset (sampleRate);
}

void prepareCreativeState (CreativeFamilyState& state, double sampleRate)
{
    for (auto* lines : { &state.resonator.left, &state.resonator.right })
        for (auto& line : *lines)
            line.setSize (lineLength (0.3, sampleRate), sampleRate);
    // With draws within ±1 and letters up to 100%, the longest diffusion read is 23.9 ms × 2.1 ×
    // 1.475, about 74 ms, which fits in 0.16 s. Longer stage delays or wider size ranges need this
    // checked again.
    for (auto* lines : { &state.diffusion.left, &state.diffusion.right })
        for (auto& line : *lines)
            line.setSize (lineLength (0.16, sampleRate), sampleRate);
    for (auto& line : state.matrix.lines)
        line.setSize (lineLength (2.5, sampleRate), sampleRate);
    state.granular.left.setSize (lineLength (3.2, sampleRate), sampleRate);
    state.granular.right.setSize (lineLength (3.2, sampleRate), sampleRate);
    state.shift.feedbackLeft.setSize (lineLength (0.08, sampleRate), sampleRate);
    state.shift.feedbackRight.setSize (lineLength (0.08, sampleRate), sampleRate);
    // Comes last because it clears the lines at the size just set.
    resetCreativeKernels (state, sampleRate);
}

void listCreativeLongBuffers (CreativeFamilyState& state, LongBufferVisitor& visitor) noexcept
{
    // Bit n of the mask stands for model n, so the granular lines are listed with 1u << 3 = 8.
    // These numbers must match the cases in processCreative; model 2 has no delay lines and is
    // absent.
    const auto visitLine = [&visitor] (int model, DelayLine& line) { line.listAsLongBuffer (visitor, 1u << model); };
    for (std::size_t k = 0; k < state.resonator.left.size(); ++k)
    {
        visitLine (0, state.resonator.left[k]);
        visitLine (0, state.resonator.right[k]);
    }
    for (auto& line : state.matrix.lines)
        visitLine (1, line);
    visitLine (3, state.granular.left);
    visitLine (3, state.granular.right);
    for (std::size_t k = 0; k < state.diffusion.left.size(); ++k)
    {
        visitLine (4, state.diffusion.left[k]);
        visitLine (4, state.diffusion.right[k]);
    }
    visitLine (5, state.shift.feedbackLeft);
    visitLine (5, state.shift.feedbackRight);
}

void processCreative (CreativeFamilyState& state, float& left, float& right, const EffectSlotParameters& parameters,
                      float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    switch (state.model)
    {
        case 1:  processFeedbackMatrix (state.matrix, left, right, parameters, mix, sampleRate, activity); return;
        case 2:  processSpectralAnimator (state.spectral, left, right, parameters, mix, sampleRate, activity); return;
        case 3:  processGranularMotion (state.granular, left, right, parameters, mix, sampleRate, activity); return;
        case 4:  processEvolvingDiffusion (state.diffusion, left, right, parameters, mix, sampleRate, activity); return;
        case 5:  processFrequencyShiftMotion (state.shift, left, right, parameters, mix, sampleRate, activity); return;
        // Model 0 lands here, and so does a number outside 1..5.
        default: processEvolvingResonator (state.resonator, left, right, parameters, mix, sampleRate, activity); return;
    }
}

} // namespace zarvo
