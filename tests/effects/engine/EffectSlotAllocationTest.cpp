#include "effects/engine/EffectSlotProcessor.h"

#include "support/AllocationGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace zarvo
{
namespace
{

using Type = InstrumentEffectType;

struct AllocationCase
{
    Type type;
    int model;
    float letterC; // Doubler kernel choice
    float letterF; // Vibrato, Frequency Shifter, Comb Modulator and Doppler Orbit choices
};

// Every type once, plus the models and letter choices that run a kernel of their own. Kernel
// work adds its rows here.
const AllocationCase allocationCases[] {
    { Type::Delay, 0, 0, 0 },          { Type::Reverb, 0, 0, 0 },         { Type::Reverb, 2, 0, 0 },
    { Type::Reverb, 3, 0, 0 },         { Type::Phaser, 0, 0, 0 },         { Type::Flanger, 0, 0, 0 },
    { Type::Chorus, 0, 0, 0 },         { Type::Doubler, 0, 0, 0 },        { Type::Doubler, 0, 100.0f / 3.0f, 0 },
    { Type::Doubler, 0, 50, 0 },       { Type::RotarySpeaker, 0, 0, 0 },  { Type::Tremolo, 0, 0, 0 },
    { Type::RingMod, 0, 0, 0 },        { Type::PitchShift, 1, 0, 0 },     { Type::Compressor, 0, 0, 0 },
    { Type::Distortion, 4, 0, 0 },     { Type::Filter, 5, 0, 0 },         { Type::ParametricEQ, 1, 0, 0 },
    { Type::NoiseGate, 3, 0, 0 },      { Type::Limiter, 0, 0, 0 },        { Type::Limiter, 1, 0, 0 },
    { Type::Bitcrusher, 0, 0, 0 },     { Type::StereoWidth, 2, 0, 0 },    { Type::Vibrato, 0, 0, 100 },
    { Type::FrequencyShifter, 0, 0, 0 }, { Type::FrequencyShifter, 1, 0, 0 }, { Type::Scanner, 0, 0, 0 },
    { Type::DopplerOrbit, 0, 0, 50 },  { Type::PhaseModulator, 0, 0, 0 }, { Type::CombModulator, 0, 0, 0 },
    { Type::CombModulator, 1, 0, 200.0f / 3.0f }, { Type::PitchHarmony, 0, 0, 0 }, { Type::PitchHarmony, 2, 0, 0 },
    { Type::Octaver, 1, 0, 0 },        { Type::Octaver, 2, 0, 0 },        { Type::Saturation, 3, 0, 0 },
    { Type::AmpPreamp, 2, 0, 0 },      { Type::Exciter, 1, 0, 0 },        { Type::GraphicEQ, 0, 0, 0 },
    { Type::DynamicEQ, 0, 0, 0 },      { Type::ProgramShelvingEQ, 5, 0, 0 }, { Type::TiltEQ, 0, 0, 0 },
    { Type::ToneStack, 0, 0, 0 },      { Type::SampleRateReduction, 2, 0, 0 }, { Type::CodecDigitalDegradation, 5, 0, 0 },
    { Type::NoiseMedia, 7, 0, 0 },     { Type::DropoutDamage, 9, 0, 0 },  { Type::GainTrim, 0, 0, 0 },
    { Type::StereoMono, 0, 0, 0 },     { Type::PhasePolarity, 7, 0, 0 },  { Type::Tuner, 0, 0, 0 },
    { Type::Metering, 11, 0, 0 },      { Type::Panner, 0, 0, 0 },         { Type::PitchCorrection, 0, 0, 0 },
    { Type::PitchCorrection, 2, 0, 0 }, { Type::PitchCorrection, 3, 0, 0 }, { Type::Creative, 5, 0, 0 },
    { Type::PitchHarmony, 1, 0, 0 },   { Type::PitchHarmony, 3, 0, 0 },   { Type::Octaver, 0, 0, 0 },
    { Type::Octaver, 3, 0, 0 },
    { Type::Delay, 3, 0, 0 },          { Type::Delay, 6, 0, 0 },          { Type::Reverb, 1, 0, 0 },
    { Type::Reverb, 4, 0, 0 },         { Type::Reverb, 5, 0, 0 },         { Type::Reverb, 6, 0, 0 },
    { Type::Reverb, 7, 0, 0 },
    { Type::ParametricEQ, 0, 0, 0 },   { Type::ProgramShelvingEQ, 4, 0, 0 },
    { Type::SampleRateReduction, 0, 0, 0 }, { Type::CodecDigitalDegradation, 0, 0, 0 }, { Type::CodecDigitalDegradation, 4, 0, 0 },
    { Type::NoiseMedia, 0, 0, 0 },     { Type::DropoutDamage, 0, 0, 0 },
    { Type::Vibrato, 0, 0, 0 },        { Type::Vibrato, 0, 0, 100.0f / 6.0f }, { Type::Vibrato, 0, 0, 200.0f / 6.0f },
    { Type::DopplerOrbit, 0, 0, 0 },   { Type::DopplerOrbit, 0, 0, 100.0f / 6.0f }, { Type::DopplerOrbit, 0, 0, 200.0f / 6.0f },
    { Type::DopplerOrbit, 0, 0, 400.0f / 6.0f }, { Type::DopplerOrbit, 0, 0, 500.0f / 6.0f }, { Type::DopplerOrbit, 0, 0, 100 },
    { Type::NoiseGate, 0, 0, 0 },      { Type::NoiseGate, 1, 0, 0 },      { Type::NoiseGate, 2, 0, 0 },
    { Type::NoiseGate, 4, 0, 0 },      { Type::Limiter, 2, 0, 0 },        { Type::Limiter, 3, 0, 0 },
    { Type::Limiter, 4, 0, 0 },        { Type::StereoWidth, 0, 0, 0 },    { Type::StereoWidth, 1, 0, 0 },
    { Type::StereoWidth, 3, 0, 0 },    { Type::PhasePolarity, 6, 0, 0 },  { Type::PhasePolarity, 8, 0, 0 },
    { Type::Metering, 10, 0, 0 },      { Type::Metering, 12, 0, 0 },
    { Type::PitchShift, 0, 0, 0 },     { Type::PitchShift, 2, 0, 0 },     { Type::PitchShift, 3, 0, 0 },
    { Type::PitchCorrection, 1, 0, 0 },
    { Type::Creative, 0, 0, 70 },      { Type::Creative, 1, 0, 70 },      { Type::Creative, 2, 0, 70 },
    { Type::Creative, 3, 0, 70 },      { Type::Creative, 4, 0, 70 },
    { Type::Distortion, 0, 0, 0 },     { Type::Distortion, 1, 0, 0 },     { Type::Distortion, 2, 0, 0 },
    { Type::Distortion, 3, 0, 0 },     { Type::Saturation, 0, 0, 0 },     { Type::Saturation, 1, 0, 0 },
    { Type::Saturation, 2, 0, 0 },     { Type::AmpPreamp, 0, 0, 0 },      { Type::AmpPreamp, 1, 0, 0 },
    { Type::AmpPreamp, 3, 0, 0 },      { Type::Exciter, 0, 0, 0 },        { Type::Exciter, 2, 0, 0 },
    { Type::Filter, 0, 0, 0 },         { Type::Filter, 1, 0, 0 },         { Type::Filter, 2, 0, 0 },
    { Type::Filter, 3, 0, 0 },         { Type::Filter, 4, 0, 0 },
};

// Awake, going to sleep, asleep, waking, a sleep at another rate than the last prepare, and
// the in-place recovery reset: none of it may touch the heap.
TEST (EffectSlotAllocation, ProcessingSleepingAndResettingNeverAllocate)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 8000.0;
    const NoteActivityInfo notes;

    for (const auto& c : allocationCases)
    {
        SCOPED_TRACE (testing::Message() << "type " << static_cast<int> (c.type) << " model " << c.model);
        auto slot = std::make_unique<EffectSlotProcessor>();
        slot->prepare (rate);

        EffectSlotParameters record;
        record.type = c.type;
        record.model = c.model;
        record.mix = 60.0f;
        record.c = c.letterC;
        record.f = c.letterF;
        record.p = 100.0f;
        for (float* letter : { &record.a, &record.b, &record.d, &record.e })
            *letter = 50.0f;

        const int tail = static_cast<int> (EffectSlotProcessor::getTailSeconds (c.type) * rate);
        auto render = [&] (int samples, float level, double sampleRate)
        {
            for (int i = 0; i < samples; ++i)
            {
                float l = level * std::sin (0.05f * static_cast<float> (i));
                float r = -l;
                slot->processSample (record, l, r, sampleRate, 120.0f, 220.0f, notes);
            }
        };
        // Silence in whole blocks, which also zero the long buffers a sleep left, a slice per block.
        auto renderSilentBlocks = [&] (int samples)
        {
            std::array<float, 64> left {}, right {};
            for (int start = 0; start < samples; start += 64)
            {
                left.fill (0.0f);
                right.fill (0.0f);
                slot->processBlock (record, left.data(), right.data(), 64, rate, 120.0f, 220.0f, notes, notes);
            }
        };

        zarvo::test::AllocationGuard guard;
        render (2000, 0.5f, rate);
        renderSilentBlocks (tail * 4 + 10); // long enough for ringing kernels to die out
        renderSilentBlocks (320);
        render (500, 0.0f, rate);
        render (500, 0.5f, rate);
        render (tail * 4 + 10, 0.0f, 11025.0); // the sleep resets every family at the new rate
        render (500, 0.5f, rate);

        const float nan = std::numeric_limits<float>::quiet_NaN();
        float l = nan, r = std::numeric_limits<float>::infinity();
        slot->processSample (record, l, r, rate, 120.0f, 220.0f, notes);
        slot->reset (rate);
        render (200, 0.5f, rate);
        EXPECT_EQ (guard.count(), 0u);
    }
}

} // namespace
} // namespace zarvo
