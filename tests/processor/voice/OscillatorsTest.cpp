/*
 * Renders oscillator voices and compares them with closed-form values: Fourier amplitudes, phases
 * after a known number of steps, gain laws and pitch ratios. Spectral tests render a whole voice
 * and measure single tones past a settling time. State tests drive the parts by hand in a fixed
 * order: reset the oscillator state, then for each sample update the unison set-up and render
 * through a decimator that lives as long as the note. Further tests run the same note on several
 * SIMD paths and require equal results from each, phases included.
 */
#include "processor/voice/Oscillators.h"

#include "VoiceSignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zarvo
{
namespace
{
namespace oscillatorsTest
{

using test::renderOscillatorVoice;
using test::toneAmplitude;

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr std::size_t settle = 2000;  // past the decimator's delay and the first cycles

// With mix at 0 the second oscillator adds nothing to the output, so what is measured is
// oscillator 1. Tests that need both oscillators raise mix afterwards.
OscillatorSettings oneOscillator (int wave, double frequency)
{
    OscillatorSettings settings;
    settings.frequency = frequency;
    settings.sampleRate = rate;
    settings.osc1Wave = wave;
    settings.osc2Wave = waveSine;
    settings.mix = 0.0;
    return settings;
}

TEST (Oscillators, WavesPlayAtTheirPitchWithTheirHarmonics)
{
    struct Case
    {
        int wave;
        double pulseWidth;
        int harmonic;
        double amplitude;  // of the ideal wave's Fourier series
    };
    // For a pulse of width w, harmonic n has amplitude 4 sin (pi n w) / (pi n). At w = 0.25 that
    // gives 4 / (2 pi) for n = 2, where the sine is 1, and 0 for n = 4, where it is sin (pi). The
    // square is the same formula at w = 0.5, which removes its even harmonics.
    const Case cases[] = {
        { waveSine, 0.5, 1, 1.0 },
        { waveSine, 0.5, 2, 0.0 },
        { waveTriangle, 0.5, 1, 8.0 / (pi * pi) },
        { waveTriangle, 0.5, 2, 0.0 },
        { waveTriangle, 0.5, 3, 8.0 / (9.0 * pi * pi) },
        { waveSaw, 0.5, 1, 2.0 / pi },
        { waveSaw, 0.5, 2, 1.0 / pi },
        { waveSaw, 0.5, 5, 2.0 / (5.0 * pi) },
        { waveSquare, 0.5, 1, 4.0 / pi },
        { waveSquare, 0.5, 2, 0.0 },
        { waveSquare, 0.5, 3, 4.0 / (3.0 * pi) },
        { wavePulse, 0.25, 1, 4.0 * std::sin (pi * 0.25) / pi },
        { wavePulse, 0.25, 2, 4.0 / (2.0 * pi) },
        { wavePulse, 0.25, 4, 0.0 },
    };

    constexpr double frequency = 440.0;
    for (const auto& c : cases)
    {
        auto settings = oneOscillator (c.wave, frequency);
        settings.pulseWidth = c.pulseWidth;
        const auto out = renderOscillatorVoice (settings, {}, 24000);
        const double measured = toneAmplitude (out.left, frequency * c.harmonic, rate, settle);
        EXPECT_NEAR (measured, c.amplitude, 0.005) << "wave " << c.wave << ", harmonic " << c.harmonic;
    }
}

TEST (Oscillators, SineByPhaseStaysWithinRoundingOfTheTrueSine)
{
    // The sine and sub waves evaluate sin (2 pi t) by polynomial; any error above a few
    // units in the last place would show as distortion far below hearing but above this.
    double worst = 0.0;
    // Covers phases from half a turn below 0 to half a turn past 1, so the reduction to one turn
    // is tested on both sides. The small i % 7 offset moves most points off the regular 1/8000
    // grid.
    for (int i = -4000; i <= 12000; ++i)
    {
        const double t = i / 8000.0 + 1.0e-7 * (i % 7);
        // The reference is computed in long double because rounding 2 pi t to double would by
        // itself cost about as much as the error being measured, where long double is the wider
        // type.
        const long double exact = std::sin (2.0L * 3.14159265358979323846264338327950288L * static_cast<long double> (t));
        worst = std::max (worst, static_cast<double> (std::fabs (static_cast<long double> (sinTurns (t)) - exact)));
    }
    EXPECT_LT (worst, 1.0e-15);
    EXPECT_EQ (sinTurns (0.0), 0.0);
    // A sine taken in radians would miss this zero, since pi has no exact double. Working in turns
    // makes the half-way point exact.
    EXPECT_EQ (sinTurns (0.5), 0.0);
}

TEST (Oscillators, BandLimitedWavesKeepAliasesFarBelowTheTone)
{
    // At 7 kHz the harmonics that fold at the oversampled rate of 192 kHz land on whole
    // kilohertz between the harmonics; a naive saw puts them about 30 dB below the tone.
    const double aliasFrequencies[] = { 3000.0, 4000.0, 10000.0, 11000.0, 17000.0, 18000.0 };
    // Harmonic 27 lies at 189 kHz and folds to 192 - 189 = 3 kHz, and harmonic 28 at 196 kHz folds
    // to 4 kHz. Harmonics 26 and 29 give 10 and 11 kHz, 25 and 30 give 17 and 18 kHz. None of
    // these is a multiple of 7 kHz, so energy found there is not a wanted harmonic.
    constexpr double frequency = 7000.0;

    for (int wave : { waveSaw, waveSquare, wavePulse })
    {
        auto settings = oneOscillator (wave, frequency);
        settings.pulseWidth = 0.3;
        const auto out = renderOscillatorVoice (settings, {}, 50000);
        // The limit is relative to the measured fundamental, so the waves can share one bound
        // although their fundamentals differ in level.
        const double tone = toneAmplitude (out.left, frequency, rate, settle);
        for (double alias : aliasFrequencies)
            EXPECT_LT (test::toDecibels (toneAmplitude (out.left, alias, rate, settle) / tone), -60.0)
                << "wave " << wave << " at " << alias << " Hz";
    }
}

TEST (Oscillators, StereoWidthAndSyncPlaceTheTwoOscillators)
{
    // Oscillator 1 a sine at 440 Hz, oscillator 2 a sine a fifth higher; one unison voice.
    constexpr double f1 = 440.0;
    const double f2 = 440.0 * std::pow (2.0, 7.0 / 12.0);
    // A measured amplitude is never negative, so -1 cannot be confused with a real expectation. It
    // marks the synced cases at f1, where the restarted sine has a component whose level this
    // table does not state.
    constexpr double unchecked = -1.0;

    struct Case
    {
        double width, mix, sync;
        double leftAtF1, leftAtF2, rightAtF1, rightAtF2;
    };
    // Without sync, the left side gets (1 - mix)(1 + width) of oscillator 1 and mix (1 - width) of
    // oscillator 2, and the right side swaps the signs of width. Width 0.5 with mix 0.5 gives 0.5
    // x 1.5 = 0.75 and 0.5 x 0.5 = 0.25 on the left. Sync then takes its share from the
    // free-running tone at f2.
    const Case cases[] = {
        { 0.0, 0.5, 0.0, 0.5, 0.5, 0.5, 0.5 },
        { 1.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0 },       // oscillator 1 only on the left, twice as loud
        { 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 2.0 },       // oscillator 2 only on the right
        { 1.0, 0.5, 0.0, 1.0, 0.0, 0.0, 1.0 },
        { 0.5, 0.5, 0.0, 0.75, 0.25, 0.25, 0.75 },
        { 0.0, 1.0, 1.0, unchecked, 0.0, unchecked, 0.0 },  // synced: repeats at oscillator 1's period
        { 0.0, 1.0, 0.5, unchecked, 0.5, unchecked, 0.5 },  // half free, half synced
    };

    UnisonSettings unison;
    unison.interval = 7.0;

    for (const auto& c : cases)
    {
        auto settings = oneOscillator (waveSine, f1);
        settings.osc2Wave = waveSine;
        settings.stereoWidth = c.width;
        settings.mix = c.mix;
        settings.sync = c.sync;
        const auto out = renderOscillatorVoice (settings, unison, 24000);

        SCOPED_TRACE (testing::Message() << "width " << c.width << ", mix " << c.mix << ", sync " << c.sync);
        const auto check = [] (double expected, double measured)
        {
            if (expected != unchecked)
            {
                EXPECT_NEAR (measured, expected, 0.01);
            }
        };
        check (c.leftAtF1, toneAmplitude (out.left, f1, rate, settle));
        check (c.leftAtF2, toneAmplitude (out.left, f2, rate, settle));
        check (c.rightAtF1, toneAmplitude (out.right, f1, rate, settle));
        check (c.rightAtF2, toneAmplitude (out.right, f2, rate, settle));

        // At width 0 the two sides have to be equal sample for sample, not just close in level.
        if (c.width == 0.0)
        {
            EXPECT_EQ (out.left, out.right);
        }
    }
}

TEST (Oscillators, IncrementsAreClampedPerSubSampleButTheSubIsNot)
{
    struct Case
    {
        double incrementRequested;  // frequency / (4 x rate)
        int subOctave;
        double oscillatorPhase;     // after one output sample
        double subPhase;
    };
    // One output sample takes four sub-steps, and the sub at octave 0 moves at half the requested
    // increment. For 0.6 the oscillators are held to 0.45, and 4 x 0.45 = 1.8 wraps to 0.8. The
    // sub halves the unclamped 0.6 to 0.3, and 4 x 0.3 = 1.2 wraps to 0.2.
    const Case cases[] = {
        { 0.1, 0, 0.4, 0.2 },
        { 0.3, 0, 0.2, 0.6 },   // 4 x 0.3 = 1.2 wraps to 0.2
        { 0.6, 0, 0.8, 0.2 },   // plays at 0.45; the sub takes 0.3 per sub-sample
        { 1.2, 0, 0.8, 0.4 },
        { 1.2, 1, 0.8, 0.2 },   // two octaves down: 0.3 per sub-sample
    };

    for (const auto& c : cases)
    {
        // Turns the wanted increment back into a frequency: 0.1 x 4 x 48000 = 19200 Hz.
        auto settings = oneOscillator (waveSaw, c.incrementRequested * 4.0 * rate);
        settings.subOctave = c.subOctave;
        settings.subLevel = 1.0;

        OscillatorState state;
        // The first voice starts at phase 0 on both oscillators, as does the sub, so the phases
        // after one sample are the distance travelled.
        state.reset (1);
        DecimatorState decimator;
        // Has to come between reset and the first render: reset leaves the unison unset, and this
        // call fills in the ratios and gains that the render reads.
        updateUnison (state, {}, 0);
        renderOscillators (state, decimator, settings);

        EXPECT_NEAR (state.osc1Phase[0], c.oscillatorPhase, 1.0e-12) << "increment " << c.incrementRequested;
        EXPECT_NEAR (state.osc2Phase[0], c.oscillatorPhase, 1.0e-12) << "increment " << c.incrementRequested;
        EXPECT_NEAR (state.subPhase, c.subPhase, 1.0e-12) << "increment " << c.incrementRequested;
    }
}

TEST (Oscillators, EveryRegisterWidthRendersTheSameSamples)
{
    // The vector paths must not change a single bit of any wave, voice count or setting;
    // the note sweeps past the increment clamp and the settings move mid-note.
    struct Case
    {
        int wave1, wave2, unisonIndex;
        double sync, crossMod, pulseWidth, width, subLevel;
        int subWave;
        double noise, edge;
    };
    const Case cases[] = {
        { waveSaw, waveSaw, 0, 0.0, 0.0, 0.5, 0.0, 0.15, subWaveSine, 0.0, 0.0 },
        { waveSaw, waveSaw, 3, 0.5, 0.3, 0.5, 0.5, 0.5, subWaveSquare, 0.2, 0.5 },
        { waveSine, waveTriangle, 1, 1.0, 1.0, 0.5, 1.0, 0.0, subWaveSine, -0.3, 1.0 },
        { waveTriangle, wavePulse, 2, 0.0, 0.7, 0.97, 0.25, 1.0, subWaveSine, 0.0, 0.2 },
        { waveSquare, waveSine, 3, 0.3, 0.0, 0.5, 0.0, 1.0, subWaveSquare, 0.1, 0.0 },
        { wavePulse, waveSquare, 3, 1.0, 1.0, 0.02, 0.8, 0.3, subWaveSine, 0.5, 1.0 },
    };

    // Each call builds its own settings, state and decimator, so the paths start from identical
    // conditions and any difference comes from the path alone.
    const auto render = [] (const Case& c, SimdPath path)
    {
        OscillatorSettings settings = oneOscillator (c.wave1, 50.0);
        settings.osc2Wave = c.wave2;
        settings.unisonIndex = c.unisonIndex;
        settings.sync = c.sync;
        settings.crossMod = c.crossMod;
        settings.pulseWidth = c.pulseWidth;
        settings.stereoWidth = c.width;
        settings.mix = 0.4;
        settings.subLevel = c.subLevel;
        settings.subWave = c.subWave;
        settings.noise = c.noise;
        settings.edge = c.edge;
        UnisonSettings unison { 7.0, 20.0, 50.0, 35.0, 40.0, 70.0, 0xABCDEF01u, 0.0 };

        OscillatorState state;
        state.reset (0x1234567u);
        DecimatorState decimator;
        std::vector<double> out;
        for (int n = 0; n < 1500; ++n)
        {
            settings.frequency = 50.0 * std::pow (2.0, n / 150.0);  // to 51 kHz, past 0.45 x 4 x rate
            // Drops the sub by an octave at samples 700 and 1400, in the middle of the note.
            settings.subOctave = n / 700;
            // The index swaps with its complement and later back: 0 becomes 3 and then 0 again, so
            // a single voice grows to seven and shrinks back. An index of 3 does the reverse.
            if (n == 800 || n == 1200)  // voices that fall silent keep their phases for later
                settings.unisonIndex = 3 - settings.unisonIndex;
            unison.time = n / rate;
            updateUnison (state, unison, settings.unisonIndex);
            const auto sample = renderOscillators (state, decimator, settings, path);
            out.push_back (sample.left);
            out.push_back (sample.right);
        }
        // The phases go in for every voice slot, sounding or not. A path that moved a silent voice
        // would be caught here even if the audio still agreed.
        for (std::size_t v = 0; v < maxUnisonVoices; ++v)
            out.insert (out.end(), { state.osc1Phase[v], state.osc2Phase[v], state.syncedOsc2Phase[v] });
        out.push_back (state.subPhase);
        return out;
    };

    for (const auto& c : cases)
    {
        const auto plain = render (c, SimdPath::plain);
        for (auto path : { SimdPath::sse2, SimdPath::avx2 })
        {
            const auto vector = render (c, path);
            // Both vectors have the same length for any path, which std::mismatch needs when it is
            // given no end for the second range. The result is an index: below 3000 an even one is
            // the left side of sample index / 2 and an odd one the right. Larger indices are final
            // phases.
            const auto firstDifference = std::mismatch (plain.begin(), plain.end(), vector.begin()).first - plain.begin();
            EXPECT_EQ (firstDifference, static_cast<std::ptrdiff_t> (plain.size()))
                << "waves " << c.wave1 << "/" << c.wave2 << ", unison " << c.unisonIndex << ", path " << static_cast<int> (path);
        }
    }
}

TEST (Oscillators, EveryRegisterWidthAgreesAtFrequenciesNoNotePlays)
{
    // A lone voice steps its sub beside its own phases only while the sub's increment stays
    // within half a turn; far past that, below 0 and at 0 it takes the other way, and both
    // ways must hand the phases on to each other without a bit of difference.
    struct Stretch
    {
        double frequency;
        int samples;
    };
    // A sub one octave down moves half the increment. At 250 kHz the increment is 250000 / 192000
    // = 1.30, so the sub moves 0.65 turn and is past the half-turn limit, while at 5 kHz it moves
    // 0.013. The order goes in and out of that range, and from one outside frequency straight to
    // another, so the state is handed over in both directions.
    const Stretch stretches[] = { { 440.0, 60 }, { 250000.0, 30 }, { 5000.0, 40 }, { -300.0, 30 },
                                  { 0.0, 20 },   { 900000.0, 25 }, { 1200.0, 60 } };

    for (const int subWave : { subWaveSine, subWaveSquare })
    {
        const auto render = [subWave, &stretches] (SimdPath path)
        {
            OscillatorSettings settings = oneOscillator (waveSaw, 440.0);
            settings.osc2Wave = wavePulse;
            settings.sync = 0.6;
            settings.crossMod = 0.4;
            settings.mix = 0.5;
            settings.subLevel = 0.8;
            settings.subWave = subWave;
            UnisonSettings unison { 7.0, 20.0, 0.0, 0.0, 0.0, 0.0, 0x13579BDFu, 0.0 };

            OscillatorState state;
            state.reset (0x2468ACEu);
            DecimatorState decimator;
            std::vector<double> out;
            for (const auto& stretch : stretches)
                for (int n = 0; n < stretch.samples; ++n)
                {
                    settings.frequency = stretch.frequency;
                    updateUnison (state, unison, 0);
                    const auto sample = renderOscillators (state, decimator, settings, path);
                    // Phases are recorded at every sample, not just at the end, so a slip at a
                    // change of frequency shows at the sample where it happens. Dividing the
                    // reported index by 6 gives that sample.
                    out.insert (out.end(), { sample.left, sample.right, state.osc1Phase[0], state.osc2Phase[0],
                                             state.syncedOsc2Phase[0], state.subPhase });
                }
            return out;
        };

        const auto plain = render (SimdPath::plain);
        for (auto path : { SimdPath::sse2, SimdPath::avx2 })
        {
            const auto vector = render (path);
            const auto firstDifference = std::mismatch (plain.begin(), plain.end(), vector.begin()).first - plain.begin();
            EXPECT_EQ (firstDifference, static_cast<std::ptrdiff_t> (plain.size()))
                << "sub wave " << subWave << ", path " << static_cast<int> (path);
        }
    }
}

TEST (Oscillators, EveryRegisterWidthDecimatesEachSideExactlyAsTheSidesPartAndMeet)
{
    // While both sides hold the same bits over the decimator's window one pass serves
    // both, and only the copies that pass reads are written; stereo width parts the sides
    // for a while (from a single sample to longer than the window) and each time they part
    // or meet again the other copies must hold every entry. Each side must stay its own
    // FIR of its history to the bit.
    struct Stretch
    {
        double width;
        int samples;
    };
    // Nonzero widths make the two sides differ and zero lets them meet again once the differing
    // samples have left the window. The zero stretches between them vary in length, so the sides
    // part again after different spells of equal input.
    const Stretch stretches[] = { { 0.0, 100 }, { 0.4, 1 }, { 0.0, 40 }, { 0.8, 50 }, { 0.0, 33 },
                                  { 0.3, 3 },   { 0.0, 31 }, { 0.6, 1 }, { 0.0, 100 } };

    for (auto path : { SimdPath::plain, SimdPath::sse2, SimdPath::avx2 })
    {
        SCOPED_TRACE (testing::Message() << "path " << static_cast<int> (path));
        OscillatorSettings settings = oneOscillator (waveSaw, 330.0);
        settings.osc2Wave = wavePulse;
        settings.mix = 0.4;
        settings.subLevel = 0.15;
        UnisonSettings unison { 7.0, 20.0, 0.0, 0.0, 0.0, 0.0, 0x2545F491u, 0.0 };

        OscillatorState state;
        state.reset (0x9E3779B9u);
        DecimatorState decimator;
        // Counts output samples across all stretches, so a failure message gives the position in
        // the whole run and not within one stretch.
        int written = 0;
        int matching = 0;
        int parted = 0;
        for (const auto& stretch : stretches)
            for (int n = 0; n < stretch.samples; ++n, ++written)
            {
                settings.stereoWidth = stretch.width;
                updateUnison (state, unison, 0);
                const auto out = renderOscillators (state, decimator, settings, path);
                // The reference filters the stored history of one side by itself, from the newest
                // entry back. It is taken after the render, when the history already holds the
                // sub-samples of this output. If entries were left unwritten while one pass served
                // both sides, this sum would differ from the output.
                ASSERT_EQ (out.left, decimateFir (decimator.left, decimator.newestIndex())) << "output sample " << written;
                ASSERT_EQ (out.right, decimateFir (decimator.right, decimator.newestIndex())) << "output sample " << written;
                (out.left == out.right ? matching : parted) += 1;
            }
        // Makes sure that both situations really occurred. Out of 359 samples 55 have a nonzero
        // width, so more than 150 parted outputs also means that the difference lived on in the
        // filter's history after the width returned to 0.
        EXPECT_GT (matching, 150);
        EXPECT_GT (parted, 150);
    }
}

TEST (Oscillators, PulseWidthIsClampedAgainInsideTheWave)
{
    struct Case
    {
        double requested;
        double effective;
    };
    // Widths are held to 0.05 ... 0.95. Requests beyond either end must give exactly the wave of
    // that end, however far out they are, so -2 plays like 0.05 and 7 like 0.95.
    const Case cases[] = { { 0.0, 0.05 }, { -2.0, 0.05 }, { 1.0, 0.95 }, { 7.0, 0.95 }, { 0.3, 0.3 } };

    for (const auto& c : cases)
        for (double t = 0.0; t < 1.0; t += 0.01)
            EXPECT_EQ (oscillatorWave (wavePulse, t, 0.004, c.requested), oscillatorWave (wavePulse, t, 0.004, c.effective))
                << "width " << c.requested << " at phase " << t;
}

// The pulse carries no DC at any width, and taking the mean away changed nothing else: every
// harmonic above DC is the one of the plain pulse with its two corrections.
TEST (Oscillators, PulseHasNoMeanAndKeepsItsHarmonics)
{
    // A step from +1 to -1 at phase q, with one correction at the rise at phase 0 and the opposite
    // one at the fall. Adding 1 before fmod keeps its argument positive, so phases just before the
    // fall map to just below 1. The mean of this wave is about 2q - 1, for example -0.4 at q =
    // 0.3.
    const auto plainPulse = [] (double t, double dt, double q)
    {
        return (t < q ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (std::fmod (t - q + 1.0, 1.0), dt);
    };
    // With a whole number of samples per cycle, the sum over one period is an exact discrete
    // Fourier transform. A constant offset then cancels at every harmonic, so removing the mean
    // may not change the amplitudes.
    for (double width : { 0.05, 0.3, 0.5, 0.7, 0.95 })
        for (int period : { 37, 100, 256, 1000 }) // samples per cycle, at whole periods
        {
            const double dt = 1.0 / period;
            double mean = 0.0;
            std::vector<double> wave, plain;
            for (int k = 0; k < period; ++k)
            {
                const double t = k * dt;
                wave.push_back (oscillatorWave (wavePulse, t, dt, width));
                plain.push_back (plainPulse (t, dt, width));
                mean += wave.back() / period;
            }
            EXPECT_NEAR (mean, 0.0, 1.0e-3) << "width " << width << ", period " << period;
            // Stops at half the samples per cycle, past which the harmonics of a sampled wave
            // repeat: a period of 37 is checked up to harmonic 18, the longer ones up to 40.
            for (int harmonic = 1; harmonic <= std::min (period / 2, 40); ++harmonic)
            {
                double re = 0.0, im = 0.0, plainRe = 0.0, plainIm = 0.0;
                for (int k = 0; k < period; ++k)
                {
                    const double angle = 2.0 * pi * harmonic * k / period;
                    re += wave[static_cast<std::size_t> (k)] * std::cos (angle);
                    im += wave[static_cast<std::size_t> (k)] * std::sin (angle);
                    plainRe += plain[static_cast<std::size_t> (k)] * std::cos (angle);
                    plainIm += plain[static_cast<std::size_t> (k)] * std::sin (angle);
                }
                // Compares magnitudes alone. The factor 2 / period turns the sum into the
                // amplitude of a sine, which puts the tolerance on the same scale as the wave.
                EXPECT_NEAR (std::hypot (re, im) * 2.0 / period, std::hypot (plainRe, plainIm) * 2.0 / period, 1.0e-4)
                    << "width " << width << ", period " << period << ", harmonic " << harmonic;
            }
        }
}

TEST (Oscillators, CrossModulationBendsTheWaveButKeepsThePitch)
{
    auto settings = oneOscillator (waveSine, 440.0);
    settings.osc2Wave = waveSine;
    settings.crossMod = 1.0;
    UnisonSettings unison;
    unison.interval = 7.0;

    const auto modulated = renderOscillatorVoice (settings, unison, 24000);
    settings.crossMod = 0.0;
    const auto plain = renderOscillatorVoice (settings, unison, 24000);

    // Only the phase read is bent: the carrier stays at 440 Hz, so the modulation sidebands
    // sit exactly at 440 Hz +- the oscillator-2 frequency.
    EXPECT_LT (toneAmplitude (modulated.left, 440.0, rate, settle), 0.9);
    EXPECT_NEAR (toneAmplitude (plain.left, 440.0, rate, settle), 1.0, 0.005);
    // The lower difference tone lies at 659.26 - 440 = 219.26 Hz, where neither sine has energy of
    // its own. A level there shows that the lost carrier went into sidebands.
    EXPECT_GT (toneAmplitude (modulated.left, 440.0 * std::pow (2.0, 7.0 / 12.0) - 440.0, rate, settle), 0.05);
}

TEST (Oscillators, NoteStartPhasesComeFromTheRandomWord)
{
    struct Case
    {
        std::uint32_t word;
        double voice1Osc1, voice1Osc2, voice6Osc1, voice6Osc2;
    };
    // These phases pin down how the word is turned into start phases. They are compared exactly,
    // so any change to that calculation or to the order of its draws shows up here.
    const Case cases[] = {
        { 1u, 0.5042420324180839, 0.7048832638433397, 0.5906901975606312, 0.8369336593516482 },
        { 0xDEADBEEFu, 0.03725326155248407, 0.22123918384808097, 0.020413651601507713, 0.26949206117295943 },
    };

    for (const auto& c : cases)
    {
        OscillatorState state;
        // Fills the state with leftovers of an earlier note first, because on a fresh object the
        // zeros expected below could not show that reset clears them.
        state.osc1Phase.fill (0.3);
        state.syncedOsc2Phase.fill (0.3);
        state.subPhase = 0.3;
        state.unisonIndex = 2;
        state.reset (c.word);

        EXPECT_EQ (state.osc1Phase[0], 0.0);
        EXPECT_EQ (state.osc2Phase[0], 0.0);
        EXPECT_EQ (state.subPhase, 0.0);
        EXPECT_EQ (state.osc1Phase[1], c.voice1Osc1) << c.word;
        EXPECT_EQ (state.osc2Phase[1], c.voice1Osc2) << c.word;
        EXPECT_EQ (state.osc1Phase[6], c.voice6Osc1) << c.word;
        EXPECT_EQ (state.osc2Phase[6], c.voice6Osc2) << c.word;
        EXPECT_EQ (state.syncedOsc2Phase[6], 0.0);
        // No real unison index is -1, so the next update sees a new voice count and jumps to its
        // values instead of ramping from those of the last note.
        EXPECT_EQ (state.unisonIndex, -1) << "the next sample sets the unison up";
    }
}

TEST (Unison, VoicesSitInPairsWithTheirSpreadLoudnessAndPan)
{
    struct Voice
    {
        int index;
        double side;
        double spread;
    };
    // Odd voices go down in pitch and to the left, even ones up and to the right, and the two of a
    // pair share the same spread. Unison index 3 means 2 x 3 + 1 = 7 voices.
    const Voice sevenVoices[] = {
        { 0, 0.0, 0.0 },
        { 1, -1.0, 0.22692707021615008 }, { 2, 1.0, 0.22692707021615008 },
        { 3, -1.0, 0.578464617940837 }, { 4, 1.0, 0.578464617940837 },
        { 5, -1.0, 1.0 }, { 6, 1.0, 1.0 },
    };

    UnisonSettings unison;
    unison.unisonDetune = 40.0;
    unison.detuneSpread = 100.0;  // adds 15 cents
    unison.unisonWidth = 80.0;

    OscillatorState state;
    state.reset (1);
    updateUnison (state, unison, 3);

    // 40 cents of detune plus the 15 that full spread adds. The outermost pair gets all 55, so
    // voice 6 has the ratio 2^(55 / 1200), about 1.032.
    const double cents = 55.0;
    const double width = 0.8;
    for (const auto& v : sevenVoices)
    {
        const auto i = static_cast<std::size_t> (v.index);
        // Each outer voice is the centre voice divided by the square root of 2, so a pair carries
        // as much power as the centre alone. With three pairs and a centre of 0.5 the squares add
        // up to 0.25 x (1 + 3) = 1.
        const double amplitude = v.index == 0 ? 0.5 : 0.5 * 0.7071067811865476;
        // Pan runs from -1 to 1, and the squares of the side gains, 1 - pan and 1 + pan, add up to
        // 2 at any position. Voice 6 has pan 0.8, giving sqrt (0.2) x 0.354 = 0.158 on the left
        // and sqrt (1.8) x 0.354 = 0.474 on the right.
        const double pan = v.side * v.spread * width;
        EXPECT_NEAR (state.unisonRatio[i], std::pow (2.0, v.side * cents * v.spread / 1200.0), 1.0e-15) << "voice " << v.index;
        EXPECT_NEAR (state.unisonLeftGain[i], std::sqrt (1.0 - pan) * amplitude, 1.0e-15) << "voice " << v.index;
        EXPECT_NEAR (state.unisonRightGain[i], std::sqrt (1.0 + pan) * amplitude, 1.0e-15) << "voice " << v.index;
    }

    struct Loudness
    {
        int unisonIndex;
        double centre;
        double outerSpread;  // of the outermost pair
    };
    // The centre gain is 1 / sqrt (index + 1), which keeps the total power the same for 1, 3, 5
    // and 7 voices.
    const Loudness loudness[] = {
        { 0, 1.0, 0.0 },
        { 1, 0.7071067811865476, 1.0 },
        { 2, 0.5773502691896257, 1.0 },
        { 3, 0.5, 1.0 },
    };
    for (const auto& l : loudness)
    {
        OscillatorState s;
        s.reset (1);
        UnisonSettings plain;
        plain.unisonDetune = 12.0;
        updateUnison (s, plain, l.unisonIndex);
        EXPECT_EQ (s.unisonLeftGain[0], l.centre) << "index " << l.unisonIndex;
        EXPECT_EQ (s.unisonRightGain[0], l.centre) << "index " << l.unisonIndex;
        // Voice 2 x index is the upper one of the outermost pair. At index 0 it is the centre
        // voice itself, whose spread of 0 gives a ratio of 1.
        EXPECT_NEAR (s.unisonRatio[static_cast<std::size_t> (2 * l.unisonIndex)], std::pow (2.0, 12.0 * l.outerSpread / 1200.0), 1.0e-15)
            << "index " << l.unisonIndex;
    }
}

TEST (Unison, EachVoiceSoundsAtItsOwnPitchAndPlace)
{
    // Seven sine voices 600 cents apart at the outermost pair, fully spread: every voice
    // is a separate tone whose level on each side shows its own gain.
    constexpr double f = 440.0;
    auto settings = oneOscillator (waveSine, f);
    settings.unisonIndex = 3;
    UnisonSettings unison;
    // The wide detune is there for the measurement: the outermost tones fall at 311 and 622 Hz and
    // the innermost pair at about 407 and 476 Hz, so neighbours are far enough apart to be
    // measured one by one.
    unison.unisonDetune = 600.0;
    unison.unisonWidth = 100.0;
    const auto out = renderOscillatorVoice (settings, unison, 24000, 0xC0FFEEu);

    const double spreads[] = { 0.0, 0.22692707021615008, 0.578464617940837, 1.0 };
    for (int i = 0; i < maxUnisonVoices; ++i)
    {
        const double side = i == 0 ? 0.0 : (i % 2 == 1 ? -1.0 : 1.0);
        // Voices 1 and 2 share entry 1, voices 3 and 4 entry 2, voices 5 and 6 entry 3, and the
        // centre voice takes entry 0.
        const double spread = spreads[(i + 1) / 2];
        const double amplitude = i == 0 ? 0.5 : 0.5 * 0.7071067811865476;
        const double frequency = f * std::pow (2.0, side * spread * 600.0 / 1200.0);
        // At full width voice 5 has side x spread = -1, which gives sqrt (2) x 0.354 = 0.5 on the
        // left and silence on the right. Voice 6 mirrors it.
        EXPECT_NEAR (toneAmplitude (out.left, frequency, rate, settle), std::sqrt (1.0 - side * spread) * amplitude, 0.01) << "voice " << i;
        EXPECT_NEAR (toneAmplitude (out.right, frequency, rate, settle), std::sqrt (1.0 + side * spread) * amplitude, 0.01) << "voice " << i;
    }
}

TEST (Unison, Oscillator2RatioIsExactWithoutDriftAndDriftsSlowlyWithIt)
{
    UnisonSettings unison;
    unison.interval = -7.0;
    unison.detune = 13.0;

    OscillatorState state;
    state.reset (1);
    updateUnison (state, unison, 0);
    EXPECT_EQ (state.osc2Ratio, std::pow (2.0, (13.0 / 100.0 - 7.0) / 12.0));

    // Drift 100: up to 3 cents either way at 0.099 to 0.121 Hz, from the note's own phase.
    for (std::uint32_t word : { 12345u, 987654321u, 4000000000u })
    {
        unison.drift = 100.0;
        unison.randomWord = word;
        double lowest = 0.0, highest = 0.0, previous = 0.0;
        int signChanges = 0;
        constexpr double seconds = 100.0;
        for (double time = 0.0; time < seconds; time += 0.05)
        {
            unison.time = time;
            // Forces a new set-up on this call. Otherwise the update would wait for its interval
            // to run out, and the time just set would not be used yet.
            state.unisonCountdown = 0;
            updateUnison (state, unison, 0);
            // The ratio moves towards its new value in steps, so the value just set up has to be
            // projected to the end of the ramp.
            const double target = state.osc2Ratio + state.osc2RatioStep * unisonUpdateInterval;  // where the ramp leads
            // Takes off the fixed pitch, -700 cents of interval plus 13 of detune, which leaves
            // the drift alone.
            const double cents = 1200.0 * std::log2 (target) - (13.0 - 700.0);
            lowest = std::min (lowest, cents);
            highest = std::max (highest, cents);
            // The first pass has no earlier reading to compare with, so it is left out.
            if (time > 0.0 && (cents > 0.0) != (previous > 0.0))
                ++signChanges;
            previous = cents;
        }
        EXPECT_LT (highest, 3.0 + 1.0e-9) << "word " << word;
        EXPECT_GT (highest, 2.95) << "word " << word;
        EXPECT_GT (lowest, -3.0 - 1.0e-9) << "word " << word;
        EXPECT_LT (lowest, -2.95) << "word " << word;
        // A cycle crosses zero twice. Over 100 s the slowest drift gives 2 x 0.099 x 100 = 19.8
        // crossings and the fastest 24.2, and one more either way is allowed because the run
        // starts and ends in mid-cycle. The bounds are therefore 18 and 25.
        EXPECT_GE (signChanges, static_cast<int> (2 * 0.099 * seconds) - 1) << "word " << word;
        EXPECT_LE (signChanges, static_cast<int> (2 * 0.121 * seconds) + 1) << "word " << word;
    }
}

TEST (Unison, DriftFollowsTheTrueSineForHoursOfPlaying)
{
    // The drift's sine and power are polynomials; held against the library's sine and power
    // of the same drift, in radians, the pitch of oscillator 2 must agree far below what
    // could ever be heard (a thousandth of a cent) however long a note has sounded, and
    // follow the interval and detune as they move.
    const auto librarySine = [] (std::uint32_t word, double time, double drift)
    {
        const double phase = static_cast<double> (word % 1000u) / 1000.0 * 2.0 * pi;
        const double speed = static_cast<double> ((word / 1000u) % 200u) / 200.0 * 0.2 + 0.9;
        return std::sin (phase + speed * 2.0 * pi * 0.11 * time) * drift * 0.03;
    };
    // Pairs of interval in semitones and detune in cents. Neighbouring rows change one of the two
    // or both.
    const double pitches[][2] = { { 7.0, -21.5 }, { 7.0, 0.0 }, { -12.0, 0.0 }, { -12.0, 13.0 }, { 24.0, 50.0 } };

    UnisonSettings unison;
    double worstCents = 0.0, worstRatioCents = 0.0;
    for (std::uint32_t word : { 0u, 999u, 12345u, 987654321u, 4294967295u })
        for (double drift : { 0.0, 1.0, 65.0, 100.0 })
        {
            OscillatorState state;
            state.reset (word);
            int step = 0;
            // Time grows by a tenth per step, so roughly 120 steps cover the first moments closely
            // and still reach four hours, where the phase is largest and an error in reducing it
            // would show most.
            for (double time = 0.0; time < 4.0 * 3600.0; time = time * 1.1 + 0.013, ++step)
            {
                // Each pitch stays for three steps, so the ratio is checked both right after a
                // change and while the pitch is unchanged and just the drift moves.
                const auto& pitch = pitches[step / 3 % 5];
                unison.interval = pitch[0];
                unison.detune = pitch[1];
                unison.randomWord = word;
                unison.drift = drift;
                unison.time = time;
                const double expected = librarySine (word, time, drift);
                worstCents = std::max (worstCents, std::abs (driftCents (unison) - expected));

                // A change of unison count jumps straight to the target.
                updateUnison (state, unison, step % 2);
                const double exactRatio = std::pow (2.0, ((expected + unison.detune) / 100.0 + unison.interval) / 12.0);
                worstRatioCents = std::max (worstRatioCents, std::abs (1200.0 * std::log2 (state.osc2Ratio / exactRatio)));
            }
        }
    EXPECT_LT (worstCents, 1.0e-9);
    EXPECT_LT (worstRatioCents, 1.0e-9);
}

TEST (Unison, SetUpRampsOver32SamplesAndANewCountJumps)
{
    auto settings = oneOscillator (waveSaw, 220.0);
    settings.unisonIndex = 1;
    UnisonSettings unison;
    unison.unisonDetune = 20.0;

    OscillatorState state;
    state.reset (5);
    DecimatorState decimator;
    // Captures by reference, so later changes to the unison or the voice count reach the next
    // sample. The update comes first, as the render works with the set-up it leaves.
    auto runSample = [&]
    {
        updateUnison (state, unison, settings.unisonIndex);
        renderOscillators (state, decimator, settings);
    };

    runSample();  // the first set-up jumps
    const double start = state.unisonRatio[2];
    EXPECT_EQ (start, std::pow (2.0, 20.0 / 1200.0));

    unison.unisonDetune = 50.0;
    // Sample 1 did the first set-up, so samples 2 to 32 still run on it, and the new detune waits
    // until sample 33.
    for (int n = 1; n < unisonUpdateInterval; ++n)
        runSample();
    EXPECT_EQ (state.unisonRatio[2], start) << "no new set-up before 32 samples";

    const double target = std::pow (2.0, 50.0 / 1200.0);
    // The first ramp sample has already moved by 1/32 and the 32nd reaches the target. From
    // 1.01162 to 1.02930 the ratio passes 1.02046 on sample 16.
    for (int n = 1; n <= unisonUpdateInterval; ++n)
    {
        runSample();
        EXPECT_NEAR (state.unisonRatio[2], start + (target - start) * n / 32.0, 1.0e-14) << "ramp sample " << n;
    }

    // Five voices from the next sample on, at their places without a ramp.
    unison.unisonDetune = 10.0;
    settings.unisonIndex = 2;
    runSample();
    // Voice 4 did not sound with three voices. It takes its full ratio on its first sample, even
    // though the last set-up is not yet due for renewal by count alone.
    EXPECT_EQ (state.unisonRatio[4], std::pow (2.0, 10.0 / 1200.0));
    EXPECT_DOUBLE_EQ (state.unisonRatio[3], 1.0 / std::pow (2.0, 10.0 / 1200.0));
    EXPECT_EQ (state.unisonLeftGain[0], 0.5773502691896257);
}

} // namespace oscillatorsTest
} // namespace
} // namespace zarvo
