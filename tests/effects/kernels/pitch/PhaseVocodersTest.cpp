#include "effects/kernels/pitch/PhaseVocoders.h"

#include "PitchTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
namespace phaseVocodersTest
{

constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

// Unit vocoder calls: the 512-point one with shift, lock, smooth, transient reset, formant
// and width; the 1024-point one as a chromatic corrector of the given strength.
struct Vocoders
{
    std::unique_ptr<PhaseVocoder512> small = std::make_unique<PhaseVocoder512>();
    std::unique_ptr<PhaseVocoder1024> large = std::make_unique<PhaseVocoder1024>();

    Vocoders()
    {
        small->sampleRate = rate;
        small->reset();
        large->sampleRate = rate;
        large->reset();
    }
};

std::vector<float> sine (double hz, int length, double sampleRate = rate, float level = 0.5f)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = level * static_cast<float> (std::sin (2.0 * pi * hz * static_cast<double> (i) / sampleRate));
    return x;
}

std::vector<float> noise (int length, float level)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    std::uint32_t seed = 0x1234567u;
    for (auto& v : x)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        v = level * (static_cast<float> (seed) / 4294967295.0f * 2.0f - 1.0f);
    }
    return x;
}

using Process = std::function<float (float)>;

std::vector<float> run (const Process& process, const std::vector<float>& input)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (float x : input)
        out.push_back (process (x));
    return out;
}

struct VocoderCase
{
    const char* name;
    int frameSize;
    std::function<Process (Vocoders&)> make;
};

const VocoderCase identityVocoders[] {
    { "512 at 0 semitones, locked", 512,
      [] (Vocoders& v) -> Process { return [&v] (float x) { return v.small->pushSample (x, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 8); }; } },
    { "1024 at strength 0", 1024,
      [] (Vocoders& v) -> Process { return [&v] (float x) { return v.large->pushSample (x, 0, 0, 0.0f, 0.0f, 8, 0.0f, 0.0f); }; } },
};

// One frame of lag: silent for a frame after a reset, an impulse lands a frame later, and a
// steady tone comes back at its own pitch and level.
TEST (PhaseVocoders, LagByOneFrameAndResynthesiseAToneUnchanged)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : identityVocoders)
    {
        SCOPED_TRACE (c.name);
        const auto n = static_cast<std::size_t> (c.frameSize);

        Vocoders v;
        const auto process = c.make (v);
        const auto fromNoise = run (process, noise (4 * c.frameSize, 0.5f));
        EXPECT_TRUE (std::all_of (fromNoise.begin(), fromNoise.begin() + static_cast<long> (n), [] (float y) { return y == 0.0f; }));
        EXPECT_NE (fromNoise[n + 1], 0.0f); // the first frame ran on sample N − 1

        for (const std::size_t t : { n * 3 / 4 + 5, n + 300 }) // late enough for four frames to cover it
        {
            Vocoders fresh;
            const auto impulseProcess = c.make (fresh);
            std::vector<float> impulse (4 * n + t, 0.0f);
            impulse[t] = 1.0f;
            const auto out = run (impulseProcess, impulse);
            const auto loudest = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ (static_cast<std::size_t> (loudest - out.begin()), t + n) << "impulse at " << t;
            EXPECT_NEAR (*loudest, 1.0f, 0.02f);
        }

        Vocoders steady;
        const auto toneProcess = c.make (steady);
        const auto input = sine (1000.0, 12 * c.frameSize);
        const auto out = run (toneProcess, input);
        double worst = 0.0;
        for (std::size_t i = 3 * n; i < out.size(); ++i)
            worst = std::max (worst, static_cast<double> (std::abs (out[i] - input[i - n])));
        EXPECT_LT (worst, 0.5 * 0.02) << "steady tone against the input a frame earlier";
    }
}

// Shifted pitch of a tone: the vocoder moves 1 kHz by the asked interval.
TEST (PhaseVocoders, ShiftATonesPitch)
{
    juce::ScopedNoDenormals noDenormals;
    for (const float semitones : { 12.0f, -12.0f, 7.0f, -5.0f })
    {
        SCOPED_TRACE (semitones);
        Vocoders v;
        const auto out = run ([&v, semitones] (float x) { return v.small->pushSample (x, semitones, 0.0f, 0.0f, 0.0f, 0.0f, 8); },
                              sine (1000.0, 24000));
        const std::vector<float> tail (out.begin() + 8000, out.end());
        const double expected = 1000.0 * std::pow (2.0, semitones / 12.0);
        const double measured = test::dominantFrequency (tail, rate, 300.0, 3000.0);
        EXPECT_NEAR (test::semitonesBetween (measured, expected), 0.0, 0.1);
        double sumSquares = 0.0;
        for (float y : tail)
            sumSquares += static_cast<double> (y) * y;
        EXPECT_GT (std::sqrt (sumSquares / static_cast<double> (tail.size())), 0.1) << "the shifted tone keeps a useful level";
    }
}

// An octave up drops every source bin above a quarter of the rate instead of folding it.
TEST (PhaseVocoders, OctaveUpDropsWhatWouldPassNyquist)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { double fractionOfRate; bool heard; };
    for (const Case c : { Case { 0.30, false }, Case { 0.40, false }, Case { 0.20, true } })
    {
        SCOPED_TRACE (c.fractionOfRate);
        Vocoders v;
        const auto out = run ([&v] (float x) { return v.small->pushSample (x, 12.0f, 0.0f, 0.0f, 0.0f, 0.0f, 8); },
                              sine (c.fractionOfRate * rate, 8192));
        float loudest = 0.0f;
        for (std::size_t i = 2048; i < out.size(); ++i)
            loudest = std::max (loudest, std::abs (out[i]));
        if (c.heard)
        {
            EXPECT_GT (loudest, 0.2f);
        }
        else
        {
            EXPECT_LT (loudest, 1.0e-3f);
        }
    }
}

// A jump in level makes a transient frame that copies the analysis phases (at −12 the
// higher of the two source bins of each target); a transient reset of 0 never does.
TEST (PhaseVocoders, TransientFramesCopyTheAnalysisPhases)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { float semitones; float transientReset; int sourcePerTarget; bool transient; };
    for (const Case c : { Case { 0.0f, 1.0f, 1, true }, Case { -12.0f, 1.0f, 2, true }, Case { -12.0f, 0.0f, 2, false } })
    {
        SCOPED_TRACE (testing::Message() << c.semitones << " semitones, reset " << c.transientReset);
        Vocoders v;
        const auto quiet = noise (2048, 0.01f);
        for (float x : quiet)
            v.small->pushSample (x, c.semitones, 0.0f, 0.0f, c.transientReset, 0.0f, 8);
        ASSERT_FALSE (v.small->lastFrameWasTransient());

        const auto loud = noise (PhaseVocoder512::hopSize, 1.0f);
        for (float x : loud)
            v.small->pushSample (x, c.semitones, 0.0f, 0.0f, c.transientReset, 0.0f, 8);
        EXPECT_EQ (v.small->lastFrameWasTransient(), c.transient);
        if (! c.transient)
            continue;
        for (int b = 1; b * c.sourcePerTarget <= 256; ++b)
            ASSERT_EQ (v.small->synthesisPhase (b), v.small->analysisPhase (b * c.sourcePerTarget)) << "bin " << b;
    }
}

// A tone 30 cents sharp of A 440 in a chromatic scale: its region asks for 30 cents down,
// and with ratio smoothing 0 the bins near it move 92 % of the way per frame; far bins stay
// at 1, and once the tone stops the bins drift back to 1.
TEST (PhaseVocoders, SpectralCorrectorPullsAPeakToTheNearestNote)
{
    juce::ScopedNoDenormals noDenormals;
    Vocoders v;
    const double hz = 440.0 * std::pow (2.0, 0.3 / 12.0);
    const auto tone = sine (hz, 1024 + 256 * 4);
    const auto push = [&v] (float x) { v.large->pushSample (x, 9, 0, 1.0f, 0.0f, 8, 0.0f, 0.0f); };
    const int peakBin = static_cast<int> (std::lround (hz * 1024.0 / rate));

    double before = 1.0;
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        push (tone[i]);
        if ((i + 1) % 256 != 0 || i + 1 < 1024)
            continue;
        ASSERT_EQ (v.large->regionCount(), 1);
        EXPECT_NEAR (v.large->regionBin (0), peakBin, 1);
        const double ratio = v.large->regionRatio (0);
        EXPECT_NEAR (v.large->smoothedRatio (peakBin), 0.08 * before + 0.92 * ratio, 1.0e-12);
        before = v.large->smoothedRatio (peakBin);
        EXPECT_EQ (v.large->smoothedRatio (peakBin + 30), 1.0);
        if (i + 1 > 1024) // from the second frame on the peak's frequency is measured, not guessed
        {
            EXPECT_NEAR (12.0 * std::log2 (ratio), -0.3, 0.02);
        }
    }

    for (int i = 0; i < 1024; ++i)
        push (0.0f);
    ASSERT_EQ (v.large->regionCount(), 0);
    const double offset = std::abs (v.large->smoothedRatio (peakBin) - 1.0);
    for (int i = 0; i < 256; ++i)
        push (0.0f);
    EXPECT_NEAR (std::abs (v.large->smoothedRatio (peakBin) - 1.0), 0.08 * offset, 1.0e-12);
}

// Peaks in the lowest two and highest three bins never form a region.
TEST (PhaseVocoders, SpectralCorrectorIgnoresPeaksAtTheEdges)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { double bin; int regions; };
    for (const Case c : { Case { 1.0, 0 }, Case { 2.0, 1 }, Case { 509.0, 1 }, Case { 511.0, 0 } })
    {
        SCOPED_TRACE (c.bin);
        Vocoders v;
        for (float x : sine (c.bin * rate / 1024.0, 2048))
            v.large->pushSample (x, 0, 1, 1.0f, 1.0f, 8, 0.0f, 0.0f);
        EXPECT_EQ (v.large->regionCount(), c.regions);
    }
}

// A reset puts a vocoder back to its fresh state: the same input gives the same output.
TEST (PhaseVocoders, ResetReproducesTheFreshOutput)
{
    juce::ScopedNoDenormals noDenormals;
    Vocoders v;
    const auto input = noise (5000, 0.7f);
    const auto process = [&v] (float x)
    { return v.small->pushSample (x, 5.0f, 0.3f, 0.4f, 0.7f, 0.6f, 5) + v.large->pushSample (x, 2, 1, 0.8f, 0.2f, 12, 0.5f, 0.6f); };
    const auto first = run (process, input);
    v.small->reset();
    v.large->reset();
    EXPECT_EQ (run (process, input), first);
}

} // namespace phaseVocodersTest
} // namespace
} // namespace zarvo
