#include "processor/voice/NoiseSource.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{

TEST (NoiseSource, FreshSlotStartsFromItsSeedAndRunsOnAcrossNotes)
{
    const double firstWhite[] = { -0.47800162236159704, 0.8214722070427314, -0.5031421676983923 };

    NoiseState slot;
    EXPECT_EQ (slot.word, 0x9E3779B9u);
    for (double expected : firstWhite)
        EXPECT_DOUBLE_EQ (nextNoiseSample (slot, noiseWhite, 48000.0), expected);

    // A new note resets the colouring only: the slot's word carries on, so two slots that
    // have sounded different histories play different noise.
    NoiseState fresh;
    slot.reset();
    fresh.reset();
    int equal = 0;
    for (int n = 0; n < 64; ++n)
        equal += nextNoiseSample (slot, noiseWhite, 48000.0) == nextNoiseSample (fresh, noiseWhite, 48000.0) ? 1 : 0;
    EXPECT_EQ (equal, 0);
}

TEST (NoiseSource, SilentWhiteNoiseKeepsTheWordAndTheSignOfEverySample)
{
    // The words either side of the half-way point, then a long run from the seed.
    NoiseState a, b;
    for (std::uint32_t before : { 0x7FFFFFFFu, 0x80000000u, 0u, 0xFFFFFFFFu })
    {
        // The word that the next step turns into `before`.
        a.word = b.word = (before - 1013904223u) * 4276115653u;  // 4276115653 = 1664525^-1 mod 2^32
        const double sign = nextWhiteNoiseSign (a);
        const double white = nextNoiseSample (b, noiseWhite, 48000.0);
        ASSERT_EQ (a.word, before);
        EXPECT_EQ (std::signbit (sign * 0.0), std::signbit (white * 0.0)) << "word " << before;
    }

    NoiseState silent, heard;
    for (int n = 0; n < 100000; ++n)
    {
        const double sign = nextWhiteNoiseSign (silent);
        const double white = nextNoiseSample (heard, noiseWhite, 48000.0);
        ASSERT_EQ (std::signbit (sign), std::signbit (white)) << "sample " << n;
    }
    EXPECT_EQ (silent.word, heard.word);
}

TEST (NoiseSource, ColouringCoefficientsFollowOnlyRealRateChanges)
{
    NoiseState noise;
    nextNoiseSample (noise, noisePink, 48000.0);
    EXPECT_EQ (noise.rate, 48000.0);
    EXPECT_DOUBLE_EQ (noise.darkA, std::exp (-2.0 * 3.14159265358979323846 * 106.0 / 48000.0));
    const double pinkA0 = noise.pinkA[0];

    nextNoiseSample (noise, noiseDark, 48000.009);
    EXPECT_EQ (noise.rate, 48000.0);
    EXPECT_EQ (noise.pinkA[0], pinkA0);

    nextNoiseSample (noise, noiseDark, 48000.02);
    EXPECT_EQ (noise.rate, 48000.02);

    // White noise leaves the colouring alone.
    nextNoiseSample (noise, noiseWhite, 96000.0);
    EXPECT_EQ (noise.rate, 48000.02);
}

// Pink and dark noise to the bit as one band at a time gives them, the bands summed in
// order from 0, switching colour now and then.
TEST (NoiseSource, ColouredSamplesAreTheBandsSummedInOrder)
{
    constexpr double rate = 44100.0;
    constexpr double pi = 3.14159265358979323846;
    double a[numPinkNoiseBands], b[numPinkNoiseBands], bands[numPinkNoiseBands] {};
    for (int i = 0; i < numPinkNoiseBands; ++i)
    {
        a[i] = std::exp (-2.0 * pi * (10.0 * std::pow (3.0, i)) / rate);
        b[i] = std::sqrt (1.0 - a[i] * a[i]);
    }
    const double darkA = std::exp (-666.0176425610362 / rate);
    const double darkB = std::sqrt (1.0 - darkA * darkA);
    double dark = 0.0;

    NoiseState noise;
    std::uint32_t word = noise.word;
    for (int n = 0; n < 20000; ++n)
    {
        const int colour = (n / 700) % 2 == 0 ? noisePink : noiseDark;
        word = word * 1664525u + 1013904223u;
        const double white = static_cast<double> (word) / 4294967295.0 * 2.0 - 1.0;
        double pink = 0.0;
        for (int i = 0; i < numPinkNoiseBands; ++i)
        {
            bands[i] = a[i] * bands[i] + b[i] * white;
            pink += bands[i];
        }
        dark = darkA * dark + darkB * white;
        const double expected = colour == noisePink ? 0.18 * pink : 0.55 * dark;
        ASSERT_EQ (nextNoiseSample (noise, colour, rate), expected) << "sample " << n;
    }
}

// Average power density (dB) of the colour in a frequency band, from a Hann-windowed
// averaged periodogram.
struct ColourSpectrum
{
    static constexpr int order = 12;
    static constexpr int size = 1 << order;

    std::vector<double> power = std::vector<double> (size / 2, 0.0);

    ColourSpectrum (int colour, double rate)
    {
        NoiseState noise;
        juce::dsp::FFT fft (order);
        std::vector<float> frame (2 * size);
        for (int block = 0; block < 200; ++block)
        {
            for (int n = 0; n < size; ++n)
            {
                const double w = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * n / size);
                frame[static_cast<std::size_t> (n)] = static_cast<float> (w * nextNoiseSample (noise, colour, rate));
            }
            fft.performFrequencyOnlyForwardTransform (frame.data());
            for (int k = 0; k < size / 2; ++k)
                power[static_cast<std::size_t> (k)] += static_cast<double> (frame[static_cast<std::size_t> (k)]) * frame[static_cast<std::size_t> (k)];
        }
    }

    double bandDb (double low, double high, double rate) const
    {
        double sum = 0.0;
        int bins = 0;
        for (int k = static_cast<int> (low / rate * size); k <= static_cast<int> (high / rate * size); ++k, ++bins)
            sum += power[static_cast<std::size_t> (k)];
        return 10.0 * std::log10 (sum / bins);
    }
};

TEST (NoiseSource, ColoursHaveTheirSlopes)
{
    struct Case
    {
        int colour;
        double dropDb;  // density around 6.4 kHz against around 200 Hz, five octaves lower
        double toleranceDb;
    };
    const Case cases[] = {
        { noiseWhite, 0.0, 1.0 },
        { noisePink, -15.0, 1.5 },   // 3 dB per octave
        { noiseDark, -28.6, 1.5 },   // a 106 Hz one-pole
    };

    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        const ColourSpectrum spectrum (c.colour, rate);
        const double drop = spectrum.bandDb (5000.0, 8000.0, rate) - spectrum.bandDb (160.0, 250.0, rate);
        EXPECT_NEAR (drop, c.dropDb, c.toleranceDb) << "colour " << c.colour;
    }
}

} // namespace
} // namespace zarvo
