/*
 * Runs complete modulation kernels through one common interface to check what holds for all of
 * them. A table of rigs adapts each kernel's own prepare, reset and process functions to the same
 * signatures, and render feeds a test signal through a rig into states that the caller has
 * prepared. On top of this the tests check that output stays bounded at extreme settings and that
 * a reset restores the starting state exactly. Ring sizes are checked through a real slot
 * processor instead, since there the slot itself prepares the states.
 */
#include "effects/engine/EffectSlotProcessor.h"

#include "KernelTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

// Every kernel of this family behind one shape, run on the family states of a slot.
struct KernelRig
{
    // Names the kernel in failure messages, since every rig runs through the same loops.
    const char* name;
    void (*prepare) (EffectFamilyStates&, double);
    void (*reset) (EffectFamilyStates&, double);
    // Works in place: the two samples go in as input and come back as output.
    void (*process) (EffectFamilyStates&, float&, float&, const EffectSlotParameters&, float, double);
};

// The lambdas capture nothing, so they convert to plain function pointers, and everything a kernel
// remembers must live in the states passed in. The three doubler rigs share one state with the
// same prepare and reset, and differ only in process. Classic ADT and Rotary Speaker take just two
// letters and no sample rate, so their lambdas leave the rest out, while Tremolo also gets a fixed
// tempo of 120 bpm.
const KernelRig kernelRigs[] {
    { "Phaser",
      [] (EffectFamilyStates& f, double fs) { preparePhaserState (f.phaser, fs); },
      [] (EffectFamilyStates& f, double fs) { resetPhaserState (f.phaser, fs); },
      [] (EffectFamilyStates& f, float& l, float& r, const EffectSlotParameters& p, float m, double fs) { processPhaser (f.phaser, l, r, p, m, fs); } },
    { "Flanger",
      [] (EffectFamilyStates& f, double fs) { prepareFlangerState (f.flanger, fs); },
      [] (EffectFamilyStates& f, double fs) { resetFlangerState (f.flanger, fs); },
      [] (EffectFamilyStates& f, float& l, float& r, const EffectSlotParameters& p, float m, double fs) { processFlanger (f.flanger, l, r, p, m, fs); } },
    { "Chorus",
      [] (EffectFamilyStates& f, double fs) { prepareChorusState (f.chorus, fs); },
      [] (EffectFamilyStates& f, double fs) { resetChorusState (f.chorus, fs); },
      [] (EffectFamilyStates& f, float& l, float& r, const EffectSlotParameters& p, float m, double fs) { processChorus (f.chorus, l, r, p, m, fs); } },
    { "Classic ADT",
      [] (EffectFamilyStates& f, double fs) { prepareDoublerState (f.doubler, fs); },
      [] (EffectFamilyStates& f, double fs) { resetDoublerState (f.doubler, fs); },
      [] (EffectFamilyStates& f, float& l, float& r, const EffectSlotParameters& p, float m, double) { processDoublerClassicAdt (f.doubler, l, r, p.a, p.b, m); } },
    { "Tape ADT",
      [] (EffectFamilyStates& f, double fs) { prepareDoublerState (f.doubler, fs); },
      [] (EffectFamilyStates& f, double fs) { resetDoublerState (f.doubler, fs); },
      [] (EffectFamilyStates& f, float& l, float& r, const EffectSlotParameters& p, float m, double fs) { processDoublerTapeAdt (f.doubler, l, r, p, m, fs); } },
    { "Detune",
      [] (EffectFamilyStates& f, double fs) { prepareDoublerState (f.doubler, fs); },
      [] (EffectFamilyStates& f, double fs) { resetDoublerState (f.doubler, fs); },
      [] (EffectFamilyStates& f, float& l, float& r, const EffectSlotParameters& p, float m, double fs) { processDoublerDetune (f.doubler, l, r, p, m, fs); } },
    { "Rotary Speaker",
      [] (EffectFamilyStates& f, double fs) { prepareRotarySpeakerState (f.rotarySpeaker, fs); },
      [] (EffectFamilyStates& f, double fs) { resetRotarySpeakerState (f.rotarySpeaker, fs); },
      [] (EffectFamilyStates& f, float& l, float& r, const EffectSlotParameters& p, float m, double) { processRotarySpeaker (f.rotarySpeaker, l, r, p.a, p.b, m); } },
    { "Tremolo",
      [] (EffectFamilyStates& f, double fs) { prepareTremoloState (f.tremolo, fs); },
      [] (EffectFamilyStates& f, double fs) { resetTremoloState (f.tremolo, fs); },
      [] (EffectFamilyStates& f, float& l, float& r, const EffectSlotParameters& p, float m, double fs) { processTremolo (f.tremolo, l, r, p, m, fs, 120.0f); } },
};

// Two sines and a square wave, with weights of 0.5, 0.3 and 0.2, so the peak cannot exceed level.
// The square flips every 37 samples whatever the rate, which supplies sharp edges and a wide
// spectrum.
std::vector<float> music (int length, double fs, float level = 1.0f)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (int n = 0; n < length; ++n)
    {
        const double t = n / fs;
        x[static_cast<std::size_t> (n)] = level * static_cast<float> (0.5 * std::sin (2.0 * 3.141592653589793 * 220.0 * t)
                                                                      + 0.3 * std::sin (2.0 * 3.141592653589793 * 3100.0 * t)
                                                                      + 0.2 * ((n / 37) % 2 == 0 ? 1.0 : -1.0));
    }
    return x;
}

// Neither prepares nor resets, so the states must be prepared beforehand and carry on from one
// call to the next. The input goes to both channels.
StereoSignal render (const KernelRig& rig, EffectFamilyStates& states, const EffectSlotParameters& p, double fs,
                     const std::vector<float>& in)
{
    return runKernel ([&] (float& l, float& r) { rig.process (states, l, r, p, 0.8f, fs); }, in);
}

TEST (ModulationKernels, RingsAreSizedByPrepareAndKeptBySleep)
{
    // One ring stands for each kernel. The casts cut off fractions, so the expected lengths must
    // be calculated just as prepare does it, or they could differ by one sample.
    struct Size { const char* name; std::size_t (*actual) (const EffectFamilyStates&); std::size_t (*expected) (double); };
    const Size sizes[] {
        { "Chorus", [] (const EffectFamilyStates& f) { return f.chorus.leftRing.size(); },
          [] (double fs) { return static_cast<std::size_t> (std::max (1, static_cast<int> (0.06 * fs))); } },
        { "Classic ADT", [] (const EffectFamilyStates& f) { return f.doubler.classic.rightRing.size(); },
          [] (double fs) { return static_cast<std::size_t> (std::max (1, static_cast<int> (0.05 * fs))); } },
        { "Tape ADT", [] (const EffectFamilyStates& f) { return f.doubler.tape.left.samples.size(); },
          [] (double fs) { return static_cast<std::size_t> (std::max (16, 16 + static_cast<int> (0.09 * fs))); } },
        { "Detune", [] (const EffectFamilyStates& f) { return f.doubler.detune.rightRing.size(); },
          [] (double fs) { return static_cast<std::size_t> (std::max (static_cast<int> (0.16 * fs), 512)); } },
        { "Flanger", [] (const EffectFamilyStates& f) { return f.flanger.rightRing.size(); },
          [] (double fs) { return static_cast<std::size_t> (std::max (static_cast<int> (0.05 * fs), 1)); } },
        { "Rotary Speaker", [] (const EffectFamilyStates& f) { return f.rotarySpeaker.drumRight.size(); },
          [] (double fs) { return static_cast<std::size_t> (std::max (1, static_cast<int> (0.01 * fs))); } },
    };
    // 1000 Hz is the only rate here at which a minimum takes effect: Detune's 0.16 s would be 160
    // samples, and is raised to 512.
    for (const double fs : { 8000.0, 44100.0, 48000.0, 192000.0, 1000.0 })
    {
        // A new slot for each rate, so no ring keeps a length from the rate before.
        auto slot = std::make_unique<EffectSlotProcessor>();
        slot->prepare (fs);
        for (const auto& s : sizes)
            EXPECT_EQ (s.actual (slot->getFamilyStates()), s.expected (fs)) << s.name << " at " << fs;
        slot->reset (fs * 2.0); // a sleep at another rate: nothing is resized
        for (const auto& s : sizes)
            EXPECT_EQ (s.actual (slot->getFamilyStates()), s.expected (fs)) << s.name << " at " << fs;
    }
}

TEST (ModulationKernels, ExtremeLettersAndRatesStayFiniteAndBounded)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& rig : kernelRigs)
    {
        for (const double fs : { 8000.0, 192000.0 })
        {
            // Since alternate letters get opposite signs, the first two values together put each
            // letter at both extremes. The third sets them all to zero.
            for (const float letters : { -1000.0f, 1000.0f, 0.0f })
            {
                SCOPED_TRACE (testing::Message() << rig.name << " at " << fs << " with letters " << letters);
                // Fresh states for every combination, so a blow-up in one cannot spill into the
                // next.
                auto states = std::make_unique<EffectFamilyStates>();
                rig.prepare (*states, fs);
                auto p = slotRecord();
                // 'B' has an even character code and takes the value as it is, while 'A' is odd
                // and takes it negated: -1000 gives B = -1000 and A = 1000. The test for zero
                // keeps negative zeros out.
                for (char letter = 'A'; letter <= 'P'; ++letter)
                    setLetter (p, letter, letter % 2 == 0 || letters == 0.0f ? letters : -letters);
                // The length equals the sample rate, so each run lasts one second and feedback has
                // time to build up.
                const auto out = render (rig, *states, p, fs, music (static_cast<int> (fs), fs));
                for (std::size_t n = 0; n < out.left.size(); ++n)
                {
                    // A failed ASSERT ends the whole test, so the first bad sample is reported and
                    // later rigs are not run.
                    ASSERT_TRUE (std::isfinite (out.left[n]) && std::isfinite (out.right[n])) << n;
                    // Full feedback resonates (the Phaser at DC reaches 20 ×), but never runs away.
                    ASSERT_LT (std::abs (out.left[n]), 25.0f) << n;
                    ASSERT_LT (std::abs (out.right[n]), 25.0f) << n;
                }
            }
        }
    }
}

TEST (ModulationKernels, ResetReproducesTheOutputOfAFreshPrepare)
{
    const double fs = 44100.0;
    const auto in = music (30000, fs);
    for (const auto& rig : kernelRigs)
    {
        SCOPED_TRACE (rig.name);
        // Several letters are moved off the default of 50, so the comparison does not rest on
        // centred settings alone.
        const auto p = slotRecord ({ { 'A', 70 }, { 'B', 80 }, { 'C', 60 }, { 'F', 30 }, { 'I', 100.0f / 3.0f } });
        auto states = std::make_unique<EffectFamilyStates>();
        rig.prepare (*states, fs);
        const auto first = render (rig, *states, p, fs, in);
        // The same states go straight from the first run into reset, with no new prepare. Whatever
        // the kernel changed while running must return to its starting value, or the second run
        // drifts from the first.
        rig.reset (*states, fs);
        const auto second = render (rig, *states, p, fs, in);
        // Exact equality is intended: the same input from the same state repeats the same
        // arithmetic, so even a tiny difference means that something survived the reset.
        EXPECT_EQ (first.left, second.left);
        EXPECT_EQ (first.right, second.right);
        EXPECT_NE (first.left, in); // the kernel did something
    }
}

} // namespace
} // namespace zarvo
