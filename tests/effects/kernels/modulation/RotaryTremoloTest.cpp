/*
 * Drives the rotary speaker and tremolo kernels one stereo sample at a time and compares their
 * audio, and the speeds, phase and crossfade in their states, with closed formulas. A state is
 * prepared for its sample rate before the first sample and carries everything from call to call,
 * so the steps of a test build on one another and can't be reordered. Where a steady value is
 * wanted, a long run whose output is dropped comes first. Many expectations use exp(-1), about
 * 0.368, the share of a change still left after one time constant.
 */
#include "effects/kernels/modulation/RotarySpeakerKernel.h"
#include "effects/kernels/modulation/TremoloKernel.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

constexpr double kPi = 3.141592653589793;

// Moves the rotors on by a stretch of time and drops the audio, since callers look only at the
// state afterwards. The length is worked out from state.sampleRate, so the state has to be
// prepared before this is called.
void runRotary (RotarySpeakerState& state, float a, float b, double seconds)
{
    const auto samples = static_cast<int> (seconds * state.sampleRate);
    for (int n = 0; n < samples; ++n)
    {
        // Set afresh for each sample because the kernel writes its output into the same two
        // variables; declared outside the loop they would feed the output back in.
        float l = 0.1f, r = -0.1f;
        processRotarySpeaker (state, l, r, a, b, 1.0f);
    }
}

TEST (RotarySpeakerKernel, RotorsSpinUpAndCoastWithTheirOwnInertia)
{
    const double fs = 48000.0;
    const float e = static_cast<float> (std::exp (-1.0));
    RotarySpeakerState state;
    prepareRotarySpeakerState (state, fs);

    // From rest, one time constant: the horn 0.3 s towards 7 Hz, the drum 0.9 s towards 2 Hz.
    runRotary (state, 100.0f, 50.0f, 0.3);
    EXPECT_NEAR (state.hornSpeed, 7.0f * (1.0f - e), 0.02f);
    // The runs add up: 0.3 s + 0.6 s is one drum time constant of 0.9 s, which leaves the drum at
    // 2 × 0.632 = 1.26 Hz.
    runRotary (state, 100.0f, 50.0f, 0.6);
    EXPECT_NEAR (state.drumSpeed, 2.0f * (1.0f - e), 0.01f);
    // Single-precision speeds settle a hair short of their targets.
    runRotary (state, 100.0f, 50.0f, 20.0);
    EXPECT_NEAR (state.hornSpeed, 7.0f, 0.01f);
    EXPECT_NEAR (state.drumSpeed, 2.0f, 0.005f);

    // A = 0 lets both coast down: 0.7 s and 2.2 s time constants.
    runRotary (state, 0.0f, 50.0f, 0.7);
    EXPECT_NEAR (state.hornSpeed, 7.0f * e, 0.02f);
    // Again cumulative: 0.7 s + 1.5 s = 2.2 s of coasting takes the drum down to 2 × 0.368 = 0.74
    // Hz.
    runRotary (state, 0.0f, 50.0f, 1.5);
    EXPECT_NEAR (state.drumSpeed, 2.0f * e, 0.01f);

    // A slow setting spins them at the bottom of their ranges.
    runRotary (state, 1e-4f, 50.0f, 30.0);
    // The rotors arrive from opposite sides. After 2.2 s of coasting the horn is near 0.30 Hz and
    // has to speed up to 0.8, while the drum is near 0.74 Hz and slows down to 0.6.
    EXPECT_NEAR (state.hornSpeed, 0.8f, 0.005f);
    EXPECT_NEAR (state.drumSpeed, 0.6f, 0.005f);
}

TEST (RotarySpeakerKernel, NoDepthIsTheInputHalfAMillisecondLate)
{
    // The crossover's two bands add back to the input, so with fixed taps the speaker is a
    // plain 0.5 ms delay whatever the rotors do.
    for (const double fs : { 48000.0, 96000.0 })
    {
        for (const float a : { 0.0f, 100.0f })
        {
            RotarySpeakerState state;
            prepareRotarySpeakerState (state, fs);
            // 24 samples at 48 kHz and 48 at 96 kHz, both whole numbers, so the impulse comes out
            // as a single sample with no interpolation spread.
            const auto delay = static_cast<std::size_t> (0.0005 * fs);
            const auto out = runKernel ([&] (float& l, float& r) { processRotarySpeaker (state, l, r, a, 0.0f, 1.0f); }, impulse (400));
            for (std::size_t n = 0; n < out.left.size(); ++n)
            {
                const float expected = n == delay ? 1.0f : 0.0f;
                ASSERT_NEAR (out.left[n], expected, 1e-6f) << n;
                ASSERT_NEAR (out.right[n], expected, 1e-6f) << n;
            }
        }
    }
}

TEST (RotarySpeakerKernel, HornLevelSwingsOppositeInTheTwoEars)
{
    // A 6 kHz tone sits in the horn band: full depth swings its level ±35 %, the two channels
    // half a turn apart.
    const double fs = 48000.0;
    RotarySpeakerState state;
    prepareRotarySpeakerState (state, fs);
    // Ten seconds is about eleven of the drum's time constants and more of the horn's, so the horn
    // turns at a steady 7 Hz while it is measured.
    runRotary (state, 100.0f, 100.0f, 10.0);
    float peakLeft = 0.0f, lowLeft = 10.0f, sumProduct = 0.0f;
    // One horn turn, 48000 / 7 = 6857 samples; measuring two of them is sure to include both the
    // loudest and the quietest point.
    const int cycle = static_cast<int> (fs / 7.0);
    std::vector<float> envLeft, envRight;
    float maxL = 0.0f, maxR = 0.0f;
    for (int n = 0; n < 2 * cycle; ++n)
    {
        float l = static_cast<float> (std::sin (2.0 * kPi * 6000.0 * n / fs));
        float r = l;
        processRotarySpeaker (state, l, r, 100.0f, 100.0f, 1.0f);
        // The tone has 8 samples per cycle, so a 48-sample window holds six cycles and its largest
        // magnitude follows the level closely.
        maxL = std::max (maxL, std::abs (l));
        maxR = std::max (maxR, std::abs (r));
        if (n % 48 == 47) // one envelope value per millisecond
        {
            envLeft.push_back (maxL);
            envRight.push_back (maxR);
            maxL = maxR = 0.0f;
        }
    }
    for (std::size_t i = 0; i < envLeft.size(); ++i)
    {
        peakLeft = std::max (peakLeft, envLeft[i]);
        lowLeft = std::min (lowLeft, envLeft[i]);
        // Both deviations are taken from the mean level 1. Ears that swing oppositely give
        // products of opposite signs and a negative sum; ears in step would give a positive one.
        sumProduct += (envLeft[i] - 1.0f) * (envRight[i] - 1.0f);
    }
    EXPECT_NEAR (peakLeft, 1.35f, 0.05f);
    EXPECT_NEAR (lowLeft, 0.65f, 0.05f);
    EXPECT_LT (sumProduct, 0.0f);
}

// Keeps a tremolo state together with the controls passed to it on each sample. Tests change p and
// tempo between steps, and the state carries the glides and the phase across such a change.
struct TremoloRun
{
    explicit TremoloRun (double rate) : fs (rate) { prepareTremoloState (state, fs); }

    // Gains seen on a constant input of 1.
    std::pair<float, float> step()
    {
        float l = 1.0f, r = 1.0f;
        processTremolo (state, l, r, p, mix, fs, tempo);
        return { l, r };
    }

    void run (double seconds)
    {
        for (int n = 0; n < static_cast<int> (seconds * fs); ++n)
            step();
    }

    double fs;
    TremoloState state;
    EffectSlotParameters p = slotRecord();
    float mix = 1.0f;
    float tempo = 120.0f;
};

TEST (TremoloKernel, DepthAndStereoGains)
{
    // Slow sine (A = 0, 0.05 Hz), so the 1 ms gain smoothing lags by a negligible amount.
    struct Case { const char* name; float b, c; float (*left) (double), (*right) (double); };
    // The lambdas capture nothing, so they convert to the plain function pointers in Case. For the
    // auto-pan, a sine of 0 gives both sides √2 × cos(π/4) = 1, and a sine of 1 gives left 0 and
    // right √2, so the summed power stays at 2.
    const Case cases[] = {
        { "plain tremolo", 100.0f, 0.0f,
          [] (double ph) { return static_cast<float> (0.5 + 0.5 * std::sin (ph)); },
          [] (double ph) { return static_cast<float> (0.5 + 0.5 * std::sin (ph)); } },
        { "no depth, full stereo", 0.0f, 100.0f, [] (double) { return 1.0f; }, [] (double) { return 1.0f; } },
        { "half depth", 50.0f, 0.0f,
          [] (double ph) { return static_cast<float> (0.75 + 0.25 * std::sin (ph)); },
          [] (double ph) { return static_cast<float> (0.75 + 0.25 * std::sin (ph)); } },
        { "auto-pan", 100.0f, 100.0f,
          [] (double ph) { return static_cast<float> (std::sqrt (2.0) * std::cos ((std::sin (ph) + 1.0) * kPi / 4.0)); },
          [] (double ph) { return static_cast<float> (std::sqrt (2.0) * std::sin ((std::sin (ph) + 1.0) * kPi / 4.0)); } },
        { "letters far out of range", 1000.0f, -1000.0f,
          [] (double ph) { return static_cast<float> (0.5 + 0.5 * std::sin (ph)); },
          [] (double ph) { return static_cast<float> (0.5 + 0.5 * std::sin (ph)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TremoloRun run (48000.0);
        run.p = slotRecord ({ { 'A', 0 }, { 'B', c.b }, { 'C', c.c }, { 'D', 0 }, { 'E', 0 } });
        // Lets the controls finish gliding from their start values; 0.5 s is 25 time constants of
        // 20 ms.
        run.run (0.5);
        for (int n = 0; n < 48000 * 10; ++n)
        {
            const auto [l, r] = run.step();
            // Checks 100 points across 10 s, half of the 20 s sweep. At its steepest the plain
            // tremolo changes by about 0.16 per second, so 1 ms of lag costs some 0.00016, far
            // below the tolerance.
            if (n % 4801 == 0)
            {
                ASSERT_NEAR (l, c.left (run.state.phase), 2e-3f) << n;
                ASSERT_NEAR (r, c.right (run.state.phase), 2e-3f) << n;
            }
        }
    }
}

TEST (TremoloKernel, SyncedRateFollowsTheTempo)
{
    struct Case { float a; float tempo; double hz; };
    // The rates are cycles per beat times tempo / 60: one cycle per beat at A = 70 (90 / 60 = 1.5
    // Hz), one in four beats at A = 100, six per beat at A = 0.
    const Case cases[] = { { 70.0f, 120.0f, 2.0 }, { 70.0f, 90.0f, 1.5 }, { 100.0f, 120.0f, 0.5 }, { 0.0f, 60.0f, 6.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a);
        TremoloRun run (48000.0);
        run.p = slotRecord ({ { 'A', c.a }, { 'E', 100 } });
        run.tempo = c.tempo;
        run.run (1.0);
        const double before = run.state.phase;
        run.step();
        // The phase wraps at 2π, so a step across the wrap gives a negative difference that needs
        // one turn added.
        double advance = run.state.phase - before;
        if (advance < 0.0)
            advance += 2.0 * kPi;
        EXPECT_NEAR (advance * run.fs / (2.0 * kPi), c.hz, c.hz * 1e-5);
    }
}

TEST (TremoloKernel, ShapeChangesCrossfadeOverFifteenMilliseconds)
{
    const double fs = 48000.0;
    TremoloRun run (fs);
    run.p = slotRecord ({ { 'A', 0 }, { 'B', 100 }, { 'C', 0 }, { 'D', 0 }, { 'E', 0 } });
    run.run (2.0); // the slow sine is on its rising half, below the square's +1
    setLetter (run.p, 'D', 50.0f); // "Square"
    const auto [first, unused] = run.step();
    (void) unused;
    const double sine = 0.5 + 0.5 * std::sin (run.state.phase);
    EXPECT_NEAR (first, sine, 0.01); // no jump
    EXPECT_EQ (run.state.currentShape, 2);
    EXPECT_EQ (run.state.previousShape, 0);

    // Starts at 1 because the step after the switch already counts: 720 samples in all, 15 ms at
    // 48 kHz.
    for (int n = 1; n < 720; ++n)
        run.step();
    EXPECT_NEAR (run.state.shapeCrossfade, std::exp (-1.0), 1e-3);
    const auto [mid, unused2] = run.step();
    (void) unused2;
    // About 37 % of the old sine and 63 % of the square, which is at +1 in this half of the cycle.
    const double blend = std::exp (-1.0) * (std::sin (run.state.phase)) + (1.0 - std::exp (-1.0)) * 1.0;
    EXPECT_NEAR (mid, 0.5 + 0.5 * blend, 0.01);

    // A second change mid-fade starts again from the square.
    setLetter (run.p, 'D', 100.0f);
    // What was left of the sine is dropped: the square becomes the previous shape at full weight,
    // and one sample of fading leaves exp(-1 / 720), about 0.9986.
    run.step();
    EXPECT_EQ (run.state.previousShape, 2);
    EXPECT_EQ (run.state.currentShape, 4);
    EXPECT_GT (run.state.shapeCrossfade, 0.99f);

    run.run (0.2);
    const auto [settled, unused3] = run.step();
    (void) unused3;
    const double x = run.state.phase / (2.0 * kPi);
    // A falling ramp, so the gain is 1 - x. The 0.2 s before it are over 13 crossfade time
    // constants, and nothing of the square remains.
    EXPECT_NEAR (settled, 0.5 + 0.5 * (1.0 - 2.0 * x), 0.01);
}

TEST (TremoloKernel, ControlsGlideFromTheirStartValues)
{
    TremoloRun run (48000.0);
    run.p = slotRecord ({ { 'A', 0 }, { 'B', 100 }, { 'C', 100 } });
    run.run (0.02); // one time constant
    const float e = static_cast<float> (std::exp (-1.0));
    // These expectations imply start values of 60, 50 and 0 for A, B and C. With targets of 0, 100
    // and 100, one time constant gives about 22.1, 81.6 and 63.2.
    EXPECT_NEAR (run.state.smoothA, 60.0f * e, 0.05f);
    EXPECT_NEAR (run.state.smoothB, 100.0f - 50.0f * e, 0.05f);
    EXPECT_NEAR (run.state.smoothC, 100.0f * (1.0f - e), 0.05f);
}

} // namespace
} // namespace zarvo
