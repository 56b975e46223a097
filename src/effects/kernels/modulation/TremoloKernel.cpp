/*
 * Each processTremolo call turns one LFO value into a left and a right gain for one stereo sample.
 * The gains combine a common tremolo level with an equal-power pan, weighted by letter C. Letters
 * A to C glide before use, the shape letter crossfades between two waveforms, and the final gains
 * are smoothed once more, so control changes and steep waveforms do not jump.
 */
#include "effects/kernels/modulation/TremoloKernel.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
using Letters = EffectSlotParameters;
// Letters D and E are left out because they select a shape and a mode, where values in between
// mean nothing.
constexpr GlidingLetters<TremoloState, 3> tremoloLetters { { { { &TremoloState::smoothA, &Letters::a },
                                                               { &TremoloState::smoothB, &Letters::b },
                                                               { &TremoloState::smoothC, &Letters::c } } } };
} // namespace

void resetTremoloState (TremoloState& state, double sampleRate) noexcept
{
    // This also zeroes coefficientRate, which makes the next call recompute the smoothing factors.
    state = TremoloState {};
    state.sampleRate = sampleRate;
}

void processTremolo (TremoloState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    const auto s = static_cast<float> (sampleRate);
    if (sampleRate != state.coefficientRate)
    {
        state.coefficientRate = sampleRate;
        // Time constants of 20 ms for the letters, 15 ms for the shape fade and 1 ms for the
        // gains.
        state.smoothing = 1.0f - std::exp (-1.0f / (s * 0.02f));
        state.shapeFade = 1.0f - std::exp (-1.0f / (s * 0.015f));
        state.gainSmoothing = 1.0f - std::exp (-1.0f / (s * 0.001f));
    }
    const float k = state.smoothing;
    tremoloLetters.glide (state, p, k);

    const bool synced = p.e >= 50.0f;
    // The glided letter A sets the free rate, so turning the knob bends the speed gradually.
    const double rate = cachedSyncableRateHz (state.freeRate, state.smoothA, synced, tempoBpm, 0.05, 15.0);
    state.phase += MathConstants<double>::twoPi * rate / sampleRate;
    wrapPhaseOnce (state.phase);

    // A change of shape fades the old one out over about 15 ms; a change during the fade
    // starts a new fade from the shape that was current.
    const int shape = std::clamp (roundHalfToEven (static_cast<double> (letterFraction (p.d) * 4.0f)), 0, 4);
    if (shape != state.currentShape)
    {
        state.previousShape = state.currentShape;
        state.currentShape = shape;
        state.shapeCrossfade = 1.0f;
    }
    state.shapeCrossfade -= state.shapeCrossfade * state.shapeFade;

    float m = tremoloShape (state.currentShape, state.phase);
    // Once the fade falls to 0.001, the old shape is no longer evaluated.
    if (state.shapeCrossfade > 0.001f)
        m = state.shapeCrossfade * tremoloShape (state.previousShape, state.phase) + (1.0f - state.shapeCrossfade) * m;

    const float depth = letterFraction (state.smoothB);
    const float stereo = letterFraction (state.smoothC);

    // Maps -1 to 1 onto 0 to a quarter turn. At m = 0 theta is an eighth of a turn, where cosine
    // and sine times root 2 are both 1.
    const float theta = (std::clamp (depth * m, -1.0f, 1.0f) + 1.0f) * 0.78539819f;
    // The level runs from 1 at m = 1 down to 1 - depth at m = -1, and fades out as the pan takes
    // over.
    const float amplitude = (1.0f - depth / 2.0f + depth / 2.0f * m) * (1.0f - stereo);

    const float g = state.gainSmoothing;
    const float root2 = std::sqrt (2.0f);
    state.gainLeft += g * (std::cos (theta) * root2 * stereo + amplitude - state.gainLeft);
    state.gainRight += g * (std::sin (theta) * root2 * stereo + amplitude - state.gainRight);

    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = left * state.gainLeft * w + (1.0f - w) * left;
    right = right * state.gainRight * w + (1.0f - w) * right;
}

} // namespace zarvo
