#include "effects/engine/EffectSlotProcessor.h"

#include "effects/engine/EffectKernelChoices.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace zarvo
{
namespace
{

using Type = InstrumentEffectType;

// One slot fed sample by sample. The slot state is large, so it lives on the heap.
struct SlotRig
{
    SlotRig (Type type, float mix, double rate = 48000.0) : sampleRate (rate)
    {
        slot->prepare (rate);
        record.type = type;
        record.mix = mix;
        record.p = 100.0f; // current Delay layout
    }

    std::pair<float, float> run (float left, float right)
    {
        slot->processSample (record, left, right, sampleRate, 120.0f, 440.0f, notes);
        return { left, right };
    }

    void runFor (int samples, float value)
    {
        for (int i = 0; i < samples; ++i)
            run (value, value);
    }

    // Silent input samples after which the slot falls asleep, counted from the last audible
    // output, so kernels that ring on after their input stops count from their own end
    // (−1 if it stays awake).
    int quietOutputSamplesBeforeSleep (int limit)
    {
        int quiet = 0;
        for (int n = 0; n <= limit; ++n)
        {
            const auto [left, right] = run (0.0f, 0.0f);
            if (slot->isAsleep())
                return quiet;
            quiet = (std::abs (left) > 0.00001f || std::abs (right) > 0.00001f) ? 0 : quiet + 1;
        }
        return -1;
    }

    // Silent samples the slot processes before it falls asleep (−1 if it stays awake).
    int silentSamplesBeforeSleep (float level, int limit)
    {
        for (int n = 0; n <= limit; ++n)
        {
            run (level, -level);
            if (slot->isAsleep())
                return n;
        }
        return -1;
    }

    juce::ScopedNoDenormals noDenormals;
    std::unique_ptr<EffectSlotProcessor> slot = std::make_unique<EffectSlotProcessor>();
    EffectSlotParameters record;
    NoteActivityInfo notes;
    double sampleRate;
};

// A record of the given type with every letter centred and the current Delay layout; each test
// moves the letters it is about from there.
EffectSlotParameters centredRecord (Type type, int model, float mix)
{
    EffectSlotParameters record;
    record.type = type;
    record.model = model;
    record.mix = mix;
    for (auto letter : effectSlotLetterFields)
        record.*letter = 50.0f;
    record.p = 100.0f;
    return record;
}

// The Reverb blend adds the kernel's wet signal on top of the dry one, so its dry signal
// passes at full level whatever the mix, and its tail keeps ringing after the input stops.
constexpr Type audibleMixType = Type::Reverb;

// Just above the silence threshold: wakes a slot without any kernel making an audible tail.
constexpr float barelyAudible = 0.0000101f;

TEST (EffectSlotProcessor, MixZeroAndInactiveTypesLeaveTheSignalBitExact)
{
    struct Case { Type type; float mix; };
    const Case cases[] {
        { Type::Reverb, 0.0f }, { Type::Delay, 0.0f }, { Type::ParametricEQ, 0.0f }, { Type::Creative, 0.0f },
        { Type::None, 100.0f }, { static_cast<Type> (47), 100.0f }, { static_cast<Type> (-4), 100.0f },
    };
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (const auto& c : cases)
    {
        SlotRig rig (c.type, c.mix);
        for (int i = 0; i < 4096; ++i)
        {
            const float l = noise (random) * (i % 3 == 0 ? 1.0e-30f : 1.0f);
            const float r = noise (random) * 1000.0f;
            const auto out = rig.run (l, r);
            ASSERT_EQ (out.first, l) << static_cast<int> (c.type) << " at " << i;
            ASSERT_EQ (out.second, r) << static_cast<int> (c.type) << " at " << i;
        }
    }
}

TEST (EffectSlotProcessor, SwitchedOffSlotFadesOutThenBypassesExactly)
{
    SlotRig rig (audibleMixType, 100.0f);
    rig.runFor (4800, 0.5f);
    rig.record.mix = 0.0f;
    rig.run (0.5f, 0.5f);
    EXPECT_GT (rig.slot->getSmoothedMix(), 0.99f); // no click: the wet path leaves over 20 ms

    rig.runFor (static_cast<int> (0.3 * rig.sampleRate), 0.5f); // 1 → 0.00001 takes ln(1e5) × 20 ms
    EXPECT_LE (rig.slot->getSmoothedMix(), 0.00001f);
    const auto out = rig.run (0.3f, -0.7f);
    EXPECT_EQ (out.first, 0.3f);
    EXPECT_EQ (out.second, -0.7f);
}

TEST (EffectSlotProcessor, MixFadesInWithTwentyMillisecondOnePole)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SlotRig rig (audibleMixType, 100.0f, rate);
        const float coefficient = 1.0f - std::exp (-1.0f / static_cast<float> (rate * 0.02));
        rig.run (0.5f, 0.5f);
        EXPECT_FLOAT_EQ (rig.slot->getSmoothedMix(), coefficient) << rate;

        rig.runFor (static_cast<int> (std::lround (0.02 * rate)) - 1, 0.5f);
        EXPECT_NEAR (rig.slot->getSmoothedMix(), 1.0 - std::exp (-1.0), 2.0e-3) << rate;
    }
}

TEST (EffectSlotProcessor, ProcessingAtAnotherRateRecomputesTheCoefficient)
{
    SlotRig rig (audibleMixType, 100.0f, 48000.0);
    rig.run (0.5f, 0.5f);
    const float afterFirst = rig.slot->getSmoothedMix();

    rig.sampleRate = 96000.0; // not re-prepared: the processor changed rate without telling
    rig.run (0.5f, 0.5f);
    const float c96 = 1.0f - std::exp (-1.0f / static_cast<float> (96000.0 * 0.02));
    EXPECT_FLOAT_EQ (rig.slot->getSmoothedMix(), afterFirst + (1.0f - afterFirst) * c96);
}

TEST (EffectSlotProcessor, MixTargets)
{
    struct Case { Type type; float mix; float target; };
    const Case cases[] {
        { Type::None, 50.0f, 0.0f },
        { Type::ParametricEQ, 1.0f, 1.0f },   // the Parametric EQ runs at full mix whenever on
        { Type::ParametricEQ, 0.0f, 0.0f },
        { Type::GraphicEQ, 1.0f, 0.01f },     // the other EQ types follow the general rule
        { Type::Delay, 150.0f, 1.0f },
        { Type::Delay, -5.0f, 0.0f },
        { Type::Delay, std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& c : cases)
    {
        EffectSlotParameters p;
        p.type = c.type;
        p.mix = c.mix;
        EXPECT_FLOAT_EQ (EffectSlotProcessor::getMixTarget (p), c.target) << static_cast<int> (c.type) << " " << c.mix;
    }

    for (const auto& c : { cases[1], cases[3] })
    {
        SlotRig rig (c.type, c.mix);
        rig.runFor (48000, 0.5f);
        EXPECT_NEAR (rig.slot->getSmoothedMix(), c.target, 1.0e-4f); // a float one-pole stalls ~3e-5 short
    }
}

TEST (EffectSlotProcessor, SleepsAfterExactlyTheTailInSamples)
{
    struct Case { Type type; double rate; int tailSamples; int model = 0; float letters = 0.0f; };
    const Case cases[] {
        { Type::Delay, 48000.0, 288000 },       // 6 s
        { Type::Reverb, 44100.0, 352800 },      // 8 s
        { Type::Chorus, 48000.0, 24000 },       // 0.5 s
        { Type::Doubler, 96000.0, 48000 },
        { Type::CombModulator, 8000.0, 4000 },
        { Type::PitchShift, 48000.0, 48000 },   // 1 s
        { Type::PitchHarmony, 44100.0, 44100 },
        { Type::Distortion, 48000.0, 2400 },    // 0.05 s
        { Type::GainTrim, 44100.0, 2205 },
        { Type::Creative, 192000.0, 9600 },
        // Lo-fi algorithms that make noise of their own on silence count the input alone.
        { Type::NoiseMedia, 48000.0, 2400, 6, 50.0f },                // "Tape Noise"
        { Type::NoiseMedia, 48000.0, 2400, 7, 50.0f },                // "Vinyl / Crackle"
        { Type::CodecDigitalDegradation, 44100.0, 2205, 3, 50.0f },   // "Companded Codec"
        { Type::CodecDigitalDegradation, 44100.0, 2205, 4, 50.0f },   // "ADPCM-style Codec"
        { Type::CodecDigitalDegradation, 44100.0, 2205, 5, 50.0f },   // "Low-Bitrate Codec"
    };
    for (const auto& c : cases)
    {
        SlotRig rig (c.type, 100.0f, c.rate);
        rig.record.model = c.model;
        for (float* letter : { &rig.record.a, &rig.record.b, &rig.record.c, &rig.record.d, &rig.record.e,
                               &rig.record.f, &rig.record.g, &rig.record.h })
            *letter = c.letters;
        rig.runFor (100, 0.0f);
        rig.run (barelyAudible, -barelyAudible);
        EXPECT_EQ (rig.silentSamplesBeforeSleep (0.0f, c.tailSamples + 10), c.tailSamples) << static_cast<int> (c.type);

        // A sample at the threshold is still silence; one above it wakes the slot.
        rig.run (0.00001f, -0.00001f);
        EXPECT_TRUE (rig.slot->isAsleep());
        rig.run (0.0f, 0.0000101f);
        EXPECT_FALSE (rig.slot->isAsleep());
        EXPECT_EQ (rig.slot->getSilenceCounter(), 0);
    }
}

TEST (EffectSlotProcessor, AudibleOutputKeepsTheSlotAwake)
{
    // Echoes and reverb tails are output above the threshold while the input is silent:
    // the slot counts its tail of silence only from the last audible output.
    const double rate = 8000.0;
    {
        SlotRig delay (Type::Delay, 100.0f, rate);
        delay.record.a = 100.0f; // 1 s
        delay.run (0.5f, 0.5f);
        const int tail = static_cast<int> (6.0 * rate);
        EXPECT_NEAR (delay.silentSamplesBeforeSleep (0.0f, tail + 9000), tail + 8000, 4);
    }
    {
        SlotRig reverb (Type::Reverb, 100.0f, rate);
        reverb.runFor (2000, 0.5f);
        const int tail = static_cast<int> (8.0 * rate);
        const int before = reverb.silentSamplesBeforeSleep (0.0f, 2 * tail);
        EXPECT_GT (before, tail + 100);
        EXPECT_LT (before, 2 * tail);
    }
}

TEST (EffectSlotProcessor, LoFiSilenceRuleFollowsTheRunningAlgorithm)
{
    constexpr double rate = 8000.0;
    constexpr int tail = 400; // 0.05 s
    // "Tape Noise" hums on through the silence, yet the slot sleeps a tail after its input.
    {
        SlotRig noise (Type::NoiseMedia, 100.0f, rate);
        noise.record.b = 100.0f; // hum at −40 dB
        noise.record.f = 50.0f;
        noise.runFor (800, 0.25f);
        int audible = 0;
        int silent = 0;
        for (; silent <= tail + 10 && ! noise.slot->isAsleep(); ++silent)
        {
            const auto out = noise.run (0.0f, 0.0f);
            audible += std::abs (out.first) > 0.00001f ? 1 : 0;
        }
        EXPECT_EQ (silent - 1, tail);
        EXPECT_GT (audible, tail / 2);
    }
    // "Glitch Hold" is heard out: its replay keeps the slot awake, and it sleeps a tail
    // after the replay falls silent.
    {
        SlotRig glitch (Type::DropoutDamage, 100.0f, rate);
        glitch.record.model = 9;
        glitch.record.a = 100.0f; // clocked every 0.08 s
        glitch.record.b = 100.0f; // 250 ms segments
        glitch.record.f = 50.0f;
        glitch.record.h = 100.0f; // Trigger Mode
        glitch.runFor (2000 + 600, 0.5f); // the first segment replays the empty capture
        glitch.record.c = 100.0f;          // sixteen passes from the next one on
        glitch.runFor (60, 0.5f);
        ASSERT_TRUE (glitch.slot->getFamilyStates().loFi.glitchHold.active);
        int silent = 0;
        int lastAudible = -1;
        for (; silent < 40000 && ! glitch.slot->isAsleep(); ++silent)
        {
            const auto out = glitch.run (0.0f, 0.0f);
            if (std::abs (out.first) > 0.00001f)
                lastAudible = silent;
        }
        ASSERT_TRUE (glitch.slot->isAsleep());
        // The passes replay input until the capture's writes (0.6 s ring) come round to the
        // segment and fill it with the silence: about 0.5 s of audible replay here.
        EXPECT_GT (lastAudible, 3000);
        EXPECT_EQ (silent - 1 - lastAudible, tail + 1);
    }
}

TEST (EffectSlotProcessor, MixSmoothingRunsWhileAsleepAndWakingProcessesAtOnce)
{
    SlotRig rig (audibleMixType, 100.0f, 8000.0);
    rig.runFor (200, 0.0f);
    rig.run (barelyAudible, barelyAudible);
    ASSERT_EQ (rig.silentSamplesBeforeSleep (0.0f, 70000), 64000);
    EXPECT_EQ (rig.slot->getSmoothedMix(), 0.0f); // sleep resets the slot

    rig.runFor (1600, 0.0f); // 0.2 s asleep = 10 time constants
    EXPECT_TRUE (rig.slot->isAsleep());
    EXPECT_GT (rig.slot->getSmoothedMix(), 0.999f);

    const auto out = rig.run (0.5f, -0.5f);
    EXPECT_FALSE (rig.slot->isAsleep());
    EXPECT_TRUE (rig.slot->getFamilyStates().reverb.general.lengthsInitialised); // the kernel ran
    EXPECT_NEAR (out.first, 0.5f, 1.0e-3f);
    EXPECT_NEAR (out.second, -0.5f, 1.0e-3f);
}

TEST (EffectSlotProcessor, ASleepingSlotAtRestStillFollowsItsRecordAndInput)
{
    // Once asleep with the mix settled the slot takes a short path on silence; every change
    // that matters must still leave it.
    struct Case
    {
        const char* what;
        void (*change) (SlotRig&);
        float input;
        bool staysAsleep;
        bool mixMoves;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] {
        { "silence", [] (SlotRig&) {}, 0.0f, true, false },
        { "NaN input", [] (SlotRig&) {}, nan, true, false },
        { "lower mix", [] (SlotRig& rig) { rig.record.mix = 20.0f; }, 0.0f, true, true },
        { "type None", [] (SlotRig& rig) { rig.record.type = Type::None; }, 0.0f, true, true },
        { "audible input", [] (SlotRig&) {}, 0.5f, false, false },
    };
    for (const auto& c : cases)
    {
        SlotRig rig (audibleMixType, 100.0f, 8000.0);
        rig.runFor (200, 0.0f);
        rig.run (barelyAudible, barelyAudible);
        ASSERT_EQ (rig.silentSamplesBeforeSleep (0.0f, 70000), 64000);
        rig.runFor (4000, 0.0f); // the mix settles while asleep
        const float mixBefore = rig.slot->getSmoothedMix();
        ASSERT_GT (mixBefore, 0.999f);

        c.change (rig);
        const auto out = rig.run (c.input, c.input);
        EXPECT_EQ (rig.slot->isAsleep(), c.staysAsleep) << c.what;
        EXPECT_EQ (rig.slot->getSmoothedMix() != mixBefore, c.mixMoves) << c.what;
        EXPECT_TRUE (std::isfinite (out.first) && std::isfinite (out.second)) << c.what;
        if (c.staysAsleep)
        {
            EXPECT_EQ (out.first, std::isfinite (c.input) ? c.input : 0.0f) << c.what;
        }
    }
}

// The ways of handing a slot its blocks must sound alike to the bit: a shortcut that skips a
// sample the full path would have changed (a wake-up, a non-finite sample, a mix or rate
// that moved) shows up as a different output or state.
TEST (EffectSlotProcessor, BlockEntryPointsSoundExactlyLikePlainPerSampleCalls)
{
    enum class Input { silence, quietNoise, tone, toneWithNonFinite, silenceWithNonFinite, thresholdEdge, impulse };
    struct Segment { const char* what; Type type; float mix; double rate; Input input; int samples; bool asleepAtEnd; };
    const Segment script[] {
        { "tone",                     Type::Distortion, 100.0f, 8000.0,  Input::tone,                 600,    false },
        { "falls asleep",             Type::Distortion, 100.0f, 8000.0,  Input::silence,              6000,   true }, // and the mix settles
        { "quiet noise at rest",      Type::Distortion, 100.0f, 8000.0,  Input::quietNoise,           900,    true },
        { "one sample above",         Type::Distortion, 100.0f, 8000.0,  Input::thresholdEdge,        300,    false },
        { "asleep again",             Type::Distortion, 100.0f, 8000.0,  Input::silence,              6000,   true },
        { "non-finite at rest",       Type::Distortion, 100.0f, 8000.0,  Input::silenceWithNonFinite, 300,    true },
        { "lower mix asleep",         Type::Distortion, 20.0f,  8000.0,  Input::quietNoise,           300,    true },
        { "type None",                Type::None,       20.0f,  8000.0,  Input::silence,              3000,   true },
        { "mix 0 on a tone",          Type::Distortion, 0.0f,   8000.0,  Input::tone,                 300,    true },
        { "mix 0, non-finite",        Type::Distortion, 0.0f,   8000.0,  Input::toneWithNonFinite,    300,    true },
        { "mix up wakes",             Type::Distortion, 100.0f, 8000.0,  Input::tone,                 600,    false },
        { "asleep at another rate",   Type::Distortion, 100.0f, 16000.0, Input::silence,              12000,  true },
        { "rate back while asleep",   Type::Distortion, 100.0f, 8000.0,  Input::quietNoise,           300,    true },
        { "reverb rings out",         Type::Reverb,     100.0f, 8000.0,  Input::impulse,              130000, true },
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto inputAt = [&] (Input input, int n) -> std::pair<float, float>
    {
        const auto x = static_cast<float> (n);
        switch (input)
        {
            case Input::silence:              return { 0.0f, -0.0f };
            case Input::quietNoise:           return { 0.00001f * std::sin (0.7f * x), -0.00001f * std::cos (0.3f * x) };
            case Input::tone:                 return { 0.5f * std::sin (0.05f * x), 0.3f * std::cos (0.07f * x) };
            case Input::toneWithNonFinite:    return { n % 37 == 5 ? nan : 0.5f * std::sin (0.05f * x), n % 53 == 9 ? -inf : 0.3f };
            case Input::silenceWithNonFinite: return { n % 37 == 5 ? nan : 0.0f, n % 53 == 9 ? inf : 0.0f };
            case Input::thresholdEdge:        return { n % 7 == 0 ? -0.00001f : 0.00001f, n == 60 ? 0.0000101f : 0.0f };
            case Input::impulse:              return { n == 0 ? 0.5f : 0.0f, n == 0 ? -0.5f : 0.0f };
        }
        return {};
    };

    enum class Driver { perSample, perSampleAfterBeginBlock, wholeBlock };
    struct Rig
    {
        explicit Rig (Driver d) : driver (d) { slot->prepare (8000.0); }
        Driver driver;
        std::unique_ptr<EffectSlotProcessor> slot = std::make_unique<EffectSlotProcessor>();
        std::vector<float> left, right;
    };
    Rig rigs[] { Rig { Driver::perSample }, Rig { Driver::perSampleAfterBeginBlock }, Rig { Driver::wholeBlock } };

    juce::ScopedNoDenormals noDenormals;
    NoteActivityInfo first, later;
    first.noteStarted = true;
    const int blockSizes[] { 256, 1, 37, 64, 5, 128, 512 };
    int block = 0;
    for (const auto& segment : script)
    {
        // Centred letters: a drive that changes even the quietest signal.
        const auto record = centredRecord (segment.type, 0, segment.mix);
        for (int start = 0; start < segment.samples; ++block)
        {
            const int count = std::min (blockSizes[block % 7], segment.samples - start);
            for (auto& rig : rigs)
            {
                rig.left.resize (static_cast<std::size_t> (count));
                rig.right.resize (static_cast<std::size_t> (count));
                for (int i = 0; i < count; ++i)
                    std::tie (rig.left[static_cast<std::size_t> (i)], rig.right[static_cast<std::size_t> (i)]) = inputAt (segment.input, start + i);

                if (rig.driver == Driver::wholeBlock)
                {
                    rig.slot->processBlock (record, rig.left.data(), rig.right.data(), count, segment.rate, 120.0f, 440.0f, first, later);
                    continue;
                }
                if (rig.driver == Driver::perSampleAfterBeginBlock)
                    rig.slot->beginBlock (record, segment.rate);
                for (std::size_t i = 0; i < static_cast<std::size_t> (count); ++i)
                    rig.slot->processSample (record, rig.left[i], rig.right[i], segment.rate, 120.0f, 440.0f, i == 0 ? first : later);
            }
            for (const auto& rig : rigs)
            {
                const auto driver = static_cast<int> (rig.driver);
                ASSERT_EQ (std::memcmp (rig.left.data(), rigs[0].left.data(), sizeof (float) * rig.left.size()), 0) << segment.what << " driver " << driver;
                ASSERT_EQ (std::memcmp (rig.right.data(), rigs[0].right.data(), sizeof (float) * rig.right.size()), 0) << segment.what << " driver " << driver;
                ASSERT_EQ (rig.slot->isAsleep(), rigs[0].slot->isAsleep()) << segment.what << " driver " << driver;
                ASSERT_EQ (rig.slot->getSmoothedMix(), rigs[0].slot->getSmoothedMix()) << segment.what << " driver " << driver;
                ASSERT_EQ (rig.slot->getSilenceCounter(), rigs[0].slot->getSilenceCounter()) << segment.what << " driver " << driver;
            }
            start += count;
        }
        EXPECT_EQ (rigs[0].slot->isAsleep(), segment.asleepAtEnd) << segment.what;
    }
}

TEST (EffectSlotProcessor, NonFiniteInputNeverReachesTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Input { float l, r; };
    const Input inputs[] { { nan, 0.5f }, { 0.5f, nan }, { inf, -inf }, { -inf, 0.25f }, { nan, nan } };

    for (Type type : { Type::Reverb, Type::Delay, Type::Distortion, Type::None })
    {
        for (float mix : { 0.0f, 100.0f })
        {
            SlotRig rig (type, mix);
            rig.runFor (480, 0.25f);
            for (const auto& in : inputs)
            {
                const auto out = rig.run (in.l, in.r);
                EXPECT_TRUE (std::isfinite (out.first) && std::isfinite (out.second))
                    << static_cast<int> (type) << " mix " << mix;
            }
            const auto after = rig.run (0.25f, 0.25f);
            EXPECT_TRUE (std::isfinite (after.first) && std::isfinite (after.second));
        }
    }
}

TEST (EffectSlotProcessor, NonFiniteKernelOutputResetsTheSlotAndLeavesSilence)
{
    // Finite input whose mono sum overflows: the Reverb's combs carry infinity round until the
    // output blows up; the slot then resets and outputs silence for that sample.
    SlotRig rig (audibleMixType, 100.0f);
    rig.record.a = 0.0f;
    rig.runFor (4800, 0.5f);
    rig.run (3.0e38f, 3.0e38f);
    bool recovered = false;
    for (int n = 0; n < 4800 && ! recovered; ++n)
    {
        const auto out = rig.run (0.0f, 0.0f);
        ASSERT_TRUE (std::isfinite (out.first) && std::isfinite (out.second)) << n;
        recovered = rig.slot->getSmoothedMix() == 0.0f && out.first == 0.0f && out.second == 0.0f;
    }
    ASSERT_TRUE (recovered);

    for (int n = 0; n < 4800; ++n)
    {
        const auto next = rig.run (0.5f, 0.5f);
        ASSERT_TRUE (std::isfinite (next.first) && std::isfinite (next.second)) << n;
    }
    EXPECT_GT (rig.slot->getSmoothedMix(), 0.99f); // processing resumed, not reset every sample
}

// A slot woken right after falling asleep, or reset in place, must sound exactly like a
// freshly prepared one: the sleep resets only the families that ran, so a kernel whose reset
// misses part of its state shows up here.
TEST (EffectSlotProcessor, SleepAndResetReturnToTheFreshState)
{
    constexpr double rate = 8000.0;
    auto render = [] (SlotRig& rig)
    {
        std::vector<float> out;
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (int i = 0; i < 800; ++i)
        {
            const auto o = rig.run (noise (random), noise (random));
            out.push_back (o.first);
            out.push_back (o.second);
        }
        return out;
    };

    for (int t = 1; t <= 46; ++t)
    {
        const auto type = static_cast<Type> (t);
        // The minimum-phase EQ keeps its smoothed settings over a reset on purpose, so a woken
        // slot sounds as it did before it slept rather than as a fresh one.
        if (type == Type::ParametricEQ)
            continue;
        SlotRig fresh (type, 60.0f, rate);
        const auto expected = render (fresh);

        SlotRig slept (type, 60.0f, rate);
        render (slept);
        ASSERT_GE (slept.silentSamplesBeforeSleep (0.0f, 10 * static_cast<int> (rate)), 0) << t;
        EXPECT_EQ (render (slept), expected) << "after sleep, type " << t;

        // The Reverb's low cut keeps its memories through a reset on purpose; after a sleep
        // they have long decayed, right after a reset they have not.
        if (type == Type::Reverb)
            continue;
        SlotRig reset (type, 60.0f, rate);
        render (reset);
        reset.slot->reset (rate);
        EXPECT_EQ (render (reset), expected) << "after reset, type " << t;
    }
}

// A sleep zeroes the long buffers a slice per block; when the family runs again, what is left
// of its unmarked buffers is finished first and its marked ones read as silence behind their
// marks. A slot driven by whole blocks (slices) must sound exactly like one driven sample by
// sample (no slices), whenever it wakes and whatever type or model it wakes with.
TEST (EffectSlotProcessor, WakingBeforeTheSlicedClearEndsSoundsAsAfterAWholeClear)
{
    // A tone of `samples`, or with samples 0 silence until asleep and `blocksAsleep` blocks
    // after. `clearing`: whether the step's family still waits for zeroing as it starts (−1:
    // either), so a case shows it reaches the moment it is about.
    struct Step
    {
        Type type;
        int model;
        float letterF;
        double rate;
        int samples;
        int blocksAsleep;
        int clearing;
    };
    const auto tone = [] (Type type, int model, float f, double rate, int samples, int clearing) { return Step { type, model, f, rate, samples, 0, clearing }; };
    const auto fallAsleep = [] (Type type, int model, float f, double rate, int blocksAsleep) { return Step { type, model, f, rate, 0, blocksAsleep, -1 }; };
    constexpr float tuned = 200.0f / 3.0f; // Comb Modulator letter F at "Tuned Comb"
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] {
        { "Delay woken in the block after its sleep", { tone (Type::Delay, 0, 0, 8000.0, 900, -1), fallAsleep (Type::Delay, 0, 0, 8000.0, 0),
                                                         tone (Type::Delay, 0, 0, 8000.0, 3000, 1) } },
        { "Delay woken mid-clear", { tone (Type::Delay, 0, 0, 8000.0, 900, -1), fallAsleep (Type::Delay, 0, 0, 8000.0, 6),
                                     tone (Type::Delay, 0, 0, 8000.0, 3000, 1) } },
        { "Delay woken once cleared", { tone (Type::Delay, 0, 0, 8000.0, 900, -1), fallAsleep (Type::Delay, 0, 0, 8000.0, 40),
                                        tone (Type::Delay, 0, 0, 8000.0, 3000, 0) } },
        { "Shimmer Reverb", { tone (Type::Reverb, 3, 0, 8000.0, 900, -1), fallAsleep (Type::Reverb, 3, 0, 8000.0, 1),
                              tone (Type::Reverb, 3, 0, 8000.0, 3000, 1) } },
        { "Feedback Matrix", { tone (Type::Creative, 1, 0, 8000.0, 900, -1), fallAsleep (Type::Creative, 1, 0, 8000.0, 2),
                               tone (Type::Creative, 1, 0, 8000.0, 3000, 1) } },
        { "Tuned Resonator", { tone (Type::CombModulator, 0, tuned, 8000.0, 900, -1), fallAsleep (Type::CombModulator, 0, tuned, 8000.0, 0),
                               tone (Type::CombModulator, 0, tuned, 8000.0, 3000, 1) } },
        // The Delay's clear goes on under a Reverb, which wakes on clean lines of its own, and
        // is finished when the Delay takes over again.
        { "type changes mid-clear", { tone (Type::Delay, 0, 0, 8000.0, 900, -1), fallAsleep (Type::Delay, 0, 0, 8000.0, 1),
                                      tone (Type::Reverb, 0, 0, 8000.0, 300, 0), tone (Type::Delay, 0, 0, 8000.0, 3000, 1) } },
        // Only the Evolving Resonator's lines wait; the Granular Motion wakes the family and
        // runs while they are zeroed behind their marks, and they read as silence until then.
        { "model changes mid-clear", { tone (Type::Creative, 0, 0, 8000.0, 900, -1), fallAsleep (Type::Creative, 0, 0, 8000.0, 1),
                                       tone (Type::Creative, 3, 0, 8000.0, 640, 1), tone (Type::Creative, 0, 0, 8000.0, 2000, 0) } },
        // The second sleep, at another rate, resets every family while the Delay's clear is
        // under way.
        { "sleep at another rate mid-clear", { tone (Type::Delay, 0, 0, 8000.0, 900, -1), fallAsleep (Type::Delay, 0, 0, 8000.0, 0),
                                               tone (Type::Distortion, 0, 0, 16000.0, 200, 0), fallAsleep (Type::Distortion, 0, 0, 16000.0, 0),
                                               tone (Type::Delay, 0, 0, 16000.0, 3000, 1) } },
    };

    constexpr int blockSize = 64;
    juce::ScopedNoDenormals noDenormals;
    const NoteActivityInfo notes;
    for (const auto& c : cases)
    {
        auto sliced = std::make_unique<EffectSlotProcessor>();
        auto whole = std::make_unique<EffectSlotProcessor>();
        sliced->prepare (8000.0);
        whole->prepare (8000.0);
        int sample = 0;
        // One block through both slots; the outputs must agree to the bit.
        const auto runBlock = [&] (const EffectSlotParameters& record, double rate, bool sounding)
        {
            std::array<float, blockSize> left {}, right {};
            for (std::size_t i = 0; i < left.size(); ++i, ++sample)
                if (sounding)
                {
                    left[i] = 0.5f * std::sin (0.05f * static_cast<float> (sample));
                    right[i] = 0.3f * std::cos (0.07f * static_cast<float> (sample));
                }
            auto wholeLeft = left, wholeRight = right;
            sliced->processBlock (record, left.data(), right.data(), blockSize, rate, 120.0f, 440.0f, notes, notes);
            for (std::size_t i = 0; i < left.size(); ++i)
                whole->processSample (record, wholeLeft[i], wholeRight[i], rate, 120.0f, 440.0f, notes);
            return left == wholeLeft && right == wholeRight && sliced->isAsleep() == whole->isAsleep();
        };

        for (std::size_t s = 0; s < c.steps.size(); ++s)
        {
            const auto& step = c.steps[s];
            auto record = centredRecord (step.type, step.model, 60.0f);
            record.f = step.letterF;

            if (step.clearing >= 0)
            {
                EXPECT_EQ (sliced->hasLongBuffersToZero (step.type), step.clearing == 1) << c.what << ", step " << s;
            }
            if (step.samples == 0)
            {
                for (int blocks = 0; ! sliced->isAsleep(); ++blocks)
                {
                    ASSERT_LT (blocks, 10000) << c.what;
                    ASSERT_TRUE (runBlock (record, step.rate, false)) << c.what << ", step " << s;
                }
                for (int b = 0; b < step.blocksAsleep; ++b)
                    ASSERT_TRUE (runBlock (record, step.rate, false)) << c.what << ", step " << s;
                continue;
            }
            for (int n = 0; n < step.samples; n += blockSize)
                ASSERT_TRUE (runBlock (record, step.rate, true)) << c.what << ", step " << s << ", sample " << n;
            EXPECT_FALSE (sliced->hasLongBuffersToZero (step.type)) << c.what << ", step " << s << ": the clear never ended";
        }
    }
}

// The slices never zero more than their share of a block, and go on while the slot sleeps
// until every long buffer that ran is zero.
TEST (EffectSlotProcessor, ASleepZeroesTheLongBuffersASliceABlock)
{
    struct NonZeroCount final : LongBufferVisitor
    {
        void visit (std::uint32_t, std::vector<float>& buffer) noexcept override
        {
            count += static_cast<std::size_t> (std::count_if (buffer.begin(), buffer.end(), [] (float x) { return x != 0.0f; }));
        }
        std::size_t count = 0;
    };
    const auto nonZeroDelaySamples = [] (const EffectSlotProcessor& slot)
    {
        auto delay = slot.getFamilyStates().delay; // a copy: the visitor takes the buffers by reference
        NonZeroCount counter;
        listDelayLongBuffers (delay, counter);
        return counter.count;
    };

    constexpr int blockSize = 128;
    constexpr double rate = 8000.0;
    juce::ScopedNoDenormals noDenormals;
    SlotRig rig (Type::Delay, 100.0f, rate);
    rig.record.b = 90.0f; // long feedback: the echoes fill both lines
    std::array<float, blockSize> left {}, right {};
    for (int start = 0; ! rig.slot->isAsleep(); start += blockSize)
    {
        ASSERT_LT (start, 20 * static_cast<int> (rate));
        for (int i = 0; i < blockSize; ++i)
        {
            left[static_cast<std::size_t> (i)] = start < 4000 ? 0.5f * std::sin (0.05f * static_cast<float> (start + i)) : 0.0f;
            right[static_cast<std::size_t> (i)] = -left[static_cast<std::size_t> (i)];
        }
        rig.slot->processBlock (rig.record, left.data(), right.data(), blockSize, rate, 120.0f, 440.0f, rig.notes, rig.notes);
    }

    auto before = nonZeroDelaySamples (*rig.slot);
    ASSERT_GT (before, static_cast<std::size_t> (4 * blockSize * EffectSlotProcessor::clearSamplesPerSample))
        << "the sleep's own block zeroed more than a slice";
    int blocks = 0;
    for (; rig.slot->hasLongBuffersToZero (Type::Delay); ++blocks)
    {
        ASSERT_LT (blocks, 1000);
        left.fill (0.0f);
        right.fill (0.0f);
        rig.slot->processBlock (rig.record, left.data(), right.data(), blockSize, rate, 120.0f, 440.0f, rig.notes, rig.notes);
        const auto after = nonZeroDelaySamples (*rig.slot);
        EXPECT_LE (before - after, static_cast<std::size_t> (blockSize * EffectSlotProcessor::clearSamplesPerSample));
        before = after;
    }
    EXPECT_GT (blocks, 4);
    EXPECT_EQ (before, 0u);
    EXPECT_TRUE (rig.slot->isAsleep());
}

// A slot woken in the block after its sleep runs at once on long buffers that still hold
// their sound: they read it as silence behind their marks, so the wake block zeroes no more
// than any other block's slice (and what it writes over), and the slot sounds as one that
// only ever heard silence. Each row fills its family's buffers, then the slot switches to a
// type without long buffers and sleeps, so the buffers keep that sound until it wakes.
TEST (EffectSlotProcessor, AWokenSlotZeroesNoMoreThanASliceABlock)
{
    using List = void (*) (EffectFamilyStates&, LongBufferVisitor&);
    struct Case
    {
        Type type;
        int model;
        float letterC;
        List list;
    };
    const Case cases[] {
        { Type::Delay, 0, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listDelayLongBuffers (f.delay, v); } },
        { Type::Reverb, 0, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listReverbLongBuffers (f.reverb, v); } },
        { Type::Doubler, 0, 0.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listDoublerLongBuffers (f.doubler, v); } },
        { Type::Doubler, 0, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listDoublerLongBuffers (f.doubler, v); } },
        { Type::PitchShift, 0, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listPitchShiftLongBuffers (f.pitchShift, v); } },
        { Type::PitchShift, 2, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listPitchShiftLongBuffers (f.pitchShift, v); } },
        { Type::PitchHarmony, 0, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listPitchHarmonyLongBuffers (f.pitchHarmony, v); } },
        { Type::PitchCorrection, 1, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listPitchCorrectionLongBuffers (f.pitchCorrection, v); } },
        { Type::Octaver, 1, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listOctaverLongBuffers (f.octaver, v); } },
        { Type::DropoutDamage, 9, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listLoFiLongBuffers (f.loFi, v); } },
        { Type::StereoWidth, 1, 50.0f, [] (EffectFamilyStates& f, LongBufferVisitor& v) { listUtilityLongBuffers (f.utility, v); } },
        // Kernels that write none of their family's long buffers leave none to zero.
        { Type::Bitcrusher, 0, 50.0f, nullptr },
        { Type::CodecDigitalDegradation, 4, 50.0f, nullptr },
        { Type::Tuner, 9, 50.0f, nullptr },
        { Type::StereoWidth, 2, 50.0f, nullptr },
        { Type::Limiter, 0, 50.0f, nullptr },
    };

    // Samples behind the marks, and how many buffers there are.
    struct StaleCount final : LongBufferVisitor
    {
        void visit (std::uint32_t, std::vector<float>&) noexcept override { ADD_FAILURE() << "a long buffer without a mark"; }
        void visitMarked (std::uint32_t, std::vector<float>& buffer, std::int32_t& staleFrom) noexcept override
        {
            samples += buffer.size() - static_cast<std::size_t> (std::clamp (staleFrom, 0, static_cast<std::int32_t> (buffer.size())));
            ++buffers;
        }
        std::size_t samples = 0, buffers = 0;
    };
    const auto staleCount = [] (const EffectSlotProcessor& slot, List list)
    {
        StaleCount counter; // reads only: the lists hand out their buffers by reference
        list (const_cast<EffectFamilyStates&> (slot.getFamilyStates()), counter);
        return counter;
    };

    constexpr int blockSize = 32;
    constexpr double rate = 96000.0;
    constexpr std::size_t slice = blockSize * EffectSlotProcessor::clearSamplesPerSample;
    constexpr int tenthOfASecond = static_cast<int> (rate / 10.0) / blockSize;
    juce::ScopedNoDenormals noDenormals;
    const NoteActivityInfo notes;
    // Blocks from `firstBlock` on of a steady input.
    const auto render = [&notes] (EffectSlotProcessor& slot, const EffectSlotParameters& record, int firstBlock, int blocks, bool sounding)
    {
        std::vector<float> out;
        std::array<float, blockSize> left {}, right {};
        for (int b = firstBlock; b < firstBlock + blocks; ++b)
        {
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                const auto t = static_cast<float> (static_cast<std::size_t> (b) * left.size() + i);
                left[i] = sounding ? 0.5f * std::sin (0.031f * t) : 0.0f;
                right[i] = sounding ? 0.5f * std::sin (0.017f * t) : 0.0f;
            }
            slot.processBlock (record, left.data(), right.data(), blockSize, rate, 120.0f, 440.0f, notes, notes);
            out.insert (out.end(), left.begin(), left.end());
            out.insert (out.end(), right.begin(), right.end());
        }
        return out;
    };
    const auto makeRecord = [] (Type type, int model, float letterC)
    {
        auto record = centredRecord (type, model, 100.0f);
        record.b = 90.0f; // long Delay feedback, long Reverb decay
        record.c = letterC;
        return record;
    };
    const auto neutral = makeRecord (Type::Distortion, 0, 50.0f);
    const auto sleep = [&] (EffectSlotProcessor& slot)
    {
        for (int b = 0; b < 1000 && ! slot.isAsleep(); ++b)
            render (slot, neutral, 0, 1, false);
        return slot.isAsleep();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << static_cast<int> (c.type) << " model " << c.model << " C " << c.letterC);
        const auto record = makeRecord (c.type, c.model, c.letterC);
        auto slept = std::make_unique<EffectSlotProcessor>();
        slept->prepare (rate);
        render (*slept, record, 0, static_cast<int> (rate) / blockSize, true);
        ASSERT_TRUE (sleep (*slept));
        if (c.list == nullptr)
        {
            EXPECT_FALSE (slept->hasLongBuffersToZero (c.type));
            continue;
        }
        auto reference = std::make_unique<EffectSlotProcessor>();
        reference->prepare (rate);
        ASSERT_TRUE (sleep (*reference));

        const auto before = staleCount (*slept, c.list);
        const auto wakeBlockBound = slice + blockSize * before.buffers; // a slice, and what the block writes over
        ASSERT_GT (before.samples, wakeBlockBound);
        auto woken = render (*slept, record, 0, 1, true);
        const auto after = staleCount (*slept, c.list);
        EXPECT_LE (before.samples - after.samples, wakeBlockBound);
        EXPECT_TRUE (slept->hasLongBuffersToZero (c.type));

        // On until the slices have ended, and beyond: 0.1 s at least, after which the Reverb's
        // low cut, which keeps its memories over a sleep on purpose, has rounded them away.
        int blocks = 1;
        for (; slept->hasLongBuffersToZero (c.type) || blocks < tenthOfASecond; ++blocks)
        {
            ASSERT_LT (blocks, 4000);
            const auto more = render (*slept, record, blocks, 1, true);
            woken.insert (woken.end(), more.begin(), more.end());
        }
        EXPECT_EQ (staleCount (*slept, c.list).samples, 0u);
        const auto expected = render (*reference, record, 0, blocks, true);
        const std::ptrdiff_t compareFrom = c.type == Type::Reverb ? 2 * blockSize * tenthOfASecond * 8 / 10 : 0;
        EXPECT_TRUE (std::equal (woken.begin() + compareFrom, woken.end(), expected.begin() + compareFrom, expected.end()));
    }
}

// Every kernel choice fills its lines with sound, then the slot switches to a type without
// long buffers and falls asleep on silence. Whenever it wakes with the first choice again (in
// the block after its sleep, with the clear half done, or once it is done), it must sound
// exactly as a slot that only ever heard silence: a line listed under the wrong model, a
// kernel that runs before its family's clear is finished, or a reset that needs a line it
// cannot see leaves its trace here.
TEST (EffectSlotProcessor, SlotWokenInBlocksSoundsAsOneThatNeverHeardAnything)
{
    constexpr double rate = 8000.0;
    constexpr int blockSize = 64;
    constexpr int sleepLimit = 20 * static_cast<int> (rate);
    juce::ScopedNoDenormals noDenormals;
    const NoteActivityInfo notes;
    const auto render = [&notes] (EffectSlotProcessor& slot, const EffectSlotParameters& record, int blocks, bool sounding)
    {
        std::vector<float> out;
        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::array<float, blockSize> left {}, right {};
        for (int b = 0; b < blocks; ++b)
        {
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                left[i] = sounding ? noise (random) : 0.0f;
                right[i] = sounding ? noise (random) : 0.0f;
            }
            slot.processBlock (record, left.data(), right.data(), blockSize, rate, 120.0f, 440.0f, notes, notes);
            out.insert (out.end(), left.begin(), left.end());
            out.insert (out.end(), right.begin(), right.end());
        }
        return out;
    };
    // Sample by sample, so that a sleep falls on a block boundary of what follows.
    const auto sleepOnSilence = [&notes] (EffectSlotProcessor& slot, const EffectSlotParameters& record)
    {
        for (int n = 0; n < sleepLimit && ! slot.isAsleep(); ++n)
        {
            float left = 0.0f, right = 0.0f;
            slot.processSample (record, left, right, rate, 120.0f, 440.0f, notes);
        }
        return slot.isAsleep();
    };
    const auto makeRecord = [] (Type type, int model, float letterC, float letterF)
    {
        auto record = centredRecord (type, model, 60.0f);
        record.c = letterC;
        record.f = letterF;
        return record;
    };
    const auto neutral = makeRecord (Type::Distortion, 0, 50.0f, 50.0f);

    enum class Wake { nextBlock, midClear, cleared };
    for (const auto& c : test::effectKernelChoices)
    {
        // The EQ family keeps its smoothed settings over a sleep on purpose, and the Ring
        // Modulator its carrier phase.
        if (EffectSlotProcessor::getFamilyBit (c.type) == EffectSlotProcessor::getFamilyBit (Type::ParametricEQ)
            || c.type == Type::RingMod)
            continue;
        // The Reverb's low cut keeps its memories over a sleep on purpose: only its later
        // blocks count, once rounding has swallowed that difference, while a stale line would
        // still ring through the reverb's tail.
        const std::ptrdiff_t compareFrom = c.type == Type::Reverb ? 10 * 2 * blockSize : 0;
        const auto record = makeRecord (c.type, c.model, c.letterC, c.letterF);

        // Long enough to fill every line, the Delay's 6.5 s the longest.
        const int blocksHeard = static_cast<int> ((c.type == Type::Delay ? 7.0 : 1.0) * rate) / blockSize;

        for (const auto wake : { Wake::nextBlock, Wake::midClear, Wake::cleared })
        {
            SCOPED_TRACE (testing::Message() << "type " << static_cast<int> (c.type) << " model " << c.model << " C "
                                             << c.letterC << " F " << c.letterF << " wake " << static_cast<int> (wake));
            auto slept = std::make_unique<EffectSlotProcessor>();
            slept->prepare (rate);
            render (*slept, record, blocksHeard, true);
            ASSERT_TRUE (sleepOnSilence (*slept, neutral));
            auto reference = std::make_unique<EffectSlotProcessor>();
            reference->prepare (rate);
            ASSERT_TRUE (sleepOnSilence (*reference, neutral));

            int blocksAsleep = wake == Wake::midClear ? 2 : 0;
            render (*slept, record, blocksAsleep, false);
            for (; wake == Wake::cleared && slept->hasLongBuffersToZero (c.type); ++blocksAsleep)
            {
                ASSERT_LT (blocksAsleep, 4000);
                render (*slept, record, 1, false);
            }
            render (*reference, record, blocksAsleep, false);
            const auto woken = render (*slept, record, 30, true);
            const auto expected = render (*reference, record, 30, true);
            EXPECT_TRUE (std::equal (woken.begin() + compareFrom, woken.end(), expected.begin() + compareFrom));
        }
    }
}

TEST (EffectSlotProcessor, DelayTimeFreeAndSynced)
{
    struct Case { int sync; float a; float tempo; double seconds; };
    const Case cases[] {
        { 1, 70.0f, 120.0f, 0.5 },    // "1/4" at 120 BPM
        { 1, 100.0f, 120.0f, 2.0 },   // "1 bar"
        { 1, 0.0f, 90.0f, 60.0 / 90.0 / 6.0 }, // "1/16T"
        { 1, 70.0f, 0.0f, 60.0 },     // tempo 0 counts as 1 BPM
        { 0, 0.0f, 120.0f, 0.02 },
        { 0, 100.0f, 120.0f, 1.0 },
        { 0, 50.0f, 120.0f, 0.51 },
        { 0, -30.0f, 120.0f, 0.02 },
        { 0, 130.0f, 120.0f, 1.0 },
    };
    for (const auto& c : cases)
    {
        EffectSlotParameters p;
        p.type = Type::Delay;
        p.tempoSync = c.sync;
        p.a = c.a;
        EXPECT_NEAR (EffectSlotProcessor::getDelaySeconds (p, c.tempo), c.seconds, 1.0e-6 * c.seconds)
            << c.sync << " " << c.a << " " << c.tempo;
    }
}

TEST (EffectSlotProcessor, ReverbLowCutFollowsLetterI)
{
    struct Case { float i; float hz; };
    const Case cases[] { { 0.0f, 20.0f }, { 50.0f, 20.0f * std::sqrt (30.0f) }, { 100.0f, 600.0f },
                         { -10.0f, 20.0f }, { 180.0f, 600.0f } };
    for (const auto& c : cases)
    {
        EffectSlotParameters p;
        p.i = c.i;
        EXPECT_NEAR (EffectSlotProcessor::getReverbLowCutHz (p), c.hz, c.hz * 1.0e-5f) << c.i;
    }
}

TEST (EffectSlotProcessor, DispatchWritesTheClampedModelOrAlgorithmIntoTheFamilyState)
{
    // Read back from the family state: the word the family's kernels switch on.
    using States = EffectFamilyStates;
    struct Case { Type type; int model; float letterF; int (*word) (const States&); int expected; };
    const Case cases[] {
        { Type::Distortion, 9, 0.0f, [] (const States& s) { return s.distortion.model; }, 4 },
        { Type::Distortion, -3, 0.0f, [] (const States& s) { return s.distortion.model; }, 0 },
        { Type::Filter, 5, 0.0f, [] (const States& s) { return s.filter.model; }, 5 },
        { Type::Reverb, 12, 0.0f, [] (const States& s) { return s.reverb.model; }, 7 },
        { Type::Exciter, 3, 0.0f, [] (const States& s) { return s.exciter.model; }, 2 },
        { Type::Creative, 10, 0.0f, [] (const States& s) { return s.creative.model; }, 5 },
        { Type::ParametricEQ, 3, 0.0f, [] (const States& s) { return s.eq.algorithm; }, 1 },
        { Type::ProgramShelvingEQ, 5, 0.0f, [] (const States& s) { return s.eq.algorithm; }, 5 },
        { Type::CodecDigitalDegradation, 4, 0.0f, [] (const States& s) { return s.loFi.algorithm; }, 4 },
        { Type::NoiseMedia, 2, 0.0f, [] (const States& s) { return s.loFi.algorithm; }, 6 },
        { Type::Metering, 12, 0.0f, [] (const States& s) { return s.utility.algorithm; }, 12 },
        { Type::PhasePolarity, 2, 0.0f, [] (const States& s) { return s.utility.algorithm; }, 6 },
        // Vibrato letter F: "Tape", "BBD" and "Extreme / Warped" have kernels; "Dual" runs Classic.
        { Type::Vibrato, 0, 100.0f / 6.0f, [] (const States& s) { return s.vibrato.model; }, 1 },
        { Type::Vibrato, 0, 200.0f / 6.0f, [] (const States& s) { return s.vibrato.model; }, 2 },
        { Type::Vibrato, 0, 50.0f, [] (const States& s) { return s.vibrato.model; }, 0 },
        { Type::Vibrato, 0, 100.0f, [] (const States& s) { return s.vibrato.model; }, 3 },
        // Doppler Orbit path: 75 % is exactly 4.5 positions, which rounds away from zero.
        { Type::DopplerOrbit, 0, 75.0f, [] (const States& s) { return s.dopplerOrbit.path; }, 5 },
        { Type::DopplerOrbit, 0, 49.0f, [] (const States& s) { return s.dopplerOrbit.path; }, 3 },
        { Type::DopplerOrbit, 0, 500.0f, [] (const States& s) { return s.dopplerOrbit.path; }, 6 },
    };
    for (const auto& c : cases)
    {
        SlotRig rig (c.type, 100.0f);
        rig.record.model = c.model;
        rig.record.f = c.letterF;
        rig.run (0.5f, 0.5f);
        EXPECT_EQ (c.word (rig.slot->getFamilyStates()), c.expected)
            << static_cast<int> (c.type) << " model " << c.model << " F " << c.letterF;
    }

    SlotRig doppler (Type::DopplerOrbit, 100.0f, 44100.0);
    doppler.sampleRate = 32000.0;
    doppler.run (0.5f, 0.5f);
    EXPECT_EQ (doppler.slot->getFamilyStates().dopplerOrbit.sampleRate, 32000.0);
}

// The chain passes each slot whether the block it gets is known to be finite: only a slot at
// rest that ran its bypass may say so of its output, and one told so of its input must leave
// the block exactly as it is. A working slot that claimed it would let a later idle slot
// pass a non-finite sample on.
TEST (EffectSlotProcessor, OnlyTheBypassReportsAFiniteBlock)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    NoteActivityInfo notes;

    SlotRig idle (Type::None, 100.0f, 8000.0);
    idle.runFor (4000, 0.0f); // the mix settles at its target
    std::vector<float> left { 0.25f, nan, -inf, 0.5f }, right { inf, -0.0f, 0.125f, nan };
    EXPECT_TRUE (idle.slot->processBlock (idle.record, left.data(), right.data(), 4, 8000.0, 120.0f, 440.0f, notes, notes));
    EXPECT_EQ (left, (std::vector<float> { 0.25f, 0.0f, 0.0f, 0.5f }));
    EXPECT_EQ (right, (std::vector<float> { 0.0f, -0.0f, 0.125f, 0.0f }));

    // Told its input is finite, it has nothing to zero: the block stays as it was given.
    std::vector<float> given { 0.25f, -0.5f, 0.75f, 1.0f };
    auto otherSide = given;
    EXPECT_TRUE (idle.slot->processBlock (idle.record, given.data(), otherSide.data(), 4, 8000.0, 120.0f, 440.0f, notes, notes, true));
    EXPECT_EQ (given, (std::vector<float> { 0.25f, -0.5f, 0.75f, 1.0f }));

    SlotRig working (Type::Distortion, 100.0f, 8000.0);
    std::vector<float> tone (64), toneRight (64);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = toneRight[i] = 0.5f * std::sin (0.05f * static_cast<float> (i));
    EXPECT_FALSE (working.slot->processBlock (working.record, tone.data(), toneRight.data(), 64, 8000.0, 120.0f, 440.0f, notes,
                                              notes, true));
}

} // namespace
} // namespace zarvo
