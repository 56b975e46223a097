#include "effects/kernels/creative/CreativeKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/creative/CreativeBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
using namespace creative;

namespace
{
constexpr std::array<double, 6> partialRatio { 1.0, 2.0, 3.0, 4.03, 5.02, 6.11 };
constexpr std::array<double, 6> partialWeight { 1.0, 0.78, 0.62, 0.48, 0.37, 0.29 };
// Per-partial constants of the resonator's delay and input laws, as the per-sample
// expressions would round them: i / 5, (i + 1) × 0.0017 + 1 and (1 − weight) × 0.025 + 0.105.
constexpr std::array<double, 6> partialPosition { 0.0 / 5.0, 1.0 / 5.0, 2.0 / 5.0, 3.0 / 5.0, 4.0 / 5.0, 5.0 / 5.0 };
constexpr std::array<double, 6> rightDelayBase { 1.0 * 0.0017 + 1.0, 2.0 * 0.0017 + 1.0, 3.0 * 0.0017 + 1.0,
                                                 4.0 * 0.0017 + 1.0, 5.0 * 0.0017 + 1.0, 6.0 * 0.0017 + 1.0 };
constexpr std::array<double, 6> inputGain { (1.0 - partialWeight[0]) * 0.025 + 0.105, (1.0 - partialWeight[1]) * 0.025 + 0.105,
                                            (1.0 - partialWeight[2]) * 0.025 + 0.105, (1.0 - partialWeight[3]) * 0.025 + 0.105,
                                            (1.0 - partialWeight[4]) * 0.025 + 0.105, (1.0 - partialWeight[5]) * 0.025 + 0.105 };
} // namespace

void evolveResonatorTargets (EvolvingResonatorState& s, float amount) noexcept
{
    s.fromTune = s.toTune;
    s.fromLevel = s.toLevel;
    s.fromDecay = s.toDecay;
    s.fromDamping = s.toDamping;
    s.fromSpread = s.toSpread;

    const double x = static_cast<double> (amount);
    auto& gen = s.clock.generator;
    for (std::size_t i = 0; i < 6; ++i)
    {
        const double g = static_cast<double> (i) / 5.0;
        s.toTune[i] = static_cast<float> (bipolarDraw (gen) * (0.025 + 0.115 * g) * (0.25 + 0.75 * x));
        s.toLevel[i] = static_cast<float> (bipolarDraw (gen) * (0.18 + 0.62 * g) * (0.3 + 0.7 * x));
        s.toDecay[i] = static_cast<float> (bipolarDraw (gen) * (0.2 + 0.55 * g) * (0.3 + 0.7 * x));
        s.toDamping[i] = static_cast<float> (bipolarDraw (gen) * (0.16 + 0.42 * g) * (0.3 + 0.7 * x));
        s.toSpread[i] = static_cast<float> (bipolarDraw (gen) * (0.2 + 0.55 * g) * (0.3 + 0.7 * x));
    }
    // The fundamental moves less, so the pitch stays recognisable.
    s.toTune[0] *= 0.12f;
    s.toLevel[0] *= 0.3f;
    s.toDecay[0] *= 0.45f;
    s.toSpread[0] *= 0.35f;
}

void resetEvolvingResonator (EvolvingResonatorState& s) noexcept
{
    for (auto& line : s.left)
        line.clear();
    for (auto& line : s.right)
        line.clear();
    s.damping.fill (0.0f);
    for (auto* a : { &s.fromTune, &s.fromLevel, &s.fromDecay, &s.fromDamping, &s.fromSpread,
                     &s.toTune, &s.toLevel, &s.toDecay, &s.toDamping, &s.toSpread })
        a->fill (0.0f);
    s.clock.restart (evolutionSeed);
    s.held = {};
}

void processEvolvingResonator (EvolvingResonatorState& s, float& left, float& right, const EffectSlotParameters& p,
                               float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;
    const double fs = sampleRate;

    const auto step = stepEvolution (s, p, evolveResonatorTargets);
    const float sm = step.smoothed;
    const double evo = step.amount;

    const double note = noteFrequency (activity);
    const double track = pct (p.h);
    const double base = 55.0 * s.pitchLaw.get (pct (p.a), [] (double x) { return std::pow (8.0, x); }) * (1.0 - track) + note * track;
    const double t0 = pct (p.b) * 5.2 + 0.12;
    const double fd = 13500.0 * s.dampingLaw.get (pct (p.c), [] (double x) { return std::pow (0.09, x); });
    const double st = pct (p.e);
    const double pressBoost = pct (p.i) * static_cast<double> (std::clamp (activity.newestPressure, 0.0f, 1.0f)) * 0.045;
    const double harmonicSpread = pct (p.d) * 0.035;
    const double highestPartial = 0.42 * fs;

    // The delays follow the evolution every sample, so the lines glide without steps. Two
    // partials at a time.
    std::array<double, 6> period, rightDelay;
    const FloatPair smoothed (sm);
    for (std::size_t i = 0; i < 6; i += 2)
    {
        const auto tuneFrom = FloatPair::load (s.fromTune.data() + i);
        const auto tune = ((FloatPair::load (s.toTune.data() + i) - tuneFrom) * smoothed + tuneFrom).widened();
        const auto position = DoublePair (partialPosition[i], partialPosition[i + 1]);
        const auto ratio = DoublePair (partialRatio[i], partialRatio[i + 1]);
        const auto f = pairClamp ((tune * evo + position * harmonicSpread + 1.0) * ratio * base, 35.0, highestPartial);
        const auto periods = DoublePair (1.0) / f;
        const auto spreadFrom = FloatPair::load (s.fromSpread.data() + i);
        const auto e = ((FloatPair::load (s.toSpread.data() + i) - spreadFrom) * smoothed + spreadFrom).widened() * evo;
        const auto rightDelays = (DoublePair (rightDelayBase[i], rightDelayBase[i + 1]) + e * 0.004) * periods;
        period[i] = periods.left();
        period[i + 1] = periods.right();
        rightDelay[i] = rightDelays.left();
        rightDelay[i + 1] = rightDelays.right();
    }

    // Gains, damping and feedback (two exponentials a partial) are recomputed when the
    // evolution has moved by more than the held tolerance, or when anything else they
    // depend on changes; in between they differ from the exact values by far less than
    // anyone could hear.
    auto& held = s.held;
    const std::array<double, 8> inputs { evo, base, t0, fd, st, pressBoost, harmonicSpread, fs };
    if (! (std::abs (sm - held.evolution) <= s.evolutionTolerance) || inputs != held.inputs)
    {
        held.evolution = sm;
        held.inputs = inputs;
        constexpr double lnThousandth = -6.907755278982137; // 0.001^(period / decay) as exp
        const double highestDamping = 0.43 * fs;
        const double highestCorner = 0.45 * fs;
        const auto fsSingle = static_cast<float> (fs);
        for (std::size_t i = 0; i < 6; ++i)
        {
            const double index = static_cast<double> (i);
            const double fc = std::clamp ((evolved (s.fromDamping[i], s.toDamping[i], sm) * evo + 1.0) * fd, 300.0, highestDamping);
            // The one-pole law: a = 1 − exp(−2π fc / fs) in single precision, fc within 20 Hz .. 0.45 fs.
            held.damping[i] = 1.0f - std::exp (-MathConstants<float>::twoPi * static_cast<float> (std::min (std::max (fc, 20.0), highestCorner)) / fsSingle);
            const double e = evolved (s.fromSpread[i], s.toSpread[i], sm) * evo;
            const double decay = std::max (0.08, (evolved (s.fromDecay[i], s.toDecay[i], sm) * evo + 1.0) * t0);
            // The other channel crosses into each line at 0.03 × E, so the cap holds the loop
            // as a whole, both paths together, at 0.972: capping the own path alone let the
            // pair of lines gain 1.002 per pass at low frequencies, and a tail grew for good.
            held.feedback[i] = std::min (0.972 - 0.03 * st, std::exp (lnThousandth * (period[i] / decay)) + pressBoost);
            held.level[i] = std::max (0.08, evolved (s.fromLevel[i], s.toLevel[i], sm) * evo + 1.0) * partialWeight[i];
            const double pan = std::clamp ((2.0 * index / 5.0 - 1.0) * st + e * 0.65, -1.0, 1.0);
            held.panGain[2 * i] = 1.0 - pan * 0.42;
            held.panGain[2 * i + 1] = 1.0 + pan * 0.42;
        }
    }

    // Each partial's left and right line side by side; the other channel's damped signal
    // crosses over at 0.03 × E into the lines and 0.045 into the sum.
    FloatPair sums (0.0f);
    const DoublePair dry (static_cast<double> (dryLeft), static_cast<double> (dryRight));
    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto reads = readLinePairCubic (s.left[i], s.right[i], DoublePair (period[i], rightDelay[i]));
        float* const damping = s.damping.data() + 2 * i;
        const auto previous = FloatPair::load (damping);
        const auto damped = previous + FloatPair (held.damping[i]) * (reads - previous);
        damped.store (damping);

        const auto d = damped.widened();
        const auto crossed = swapped (d);
        const FloatPair written (d * held.feedback[i] + inputGain[i] * dry + crossed * 0.03 * st);
        s.left[i].push (written.left());
        s.right[i].push (written.right());

        const double level = held.level[i];
        const auto panGain = DoublePair (held.panGain[2 * i], held.panGain[2 * i + 1]);
        sums = sums + FloatPair (panGain * d * level + crossed * level * 0.045);
    }
    const float sumLeft = sums.left();
    const float sumRight = sums.right();

    const float m = mixAmount (mix);
    left = dryLeft + sumLeft * 0.22f * m;
    right = dryRight + sumRight * 0.22f * m;
}

} // namespace zarvo
