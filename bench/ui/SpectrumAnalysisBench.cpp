/*
 * Times the spectrum work at two depths: the bare transform on an array, and the oscilloscope's
 * own analysis of its stored history. Input is prepared before each timed loop, and one result
 * element goes through DoNotOptimize so that the compiler must keep the work.
 */
#include "ui/visualisation/SynthOscilloscope.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
using zarvo::SynthOscilloscope;

// One 2048-point transform of a chord-like signal, restored before each call.
void SpectrumFftInPlace (benchmark::State& state)
{
    std::array<std::complex<float>, SynthOscilloscope::fftSize> input {}, data {};
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = { static_cast<float> (std::sin (0.031 * static_cast<double> (i)) + 0.5 * std::sin (0.27 * static_cast<double> (i))), 0.0f };

    for (auto _ : state)
    {
        // The transform overwrites its input, so without this copy each pass would transform the
        // previous result. The copy counts towards the measured time.
        data = input;
        zarvo::fftInPlace (data.data());
        benchmark::DoNotOptimize (data[17]);
    }
}

// The whole analysis of a full history: window, transform and the 96 bands.
void SpectrumAnalyseFullHistory (benchmark::State& state)
{
    SynthOscilloscope oscilloscope (nullptr, juce::Colour (0xffff9a2f), "Zarvo Kestan");
    for (size_t i = 0; i < oscilloscope.historyLeft.size(); ++i)
    {
        const auto t = static_cast<double> (i) / 48000.0;
        oscilloscope.historyLeft[i] = static_cast<float> (0.3 * std::sin (6.2831853 * 220.0 * t) + 0.2 * std::sin (6.2831853 * 1318.5 * t));
        oscilloscope.historyRight[i] = oscilloscope.historyLeft[i] * 0.8f;
    }
    // The samples went straight into the arrays, so the count has to be set by hand.
    oscilloscope.historyCount = SynthOscilloscope::historySize;

    for (auto _ : state)
    {
        oscilloscope.analyseSpectrum (1.0f / 30.0f);
        benchmark::DoNotOptimize (oscilloscope.bandLevels[40]);
    }
}

} // namespace

BENCHMARK (SpectrumFftInPlace)->Unit (benchmark::kMicrosecond);
BENCHMARK (SpectrumAnalyseFullHistory)->Unit (benchmark::kMicrosecond);
