/*
 * Runs the sound units of one voice with harsh settings and checks that the output stays finite
 * and bounded, and that rendering allocates nothing. HarshVoice chains them for each sample:
 * unison and noise feed the oscillators, whose stereo output goes through the filter stage and is
 * scaled by the amp envelope. The state lives in its members, so samples must be rendered in order
 * with n counting up from 0.
 */
#include "processor/voice/EnvelopeGenerator.h"
#include "processor/voice/FilterSettings.h"
#include "processor/voice/NoiseSource.h"
#include "processor/voice/Oscillators.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{

// The sound units of one voice in the order the voice runs them, with every setting at an
// extreme.
struct HarshVoice
{
    OscillatorState oscillators;
    DecimatorState decimator;
    NoiseState noise;
    EnvelopeGenerator filterEnvelope;
    EnvelopeGenerator ampEnvelope;
    VoiceFilter filter;
    OscillatorSettings settings;
    UnisonSettings unison;
    VoiceFilterSettings filterSettings;

    HarshVoice (double rate, double frequency, int slope)
    {
        // A fixed seed keeps the run repeatable, so a failure can be reproduced.
        oscillators.reset (0xDEADBEEFu);
        settings.frequency = frequency;
        settings.sampleRate = rate;
        settings.unisonIndex = 3;
        settings.osc1Wave = waveSaw;
        settings.osc2Wave = wavePulse;
        settings.pulseWidth = 0.95;
        settings.sync = 1.0;
        settings.crossMod = 1.0;
        settings.mix = 0.5;
        settings.stereoWidth = 1.0;
        settings.subLevel = 1.0;
        settings.subWave = subWaveSquare;
        settings.edge = 1.0;
        // Values are matched by position, so reordering the members of UnisonSettings would
        // silently change the test.
        unison = { 24.0, 50.0, 100.0, 100.0, 100.0, 100.0, 0x12345678u, 0.0 };
        filterSettings.resonance = 100.0;
        filterSettings.drive = 100.0;
        filterSettings.slope = slope;
        // Note 127 and its frequency stay put whatever pitch the oscillators play, so full key
        // tracking drives the cut-off towards its cap.
        filterSettings.cutoff = { 100.0, 127, 12543.85, 100.0, 100.0 };
    }

    StereoSample next (int n)
    {
        unison.time = n / settings.sampleRate;
        updateUnison (oscillators, unison, settings.unisonIndex);
        // Must be set before the oscillators render, as they take the noise from the settings.
        settings.noise = nextNoiseSample (noise, noisePink, settings.sampleRate);
        auto out = renderOscillators (oscillators, decimator, settings);
        processFilterStage (out.left, out.right, filterEnvelope, filter, filterSettings, settings.sampleRate);
        const double gain = stepEnvelope (ampEnvelope, false, settings.sampleRate, 0.0, 0.1, 0.8, 0.1, 1.0);
        return { out.left * gain, out.right * gain };
    }
};

TEST (VoiceDsp, StaysFiniteAndBoundedFrom8kTo192k)
{
    for (double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0 })
        for (double frequency : { 8.0, 440.0, 20000.0 })
            for (int slope : { filterSlope12, filterSlope24 })
            {
                HarshVoice voice (rate, frequency, slope);
                double peak = 0.0;
                bool finite = true;
                // 50 ms at 8 kHz is 400 samples, or ten blocks of 40, so modes -1 to 3 come round
                // twice.
                for (int n = 0; n < static_cast<int> (0.05 * rate); ++n)
                {
                    // Mode changes every 5 ms run the crossfade as well.
                    voice.filterSettings.mode = (n / static_cast<int> (0.005 * rate)) % 5 - 1;
                    const auto out = voice.next (n);
                    // Latched separately because std::max, with peak listed first, drops a NaN and
                    // the peak alone would hide it.
                    finite = finite && std::isfinite (out.left) && std::isfinite (out.right);
                    peak = std::max ({ peak, std::abs (out.left), std::abs (out.right) });
                }
                EXPECT_TRUE (finite) << rate << " Hz, note at " << frequency << " Hz, slope " << slope;
                EXPECT_LT (peak, 50.0) << rate << " Hz, note at " << frequency << " Hz, slope " << slope;
            }
}

TEST (VoiceDsp, RendersWithoutAllocating)
{
    HarshVoice voice (48000.0, 440.0, filterSlope24);
    // Created after the voice, so that only rendering is counted.
    test::AllocationGuard guard;
    for (int n = 0; n < 512; ++n)
    {
        // The change at sample 256 brings the crossfade's code into the count.
        voice.filterSettings.mode = n < 256 ? filterLowPass : filterNotch;
        voice.next (n);
    }
    EXPECT_EQ (guard.count(), 0u);
}

} // namespace
} // namespace zarvo
