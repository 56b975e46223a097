#include "processor/voice/NoiseSource.h"

#include <cmath>

namespace zarvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pinkLowestCorner = 10.0;     // Hz; each further band three times higher
constexpr double darkCornerRadians = 666.0176425610362;  // 2 pi x 106 Hz
constexpr double pinkGain = 0.18;
constexpr double darkGain = 0.55;

void makeColouring (NoiseState& noise, double sampleRate) noexcept
{
    double corner = pinkLowestCorner;
    for (int i = 0; i < numPinkNoiseBands; ++i)
    {
        const auto a = std::exp (-twoPi * corner / sampleRate);
        noise.pinkA[static_cast<std::size_t> (i)] = a;
        noise.pinkB[static_cast<std::size_t> (i)] = std::sqrt (1.0 - a * a);
        corner *= 3.0;
    }

    noise.darkA = std::exp (-darkCornerRadians / sampleRate);
    noise.darkB = std::sqrt (1.0 - noise.darkA * noise.darkA);
    noise.rate = sampleRate;
}
} // namespace

double colourNoise (NoiseState& noise, int colour, double sampleRate, double white) noexcept
{
    if (std::abs (noise.rate - sampleRate) > 0.01)
        makeColouring (noise, sampleRate);

    double pink = 0.0;
    for (int i = 0; i < numPinkNoiseBands; ++i)
    {
        const auto band = static_cast<std::size_t> (i);
        noise.pinkState[band] = noise.pinkA[band] * noise.pinkState[band] + noise.pinkB[band] * white;
        pink += noise.pinkState[band];
    }
    noise.darkState = noise.darkA * noise.darkState + noise.darkB * white;

    return colour == noisePink ? pinkGain * pink : darkGain * noise.darkState;
}

} // namespace zarvo
