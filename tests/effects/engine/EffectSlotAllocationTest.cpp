#include "effects/engine/EffectSlotProcessor.h"

#include "effects/engine/EffectKernelChoices.h"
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

// Every type once, plus the models and letter choices that run a kernel of their own.
const auto& allocationCases = test::effectKernelChoices;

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
