/*
 * Times the synth voice's sound code outside the plug-in, at two levels. The voice benchmarks
 * build a patch, hand a copy to a shared timing loop and render ten seconds of audio per
 * iteration, either through the whole chain or stopping before the filter and amp envelope. The
 * decimator benchmarks run three routines over the same repeatable history, so their item rates
 * can be compared. Sums are passed to DoNotOptimize so that the compiler cannot drop the measured
 * work.
 */
#include "BenchSupport.h"

#include "processor/voice/EnvelopeGenerator.h"
#include "processor/voice/FilterSettings.h"
#include "processor/voice/NoiseSource.h"
#include "processor/voice/Oscillators.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace zarvo;

constexpr double sampleRate = 48000.0;
constexpr int samplesPerIteration = 480000;  // 10 s of audio

// One held voice's sound units in the order the voice runs them: unison set-up, noise,
// oscillators with decimation, filter stage and amp envelope.
struct BenchVoice
{
    OscillatorState oscillators;
    DecimatorState decimator;
    NoiseState noise;
    EnvelopeGenerator filterEnvelope;
    EnvelopeGenerator ampEnvelope;
    VoiceFilter filter;
    // The patch stays as built, except that render overwrites settings.noise and unison.time for
    // each sample; values set there beforehand have no effect.
    OscillatorSettings settings;
    UnisonSettings unison;
    VoiceFilterSettings filterSettings;
    int noiseColour = noiseWhite;
    double noiseLevel = 0.0;
    // The oscillators, noise and decimation alone, without filter and amp envelope.
    bool sourceOnly = false;

    // Oscillator, noise, filter and envelope state carries on from one call to the next, but the
    // sample count restarts, so unison.time runs from 0 to 479999 / 48000 (just under 10 s) and
    // then jumps back to 0.
    double render (int samples) noexcept
    {
        double sum = 0.0;
        for (int n = 0; n < samples; ++n)
        {
            unison.time = n / sampleRate;
            // The time must be set before this, as updateUnison reads its input from the same
            // unison settings.
            if (isUnisonUpdateDue (oscillators, settings.unisonIndex))
                updateUnison (oscillators, unison, settings.unisonIndex);
            // At level zero the generator is not called at all, so a patch without noise does not
            // pay for it.
            settings.noise = noiseLevel > 0.0 ? nextNoiseSample (noise, noiseColour, sampleRate) * noiseLevel : 0.0;
            auto out = renderOscillators (oscillators, decimator, settings);
            if (sourceOnly)
            {
                sum += out.left + out.right;
                continue;
            }
            processFilterStage (out.left, out.right, filterEnvelope, filter, filterSettings, sampleRate);
            const double gain = stepEnvelope (ampEnvelope, false, sampleRate, 0.005, 0.3, 0.8, 0.2, 0.0);
            sum += (out.left + out.right) * gain;
        }
        return sum;
    }
};

// The sound of the parameters' defaults: saw and saw, one unison voice, a little sine sub,
// drift, 12 dB low-pass fully open.
BenchVoice defaultVoice()
{
    BenchVoice voice;
    voice.oscillators.reset (0x2545F491u);
    voice.settings.frequency = 220.0;
    voice.settings.sampleRate = sampleRate;
    // Maps 0..1 onto 0.05..0.95; 0.3 gives 0.32.
    voice.settings.pulseWidth = 0.3 * 0.9 + 0.05;
    voice.settings.mix = 0.55;
    voice.settings.subLevel = 0.15;
    voice.unison.drift = 65.0;
    voice.unison.randomWord = 0x2545F491u;
    voice.filterSettings.cutoff = { 100.0, 57, 220.0, 0.0, 0.0 };
    voice.filterSettings.envelopeAttack = 0.01;
    voice.filterSettings.envelopeDecay = 0.3;
    voice.filterSettings.envelopeRelease = 0.2;
    voice.filterSettings.envelopeSustain = 0.0;
    return voice;
}

// Everything on: seven unison saws on both oscillators, sync and cross-modulation, square
// sub, pink noise, edge, 24 dB filter with drive, resonance and envelope.
BenchVoice worstVoice()
{
    // Whatever is not set below, such as frequency, mix, drift and envelope times, comes from the
    // default patch, so a change there moves both results.
    auto voice = defaultVoice();
    voice.settings.unisonIndex = 3;
    voice.settings.sync = 0.5;
    voice.settings.crossMod = 0.3;
    voice.settings.stereoWidth = 0.5;
    voice.settings.subLevel = 0.5;
    voice.settings.subWave = subWaveSquare;
    voice.settings.edge = 0.5;
    voice.noiseColour = noisePink;
    voice.noiseLevel = 0.3;
    voice.unison.unisonDetune = 30.0;
    voice.unison.unisonWidth = 80.0;
    voice.unison.interval = 7.0;
    voice.filterSettings.slope = filterSlope24;
    voice.filterSettings.drive = 60.0;
    voice.filterSettings.resonance = 50.0;
    voice.filterSettings.cutoff = { 40.0, 57, 220.0, 50.0, 60.0 };
    return voice;
}

// The voice is taken by value and kept across iterations, so only the first one starts from fresh
// state.
void renderOneVoice (benchmark::State& state, BenchVoice voice)
{
    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize (voice.render (samplesPerIteration));
    // Covers all iterations together, hence the division by their count below: 0.048 s over one
    // iteration is 100 ns per sample, out of a period of about 20,833 ns.
    const double cpu = zarvo::bench::threadCpuSeconds() - start;

    zarvo::bench::reportRealtimeFactor (state, samplesPerIteration, sampleRate, cpu);
    // How much of one output sample period one voice takes: 16 voices need 16 times this.
    state.counters["ns_per_sample"] = cpu * 1.0e9 / (static_cast<double> (state.iterations()) * samplesPerIteration);
}

void OneVoiceDefaultPatch (benchmark::State& state) { renderOneVoice (state, defaultVoice()); }
void OneVoiceWorstPatch (benchmark::State& state) { renderOneVoice (state, worstVoice()); }

// Set against the full-voice result for the same patch, this shows what the filter stage and amp
// envelope add.
BenchVoice sourceOnly (BenchVoice voice)
{
    voice.sourceOnly = true;
    return voice;
}

void OscillatorsDefaultPatch (benchmark::State& state) { renderOneVoice (state, sourceOnly (defaultVoice())); }
void OscillatorsWorstPatch (benchmark::State& state) { renderOneVoice (state, sourceOnly (worstVoice())); }

DecimatorHistory benchHistory()
{
    DecimatorHistory history {};
    std::uint32_t word = 1;
    for (auto& x : history)
    {
        // Unsigned arithmetic wraps at 32 bits, giving the same sequence each run; the first word,
        // 1015568748, becomes about -0.264.
        word = word * 1664525u + 1013904223u;
        x = static_cast<double> (word) / 4294967295.0 - 0.5;
    }
    return history;
}

// Both decimators over every position of the same history.
void DecimateFirPairSums (benchmark::State& state)
{
    const auto history = benchHistory();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int newest = 0; newest < decimatorHistorySize; ++newest)
            sum += decimateFir (history, newest);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * decimatorHistorySize);
}

// The plain baseline: one multiplication for each kernel coefficient.
void DecimateFirFullConvolution (benchmark::State& state)
{
    const auto history = benchHistory();
    const auto& h = decimatorKernel();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int newest = 0; newest < decimatorHistorySize; ++newest)
        {
            double acc = 0.0;
            // newest - k goes negative near the start, and the mask wraps it: -1 becomes the mask
            // itself, the highest index.
            for (int k = 0; k < decimatorKernelSize; ++k)
                acc += h[static_cast<std::size_t> (k)] * history[static_cast<std::size_t> ((newest - k) & decimatorHistoryMask)];
            sum += acc;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * decimatorHistorySize);
}

// Both sides at once over every position; items count sides, as for the one-side cases.
void DecimateStereoPairSums (benchmark::State& state)
{
    const auto history = benchHistory();
    DecimatorState decimator;
    for (double x : history)
        decimator.write (x, -x);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int newest = 0; newest < decimatorHistorySize; ++newest)
        {
            // Moves only the index, leaving the samples alone. The newest sample sits just before
            // writeIndex, so the last position wraps to 0.
            decimator.writeIndex = (newest + 1) & decimatorHistoryMask;
            const auto out = decimateStereo (decimator);
            sum += out.left + out.right;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * 2 * decimatorHistorySize);
}

} // namespace

// An iteration is ten seconds of audio, so 50 ms here means 0.5% of real time.
BENCHMARK (OneVoiceDefaultPatch)->Unit (benchmark::kMillisecond);
BENCHMARK (OneVoiceWorstPatch)->Unit (benchmark::kMillisecond);
BENCHMARK (OscillatorsDefaultPatch)->Unit (benchmark::kMillisecond);
BENCHMARK (OscillatorsWorstPatch)->Unit (benchmark::kMillisecond);
BENCHMARK (DecimateFirPairSums);
BENCHMARK (DecimateFirFullConvolution);
BENCHMARK (DecimateStereoPairSums);
