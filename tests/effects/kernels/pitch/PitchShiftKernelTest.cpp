#include "effects/kernels/pitch/PitchShiftKernel.h"

#include "PitchTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
namespace pitchShiftKernelTest
{

constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

struct ShiftRig
{
    std::unique_ptr<PitchShiftState> state = std::make_unique<PitchShiftState>();
    EffectSlotParameters p;
    double sampleRate = rate;

    explicit ShiftRig (int model, double fs = rate) : sampleRate (fs)
    {
        preparePitchShiftState (*state, fs);
        state->model = model;
        p.type = InstrumentEffectType::PitchShift;
        p.model = model;
        // Every trim at 1: G for Phase Vocoder, I for Formant Preserving and Varispeed.
        p.g = 50.0f;
        p.i = model == 2 ? 100.0f / 2.0f : 50.0f;
    }

    // Left gets the input, right its negation; returns the left output.
    std::vector<float> render (const std::vector<float>& input, float mix, std::vector<float>* rightOut = nullptr)
    {
        std::vector<float> out;
        for (float x : input)
        {
            float l = x, r = -x;
            processPitchShift (*state, l, r, p, mix, sampleRate);
            out.push_back (l);
            if (rightOut != nullptr)
                rightOut->push_back (r);
        }
        return out;
    }
};

std::vector<float> sine (double hz, int length, float level = 0.5f)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = level * static_cast<float> (std::sin (2.0 * pi * hz * static_cast<double> (i) / rate));
    return x;
}

// A voice counts only from 0.05 semitones: A at 0.4 (0.048) leaves every model's output
// exactly the input at any mix, A at 0.5 (0.06) does not.
TEST (PitchShiftKernel, InactiveVoicesLeaveTheSignalUntouched)
{
    juce::ScopedNoDenormals noDenormals;
    const auto input = sine (300.0, 2000);
    struct Case { float a; float b; bool unchanged; };
    for (int model = 0; model < 4; ++model)
        for (const Case c : { Case { 0.0f, 0.0f, true }, Case { 0.4f, 0.4f, true }, Case { 0.5f, 0.0f, false }, Case { 0.0f, 0.5f, false } })
            for (const float mix : { 0.0f, 0.3f, 1.0f })
            {
                if (mix == 0.0f && ! c.unchanged)
                    continue;
                SCOPED_TRACE (testing::Message() << "model " << model << " A " << c.a << " B " << c.b << " mix " << mix);
                ShiftRig rig (model);
                rig.p.a = c.a;
                rig.p.b = c.b;
                EXPECT_EQ (rig.render (input, mix) == input, c.unchanged);
            }
}

// A and B give +12 / −12 semitones at 100 and +6 at 50, in every model. The grain models'
// tones sit where neighbouring taps (a quarter of Granular's 70 ms window, half of
// Varispeed's 150 ms buffer less its 4 guard samples) read them in phase, so their pitch is clean.
TEST (PitchShiftKernel, VoicesShiftByTheirLetters)
{
    juce::ScopedNoDenormals noDenormals;
    const double tapSpacing[] { 0.070 * rate / 4.0, 0.0, (0.150 * rate - 4.0) / 2.0, 0.0 };
    struct Case { float a; float b; double semitones; };
    for (int model = 0; model < 4; ++model)
        for (const Case c : { Case { 50.0f, 0.0f, 6.0 }, Case { 100.0f, 0.0f, 12.0 }, Case { 0.0f, 100.0f, -12.0 } })
        {
            SCOPED_TRACE (testing::Message() << "model " << model << " A " << c.a << " B " << c.b);
            const double spacing = tapSpacing[model];
            const double toneHz = spacing > 0.0 ? rate * std::round (330.0 * spacing / rate) / spacing : 600.0;
            ShiftRig rig (model);
            rig.p.a = c.a;
            rig.p.b = c.b;
            rig.p.c = model == 1 || model == 3 ? 0.0f : 50.0f; // no phase lock, no formant correction
            const auto out = rig.render (sine (toneHz, 24000), 1.0f);
            const std::vector<float> tail (out.begin() + 9600, out.end());
            const double expected = toneHz * std::pow (2.0, c.semitones / 12.0);
            const double measured = test::dominantFrequency (tail, rate, toneHz / 2.5, toneHz * 2.5);
            EXPECT_NEAR (test::semitonesBetween (measured, expected), 0.0, 0.1);
        }
}

// One active voice plays at full level; two are averaged.
TEST (PitchShiftKernel, TwoVoicesAreAveraged)
{
    juce::ScopedNoDenormals noDenormals;
    const auto input = sine (450.0, 6000);
    for (int model = 0; model < 4; ++model)
    {
        SCOPED_TRACE (testing::Message() << "model " << model);
        const auto wet = [&] (float a, float b)
        {
            ShiftRig rig (model);
            rig.p.a = a;
            rig.p.b = b;
            return rig.render (input, 1.0f);
        };
        const auto up = wet (40.0f, 0.0f), down = wet (0.0f, 60.0f), both = wet (40.0f, 60.0f);
        double worst = 0.0, level = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            worst = std::max (worst, std::abs (static_cast<double> (both[i]) - 0.5 * (up[i] + down[i])));
            level = std::max (level, static_cast<double> (std::abs (up[i])));
        }
        EXPECT_LT (worst, 1.0e-5);
        EXPECT_GT (level, 0.15) << "a single voice is heard";
    }
}

// The spectral models lag the dry signal by one 512-sample frame and are silent for that
// frame after a reset.
TEST (PitchShiftKernel, SpectralModelsLagByOneFrame)
{
    juce::ScopedNoDenormals noDenormals;
    for (const int model : { 1, 3 })
    {
        SCOPED_TRACE (model);
        ShiftRig rig (model);
        rig.p.a = 0.5f;  // a hair above unison
        rig.p.c = 100.0f; // Phase Vocoder: lock the phases
        rig.p.e = 100.0f; // Formant Preserving: lock the phases
        std::vector<float> impulse (2048, 0.0f);
        impulse[700] = 1.0f;
        const auto out = rig.render (impulse, 1.0f);
        EXPECT_TRUE (std::all_of (out.begin(), out.begin() + 512, [] (float y) { return y == 0.0f; }));
        const auto loudest = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_NEAR (static_cast<double> (loudest - out.begin()), 700.0 + 512.0, 1.0);
        EXPECT_GT (std::abs (*loudest), 0.4f);
    }
}

// The letters reach the vocoders as lock, smooth, transient reset, formant and envelope
// width: the kernel's wet signal equals a vocoder pair driven with the mapped values.
TEST (PitchShiftKernel, SpectralModelsMapTheirLetters)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case
    {
        int model;
        float c, d, e, g, h;
        float lock, smooth, transient, formant;
        int width;
    };
    const Case cases[] {
        { 1, 30.0f, 60.0f, 90.0f, 50.0f, 0.0f, 0.3f, 0.6f, 0.9f, 0.0f, 8 },
        { 3, 70.0f, 0.0f, 20.0f, 40.0f, 100.0f, 0.2f, 0.45f, 0.4f, 0.7f, 3 },
        { 3, 70.0f, 100.0f, 20.0f, 40.0f, 0.0f, 0.2f, 0.0f, 0.4f, 0.7f, 24 },
        { 3, 70.0f, 50.0f, 20.0f, 40.0f, 0.0f, 0.2f, 0.0f, 0.4f, 0.7f, 14 },
    };
    const auto input = sine (377.0, 3000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.model << " D " << c.d);
        ShiftRig rig (c.model);
        rig.p.a = 50.0f;
        rig.p.c = c.c;
        rig.p.d = c.d;
        rig.p.e = c.e;
        rig.p.g = c.g;
        rig.p.h = c.h;
        rig.p.i = 50.0f;
        const auto out = rig.render (input, 1.0f);

        auto reference = std::make_unique<PhaseVocoder512>();
        reference->sampleRate = rate;
        reference->reset();
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (out[i], reference->pushSample (input[i], 6.0f, c.lock, c.smooth, c.transient, c.formant, c.width), 1.0e-4f) << i;
    }
}

// Varispeed's tape colour: none at 0 (a loud tone stays loud), a tanh(1.85 x) / tanh(1.85)
// ceiling at 100 %; the tone filter darkens from 16 kHz to 3520 Hz.
TEST (PitchShiftKernel, VarispeedColourSaturatesAndDarkens)
{
    juce::ScopedNoDenormals noDenormals;
    const auto peakAndHighLevel = [] (float colourLetter, float level, double hz)
    {
        ShiftRig rig (2);
        rig.p.a = 1.0f; // 0.12 semitones
        rig.p.d = colourLetter;
        const auto out = rig.render (sine (hz, 24000, level), 1.0f);
        double peak = 0.0, sumSquares = 0.0;
        for (std::size_t i = 12000; i < out.size(); ++i)
        {
            peak = std::max (peak, static_cast<double> (std::abs (out[i])));
            sumSquares += static_cast<double> (out[i]) * out[i];
        }
        return std::make_pair (peak, std::sqrt (sumSquares / 12000.0));
    };
    EXPECT_GT (peakAndHighLevel (0.0f, 10.0f, 500.0).first, 8.0);
    EXPECT_LE (peakAndHighLevel (100.0f, 10.0f, 500.0).first, 1.0 / std::tanh (1.85) + 1.0e-5);

    // Small-signal gain at 12 kHz: the drive's slope times the one-pole response.
    const auto onePole = [] (double cornerHz, double hz)
    {
        const double a = std::exp (-2.0 * pi * cornerHz / rate);
        const double w = 2.0 * pi * hz / rate;
        return (1.0 - a) / std::sqrt (1.0 - 2.0 * a * std::cos (w) + a * a);
    };
    const double expected = (1.85 / std::tanh (1.85)) * onePole (3520.0, 12000.0) / onePole (16000.0, 12000.0);
    const double measured = peakAndHighLevel (100.0f, 0.01f, 12000.0).second / peakAndHighLevel (0.0f, 0.01f, 12000.0).second;
    EXPECT_NEAR (measured / expected, 1.0, 0.05);
}

// Skew 0 reads both channels at the same taps; at 100 % the channels differ. The wow phase
// moves on every call, also with wow 0 and no voice active.
TEST (PitchShiftKernel, VarispeedSkewAndWowClock)
{
    juce::ScopedNoDenormals noDenormals;
    for (const float skew : { 0.0f, 100.0f })
    {
        ShiftRig rig (2);
        rig.p.a = 30.0f;
        rig.p.b = 70.0f;
        rig.p.g = skew;
        std::vector<float> left, right;
        for (float x : sine (700.0, 4000))
        {
            float l = x, r = x;
            processPitchShift (*rig.state, l, r, rig.p, 1.0f, rate);
            left.push_back (l);
            right.push_back (r);
        }
        EXPECT_EQ (left == right, skew == 0.0f) << "skew " << skew;
    }

    ShiftRig rig (2);
    for (int i = 0; i < 1000; ++i)
    {
        float l = 0.1f, r = 0.1f;
        processPitchShift (*rig.state, l, r, rig.p, 1.0f, rate);
    }
    EXPECT_NEAR (rig.state->varispeed.wowPhase, 1000 * 0.08 * 2.0 * pi / rate, 1.0e-9);
}

// The wow's rate factor 2^x over the whole reach of its ±8 cents (and a little beyond) stays
// within an ulp of the library's exp2, and past its series range is the library's own.
TEST (PitchShiftKernel, WowRateFactorFollowsExp2)
{
    int differing = 0;
    for (int i = -200000; i <= 200000; ++i)
    {
        const double x = static_cast<double> (i) / 200000.0 / 128.0;
        const double exact = std::exp2 (x), approximated = smallExp2 (x);
        ASSERT_LE (approximated, std::nextafter (exact, 2.0)) << x;
        ASSERT_GE (approximated, std::nextafter (exact, 0.0)) << x;
        differing += approximated != exact ? 1 : 0;
    }
    EXPECT_LT (differing, 400001 / 100) << "rounds like the library nearly everywhere";
    for (const double x : { 0.01, -0.5, 3.0, -1.0e9 })
        EXPECT_EQ (smallExp2 (x), std::exp2 (x)) << x;
    EXPECT_TRUE (std::isnan (smallExp2 (std::nan (""))));
}

// Varispeed keeps what it derives from the letters and the next wow factor between samples:
// each letter it reads, changed in turn (and a NaN letter), takes effect on the very sample it
// changes, exactly as a kernel that derives everything afresh on every sample.
TEST (PitchShiftKernel, VarispeedKeptValuesFollowEveryLetterChange)
{
    juce::ScopedNoDenormals noDenormals;
    ShiftRig kept (2), fresh (2);
    float EffectSlotParameters::* const letters[] { &EffectSlotParameters::a, &EffectSlotParameters::b, &EffectSlotParameters::c,
                                                    &EffectSlotParameters::d, &EffectSlotParameters::e, &EffectSlotParameters::g,
                                                    &EffectSlotParameters::h, &EffectSlotParameters::i };
    for (auto* rig : { &kept, &fresh })
        for (auto letter : letters)
            rig->p.*letter = 40.0f;
    const auto input = sine (530.0, 300 * 20);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const auto step = i / 300;
        if (i % 300 == 0 && step > 0)
            for (auto* rig : { &kept, &fresh })
                rig->p.*letters[step % 8] = step == 11 ? std::nanf ("") : static_cast<float> ((step * 37) % 101);
        float keptLeft = input[i], keptRight = -input[i], freshLeft = input[i], freshRight = -input[i];
        processPitchShift (*kept.state, keptLeft, keptRight, kept.p, 0.8f, rate);
        fresh.state->varispeedLetters = {};
        fresh.state->varispeed.wowAhead = {};
        processPitchShift (*fresh.state, freshLeft, freshRight, fresh.p, 0.8f, rate);
        ASSERT_EQ (keptLeft, freshLeft) << "sample " << i;
        ASSERT_EQ (keptRight, freshRight) << "sample " << i;
    }
}

// Every model at extreme letters and rates stays finite and bounded, and a reset
// reproduces the fresh output.
TEST (PitchShiftKernel, ExtremesStayFiniteAndResetReproduces)
{
    juce::ScopedNoDenormals noDenormals;
    for (const double fs : { 8000.0, 192000.0 })
        for (int model = 0; model < 4; ++model)
            for (const float letter : { -1000.0f, 1000.0f, 37.0f })
            {
                SCOPED_TRACE (testing::Message() << fs << " Hz, model " << model << ", letters " << letter);
                ShiftRig rig (model, fs);
                for (float* l : { &rig.p.a, &rig.p.b, &rig.p.c, &rig.p.d, &rig.p.e, &rig.p.g, &rig.p.h, &rig.p.i })
                    *l = letter;
                rig.p.a = std::abs (letter); // at least one voice on
                std::vector<float> input (6000);
                for (std::size_t i = 0; i < input.size(); ++i)
                    input[i] = std::sin (0.37f * static_cast<float> (i)) * (i % 1500 < 700 ? 1.0f : 0.05f);
                const auto first = rig.render (input, 0.8f);
                for (float y : first)
                    ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 10.0f);
                resetPitchShiftState (*rig.state, fs);
                EXPECT_EQ (rig.render (input, 0.8f), first);
            }
}

} // namespace pitchShiftKernelTest
} // namespace
} // namespace zarvo
