/*
 * Runs three reverb kernels one stereo sample at a time, plus a low cut for the wet signal. Each
 * kernel sums the input to mono, delays it, feeds it through recirculating lines whose gains
 * follow from the wanted decay time, and blends the widened result with the dry input. Prepare
 * sizes the buffers and then resets; reset reuses those sizes, so it must follow a prepare before
 * there is anything to hear. All lines, filter memories and phases live in ReverbState, and each
 * process call moves its kernel on by one sample.
 */
#include "effects/kernels/reverb/ReverbKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/OnePole.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{

// baseSeconds is the length at scale 1. The size letter scales it by 0.55 to 1.5, and sizeGeneral
// allocates twice the base, which leaves room for the longest setting.
struct ModulatedLine
{
    double baseSeconds;
    double rateHz;
};

// Comb lines: even combs feed the left sum, odd combs the right.
constexpr ModulatedLine combLines[8] = {
    { 0.0297, 0.13 },
    { 0.0371, 0.17 },
    { 0.0411, 0.19 },
    { 0.0437, 0.23 },
    { 0.0309, 0.29 },
    { 0.0329, 0.31 },
    { 0.0401, 0.37 },
    { 0.0453, 0.41 },
};

// Used in series, in index order, as two rounds of two.
constexpr ModulatedLine allPassLines[4] = {
    { 0.005,  0.11 },
    { 0.0017, 0.21 },
    { 0.0061, 0.27 },
    { 0.0023, 0.33 },
};

// Peak wobble in samples to either side of the gliding length.
constexpr double combDepthSamples = 0.4;
constexpr double allPassDepthSamples = 0.3;

// Stage delays at scale 1. The left chain takes them in this order, the right chain in reverse.
constexpr float springDiffuserMs[4] = { 1.35f, 2.05f, 3.17f, 4.91f };

// baseMs is the delay before the size letter scales it by 0.75 to 1.75; rateHz is the speed of the
// line's own wobble.
struct ShimmerLine
{
    float baseMs;
    double rateHz;
};

constexpr ShimmerLine shimmerLines[4] = {
    { 43.7f, 0.09 },
    { 53.1f, 0.13 },
    { 61.7f, 0.17 },
    { 71.9f, 0.21 },
};

float percentF (float letter) noexcept { return clampPercent (letter) * 0.01f; }

// Subtracts at most one turn, so the increment must stay below a full turn per call for the phase
// to stay in range.
void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase > MathConstants<double>::twoPi)
        phase -= MathConstants<double>::twoPi;
}

// Adds eight samples to the whole-sample length: 0.2 s at 48000 Hz gives 9600 + 8 = 9608.
int sidedLineSize (double seconds, double sampleRate) noexcept
{
    return (int) std::max (8.0, 8.0 + std::trunc (seconds * sampleRate));
}

void sizeLine (DelayLine& line, double seconds, double sampleRate)
{
    line.setSize (sidedLineSize (seconds, sampleRate), sampleRate);
}

// Reads a line at a fractional position (not a delay), interpolating between floor and
// floor + 1; the caller has wrapped the position into 0..n. Samples from `heardTo` on read as
// silence.
inline float readAtPosition (const std::vector<float>& line, std::int32_t heardTo, double position) noexcept
{
    const auto n = (std::int32_t) line.size();
    const double whole = std::floor (position);
    const double t = position - whole;
    auto i = (std::int32_t) whole;
    // One correction is enough because the neighbours of a wrapped index reach no further than -1
    // and n + 1.
    const auto wrap = [n] (std::int32_t k) { return k < 0 ? k + n : (k >= n ? k - n : k); };
    i = wrap (i);
    const std::int32_t i0 = wrap (i - 1), i2 = wrap (i + 1), i3 = wrap (i + 2);
    double p0, p1, p2, p3;
    // The check on each tap is needed only while old samples are left in the line; otherwise the
    // four taps are read directly.
    if (holdsStaleHistory (line, heardTo))
    {
        p0 = heardSample (line, heardTo, i0);
        p1 = heardSample (line, heardTo, i);
        p2 = heardSample (line, heardTo, i2);
        p3 = heardSample (line, heardTo, i3);
    }
    else
    {
        p0 = line[(size_t) i0];
        p1 = line[(size_t) i];
        p2 = line[(size_t) i2];
        p3 = line[(size_t) i3];
    }
    // Catmull-Rom as four weights rather than nested in t: the same curve with a much shorter
    // chain of dependent steps, which twelve reads a sample feel.
    const double t2 = t * t, t3 = t2 * t;
    // The weights add up to 1. At t = 0 only p1 counts, so whole positions return the stored
    // sample; at t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
    const double w0 = t2 - 0.5 * (t + t3);
    const double w1 = 1.0 - 2.5 * t2 + 1.5 * t3;
    const double w2 = 0.5 * t + 2.0 * t2 - 1.5 * t3;
    const double w3 = 0.5 * (t3 - t2);
    return (float) ((w0 * p0 + w1 * p1) + (w2 * p2 + w3 * p3));
}

// Glides a line's length, moves its modulation and reads it that far behind its writer.
float readModulated (ReverbModulatedLine& line, double smoothing, double depthSamples) noexcept
{
    // Moves a fixed fraction of the remaining distance each sample, so a new size bends the length
    // smoothly instead of jumping the read point and clicking.
    line.smoothedLength += ((double) line.targetLength - line.smoothedLength) * smoothing;
    advancePhase (line.phase, line.phaseIncrement);
    const auto n = (double) line.line.size();
    // A fraction of a sample of wobble: the single-precision sine is far finer than audible
    // and keeps twelve of them a sample affordable. Lengths stay below the line size, so one
    // wrap usually does what a modulo would.
    const double wobble = depthSamples * (double) std::sin ((float) line.phase);
    double position = (double) line.writePosition - line.smoothedLength - wobble;
    if (position < 0.0)
        position += n;
    // Fallback for what the single wrap leaves outside, such as a tiny negative position that
    // rounds to exactly n once n is added.
    if (! (position >= 0.0 && position < n))
    {
        position = std::fmod (position, n);
        if (position < 0.0)
            position += n;
    }
    return readAtPosition (line.line, line.staleFrom, position);
}

// Must come after readModulated for the same sample: the read counts its length back from the slot
// that is about to be overwritten here.
void writeAndAdvance (ReverbModulatedLine& line, float x) noexcept
{
    writeMarked (line.line, line.staleFrom, line.writePosition, x);
    if (++line.writePosition >= (std::int32_t) line.line.size())
        line.writePosition = 0;
}

// Whole samples, from 1 to one less than the line size. The first comb at size 50 has scale 1.025,
// so at 44100 Hz it gets 1342 samples in a line of 2619.
std::int32_t targetLength (double baseSeconds, double scale, double sampleRate, std::size_t lineSize) noexcept
{
    const auto length = std::max (1.0, std::trunc (sampleRate * baseSeconds * scale));
    return (std::int32_t) std::min (length, (double) lineSize - 1.0);
}

// Derives the target lengths and comb gains from size and decay. It runs only when one of them
// changes, which keeps the powers out of the normal sample path.
void updateGeneralLengths (GeneralReverbState& state, float size, float decay) noexcept
{
    const double scale = (double) std::clamp (size, 0.0f, 100.0f) * 0.01 * 0.95 + 0.55;
    // Written so that a NaN decay also falls to the 0.2 s floor.
    const double decaySamples = (double) (decay > 0.2f ? decay : 0.2f) * state.sampleRate;
    for (size_t k = 0; k < state.combs.size(); ++k)
    {
        auto& comb = state.combs[k];
        comb.targetLength = targetLength (combLines[k].baseSeconds, scale, state.sampleRate, comb.line.size());
        // Each pass round the comb loses its share of 60 dB over the decay time.
        comb.feedbackGain = (float) std::pow (0.001, (double) comb.targetLength / decaySamples);
    }
    for (size_t k = 0; k < state.allPasses.size(); ++k)
    {
        auto& allPass = state.allPasses[k];
        allPass.targetLength = targetLength (allPassLines[k].baseSeconds, scale, state.sampleRate, allPass.line.size());
    }

    // The first update after a reset jumps straight to the targets; gliding up from length 0 would
    // sweep the pitch of the first sound.
    if (! state.lengthsInitialised)
    {
        for (auto& comb : state.combs)
            comb.smoothedLength = comb.targetLength;
        for (auto& allPass : state.allPasses)
            allPass.smoothedLength = allPass.targetLength;
        state.lengthsInitialised = true;
    }
    // Stored as passed in, before any clamping, because the caller compares them with its own
    // unclamped values.
    state.lastSize = size;
    state.lastDecay = decay;
}

// Stores the input plus 0.55 of the delayed sample and returns the delayed sample minus 0.55 of
// the input. A feedback factor below 1 makes the recirculation die away.
float allPassStep (ReverbAllPass& allPass, double smoothing, float u) noexcept
{
    const float y = readModulated (allPass, smoothing, allPassDepthSamples);
    writeAndAdvance (allPass, y * 0.55f + u);
    return y - 0.55f * u;
}

void resetModulatedLine (ReverbModulatedLine& line, double rateHz, double sampleRate) noexcept
{
    std::fill (line.line.begin(), line.line.end(), 0.0f);
    // After the zero fill no old samples are left, so the mark goes to the end of the line. The
    // target length stays 0 until updateGeneralLengths sets it.
    line.staleFrom = (std::int32_t) line.line.size();
    line.writePosition = line.targetLength = 0;
    line.smoothedLength = line.phase = 0.0;
    line.phaseIncrement = MathConstants<double>::twoPi * rateHz / sampleRate;
}

void sizeGeneral (GeneralReverbState& state, double sampleRate)
{
    state.sampleRate = sampleRate;
    for (size_t k = 0; k < state.combs.size(); ++k)
        state.combs[k].line.assign ((size_t) std::trunc (2.0 * combLines[k].baseSeconds * sampleRate), 0.0f);
    for (size_t k = 0; k < state.allPasses.size(); ++k)
        state.allPasses[k].line.assign ((size_t) std::trunc (2.0 * allPassLines[k].baseSeconds * sampleRate), 0.0f);
    // At least one sample, because the process call writes to this line without checking its size.
    state.preDelay.assign ((size_t) std::max (1.0, std::trunc (0.1 * sampleRate)), 0.0f);
}

void resetGeneral (GeneralReverbState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    for (size_t k = 0; k < state.combs.size(); ++k)
    {
        auto& comb = state.combs[k];
        resetModulatedLine (comb, combLines[k].rateHz, sampleRate);
        comb.feedbackGain = comb.damping = 0.0f;
    }
    for (size_t k = 0; k < state.allPasses.size(); ++k)
        resetModulatedLine (state.allPasses[k], allPassLines[k].rateHz, sampleRate);
    std::fill (state.preDelay.begin(), state.preDelay.end(), 0.0f);
    state.preDelayStaleFrom = (std::int32_t) state.preDelay.size();
    state.preDelayPosition = 0;
    // Values the decay letter cannot produce in its 0..100 range, so the next processed sample
    // recomputes all lengths and gains.
    state.lastSize = -1.0f;
    state.lastDecay = -1.0f;
    // Time constant of 50 ms: at 44100 Hz the length covers about 0.00045 of the remaining
    // distance per sample.
    state.lengthSmoothing = 1.0 - std::exp (-1.0 / (0.05 * state.sampleRate));
    state.lengthsInitialised = false;
}

// The sizes must exceed the longest reads in processReverbSpring: about 45 ms of pre-delay, 56 ms
// in a tank and 7 ms in a diffuser. Raise them together with those ranges.
void sizeSpring (SpringReverbState& state, double sampleRate)
{
    state.sampleRate = sampleRate;
    sizeLine (state.preDelay, 0.08, sampleRate);
    sizeLine (state.tankLeft, 0.2, sampleRate);
    sizeLine (state.tankRight, 0.2, sampleRate);
    for (auto& diffuser : state.diffusers)
        sizeLine (diffuser, 0.018, sampleRate);
}

void resetSpring (SpringReverbState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    // Sets the rate directly rather than through setSize, so the buffers keep the sizes of the
    // last prepare.
    state.preDelay.sampleRate = state.tankLeft.sampleRate = state.tankRight.sampleRate = sampleRate;
    for (auto& diffuser : state.diffusers)
        diffuser.sampleRate = sampleRate;
    state.preDelay.clear();
    state.tankLeft.clear();
    state.tankRight.clear();
    for (auto& diffuser : state.diffusers)
        diffuser.clear();
    state.dampingLeft = state.dampingRight = 0.0f;
    state.phase = 0.0;
}

// Leaves room above the longest reads of processReverbShimmer: 100 ms of pre-delay and about 126
// ms in the last line.
void sizeShimmer (ShimmerReverbState& state, double sampleRate)
{
    state.sampleRate = sampleRate;
    sizeLine (state.preDelay, 0.12, sampleRate);
    for (auto& line : state.lines)
        sizeLine (line, 0.35, sampleRate);
    state.octave.setSize ((size_t) std::max (256.0, std::trunc (0.12 * sampleRate)));
}

void resetShimmer (ShimmerReverbState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    state.preDelay.sampleRate = sampleRate;
    for (auto& line : state.lines)
        line.sampleRate = sampleRate;
    state.preDelay.clear();
    for (auto& line : state.lines)
        line.clear();
    state.damping = {};
    // All four wobbles start in step and drift apart because their rates differ.
    state.phases = {};
    state.octave.reset (0.0);
}
} // namespace

// Sizing comes first because the reset places the stale marks at the ends of the lines; in the
// other order they would describe the old sizes.
void prepareReverbState (ReverbState& state, double sampleRate)
{
    sizeGeneral (state.general, sampleRate);
    sizeSpring (state.spring, sampleRate);
    sizeShimmer (state.shimmer, sampleRate);
    resetReverbState (state, sampleRate);
}

void resetReverbState (ReverbState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    // Only the low cut's rate: its memories ride through a reset, unless a blown-up wet
    // signal left them non-finite, which would keep the slot silent for good.
    auto& lowCut = state.lowCut;
    // The low cut divides by this rate, so it is kept at 1 or more.
    lowCut.sampleRate = std::max (sampleRate, 1.0);
    for (int ch = 0; ch < 2; ++ch)
        for (int stage = 0; stage < 4; ++stage)
            if (! std::isfinite (lowCut.previousInput[ch][stage]) || ! std::isfinite (lowCut.previousOutput[ch][stage]))
                lowCut.previousInput[ch][stage] = lowCut.previousOutput[ch][stage] = 0.0f;
    resetGeneral (state.general, sampleRate);
    resetSpring (state.spring, sampleRate);
    resetShimmer (state.shimmer, sampleRate);
}

void listReverbLongBuffers (ReverbState& state, LongBufferVisitor& visitor) noexcept
{
    // One bit per model number: 2 runs the spring, 3 the shimmer, and every other model the
    // general kernel. Giving a model another kernel means changing its bit here too.
    constexpr std::uint32_t spring = 1u << 2, shimmer = 1u << 3, general = LongBufferVisitor::allRecords & ~(spring | shimmer);
    for (auto& comb : state.general.combs)
        visitor.visitMarked (general, comb.line, comb.staleFrom);
    for (auto& allPass : state.general.allPasses)
        visitor.visitMarked (general, allPass.line, allPass.staleFrom);
    visitor.visitMarked (general, state.general.preDelay, state.general.preDelayStaleFrom);

    for (auto* line : { &state.spring.preDelay, &state.spring.tankLeft, &state.spring.tankRight })
        line->listAsLongBuffer (visitor, spring);
    for (auto& diffuser : state.spring.diffusers)
        diffuser.listAsLongBuffer (visitor, spring);

    state.shimmer.preDelay.listAsLongBuffer (visitor, shimmer);
    for (auto& line : state.shimmer.lines)
        line.listAsLongBuffer (visitor, shimmer);
    state.shimmer.octave.listAsLongBuffer (visitor, shimmer);
}

// Pre-delay, eight parallel combs, then four all-passes in series. Reads parameters a as size, b
// as decay, c as damping, d as pre-delay and e as width.
void processReverbGeneral (ReverbState& reverb, float& left, float& right,
                           const EffectSlotParameters& parameters, float mix) noexcept
{
    auto& state = reverb.general;
    float a = 0.0f, b = 0.0f;

    // An unprepared state has no lines; it stays silent rather than reading nothing.
    if (! state.allPasses[1].line.empty())
    {
        // Maps 0..100 to 0.1..10 s; updateGeneralLengths then raises anything below 0.2 s.
        const float decay = parameters.b * 0.099f + 0.1f;
        if (std::abs (parameters.a - state.lastSize) > 0.0001f || std::abs (decay - state.lastDecay) > 0.0001f)
            updateGeneralLengths (state, parameters.a, decay);

        const auto preDelaySize = (std::int32_t) state.preDelay.size();
        // Written before the read, so a pre-delay of 0 returns the current sample.
        writeMarked (state.preDelay, state.preDelayStaleFrom, state.preDelayPosition, (left + right) * 0.5f);
        const auto back = std::min ((std::int32_t) (percentF (parameters.d) * (float) (preDelaySize - 1)), preDelaySize - 1);
        auto readIndex = state.preDelayPosition - back;
        if (readIndex < 0)
            readIndex += preDelaySize;
        const float p = heardSample (state.preDelay, state.preDelayStaleFrom, readIndex);
        if (++state.preDelayPosition >= preDelaySize)
            state.preDelayPosition = 0;

        const float m = percentF (parameters.c) * 0.95f;
        for (size_t k = 0; k < state.combs.size(); ++k)
        {
            auto& comb = state.combs[k];
            const float y = readModulated (comb, state.lengthSmoothing, combDepthSamples);
            // The low-pass sits only in the feedback path: each pass round the comb gets darker,
            // while the sums take the undamped y. The 0.95 limit on m keeps some new signal coming
            // through.
            comb.damping = m * comb.damping + (1.0f - m) * y;
            writeAndAdvance (comb, comb.damping * comb.feedbackGain + p);
            (k % 2 == 0 ? a : b) += y;
        }
        a *= 0.22f;
        b *= 0.22f;

        for (size_t j = 0; j < 2; ++j)
        {
            // Each stage takes the mean of both sides and adds its output to a but subtracts it
            // from b, which makes the sides differ. The second stage needs the sides as the first
            // has left them.
            const float out1 = allPassStep (state.allPasses[2 * j], state.lengthSmoothing, (a + b) * 0.5f);
            a = 0.28f * out1 + 0.72f * a;
            b = 0.68f * b - 0.24f * out1;
            const float out2 = allPassStep (state.allPasses[2 * j + 1], state.lengthSmoothing, (a + b) * 0.5f);
            b = 0.68f * b - 0.24f * out2;
            a = 0.28f * out2 + 0.72f * a;
        }
    }

    const float w = percentF (parameters.e);
    // At width 0 both sides are (a + b) / 2, which is mono; at width 1 left is a and right is b.
    const float wetL = (1.0f - w) * 0.5f * b + (0.5f + 0.5f * w) * a;
    const float wetR = (1.0f - w) * 0.5f * a + (0.5f + 0.5f * w) * b;

    // Kept as the general equal-power law even at mix 1, where cos leaves a trace of dry.
    equalPowerCrossfade (left, right, wetL, wetR, mix, left, right);
}

// The pre-delayed mono signal passes two diffuser chains and enters two tanks that feed each
// other. The dry input is copied first because left and right are also the outputs.
void processReverbSpring (ReverbState& reverb, float& left, float& right,
                          const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept
{
    auto& state = reverb.spring;
    const float inL = left, inR = right;

    const float p = state.preDelay.readCubicMs (percentF (parameters.d) * 45.0f + 0.1f);
    state.preDelay.push ((inL + inR) * 0.5f);

    // Scales all diffuser and tank delays together, from 0.72 to 1.34. Decay below runs from 0.35
    // to 8 s, the damping cutoff from 11500 down to 1495 Hz.
    const float s = percentF (parameters.a) * 0.62f + 0.72f;
    const float decay = percentF (parameters.b) * 7.65f + 0.35f;
    const float cutoff = 11500.0f * std::pow (0.13f, percentF (parameters.c));
    const float g = percentF (parameters.g) * 0.52f + 0.18f;
    const float gR = 0.94f * g;
    const float motion = percentF (parameters.h);

    float xL = p, xR = p;
    for (size_t k = 0; k < 4; ++k)
    {
        auto& lineL = state.diffusers[k];
        const float yL = lineL.readCubicMs (s * springDiffuserMs[k]);
        // What is stored is built from the stage's own output, with the same g in both paths. That
        // makes a true all-pass: it smears the signal in time but leaves the level of each
        // frequency alone.
        const float vL = yL - g * xL;
        lineL.push (vL * g + xL);
        xL = vL;

        // The right chain runs the stages backwards and slightly longer, for width.
        auto& lineR = state.diffusers[4 + k];
        const float yR = lineR.readCubicMs (s * springDiffuserMs[3 - k] * 1.067f);
        const float vR = yR - gR * xR;
        lineR.push (vR * gR + xR);
        xR = vR;
    }

    // The wobble runs at 0.3 to 1 Hz. Motion also sets its depth, up to 0.24 ms, and the two tanks
    // move in opposite directions.
    advancePhase (state.phase, (motion * 0.7f + 0.3f) * MathConstants<double>::twoPi / sampleRate);
    const float e = (float) std::sin (state.phase) * motion * 0.24f;
    const float tL = s * 37.0f + e;
    const float tR = s * 41.7f - 0.81f * e;

    const float c = onePoleCoefficient (holdCutoff (cutoff, sampleRate), sampleRate);
    state.dampingLeft += c * (state.tankLeft.readCubicMs (tL) - state.dampingLeft);
    state.dampingRight += c * (state.tankRight.readCubicMs (tR) - state.dampingRight);
    // Both memories are updated before either tank is written, so the crossed feeds use values
    // from the same sample.
    const float memL = state.dampingLeft, memR = state.dampingRight;

    // Gain for one pass of this delay: 37 ms with a 2 s decay gives 0.001^0.0185, about 0.88.
    const float gainL = std::min (std::pow (0.001f, tL * 0.001f / decay), 0.995f);
    const float gainR = std::min (std::pow (0.001f, tR * 0.001f / decay), 0.995f);
    // Each tank is fed from the other; tanh keeps the loop bounded when it is driven hard.
    state.tankLeft.push (std::tanh (gainL * memR + 0.3f * xL));
    state.tankRight.push (std::tanh (gainR * memL + 0.3f * xR));

    const float r = 0.58f * memR - 0.06f * xR;
    const float l = 0.075f * xL + 0.58f * memL;
    const float mid = (r + l) * 0.5f;
    // At full width the outputs are l and r themselves; at 0 both are their mean.
    const float side = percentF (parameters.e) * (l - r) * 0.5f;
    equalPowerCrossfade (inL, inR, mid + side, mid - side, mix, left, right);
}

// Four damped lines feed back through a mixing matrix, joined by an octave-up copy of their mean.
// All four are read before any is written, because each write needs every output.
void processReverbShimmer (ReverbState& reverb, float& left, float& right,
                           const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept
{
    auto& state = reverb.shimmer;
    const float inL = left, inR = right;

    const float p = state.preDelay.readCubicMs (std::max (percentF (parameters.d) * 100.0f, 0.1f));
    state.preDelay.push ((inL + inR) * 0.5f);

    const float r = percentF (parameters.a) + 0.75f;
    const float decay = percentF (parameters.b) * 15.0f + 0.8f;
    const float cutoff = 16000.0f * std::pow (0.12f, percentF (parameters.c));
    const float k = onePoleCoefficient (holdCutoff (cutoff, sampleRate), sampleRate);
    const float shimmer = percentF (parameters.g) * 0.72f;
    const float depth = percentF (parameters.h);

    for (size_t j = 0; j < 4; ++j)
    {
        advancePhase (state.phases[j], MathConstants<double>::twoPi * shimmerLines[j].rateHz / sampleRate);
        // Milliseconds: the scaled base length plus a wobble of up to 0.35 ms.
        const float ms = r * shimmerLines[j].baseMs + (float) std::sin (state.phases[j]) * depth * 0.35f;
        const float v = state.lines[j].readCubicMs (ms);
        state.damping[j] += k * (v - state.damping[j]);
    }
    const float a = state.damping[0], b = state.damping[1], c = state.damping[2], d = state.damping[3];

    const float o = state.octave.process ((a + b + c + d) * 0.25f, 0.07, sampleRate, 2.0);

    float gains[4];
    // Each gain follows its line's length without the wobble, so long and short lines fade at the
    // same rate.
    for (size_t j = 0; j < 4; ++j)
        gains[j] = std::pow (0.001f, r * shimmerLines[j].baseMs * 0.001f / decay);

    const float input = 0.23f * p;
    const float octave = 0.18f * shimmer * o;
    // The four sign patterns are orthogonal and the factor 0.5 normalises them, so the mix itself
    // neither adds nor loses energy and the gains set the decay. Changing one sign breaks this.
    state.lines[0].push ((a + b + c + d) * 0.5f * gains[0] + input + octave);
    state.lines[1].push ((a - b + c - d) * 0.5f * gains[1] + input - octave);
    state.lines[2].push ((a + b - c - d) * 0.5f * gains[2] + input + octave);
    state.lines[3].push ((a - b - c + d) * 0.5f * gains[3] + input - octave);

    const float u = 0.42f * (a + c);
    const float v = 0.42f * (b + d);
    const float mid = (u + v) * 0.5f;
    const float side = percentF (parameters.e) * (u - v) * 0.5f;
    equalPowerCrossfade (inL, inR, mid + side, mid - side, mix, left, right);
}

// Runs the four stages in series, each with its own memory, at the rate set by the last reset.
void processReverbLowCut (ReverbState& reverb, float& left, float& right, float cutoffHz) noexcept
{
    auto& state = reverb.lowCut;
    const float f = holdCutoff (cutoffHz, state.sampleRate);
    const float k = 1.0f / (1.0f + MathConstants<float>::twoPi * f / (float) state.sampleRate);
    float* channels[2] = { &left, &right };
    for (int ch = 0; ch < 2; ++ch)
    {
        float x = *channels[ch];
        for (int stage = 0; stage < 4; ++stage)
        {
            // A constant input cancels in the difference, leaving k times the last output, which
            // fades since k is below 1. A held cutoff of 100 Hz at 48000 Hz gives k of about
            // 0.987.
            const float y = k * (x + state.previousOutput[ch][stage] - state.previousInput[ch][stage]);
            state.previousInput[ch][stage] = x;
            state.previousOutput[ch][stage] = y;
            x = y;
        }
        *channels[ch] = x;
    }
}

} // namespace zarvo
