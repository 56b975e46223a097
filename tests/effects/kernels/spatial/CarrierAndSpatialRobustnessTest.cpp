/*
 * Puts the modulation and spatial kernels through one shared routine at hostile settings and
 * across resets. makeKernel hides a kernel's state type behind three std::function objects, and
 * kernelCases lists the variants as factories, so a test gets a new state whenever it calls make.
 * The order is make, prepare, then render, which feeds seeded noise and collects the output. One
 * test looks for non-finite or runaway samples; the other compares a render after prepare with one
 * after reset, and watches the reset for allocations.
 */
#include "effects/kernels/modulation/CombModulatorKernels.h"
#include "effects/kernels/modulation/FrequencyShifterKernels.h"
#include "effects/kernels/modulation/PhaseModulatorKernel.h"
#include "effects/kernels/modulation/RingModKernel.h"
#include "effects/kernels/modulation/VibratoKernels.h"
#include "effects/kernels/spatial/DopplerOrbitKernels.h"
#include "effects/kernels/spatial/PannerKernel.h"
#include "effects/kernels/spatial/ScannerKernel.h"

#include "../modulation/KernelTestSupport.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

// One kernel behind a uniform face: prepare (allocates), reset (in place) and one sample.
struct KernelUnderTest
{
    std::function<void (double)> prepare, reset;
    std::function<void (float&, float&, const EffectSlotParameters&, double)> process;
};

// The three lambdas hold the same shared_ptr, so reset and process work on the very state that
// prepare set up, and it lives as long as one of them does. Copying the result shares that state;
// an independent run needs another call.
template <typename State, typename Prepare, typename Reset, typename Process>
KernelUnderTest makeKernel (Prepare prepare, Reset reset, Process process)
{
    auto state = std::make_shared<State>();
    return { [state, prepare] (double rate) { prepare (*state, rate); },
             [state, reset] (double rate) { reset (*state, rate); },
             [state, process] (float& l, float& r, const EffectSlotParameters& p, double rate) { process (*state, l, r, p, rate); } };
}

// The table stores a factory, not a kernel, so no phase or delay memory passes from one run to the
// next.
struct KernelCase
{
    const char* name;
    std::function<KernelUnderTest()> make;
    bool resetRestartsTheSound; // the Ring Mod's carrier runs on through resets on purpose
};

// The model is written before every sample, so the choice holds whatever prepare and reset do to
// that field.
KernelUnderTest vibrato (int model)
{
    return makeKernel<VibratoState> (prepareVibratoState, resetVibratoState, [model] (VibratoState& s, float& l, float& r, const EffectSlotParameters& p, double rate)
                                     { s.model = model; processVibrato (s, l, r, p, 1.0f, rate, 120.0f); });
}

// The path is set per sample, as with the vibrato models. The rate reaches the kernel twice,
// through the state and as an argument, and both must agree.
KernelUnderTest doppler (int path)
{
    return makeKernel<DopplerOrbitState> (prepareDopplerOrbitState, resetDopplerOrbitState, [path] (DopplerOrbitState& s, float& l, float& r, const EffectSlotParameters& p, double rate)
                                          { s.path = path; s.sampleRate = rate; processDopplerOrbit (s, l, r, p, 1.0f, rate, 120.0f); });
}

// The last field picks the branch of the reset test. False demands that the sound after a reset
// differs, so a wrong flag fails in either direction.
const KernelCase kernelCases[] {
    { "Ring Mod", [] { return makeKernel<RingModState> (prepareRingModState, resetRingModState, [] (RingModState& s, float& l, float& r, const EffectSlotParameters& p, double) { processRingMod (s, l, r, p, 1.0f, 330.0f); }); }, false },
    { "Classic shifter", [] { return makeKernel<FrequencyShifterState> (prepareFrequencyShifterState, resetFrequencyShifterState, [] (FrequencyShifterState& s, float& l, float& r, const EffectSlotParameters& p, double rate) { processFrequencyShifterClassic (s, l, r, p, 1.0f, rate); }); }, true },
    { "Barberpole", [] { return makeKernel<FrequencyShifterState> (prepareFrequencyShifterState, resetFrequencyShifterState, [] (FrequencyShifterState& s, float& l, float& r, const EffectSlotParameters& p, double rate) { processFrequencyShifterBarberpole (s, l, r, p, 1.0f, rate); }); }, true },
    { "Phase Modulator", [] { return makeKernel<PhaseModulatorState> (preparePhaseModulatorState, resetPhaseModulatorState, [] (PhaseModulatorState& s, float& l, float& r, const EffectSlotParameters& p, double rate) { processPhaseModulator (s, l, r, p, 1.0f, rate, 120.0f); }); }, true },
    { "Scanner", [] { return makeKernel<ScannerState> (prepareScannerState, resetScannerState, [] (ScannerState& s, float& l, float& r, const EffectSlotParameters& p, double rate) { processScanner (s, l, r, p, 1.0f, rate, 120.0f); }); }, true },
    { "Panner", [] { return makeKernel<PannerState> (preparePannerState, resetPannerState, [] (PannerState& s, float& l, float& r, const EffectSlotParameters& p, double rate) { processPanner (s, l, r, p, 1.0f, rate, 120.0f); }); }, true },
    { "Comb", [] { return makeKernel<CombModulatorState> (prepareCombModulatorState, resetCombModulatorState, [] (CombModulatorState& s, float& l, float& r, const EffectSlotParameters& p, double rate) { processCombModulator (s, l, r, p, 1.0f, rate); }); }, true },
    { "Tuned Resonator", [] { return makeKernel<CombModulatorState> (prepareCombModulatorState, resetCombModulatorState, [] (CombModulatorState& s, float& l, float& r, const EffectSlotParameters& p, double rate) { processTunedResonator (s, l, r, p, 1.0f, rate, 55.0f); }); }, true },
    { "Vibrato Classic", [] { return vibrato (0); }, true },
    { "Vibrato Tape", [] { return vibrato (1); }, true },
    { "Vibrato BBD", [] { return vibrato (2); }, true },
    { "Vibrato Warped", [] { return vibrato (3); }, true },
    { "Linear Pass", [] { return doppler (0); }, true },
    { "Circular Orbit", [] { return doppler (1); }, true },
    { "Elliptical Orbit", [] { return doppler (2); }, true },
    { "Figure-8", [] { return doppler (3); }, true },
    { "Stereo Flyby", [] { return doppler (4); }, true },
    { "Random Orbit", [] { return doppler (5); }, true },
    { "Extreme Doppler", [] { return doppler (6); }, true },
};

// Writes the sixteen letters A to P over the slotRecord defaults; a test that wants one letter to
// differ has to set it afterwards.
EffectSlotParameters uniformRecord (float value)
{
    auto p = slotRecord();
    for (char letter = 'A'; letter <= 'P'; ++letter)
        setLetter (p, letter, value);
    return p;
}

std::vector<float> render (KernelUnderTest& k, const EffectSlotParameters& p, double rate, int samples)
{
    // The fixed seed gives two calls identical input, so a difference between their outputs comes
    // from the kernel's state and not from the noise.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
    {
        float l = noise (random), r = noise (random);
        k.process (l, r, p, rate);
        // Left and right are interleaved: 6000 samples give 12000 values.
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

// The values cover both ends of the letter range, one step outside each end, and NaN. A quarter of
// a second is 2000 samples at 8 kHz and 48000 at 192 kHz.
TEST (CarrierAndSpatialKernels, ExtremeLettersAndRatesStayFiniteAndBounded)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : kernelCases)
        for (const double rate : { 8000.0, 192000.0 })
            for (const float value : { 0.0f, 100.0f, -50.0f, 150.0f, std::nanf ("") })
            {
                // A new state per combination keeps a NaN run from spoiling the values that follow
                // it.
                auto k = c.make();
                k.prepare (rate);
                auto p = uniformRecord (value);
                p.e = 0.0f; // free rates: the fastest and slowest motion
                for (const float out : render (k, p, rate, static_cast<int> (rate * 0.25)))
                {
                    ASSERT_TRUE (std::isfinite (out)) << c.name << " " << rate << " " << value;
                    ASSERT_LT (std::abs (out), 20.0f) << c.name << " " << rate << " " << value;
                }
            }
}

TEST (CarrierAndSpatialKernels, ResetReproducesTheFreshSoundWithoutAllocating)
{
    juce::ScopedNoDenormals noDenormals;
    const double rate = 48000.0;
    auto p = uniformRecord (70.0f);
    p.e = 0.0f;
    for (const auto& c : kernelCases)
    {
        auto k = c.make();
        k.prepare (rate);
        const auto fresh = render (k, p, rate, 6000);
        {
            // The trace is built before the guard and destroyed after it, so its own memory use is
            // not counted and a guard failure still carries the kernel's name.
            SCOPED_TRACE (c.name);
            AllocationGuard guard; // fails the test if the reset or a sample allocates
            k.reset (rate);
            float l = 0.5f, r = -0.5f;
            // One sample after the reset also covers work a kernel may put off until its first
            // sample. It moves the state on, which is why a second reset is needed before the
            // comparison.
            k.process (l, r, p, rate);
        }
        k.reset (rate);
        // Rendering stays outside the guarded block because its output vector grows as it goes.
        const auto again = render (k, p, rate, 6000);
        if (c.resetRestartsTheSound)
        {
            // The comparison is exact, float by float: state left over from the first render that
            // changes even one sample fails here.
            EXPECT_EQ (again, fresh) << c.name;
        }
        else
        {
            EXPECT_NE (again, fresh) << c.name;
        }
    }
}

} // namespace
} // namespace zarvo
