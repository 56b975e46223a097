#pragma once

#include <array>
#include <cstdint>

namespace zarvo
{

enum NoiseColour
{
    noiseWhite = 0,
    noisePink = 1,
    noiseDark = 2
};

constexpr std::uint32_t noiseSeedWord = 0x9E3779B9u;
constexpr int numPinkNoiseBands = 8;

// One voice slot's noise generator. The word is seeded once when the slot is built and
// runs on across notes; reset() clears only the colouring.
struct NoiseState
{
    std::uint32_t word = noiseSeedWord;
    double rate = 0.0;  // the sample rate the colouring coefficients were made for; 0 forces new ones
    std::array<double, numPinkNoiseBands> pinkA {};
    std::array<double, numPinkNoiseBands> pinkB {};
    std::array<double, numPinkNoiseBands> pinkState {};
    double darkA = 0.0;
    double darkB = 0.0;
    double darkState = 0.0;

    void reset() noexcept
    {
        rate = 0.0;
        pinkState.fill (0.0);
        darkState = 0.0;
    }
};

// One noise sample of the colour (0 white, 1 pink, 2 dark) at the given output rate.
// Pink and dark both advance all nine colouring states, so switching colour mid-note
// finds the other filter warmed up.
double nextNoiseSample (NoiseState& noise, int colour, double sampleRate) noexcept;

} // namespace zarvo
