#include "BenchSupport.h"

#include "processor/voice/NoiseSource.h"
#include "processor/voice/Oscillators.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace zarvo;

constexpr double sampleRate = 48000.0;
constexpr int samplesPerIteration = 480000;  // 10 s of audio

// The sound source of one held voice alone, as the voice runs it: unison set-up when due,
// the noise sample, then the oscillators with their decimation.
struct OscillatorVoice
{
    OscillatorState oscillators;
    DecimatorState decimator;
    NoiseState noise;
    OscillatorSettings settings;
    UnisonSettings unison;
    int noiseColour = noiseWhite;
    double noiseLevel = 0.0;

    double render (int samples) noexcept
    {
        double sum = 0.0;
        for (int n = 0; n < samples; ++n)
        {
            unison.time = n / sampleRate;
            if (isUnisonUpdateDue (oscillators, settings.unisonIndex))
                updateUnison (oscillators, unison, settings.unisonIndex);
            settings.noise = nextNoiseSample (noise, noiseColour, sampleRate) * noiseLevel;
            const auto out = renderOscillators (oscillators, decimator, settings);
            sum += out.left + out.right;
        }
        return sum;
    }
};

// The parameters' defaults: saw and saw, one unison voice, a little sine sub, drift.
OscillatorVoice defaultSource()
{
    OscillatorVoice voice;
    voice.oscillators.reset (0x2545F491u);
    voice.settings.frequency = 220.0;
    voice.settings.sampleRate = sampleRate;
    voice.settings.pulseWidth = 0.32;
    voice.settings.mix = 0.55;
    voice.settings.subLevel = 0.15;
    voice.unison.drift = 65.0;
    voice.unison.randomWord = 0x2545F491u;
    return voice;
}

// Seven unison saws on both oscillators, sync, cross-modulation, square sub, pink noise
// and edge.
OscillatorVoice worstSource()
{
    auto voice = defaultSource();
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
    return voice;
}

void renderSource (benchmark::State& state, OscillatorVoice voice)
{
    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize (voice.render (samplesPerIteration));
    const double cpu = zarvo::bench::threadCpuSeconds() - start;

    zarvo::bench::reportRealtimeFactor (state, samplesPerIteration, sampleRate, cpu);
    state.counters["ns_per_sample"] = cpu * 1.0e9 / (static_cast<double> (state.iterations()) * samplesPerIteration);
}

void OscillatorsDefaultPatch (benchmark::State& state) { renderSource (state, defaultSource()); }
void OscillatorsWorstPatch (benchmark::State& state) { renderSource (state, worstSource()); }

} // namespace

BENCHMARK (OscillatorsDefaultPatch)->Unit (benchmark::kMillisecond);
BENCHMARK (OscillatorsWorstPatch)->Unit (benchmark::kMillisecond);
