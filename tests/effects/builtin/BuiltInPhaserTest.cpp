#include "effects/builtin/BuiltInPhaser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{

constexpr double pi = 3.14159265358979323846;

struct Levels
{
    double inLeft = 0.0, inRight = 0.0, outLeft = 0.0, outRight = 0.0;
};

// Steady-state RMS of a sine per channel through the phaser; rate 0 holds the LFO still,
// firstRate (used for the very first sample only) moves it to a known phase beforehand.
Levels measureSines (double sampleRate, double freqLeft, double freqRight, float depth, float mix,
                     double firstRate = 0.0)
{
    BuiltInPhaser phaser;
    const int settle = static_cast<int> (sampleRate * 0.2);
    const int measure = static_cast<int> (sampleRate * 0.5);
    Levels levels;
    for (int n = 0; n < settle + measure; ++n)
    {
        const float inLeft = static_cast<float> (std::sin (2.0 * pi * freqLeft * n / sampleRate));
        const float inRight = static_cast<float> (std::sin (2.0 * pi * freqRight * n / sampleRate));
        float left = inLeft, right = inRight;
        BuiltInPhaser::processSample (phaser, left, right, n == 0 ? firstRate : 0.0, depth, mix, sampleRate);
        if (n >= settle)
        {
            levels.inLeft += inLeft * inLeft;
            levels.inRight += inRight * inRight;
            levels.outLeft += static_cast<double> (left) * left;
            levels.outRight += static_cast<double> (right) * right;
        }
    }
    levels.outLeft = std::sqrt (levels.outLeft / levels.inLeft);
    levels.outRight = std::sqrt (levels.outRight / levels.inRight);
    return levels;
}

TEST (BuiltInPhaser, WetChainAloneKeepsEveryFrequencyAtUnityGain)
{
    struct Case { double sampleRate; double freq; float depth; };
    const Case cases[] {
        { 44100.0, 60.0, 0.0f },
        { 44100.0, 200.0, 0.0f },
        { 48000.0, 1000.0, 0.0f },
        { 48000.0, 9000.0, 1.0f },
        { 96000.0, 3200.0, 1.0f },
        { 8000.0, 3000.0, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, sine " << c.freq << ", depth " << c.depth);
        const auto levels = measureSines (c.sampleRate, c.freq, c.freq, c.depth, 1.0f);
        EXPECT_NEAR (levels.outLeft, 1.0, 1.0e-3);
        EXPECT_NEAR (levels.outRight, 1.0, 1.0e-3);
    }

    // The impulse response of an all-pass carries exactly the impulse's energy.
    BuiltInPhaser phaser;
    double energy = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        float left = n == 0 ? 1.0f : 0.0f, right = left;
        BuiltInPhaser::processSample (phaser, left, right, 0.0, 0.0f, 1.0f, 48000.0);
        energy += static_cast<double> (left) * left;
    }
    EXPECT_NEAR (energy, 1.0, 1.0e-5);
}

// Six stages at -90 degrees each put the half-mixed signal in anti-phase at the notch.
TEST (BuiltInPhaser, NotchSitsWhereDepthAndLfoPhasePutIt)
{
    struct Case { double sampleRate; float depth; double firstRate; double notchLeft; double notchRight; };
    const Case cases[] {
        { 48000.0, 0.0f, 0.0, 200.0, 200.0 },
        { 48000.0, 1.0f, 0.0, 1700.0, 3200.0 },       // sine at 0, right a quarter period ahead
        { 48000.0, 0.5f, 0.0, 950.0, 1700.0 },
        { 44100.0, 2.0f, 0.0, 1700.0, 3200.0 },       // depth clamped to 1
        { 48000.0, 1.0f, 12000.0, 3200.0, 1700.0 },   // first sample advances the LFO by 90 degrees
        { 48000.0, 1.0f, 60000.0, 3200.0, 1700.0 },   // 450 degrees, wrapped once
        { 6000.0, 1.0f, 0.0, 1700.0, 2700.0 },        // capped at 0.45 of the rate
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, depth " << c.depth << ", first rate " << c.firstRate);
        const auto atNotch = measureSines (c.sampleRate, c.notchLeft, c.notchRight, c.depth, 0.5f, c.firstRate);
        EXPECT_LT (atNotch.outLeft, 0.01);
        EXPECT_LT (atNotch.outRight, 0.01);

        const auto offNotch = measureSines (c.sampleRate, c.notchLeft * 1.4, c.notchRight * 0.5, c.depth, 0.5f, c.firstRate);
        EXPECT_GT (offNotch.outLeft, 0.1);
        EXPECT_GT (offNotch.outRight, 0.1);
    }
}

TEST (BuiltInPhaser, MixZeroPassesTheDryInputWhileTheChainsRun)
{
    BuiltInPhaser phaser;
    for (int n = 0; n < 500; ++n)
    {
        const float in = static_cast<float> (std::sin (0.05 * n));
        float left = in, right = -in;
        BuiltInPhaser::processSample (phaser, left, right, 0.7, 0.8f, 0.0f, 48000.0);
        ASSERT_EQ (left, in);
        ASSERT_EQ (right, -in);
    }
    EXPECT_NE (phaser.leftStates[5], 0.0);
    EXPECT_GT (phaser.lfoPhase, 0.0);
}

} // namespace
} // namespace zarvo
