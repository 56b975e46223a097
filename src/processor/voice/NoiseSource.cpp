/*
 * Colours white noise by running it through nine one-pole low-passes, eight summed for pink and
 * one for dark. The coefficients depend on the sample rate and must be made before a sample is
 * coloured; colourNoise checks them each time, while colourNoiseAtItsRate relies on its caller
 * having done so.
 */
#include "processor/voice/NoiseSource.h"

#include "dsp/MathConstants.h"
#include "dsp/SimdSupport.h"

#include <cmath>
#include <cstddef>

namespace zarvo
{
namespace
{
constexpr double pinkLowestCorner = 10.0;     // Hz; each further band three times higher
constexpr double darkCornerRadians = 666.0176425610362;  // 2 pi x 106 Hz

void makeColouring (NoiseState& noise, double sampleRate) noexcept
{
    double corner = pinkLowestCorner;
    for (int i = 0; i < numPinkNoiseBands; ++i)
    {
        const auto a = std::exp (-MathConstants<double>::twoPi * corner / sampleRate);
        noise.pinkA[static_cast<std::size_t> (i)] = a;
        // With this gain a band's output keeps the variance of its white input whatever its
        // corner, so the bands enter the sum equally strong.
        noise.pinkB[static_cast<std::size_t> (i)] = std::sqrt (1.0 - a * a);
        corner *= 3.0;
    }

    noise.darkA = std::exp (-darkCornerRadians / sampleRate);
    noise.darkB = std::sqrt (1.0 - noise.darkA * noise.darkA);
    noise.rate = sampleRate;
}
} // namespace

void updateNoiseColouring (NoiseState& noise, double sampleRate) noexcept
{
    // The rate of 0 left by reset() fails this test for real sample rates. A rate change replaces
    // the coefficients but keeps the filter states.
    if (std::abs (noise.rate - sampleRate) > 0.01)
        makeColouring (noise, sampleRate);
}

double colourNoiseAtItsRate (NoiseState& noise, int colour, double white) noexcept
{
    // The bands advance two at a time; their sum still runs band after band from 0, as
    // one at a time it would, so the pink sample rounds the same.
    double bands[numPinkNoiseBands];
#if ZARVO_SSE2
    const __m128d w = _mm_set1_pd (white);
    // Stepping by two needs an even number of bands; an odd one would read and write past the
    // arrays.
    for (std::size_t band = 0; band < numPinkNoiseBands; band += 2)
    {
        const __m128d state = _mm_add_pd (_mm_mul_pd (_mm_loadu_pd (&noise.pinkA[band]), _mm_loadu_pd (&noise.pinkState[band])),
                                          _mm_mul_pd (_mm_loadu_pd (&noise.pinkB[band]), w));
        _mm_storeu_pd (&noise.pinkState[band], state);
        _mm_storeu_pd (&bands[band], state);
    }
#else
    for (std::size_t band = 0; band < numPinkNoiseBands; ++band)
        bands[band] = noise.pinkState[band] = noise.pinkA[band] * noise.pinkState[band] + noise.pinkB[band] * white;
#endif
    double pink = 0.0;
    for (const double band : bands)
        pink += band;
    noise.darkState = noise.darkA * noise.darkState + noise.darkB * white;

    // Any colour but pink comes out dark here, white included, so callers return white before
    // getting this far.
    return colour == noisePink ? pinkNoiseGain * pink : darkNoiseGain * noise.darkState;
}

double colourNoise (NoiseState& noise, int colour, double sampleRate, double white) noexcept
{
    updateNoiseColouring (noise, sampleRate);
    return colourNoiseAtItsRate (noise, colour, white);
}

} // namespace zarvo
