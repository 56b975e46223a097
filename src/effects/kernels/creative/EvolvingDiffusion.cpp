/*
 * Smears the input through six all-pass stages per channel, then damps, saturates and widens the
 * result and adds it to the dry signal. Delay sizes, all-pass gains, damping and level glide
 * between two sets of random targets along the evolution clock's curve. evolveDiffusionTargets
 * moves to the next pair of sets, and processEvolvingDiffusion interpolates between them each
 * sample. Values that depend on the letters alone, and the costly damping and level, are cached in
 * the state.
 */
#include "effects/kernels/creative/CreativeKernels.h"

#include "effects/kernels/creative/CreativeBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
using namespace creative;

namespace
{
constexpr std::array<double, 6> diffusionDelayLeftMs { 3.1, 5.3, 7.7, 11.3, 17.1, 23.9 };

// The right stages' delays: the left ones × 1.071 in reverse order.
constexpr std::array<double, 6> diffusionDelayRightMs { diffusionDelayLeftMs[5] * 1.071, diffusionDelayLeftMs[4] * 1.071,
                                                        diffusionDelayLeftMs[3] * 1.071, diffusionDelayLeftMs[2] * 1.071,
                                                        diffusionDelayLeftMs[1] * 1.071, diffusionDelayLeftMs[0] * 1.071 };
} // namespace

void evolveDiffusionTargets (EvolvingDiffusionState& s, float amount) noexcept
{
    // The curve ends near 1 and starts again near 0, so beginning from the old targets keeps each
    // value continuous across a step.
    s.fromSize = s.toSize;
    s.fromDiffusion = s.toDiffusion;
    s.fromDamping = s.toDamping;
    s.fromLevel = s.toLevel;

    // Even at amount 0 the draws keep 30% of their full width.
    const double scale = 0.3 + 0.7 * static_cast<double> (amount);
    auto& gen = s.clock.generator;
    // The draws share one seeded generator, so their order is part of the sound: changing it gives
    // every later target a different value. At amount 1 the last stage's widths are 0.475 for the
    // left size, 0.135 for diffusion and 0.4 for the right size.
    for (std::size_t i = 0; i < 6; ++i)
    {
        const double index = static_cast<double> (i);
        s.toSize[2 * i] = static_cast<float> (bipolarDraw (gen) * (0.2 + 0.055 * index) * scale);
        s.toDiffusion[i] = static_cast<float> (bipolarDraw (gen) * (0.045 + 0.018 * index) * scale);
        s.toSize[2 * i + 1] = static_cast<float> (bipolarDraw (gen) * (0.15 + 0.05 * index) * scale);
    }
    s.toDamping = static_cast<float> (bipolarDraw (gen) * 0.52 * scale);
    s.toLevel = static_cast<float> (bipolarDraw (gen) * 0.28 * scale);
}

void resetEvolvingDiffusion (EvolvingDiffusionState& s) noexcept
{
    for (auto& line : s.left)
        line.clear();
    for (auto& line : s.right)
        line.clear();
    s.damping.fill (0.0f);
    s.fromSize.fill (0.0f);
    s.toSize.fill (0.0f);
    s.fromDiffusion.fill (0.0f);
    s.toDiffusion.fill (0.0f);
    s.fromDamping = s.fromLevel = s.toDamping = s.toLevel = 0.0f;
    // The targets are zero at this point, so the first step glides away from the neutral setting.
    s.clock.restart (evolutionSeed);
    // Forces damping and level to be computed again. The cached letters can stay, as they do not
    // depend on the rate or the evolution.
    s.held = {};
}

void processEvolvingDiffusion (EvolvingDiffusionState& s, float& left, float& right, const EffectSlotParameters& p,
                               float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;
    const double fs = sampleRate;

    // smoothed is the position between the two target sets, and amount scales how far they push
    // each value from its letter setting. At amount 0 the letters alone decide.
    const auto step = stepEvolution (s, p, evolveDiffusionTargets);
    const float sm = step.smoothed;
    const double evo = step.amount;

    auto& letters = s.letters;
    // The state starts with NaN in raw[0], which is enough to fail the test on the first sample.
    if (! (p.a == letters.raw[0] && p.b == letters.raw[1] && p.c == letters.raw[2] && p.d == letters.raw[3]
           && p.e == letters.raw[4] && p.i == letters.raw[5]))
    {
        letters.raw = { p.a, p.b, p.c, p.d, p.e, p.i };
        letters.c0 = pct (p.c) * 0.72 * 0.13 + pct (p.a) * 0.58 + 0.22;
        letters.sizeFactor = pct (p.b) * 1.6 + 0.5;
        // Runs from 16500 Hz at 0% down to 1155 Hz at 100%.
        letters.fd = 16500.0 * s.dampingLaw.get (pct (p.d), [] (double x) { return std::pow (0.07, x); });
        letters.width = pct (p.e);
        letters.level = pct (p.i);
    }
    const double c0 = letters.c0;
    const double sizeFactor = letters.sizeFactor;
    const double fd = letters.fd;
    const double width = letters.width;
    // Raises the drive into the saturation only on samples where a note flag is set; nothing here
    // carries it on to the next.
    const double bloom = (activity.noteStarted || activity.allReleased) ? pct (p.h) * 0.24 : 0.0;

    // The all-pass gains two stages at a time (the right stage's g′ from the left's g).
    std::array<double, 6> gainLeft, gainRight;
    const FloatPair smoothed (sm);
    for (std::size_t i = 0; i < 6; i += 2)
    {
        const auto diffusionFrom = FloatPair::load (s.fromDiffusion.data() + i);
        const auto diffusion = ((FloatPair::load (s.toDiffusion.data() + i) - diffusionFrom) * smoothed + diffusionFrom).widened();
        // The ceiling holds the feedback below 1, without which the stages would not decay.
        // Letters A and C at 100% give c0 = 0.894, so the clamp does act.
        const auto g = pairClamp (diffusion * evo + c0, 0.08, 0.87);
        const auto gr = pairClamp (g * 0.985, 0.05, 0.87);
        gainLeft[i] = g.left();
        gainLeft[i + 1] = g.right();
        gainRight[i] = gr.left();
        gainRight[i + 1] = gr.right();
    }

    // Each stage reads its own lines before it writes them, so all twelve reads can come
    // first, out of the all-pass chains' way; then the chains, left and right side by side.
    std::array<float, 12> reads; // each stage's left and right side by side
    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto sizeFrom = FloatPair::load (s.fromSize.data() + 2 * i);
        const auto size = ((FloatPair::load (s.toSize.data() + 2 * i) - sizeFrom) * smoothed + sizeFrom).widened();
        // The floor of 0.55 stops a large negative draw from shrinking a delay too far. With size
        // 0.2, evo 0.5 and size factor 1.3, the first left stage reads at 3.1 × 1.1 × 1.3 = 4.43
        // ms.
        const auto delays = pairMax (0.55, size * evo + 1.0) * sizeFactor
                            * DoublePair (diffusionDelayLeftMs[i], diffusionDelayRightMs[i]) * 0.001;
        readLinePairCubic (s.left[i], s.right[i], delays).store (reads.data() + 2 * i);
    }
    DoublePair x (static_cast<double> (dryLeft), static_cast<double> (dryRight));
    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto g = DoublePair (gainLeft[i], gainRight[i]);
        // One multiplier g serves both paths of the all-pass. For x = 1, g = 0.5 and an empty
        // line, v is -0.5 and 0.75 is written; when that returns with x = 0, v is 0.75 and 0.375
        // goes back in.
        const auto v = FloatPair::load (reads.data() + 2 * i).widened() - g * x;
        const FloatPair written (v * g + x);
        s.left[i].push (written.left());
        s.right[i].push (written.right());
        x = v;
    }

    // The damping coefficient (an exponential) and the output level are held while the
    // evolution moves less than the tolerance and their other inputs stay put.
    auto& held = s.held;
    const double levelLetter = letters.level;
    const std::array<double, 4> inputs { evo, fd, levelLetter, fs };
    // The negated comparison also recomputes when held.evolution is NaN, as after a reset.
    if (! (std::abs (sm - held.evolution) <= s.evolutionTolerance) || inputs != held.inputs)
    {
        held.evolution = sm;
        held.inputs = inputs;
        // The upper limit keeps the cutoff below half the sample rate at any letter or draw.
        const double fc = std::clamp ((evolved (s.fromDamping, s.toDamping, sm) * evo + 1.0) * fd, 350.0, 0.43 * fs);
        held.damping = onePoleCoefficient (fc, fs);
        held.level = std::max (0.45, evolved (s.fromLevel, s.toLevel, sm) * evo + 1.0) * (levelLetter * 0.65 + 0.5);
    }
    const auto previous = FloatPair::load (s.damping.data());
    // The filter state is stored before the drive and tanh, so a bloom never feeds back into the
    // damping.
    const auto damped = previous + FloatPair (held.damping) * (FloatPair (x) - previous);
    damped.store (s.damping.data());

    const auto y = hyperbolicTangentPair ((bloom + 1.0) * damped.widened());
    const double yl = y.left();
    const double yr = y.right();
    const double mid = (yl + yr) * 0.5;
    // Width 0 gives both channels the mid signal, while width 1 restores them: yl = 1 and yr = 0
    // give 0.5 + 0.5 and 0.5 - 0.5.
    const double side = (yl - yr) * 0.5 * width;
    const double level = held.level;

    const double m = mixAmount (mix);
    // The wet part is added on top of the full dry signal instead of crossfading with it, so
    // raising the mix does not lower the input.
    left = static_cast<float> (dryLeft + (mid + side) * level * m);
    right = static_cast<float> (dryRight + (mid - side) * level * m);
}

} // namespace zarvo
