#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <complex>

namespace zarvo
{

// The spectrum the frame pipeline works out for the scenes that read it (their table row
// says so): 96 bands from 30 Hz to 16 kHz on a logarithmic scale, each 0..1 over 78 dB, with
// falling peaks.
namespace spectrum
{
constexpr int fftSize = 2048;
constexpr int numBands = 96;
constexpr int historySize = 4096;
} // namespace spectrum

// Spectrum scale: 0 at 30 Hz (and below), 1 at 16 kHz, logarithmic.
float spectrumPosition (float hz) noexcept;

// The FFT bins, lo..hi inclusive, that band (0..95) reads at binHz.
struct BandBins
{
    int lo = 1;
    int hi = 1;
};
BandBins bandBinRange (int band, float binHz) noexcept;

// How many harmonics (the fundamental is the first) the spectrum marks: up to 24, stopping
// before the first above 16 kHz.
int harmonicMarkerCount (float fundamentalHz) noexcept;

// A frequency as the scenes label it: "50", "500", "1k", "10k".
juce::String frequencyLabel (int hz);

// An FFT of fftSize points in place.
void fftInPlace (std::complex<float>* data) noexcept;

// One frame's analysis of the newest fftSize samples of the histories' mid signal into the
// bands (falling at most 1.4 a second) and their peaks (0.3 a second); nothing with fewer
// than fftSize samples of history. `buffer` is working storage.
void analyseSpectrum (const std::array<float, spectrum::historySize>& left, const std::array<float, spectrum::historySize>& right,
                      int historyCount, double sampleRate, float dt, std::array<std::complex<float>, spectrum::fftSize>& buffer,
                      std::array<float, spectrum::numBands>& levels, std::array<float, spectrum::numBands>& peaks) noexcept;

} // namespace zarvo
