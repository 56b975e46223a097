/*
 * Pins down the pitch, level, delay and stereo behaviour of kernels that multiply the input by an
 * oscillator or turn its phase. The usual path is to prepare a state, build a parameter record
 * from letters, run a known signal through the kernel sample by sample and measure the output.
 * Constants expose the carrier, impulses expose delay and gain, sines expose frequency and level.
 * Where the sound can't show enough, phases and sweeps are read from the state. States carry phase
 * between samples, so separate runs need separate, freshly prepared states.
 */
#include "dsp/MathConstants.h"
#include "effects/engine/EffectSlotProcessor.h"
#include "effects/kernels/modulation/FrequencyShifterKernels.h"
#include "effects/kernels/modulation/PhaseModulatorKernel.h"
#include "effects/kernels/modulation/RingModKernel.h"

#include "KernelTestSupport.h"
#include "SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{
namespace carrierKernelsTest
{

using namespace zarvo::test;

constexpr double fs = 48000.0;

// Renders at full mix from a new state, so the carrier starts at the same phase in each call and
// two renders can be compared sample by sample.
StereoSignal runRingMod (const EffectSlotParameters& p, float lastNoteHz, const std::vector<float>& in)
{
    RingModState state;
    prepareRingModState (state, fs);
    return runKernel ([&] (float& l, float& r) { processRingMod (state, l, r, p, 1.0f, lastNoteHz); }, in);
}

TEST (RingModKernel, CarrierFrequencyInHzAndRatioModes)
{
    // With E at 100 the carrier is the note times a whole ratio, from 1 at A 0 to 16 at A 100, so
    // 220 Hz becomes 3520 Hz. A note of 0 falls back to 110 Hz. With E at 0, A runs from 20 to
    // 2000 Hz by equal factors: 20 × 100^0.5 = 200 Hz at A 50.
    struct Case { float e, a, lastNoteHz; double hz; };
    const Case cases[] {
        { 100, 0, 220, 220 },  { 100, 100, 220, 3520 }, { 100, 0, 0, 110 }, { 100, 50, 100, 900 }, // 8.5 rounds away: 9th
        { 0, 0, 220, 20 },     { 0, 50, 220, 200 },     { 0, 100, 220, 2000 },
    };
    for (const auto& c : cases)
    {
        // A constant input through a plain product is the carrier itself.
        const auto out = runRingMod (slotRecord ({ { 'E', c.e }, { 'A', c.a }, { 'B', 0 }, { 'C', 0 }, { 'D', 0 } }), c.lastNoteHz, constant (48000, 1.0f));
        EXPECT_NEAR (zeroCrossingHz (out.left, 0, out.left.size(), fs), c.hz, 1.0) << c.e << " " << c.a << " " << c.lastNoteHz;
    }
}

TEST (RingModKernel, DriveBlendsTheProductIntoItsSoftClip)
{
    // Square carrier: the product is ±input, so the drive law shows sample by sample.
    struct Case { float b; float expected; };
    // The drive gain is 1 + 4 × B / 100, and B / 100 is also the share of the clipped signal. B 50
    // means a gain of 3 and half of each path: 0.358 + 0.15 = 0.508.
    const Case cases[] {
        { 0, 0.3f },
        { 50, std::tanh (0.3f * 3.0f) * 0.5f + 0.3f * 0.5f },
        { 100, std::tanh (0.3f * 5.0f) },
    };
    for (const auto& c : cases)
    {
        const auto out = runRingMod (slotRecord ({ { 'E', 0 }, { 'A', 0 }, { 'B', c.b }, { 'C', 100 }, { 'D', 0 } }), 0.0f, constant (100, 0.3f));
        EXPECT_FLOAT_EQ (out.left[0], c.expected) << c.b;  // first half cycle: carrier +1
        EXPECT_FLOAT_EQ (out.right[0], c.expected) << c.b;
    }
}

TEST (RingModKernel, StereoSetsTheRightCarrierUpToHalfACycleApart)
{
    for (const float c : { 0.0f, 100.0f }) // sine and square invert at half a cycle
    {
        const auto same = runRingMod (slotRecord ({ { 'E', 0 }, { 'A', 50 }, { 'B', 0 }, { 'C', c }, { 'D', 0 } }), 0.0f, constant (2000, 0.5f));
        const auto apart = runRingMod (slotRecord ({ { 'E', 0 }, { 'A', 50 }, { 'B', 0 }, { 'C', c }, { 'D', 100 } }), 0.0f, constant (2000, 0.5f));
        for (std::size_t n = 1; n < 2000; n += 37)
        {
            EXPECT_FLOAT_EQ (same.right[n], same.left[n]) << n;
            // Only the sine is compared point by point: at a square's edge a tiny rounding of the
            // phase flips the sign of a whole sample.
            if (c == 0.0f)
            {
                EXPECT_NEAR (apart.right[n], -apart.left[n], 1e-5f) << n;
            }
        }
        if (c == 100.0f)
        {
            // The sides cancel except at an edge where both have the same sign. One such sample
            // adds 0.5 + 0.5 = 1, the most the tolerance allows.
            EXPECT_NEAR (sum (apart.left, 0, 2000) + sum (apart.right, 0, 2000), 0.0, 1.0);
        }
    }
}

TEST (FrequencyShifterKernels, ShiftLaw)
{
    struct Case { float a, b; double hz; };
    // A is a signed distance from 50, raised to the power 2.15 and scaled to 5000 Hz; B adds up to
    // 50 Hz either way. The last row shows both held to 0..100: −20 and 130 act as 0 and 100, so
    // −5000 + 50 = −4950 Hz.
    const Case cases[] {
        { 50, 50, 0 },  { 100, 50, 5000 }, { 100, 70, 5020 }, { 75, 50, std::pow (0.5, 2.15) * 5000.0 },
        { 25, 50, -std::pow (0.5, 2.15) * 5000.0 }, { 0, 0, -5050 }, { -20, 130, -4950 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (frequencyShiftHz (slotRecord ({ { 'A', c.a }, { 'B', c.b } })), c.hz, 1e-9) << c.a << " " << c.b;
    EXPECT_NEAR (frequencyShiftHz (slotRecord ({ { 'A', 75 } })), 1126.0, 1.0);
}

TEST (FrequencyShifterKernels, ClassicMovesASineByTheShift)
{
    struct Case { float a, b; double inHz, outHz; };
    const Case cases[] {
        { 75, 50, 5000, 5000 + std::pow (0.5, 2.15) * 5000.0 },
        { 25, 50, 5000, 5000 - std::pow (0.5, 2.15) * 5000.0 },
        { 50, 100, 4000, 4050 },
    };
    for (const auto& c : cases)
    {
        FrequencyShifterState state;
        prepareFrequencyShifterState (state, fs);
        const auto p = slotRecord ({ { 'A', c.a }, { 'B', c.b } });
        const auto out = runKernel ([&] (float& l, float& r) { processFrequencyShifterClassic (state, l, r, p, 1.0f, fs); }, sine (48000, c.inHz, fs));
        EXPECT_NEAR (zeroCrossingHz (out.left, 1000, 48000, fs), c.outHz, 2.0) << c.a;
        EXPECT_NEAR (zeroCrossingHz (out.right, 1000, 48000, fs), c.outHz, 2.0) << c.a;
        // A single shifted tone keeps the sine's level of √0.5. A plain product with a carrier
        // would leave a sum and a difference tone at half amplitude each and read 0.5.
        EXPECT_NEAR (rms (out.left, 1000, 48000), std::sqrt (0.5), 0.05) << c.a;
    }
}

TEST (FrequencyShifterKernels, ClassicWetIsTheTransformerDelayTimesGainBesideTheUndelayedDry)
{
    struct Case { float g, mix; float dryAt0, wetAt15; };
    // The wet gain is 0.5 + G / 100. In the last row half mix scales both paths by 0.5, and as the
    // dry one is not delayed, the halves show up at samples 0 and 15 instead of adding up.
    const Case cases[] { { 50, 1, 0, 1 }, { 100, 1, 0, 1.5f }, { 0, 1, 0, 0.5f }, { 50, 0.5f, 0.5f, 0.5f } };
    for (const auto& c : cases)
    {
        FrequencyShifterState state;
        prepareFrequencyShifterState (state, fs);
        const auto p = slotRecord ({ { 'G', c.g } }); // no shift
        const auto out = runKernel ([&] (float& l, float& r) { processFrequencyShifterClassic (state, l, r, p, c.mix, fs); }, impulse (40));
        EXPECT_FLOAT_EQ (out.left[0], c.dryAt0) << c.g;
        EXPECT_FLOAT_EQ (out.left[15], c.wetAt15) << c.g;
        EXPECT_FLOAT_EQ (out.right[15], c.wetAt15) << c.g;
    }
}

TEST (FrequencyShifterKernels, BarberpoleSweepsVoicesAndKeepsItsLevel)
{
    struct Case { float g, i; double firstSweepAfterOneSecond; };
    // The sweep position wraps within 0..1. G 50 moves it forward by 0.02 in a second; G 0 moves
    // it back by as much, and −0.02 wraps to 0.98.
    const Case cases[] { { 50, 0, 0.02 }, { 0, 0, 0.98 }, { 100, 100, 0.87 } };
    for (const auto& c : cases)
    {
        FrequencyShifterState state;
        prepareFrequencyShifterState (state, fs);
        const auto p = slotRecord ({ { 'G', c.g }, { 'I', c.i }, { 'H', 100 } });
        const auto out = runKernel ([&] (float& l, float& r) { processFrequencyShifterBarberpole (state, l, r, p, 1.0f, fs); }, sine (48000, 6000, fs));
        EXPECT_NEAR (state.sweep[0], c.firstSweepAfterOneSecond, 1e-6) << c.g;
        // The three Hann weights add to 1.5 and their squares to 1.125: three tones of
        // normalised weight keep a steady level of √1.125 / 1.5 × √0.5 = 0.5.
        for (std::size_t from = 2400; from + 2400 <= out.left.size(); from += 4800)
            EXPECT_NEAR (rms (out.left, from, from + 2400), 0.5, 0.05) << from;
    }

    // Right voices at 0.988, 1 and 1.012 times the left frequency (no sweep: I is slow).
    FrequencyShifterState state;
    prepareFrequencyShifterState (state, fs);
    float l = 0.0f, r = 0.0f;
    // After a single step each left phase is its bare increment, not yet wrapped, so frequency
    // ratios can be read from the phases. The right voices start 1.2 radians apart, which is why
    // 1.2 × v is taken off first.
    processFrequencyShifterBarberpole (state, l, r, slotRecord ({ { 'A', 100 }, { 'G', 100 } }), 1.0f, fs);
    for (std::size_t v = 0; v < 3; ++v)
        EXPECT_NEAR (state.rightVoicePhase[v] - 1.2 * static_cast<double> (v), state.leftVoicePhase[v] * (0.988 + 0.012 * static_cast<double> (v)), 1e-9) << v;

    // G at 50 or above the voice that starts at two thirds of its sweep rises in frequency,
    // below 50 it falls (within the first 15000 samples neither wraps).
    for (const float g : { 100.0f, 0.0f })
    {
        FrequencyShifterState glide;
        prepareFrequencyShifterState (glide, fs);
        const auto p = slotRecord ({ { 'G', g }, { 'I', 100 } });
        double previous = glide.leftVoicePhase[2];
        double previousStep = 0.0;
        for (int n = 0; n < 15000; ++n)
        {
            processFrequencyShifterBarberpole (glide, l, r, p, 1.0f, fs);
            // The phase wraps at a full turn, so the raw difference can be off by 2π. Brought back
            // into −π..π it is the advance per sample, and so the voice's frequency.
            double step = glide.leftVoicePhase[2] - previous;
            if (step < -MathConstants<double>::pi)
                step += MathConstants<double>::twoPi;
            if (step > MathConstants<double>::pi)
                step -= MathConstants<double>::twoPi;
            previous = glide.leftVoicePhase[2];
            // Steps are compared 1000 samples apart, as the change between neighbours is tiny. The
            // first comparison comes at n = 2000, against the step stored at 1000.
            if (n > 1000 && n % 1000 == 0)
            {
                EXPECT_EQ (step > previousStep, g >= 50.0f) << g << " " << n;
            }
            if (n % 1000 == 0)
                previousStep = step;
        }
    }
}

TEST (FrequencyShifterKernels, ModelOneRunsTheBarberpoleThroughTheSlot)
{
    for (const int model : { 0, 1 })
    {
        EffectSlotProcessor slot;
        slot.prepare (fs);
        // A 75 asks for a real shift; at A 50 the classic carrier would stand still and its phase
        // could not show that it ran.
        EffectSlotParameters p = slotRecord ({ { 'A', 75 }, { 'F', 0 } });
        p.type = InstrumentEffectType::FrequencyShifter;
        p.model = model;
        NoteActivityInfo notes;
        for (int n = 0; n < 100; ++n)
        {
            float l = 0.1f, r = 0.1f;
            slot.processSample (p, l, r, fs, 120.0f, 220.0f, notes);
        }
        const auto& shifter = slot.getFamilyStates().frequencyShifter;
        EXPECT_EQ (shifter.sweep[0] != 0.0, model == 1) << model;
        EXPECT_EQ (shifter.leftPhase != 0.0, model == 0) << model;
    }
}

TEST (PhaseModulatorKernel, OffsetTurnsTheDelayedInput)
{
    struct Case { float g; float at15; };
    // G gives a turn of (G − 50) / 50 × π. Half a turn either way inverts the signal, so G 0 and G
    // 100 both read −1 after the delay of 15 samples.
    const Case cases[] { { 50, 1.0f }, { 100, -1.0f }, { 0, -1.0f } };
    for (const auto& c : cases)
    {
        PhaseModulatorState state;
        preparePhaseModulatorState (state, fs);
        const auto p = slotRecord ({ { 'B', 0 }, { 'G', c.g } });
        const auto out = runKernel ([&] (float& l, float& r) { processPhaseModulator (state, l, r, p, 1.0f, fs, 120.0f); }, impulse (40));
        // Exact zeros are asked only at G 50, where the sine of the turn is exactly 0. The sine of
        // a rounded π is merely close to 0.
        for (std::size_t n = 0; n < 40; ++n)
            if (n != 15 && c.g == 50)
            {
                EXPECT_EQ (out.left[n], 0.0f) << n;
            }
        EXPECT_NEAR (out.left[15], c.at15, 1e-6f) << c.g;
        EXPECT_NEAR (out.right[15], c.at15, 1e-6f) << c.g;
    }

    // A sine turned by π is the sine delayed and inverted, at every frequency.
    for (const double hz : { 3000.0, 9000.0 })
    {
        PhaseModulatorState state;
        preparePhaseModulatorState (state, fs);
        const auto x = sine (4000, hz, fs);
        const auto out = runKernel ([&] (float& l, float& r) { processPhaseModulator (state, l, r, slotRecord ({ { 'B', 0 }, { 'G', 100 } }), 1.0f, fs, 120.0f); }, x);
        for (std::size_t n = 1000; n < 4000; n += 11)
            EXPECT_NEAR (out.left[n], -x[n - 15], 0.05f) << hz << " " << n;
    }
}

TEST (PhaseModulatorKernel, RateFreeAndSynced)
{
    struct Case { float a, e, tempo; double hz; };
    // With E at 100 the rate follows the tempo: 120 beats a minute are 2 a second, and A 40 gives
    // two cycles per beat, 4 Hz. At 90, A 70 gives one per beat, 1.5 Hz. With E at 0, A spans 0.03
    // to 12 Hz.
    const Case cases[] { { 40, 100, 120, 4.0 }, { 0, 0, 120, 0.03 }, { 100, 0, 120, 12.0 }, { 70, 100, 90, 1.5 } };
    for (const auto& c : cases)
        EXPECT_NEAR (phaseModulatorRateHz (slotRecord ({ { 'A', c.a }, { 'E', c.e } }), c.tempo), c.hz, 1e-9) << c.a;
}

} // namespace carrierKernelsTest
} // namespace
} // namespace zarvo
