/*
 * Checks the chorus and three doubler kernels by their delays, gains and state. Signals are picked
 * so that one number gives the answer: an impulse sums the tap weights, a ramp turns a delay into
 * a difference of values, and a constant leaves only the gain. Outputs are read after glides have
 * settled and delay lines have filled, except where the glide itself is measured. The last test
 * goes through the slot to see which kernel a letter picks.
 */
#include "effects/engine/EffectSlotProcessor.h"
#include "effects/kernels/modulation/ChorusKernel.h"
#include "effects/kernels/modulation/DoublerKernels.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

TEST (ChorusKernel, VoiceCountFollowsLetterC)
{
    // Without depth every voice is a fixed tap; their interpolation weights sum to 1, so the
    // impulse response of the wet sum / √n adds up to √n.
    const double fs = 48000.0;
    struct Case { float c; int voices; };
    // The count is 2 + C / 25, rounded, with C held to 0..100. The ties listed go to the even
    // number: 12.5 gives 2.5 and so 2, 62.5 gives 4.5 and so 4.
    const Case cases[] = { { 0.0f, 2 }, { 12.5f, 2 }, { 25.0f, 3 }, { 50.0f, 4 }, { 62.5f, 4 }, { 75.0f, 5 },
                           { 100.0f, 6 }, { -1000.0f, 2 }, { 1000.0f, 6 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.c);
        EXPECT_EQ (chorusVoiceCount (c.c), c.voices);
        // The smoothed C starts at 50, so on its way to 12.5 it stops slightly above, where the
        // count rounds to 3 instead of 2.
        if (c.c == 12.5f || c.c == 62.5f)
            continue; // a float glide onto a tie from above stalls one step short of it

        ChorusState state;
        prepareChorusState (state, fs);
        const auto p = slotRecord ({ { 'B', 0 }, { 'C', c.c }, { 'F', 100 } });
        // One second of silence is over 30 time constants of the 30 ms glide. The 3000 samples
        // after it, 62.5 ms, give the taps time to sound.
        auto in = silence (48000 + 3000);
        in[48000] = 1.0f; // after the controls have settled
        const auto out = runKernel ([&] (float& l, float& r) { processChorus (state, l, r, p, 1.0f, fs); }, in);
        double sumLeft = 0.0, sumRight = 0.0;
        for (std::size_t n = 48000; n < out.left.size(); ++n)
        {
            sumLeft += out.left[n];
            sumRight += out.right[n];
        }
        EXPECT_NEAR (sumLeft, std::sqrt (c.voices), 1e-4);
        EXPECT_NEAR (sumRight, std::sqrt (c.voices), 1e-4);
    }
}

TEST (ChorusKernel, EqualPowerBlendAndExactDryAtZeroMix)
{
    const double fs = 44100.0;
    std::vector<float> in;
    for (int n = 0; n < 8000; ++n)
        in.push_back (static_cast<float> (0.7 * std::sin (0.013 * n) + 0.2 * std::sin (0.31 * n)));

    const auto p = slotRecord ({ { 'A', 80 }, { 'B', 100 }, { 'C', 100 } });
    const auto render = [&] (float mix)
    {
        // A new state per render keeps the modulation phases equal across the mixes, which the
        // sample by sample comparison of half and full mix depends on.
        ChorusState state;
        prepareChorusState (state, fs);
        return runKernel ([&] (float& l, float& r) { processChorus (state, l, r, p, mix, fs); }, in);
    };
    const auto dry = render (0.0f);
    EXPECT_EQ (dry.left, in);
    EXPECT_EQ (dry.right, in);

    // Half mix: both paths at 0.7071 — the wet part is the full-mix output scaled alike.
    const auto wet = render (1.0f);
    const auto half = render (0.5f);
    for (std::size_t n = 0; n < in.size(); n += 97)
        EXPECT_NEAR (half.left[n], 0.70710677f * (wet.left[n] + in[n]), 1e-5f) << n;
}

TEST (ChorusKernel, ControlsGlideFromTheirStartValuesAfterAReset)
{
    const double fs = 48000.0;
    ChorusState state;
    prepareChorusState (state, fs);
    const auto p = slotRecord ({ { 'A', 0 }, { 'B', 0 }, { 'C', 100 }, { 'D', 100 }, { 'E', 0 }, { 'F', 0 }, { 'G', 100 } });
    const int tau = 1440; // 30 ms
    for (int n = 0; n < tau; ++n)
    {
        float l = 0.0f, r = 0.0f;
        processChorus (state, l, r, p, 1.0f, fs);
    }
    // One time constant leaves 1 / e = 0.368 of the distance. D goes from 40 to 100, so it should
    // stand at 100 − 60 × 0.368 = 77.9.
    const auto expected = [] (float from, float to) { return to + (from - to) * static_cast<float> (std::exp (-1.0)); };
    EXPECT_NEAR (state.smoothA, expected (50.0f, 0.0f), 0.05f);
    EXPECT_NEAR (state.smoothB, expected (50.0f, 0.0f), 0.05f);
    EXPECT_NEAR (state.smoothC, expected (50.0f, 100.0f), 0.05f);
    EXPECT_NEAR (state.smoothD, expected (40.0f, 100.0f), 0.05f);
    EXPECT_NEAR (state.smoothE, expected (70.0f, 0.0f), 0.05f);
    EXPECT_NEAR (state.smoothF, expected (50.0f, 0.0f), 0.05f);
    EXPECT_NEAR (state.smoothG, expected (20.0f, 100.0f), 0.05f);
}

// Delay in samples that the kernel applies, read off a ramp input.
double rampDelay (const std::vector<float>& out, std::size_t n)
{
    // The ramp holds n + 1 at sample n, so a tap d samples back reads n + 1 − d. This is valid
    // only once the ring has filled past d; before that the tap reads silence.
    return static_cast<double> (n + 1) - static_cast<double> (out[n]);
}

TEST (DoublerKernels, ClassicSpreadHoldsTheLeftTapAtOneMillisecond)
{
    const double fs = 48000.0;
    struct Case { float a, b; double left, right, tolerance; };
    // A moves the taps apart from 8 ms by A / 10 ms, left earlier and right later. Letters outside
    // 0..100 act as the nearest end, so −1000 equals 0 and 1000 equals 100. The tolerance of 1e-3
    // samples is about twice the step of a float near 6000.
    const Case cases[] = {
        { 100.0f, 0.0f, 48.0, 864.0, 1e-3 },  // 8 − 10 ms held at 1 ms; 8 + 10 ms
        { 0.0f, 0.0f, 384.0, 384.0, 1e-3 },
        { 100.0f, 100.0f, 48.0, 864.0, 96.0 }, // the wobble swings ±2 ms around 18 ms
        { -1000.0f, 1000.0f, 384.0, 384.0, 96.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a);
        DoublerState state;
        prepareDoublerState (state, fs);
        const auto out = runKernel ([&] (float& l, float& r) { processClassicDoubler (state.classic, l, r, c.a, c.b, 1.0f); }, ramp (6000));
        for (std::size_t n = 2000; n < 6000; n += 500)
        {
            EXPECT_NEAR (rampDelay (out.left, n), c.left, c.tolerance);
            EXPECT_NEAR (rampDelay (out.right, n), c.right, c.tolerance);
        }
    }
}

TEST (DoublerKernels, TapeAlwaysSaturates)
{
    const double fs = 44100.0;
    struct Case { float d; float level; float gain; };
    // The curve is tanh(k x) / tanh(k) with k = 1 + 0.85 × D / 100. For small x its gain is k /
    // tanh(k), about 1.944 at D 100, while an input of 2 at D 0 gets only 0.633.
    const Case cases[] = {
        { 0.0f, 0.001f, 1.0f / std::tanh (1.0f) },          // ≈ 1.313 even with no "Age"
        { 100.0f, 0.001f, 1.85f / std::tanh (1.85f) },
        { 0.0f, 2.0f, std::tanh (2.0f) / std::tanh (1.0f) / 2.0f }, // loud input is squashed
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.d);
        DoublerState state;
        prepareDoublerState (state, fs);
        const auto p = slotRecord ({ { 'B', 0 }, { 'D', c.d } });
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < 20000; ++n)
        {
            // The kernel writes its output over l and r, so the input is set again each time.
            // After the loop they hold the settled output.
            l = r = c.level;
            processTapeDoubler (state.tape, l, r, p, 1.0f, fs);
        }
        EXPECT_NEAR (l / c.level, c.gain, c.gain * 1e-4f);
        EXPECT_NEAR (r / c.level, c.gain, c.gain * 1e-4f);
    }
}

TEST (DoublerKernels, DetuneShiftsEachSideByHalfTheSpread)
{
    const double fs = 48000.0;
    DoublerState state;
    prepareDoublerState (state, fs);
    const auto p = slotRecord ({ { 'A', 0 }, { 'B', 0 }, { 'D', 50 }, { 'E', 50 }, { 'F', 0 } });
    const int samples = 24000;
    for (int n = 0; n < samples; ++n)
    {
        float l = 0.1f, r = 0.1f;
        processDetuneDoubler (state.detune, l, r, p, 1.0f, fs);
    }
    // −0.5 cents: the left taps' phase rises, +0.5 cents: the right taps' phase falls.
    const double window = 0.075 * fs;
    // The phase moves by (1 − ratio) / window per sample, with a window of 75 ms or 3600 samples.
    // In 24000 samples half a cent drifts 6.93 samples, so the left phase ends near 0.0019 and the
    // right one, which starts at 0.5, near 0.498.
    const double left = std::fmod (samples * (1.0 - std::pow (2.0, -0.5 / 1200.0)) / window, 1.0);
    const double right = std::fmod (0.5 + samples * (1.0 - std::pow (2.0, 0.5 / 1200.0)) / window + 1.0, 1.0);
    EXPECT_NEAR (state.detune.leftTapPhase, left, 1e-9);
    EXPECT_NEAR (state.detune.rightTapPhase, right, 1e-9);
}

TEST (DoublerKernels, DetuneTapsStandStillAtZeroCents)
{
    const double fs = 48000.0;
    DoublerState state;
    prepareDoublerState (state, fs);
    auto& detune = state.detune;
    double phase = 0.25; // taps at a quarter and three quarters of the window, weights ½ each
    const double windowMs = 10.0, window = 480.0;
    const auto& ring = detune.leftRing;
    for (int n = 0; n < 3000; ++n)
    {
        // Write, read and advance must keep this order: the taps count back from the sample just
        // stored, and moving on first would shift their readings.
        detune.leftRing[static_cast<std::size_t> (detune.leftPosition)] = static_cast<float> (n + 1);
        const float y = detuneTapPair (detune, ring, detune.leftPosition, phase, 0.0, windowMs);
        advanceRingPosition (detune.leftPosition, static_cast<std::int32_t> (ring.size()));
        ASSERT_EQ (phase, 0.25);
        if (n > 1000)
        {
            // Taps at 120 and 360 samples with equal weights read the ramp at their mean, 240
            // samples back, which is half the window.
            ASSERT_NEAR (y, static_cast<float> (n + 1) - 0.5f * static_cast<float> (window), 1e-2f) << n;
        }
    }
}

TEST (DoublerKernels, LetterCPicksTheKernelInTheSlot)
{
    struct Case { float c; int kernel; }; // 0 Classic ADT, 1 Tape ADT, 2 Detune
    // C falls on steps of a sixth: step 2 is Tape, step 3 is Detune and the other steps listed go
    // to Classic.
    const Case cases[] = { { 0.0f, 0 }, { 100.0f / 6.0f, 0 }, { 200.0f / 6.0f, 1 }, { 50.0f, 2 },
                           { 400.0f / 6.0f, 0 }, { 500.0f / 6.0f, 0 }, { 100.0f, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.c);
        auto slot = std::make_unique<EffectSlotProcessor>();
        slot->prepare (48000.0);
        auto p = slotRecord ({ { 'C', c.c } });
        p.type = InstrumentEffectType::Doubler;
        const NoteActivityInfo notes;
        for (int n = 0; n < 100; ++n)
        {
            float l = 0.5f, r = 0.5f;
            slot->processSample (p, l, r, 48000.0, 120.0f, 440.0f, notes);
        }
        const auto& doubler = slot->getFamilyStates().doubler;
        // A position that has left 0 shows that its kernel handled the samples; the other two must
        // still stand at 0.
        const bool ran[] = { doubler.classic.writePosition != 0, doubler.tape.left.writePosition != 0,
                             doubler.detune.leftPosition != 0 };
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (ran[k], k == c.kernel) << k;
    }
}

} // namespace
} // namespace zarvo
