#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/TwoHeadShifter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zarvo
{

// A line read behind its writer at a gliding, slowly wobbling length.
struct ReverbModulatedLine
{
    std::vector<float> line;
    std::int32_t staleFrom = 0; // LongBufferVisitor::visitMarked
    std::int32_t writePosition = 0;
    std::int32_t targetLength = 0;
    double smoothedLength = 0.0;
    double phase = 0.0;
    double phaseIncrement = 0.0; // radians per sample, from the rate of the last reset
};

using ReverbAllPass = ReverbModulatedLine;

struct ReverbComb : ReverbModulatedLine
{
    float feedbackGain = 0.0f;
    float damping = 0.0f;
};

// Eight modulated combs into four modulated all-passes: Hall and the models folded into it.
struct GeneralReverbState
{
    std::array<ReverbComb, 8> combs;
    std::array<ReverbAllPass, 4> allPasses;
    std::vector<float> preDelay;
    std::int32_t preDelayStaleFrom = 0; // LongBufferVisitor::visitMarked
    std::int32_t preDelayPosition = 0;
    double sampleRate = 44100.0;
    float lastSize = -1.0f;
    float lastDecay = -1.0f;
    double lengthSmoothing = 0.0;
    bool lengthsInitialised = false;
};

// Two four-stage diffusers into a cross-coupled pair of saturating tank lines.
struct SpringReverbState
{
    double sampleRate = 44100.0;
    double phase = 0.0;
    DelayLine preDelay;
    DelayLine tankLeft, tankRight;
    std::array<DelayLine, 8> diffusers; // left chain 0..3, right chain 4..7
    float dampingLeft = 0.0f, dampingRight = 0.0f;
};

// A four-line feedback network with an octave-up shifter in its feedback.
struct ShimmerReverbState
{
    double sampleRate = 44100.0;
    DelayLine preDelay;
    std::array<DelayLine, 4> lines;
    std::array<float, 4> damping {};
    std::array<double, 4> phases {};
    TwoHeadShifter octave;
};

// Four first-order high-passes per channel on the wet signal.
struct ReverbLowCutState
{
    double sampleRate = 44100.0;
    float previousInput[2][4] {};
    float previousOutput[2][4] {};
};

struct ReverbState
{
    double sampleRate = 44100.0;
    int model = 0; // 0..7, written by the engine
    GeneralReverbState general;
    SpringReverbState spring;
    ShimmerReverbState shimmer;
    ReverbLowCutState lowCut;
};

// Sizes every line for the rate (allocates; prepare path only), then resets.
void prepareReverbState (ReverbState& state, double sampleRate);

// Silences the three kernels at the sizes of the last prepare and restores their start
// values; never allocates (the sleep path calls it). The low cut's memories stay.
void resetReverbState (ReverbState& state, double sampleRate) noexcept;

// Every line of the three kernels, each under the models that run its kernel.
void listReverbLongBuffers (ReverbState& state, LongBufferVisitor& visitor) noexcept;

// The kernels blend dry and wet with equal power; the engine passes mix 1 so that they
// return their wet signal. The general kernel runs at the rate of its last reset.
void processReverbGeneral (ReverbState& state, float& left, float& right,
                           const EffectSlotParameters& parameters, float mix) noexcept;
void processReverbSpring (ReverbState& state, float& left, float& right,
                          const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept;
void processReverbShimmer (ReverbState& state, float& left, float& right,
                           const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept;

// Four first-order high-passes per channel, run by the engine on the kernel's wet output.
void processReverbLowCut (ReverbState& state, float& left, float& right, float cutoffHz) noexcept;

} // namespace zarvo
