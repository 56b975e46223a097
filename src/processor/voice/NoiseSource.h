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
constexpr double pinkNoiseGain = 0.18;  // of the bands' sum
constexpr double darkNoiseGain = 0.55;  // of the dark state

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

// The colouring of one white sample: pink and dark both advance all nine colouring states,
// so switching colour mid-note finds the other filter warmed up.
double colourNoise (NoiseState& noise, int colour, double sampleRate, double white) noexcept;

// The colouring coefficients for the rate, made again only where it moved by more than
// 0.01 Hz since they were made; colourNoise does this first on every sample.
void updateNoiseColouring (NoiseState& noise, double sampleRate) noexcept;

// colourNoise once updateNoiseColouring has run for the rate.
double colourNoiseAtItsRate (NoiseState& noise, int colour, double white) noexcept;

// nextNoiseSample once updateNoiseColouring has run for the rate.
inline double nextNoiseSampleAtItsRate (NoiseState& noise, int colour) noexcept
{
    noise.word = noise.word * 1664525u + 1013904223u;
    const double white = static_cast<double> (noise.word) / 4294967295.0 * 2.0 - 1.0;
    return colour <= noiseWhite ? white : colourNoiseAtItsRate (noise, colour, white);
}

// The generator's word after `steps` more samples of any colour (each takes one step).
inline std::uint32_t noiseWordAfter (std::uint32_t word, int steps) noexcept
{
    for (int i = 0; i < steps; ++i)
        word = word * 1664525u + 1013904223u;
    return word;
}

// The generator's step applied k times is itself a step, word * multiplier + increment
// (modulo 2^32), for k = 1 to maxNoiseRun: a run's words can then be worked out each on its
// own, with none waiting for the one before.
constexpr int maxNoiseRun = 32;

struct NoiseJump
{
    std::uint32_t multiplier;
    std::uint32_t increment;
};

constexpr std::array<NoiseJump, maxNoiseRun> makeNoiseJumps() noexcept
{
    std::array<NoiseJump, maxNoiseRun> jumps {};
    NoiseJump jump { 1664525u, 1013904223u };
    for (auto& j : jumps)
    {
        j = jump;
        jump = { jump.multiplier * 1664525u, jump.increment * 1664525u + 1013904223u };
    }
    return jumps;
}

inline constexpr auto noiseJumps = makeNoiseJumps();

// The next `count` (at most maxNoiseRun) white samples, uncoloured, as nextNoiseSample draws
// them one after the other; the generator moves on past them.
inline void nextWhiteNoiseValues (NoiseState& noise, int count, double* out, int stride) noexcept
{
    const std::uint32_t word = noise.word;
    for (int j = 0; j < count; ++j)
    {
        const auto& jump = noiseJumps[static_cast<std::size_t> (j)];
        out[j * stride] = static_cast<double> (word * jump.multiplier + jump.increment) / 4294967295.0 * 2.0 - 1.0;
    }
    if (count > 0)
        noise.word = word * noiseJumps[static_cast<std::size_t> (count - 1)].multiplier + noiseJumps[static_cast<std::size_t> (count - 1)].increment;
}

// The signs of the next `count` (at most maxNoiseRun) white samples, as nextWhiteNoiseSign
// gives them one after the other, times `level`; the generator moves on past them.
inline void nextWhiteNoiseSigns (NoiseState& noise, int count, double level, double* out, int stride) noexcept
{
    const std::uint32_t word = noise.word;
    for (int j = 0; j < count; ++j)
    {
        const auto& jump = noiseJumps[static_cast<std::size_t> (j)];
        const std::uint32_t next = word * jump.multiplier + jump.increment;
        out[j * stride] = static_cast<double> (static_cast<int> (next >> 31) * 2 - 1) * level;
    }
    if (count > 0)
        noise.word = word * noiseJumps[static_cast<std::size_t> (count - 1)].multiplier + noiseJumps[static_cast<std::size_t> (count - 1)].increment;
}

// One noise sample of the colour (0 white, 1 pink, 2 dark) at the given output rate. White
// noise, every voice's default, is only the word's next step, so it stays inline.
inline double nextNoiseSample (NoiseState& noise, int colour, double sampleRate) noexcept
{
    noise.word = noise.word * 1664525u + 1013904223u;
    const double white = static_cast<double> (noise.word) / 4294967295.0 * 2.0 - 1.0;
    return colour <= noiseWhite ? white : colourNoise (noise, colour, sampleRate, white);
}

// Advances the generator exactly as nextNoiseSample does for white noise and returns only
// the sample's sign (1 or -1): all that white noise at a level of 0 keeps of it, a signed
// zero. The word runs on, so raising the level later plays the same noise.
inline double nextWhiteNoiseSign (NoiseState& noise) noexcept
{
    noise.word = noise.word * 1664525u + 1013904223u;
    // word / (2^32 - 1) x 2 - 1 lies at least 2e-10 from 0 and is negative exactly for the
    // lower half of the words. Worked out from the top bit rather than tested: the sign of
    // noise is a coin toss, which no branch predictor guesses.
    return static_cast<double> (static_cast<int> (noise.word >> 31) * 2 - 1);
}

} // namespace zarvo
