/*
 * Turns a stretch of stereo samples into levels on a logarithmic frequency scale, and supplies the
 * conversions for drawing against that scale. The analysis windows the samples, transforms them in
 * place and takes the strongest bin of each band. Nothing is kept between calls: the caller must
 * pass the same levels and peaks back each frame, because their fall starts from the previous
 * values.
 */
#include "ui/visualisation/SpectrumAnalysis.h"

#include <cmath>

namespace zarvo
{
namespace
{
using Complex = std::complex<float>;
using spectrum::fftSize;
using spectrum::historySize;
using spectrum::numBands;

constexpr float lowestHz = 30.0f;
constexpr float highestHz = 16000.0f;
constexpr float spectrumSpan = 533.3333f;  // highestHz / lowestHz
constexpr float levelRange = 78.0f;        // dB from full scale to 0
constexpr float levelFallPerSecond = 1.4f;
constexpr float peakFallPerSecond = 0.3f;
constexpr int maxHarmonics = 24;

float bandEdgeHz (int edge) noexcept
{
    // Equal steps are equal frequency ratios: edge 0 is 30 Hz, edge 48 about 693 Hz and edge 96 16
    // kHz.
    return lowestHz * std::pow (spectrumSpan, static_cast<float> (edge) / static_cast<float> (numBands));
}

// Complex multiplication without the library's NaN recovery path: the transform's inputs
// are always finite.
inline Complex multiply (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}
} // namespace

float spectrumPosition (float hz) noexcept
{
    // Raising the input to 30 Hz keeps the logarithm defined and the result from going below 0.
    // There is no upper limit: above 16 kHz it passes 1.
    return std::log (juce::jmax (hz, lowestHz) / lowestHz) / std::log (spectrumSpan);
}

BandBins bandBinRange (int band, float binHz) noexcept
{
    const auto lastBin = fftSize / 2 - 1;
    // Bin 0, the constant offset, is left out. Low bands are narrower than a bin, so hi is held at
    // lo or above and neighbours may share one: at 48 kHz a bin is 23.4 Hz, and band 0 (30 to 32
    // Hz) reads bin 1 alone.
    const auto lo = juce::jlimit (1, lastBin, static_cast<int> (bandEdgeHz (band) / binHz));
    const auto hi = juce::jmin (lastBin, juce::jmax (lo, static_cast<int> (bandEdgeHz (band + 1) / binHz)));
    return { lo, hi };
}

int harmonicMarkerCount (float fundamentalHz) noexcept
{
    // 1000 Hz gives 16 markers. The cap of 24 also ends the loop for a fundamental of zero or
    // less.
    int count = 0;
    while (count < maxHarmonics && static_cast<float> (count + 1) * fundamentalHz <= highestHz)
        ++count;
    return count;
}

juce::String frequencyLabel (int hz)
{
    return hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
}

void fftInPlace (std::complex<float>* data) noexcept
{
    // Bit reversal, with r counting in reversed bit order alongside i.
    for (int i = 1, r = 0; i < fftSize; ++i)
    {
        // Adds one to r from its top bit down, clearing set bits as the carry: r runs 1024, 512,
        // 1536. Swapping only when i < r exchanges each pair once.
        auto bit = fftSize >> 1;
        for (; (r & bit) != 0; bit >>= 1)
            r ^= bit;
        r |= bit;
        if (i < r)
            std::swap (data[i], data[r]);
    }

    // Each pass joins neighbouring transforms into ones twice as long, from 2 up to fftSize, which
    // must therefore be a power of two.
    for (int length = 2; length <= fftSize; length <<= 1)
    {
        const auto angle = -juce::MathConstants<double>::twoPi / static_cast<double> (length);
        const Complex step (static_cast<float> (std::cos (angle)), static_cast<float> (std::sin (angle)));
        const auto half = length / 2;
        for (int s = 0; s < fftSize; s += length)
        {
            Complex w (1.0f, 0.0f);
            for (int k = 0; k < half; ++k)
            {
                const auto t = multiply (w, data[s + k + half]);
                // The upper half is written first, while data[s + k] still holds the old value
                // that both results need.
                data[s + k + half] = data[s + k] - t;
                data[s + k] = data[s + k] + t;
                w = multiply (w, step);
            }
        }
    }
}

void analyseSpectrum (const std::array<float, historySize>& left, const std::array<float, historySize>& right, int historyCount,
                      double sampleRate, float dt, std::array<std::complex<float>, fftSize>& buffer, std::array<float, numBands>& levels,
                      std::array<float, numBands>& peaks) noexcept
{
    // With too little history the levels and peaks stay as they are; they do not fall either.
    if (historyCount < fftSize)
        return;

    // The newest samples are at the end of the histories.
    const auto offset = static_cast<size_t> (historySize - fftSize);
    auto silent = true;
    for (size_t i = 0; i < static_cast<size_t> (fftSize); ++i)
    {
        const auto window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * static_cast<float> (i)
                                                    / static_cast<float> (fftSize - 1));
        const auto mid = (left[offset + i] + right[offset + i]) * 0.5f;
        silent = silent && mid == 0.0f;
        buffer[i] = { mid * window, 0.0f };
    }
    // Silence transforms to silence: the zeros stand as they are.
    if (! silent)
        fftInPlace (buffer.data());

    const auto binHz = static_cast<float> (sampleRate) / static_cast<float> (fftSize);
    for (size_t j = 0; j < static_cast<size_t> (numBands); ++j)
    {
        const auto bins = bandBinRange (static_cast<int> (j), binHz);
        auto magnitude = 0.0f;
        for (auto b = bins.lo; b <= bins.hi; ++b)
            magnitude = juce::jmax (magnitude, std::abs (buffer[static_cast<size_t> (b)]));

        // 4 / fftSize undoes the transform's length and the window's gain of one half.
        const auto decibels = 20.0f * std::log10 (magnitude * 4.0f / static_cast<float> (fftSize) + 1.0e-9f);
        const auto level = juce::jlimit (0.0f, 1.0f, (decibels + levelRange) / levelRange);

        auto& shown = levels[j];
        // A louder level shows at once and a quieter one sinks gradually. The peak is compared
        // with this new value, so it has to be updated second.
        shown = juce::jmax (shown - levelFallPerSecond * dt, level);
        auto& peak = peaks[j];
        peak = shown > peak ? shown : juce::jmax (0.0f, peak - peakFallPerSecond * dt);
    }
}

} // namespace zarvo
