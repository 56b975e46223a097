/*
 * Drives a whole effect slot with a noise burst followed by silence and records its output until
 * it falls asleep. The first render shows that delayed sound still comes out after the input ends
 * and before sleep. A second render on the same sleeping slot is then compared with one on a newly
 * prepared slot, which exposes any state left over from the first.
 */
#include "effects/engine/EffectSlotProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace zarvo
{
namespace
{

// At 8 kHz a vocoder frame outlasts the Pitch Correction tail: the slot must stay awake
// until the lagged wet signal is out, and once asleep wake up like a fresh slot.
TEST (SpectralPitchSlot, LaggedWetSignalOutlivesTheInputBeforeSleep)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 8000.0;
    struct Case { InstrumentEffectType type; int model; int lag; };
    // The lag is the delay in samples that each model must show, 1024 in the last row and 512 in
    // the others.
    const Case cases[] {
        { InstrumentEffectType::PitchShift, 1, 512 },
        { InstrumentEffectType::PitchShift, 3, 512 },
        { InstrumentEffectType::PitchCorrection, 2, 512 },
        { InstrumentEffectType::PitchCorrection, 3, 1024 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << static_cast<int> (c.type) << " model " << c.model);
        EffectSlotParameters record;
        record.type = c.type;
        record.model = c.model;
        record.mix = 100.0f;
        record.a = 50.0f;
        record.b = 50.0f;
        record.c = c.type == InstrumentEffectType::PitchCorrection ? 0.0f : 50.0f;
        record.i = 50.0f;
        record.p = 100.0f;
        const NoteActivityInfo notes;

        const auto render = [&] (EffectSlotProcessor& slot, int burst, std::vector<float>& out)
        {
            // Reseeding here gives every render the same burst, which the final comparison depends
            // on.
            std::mt19937 random (7);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            // Allows three seconds of silence for falling asleep. Running out returns -1, which
            // fails the later check because lastHeard is at least 0.
            for (int i = 0; i < burst + 3 * static_cast<int> (rate); ++i)
            {
                float l = i < burst ? noise (random) : 0.0f, r = l;
                slot.processSample (record, l, r, rate, 120.0f, 277.18f, notes);
                out.push_back (l);
                // Tested after the sample is stored, so the output's length also records when
                // sleep began.
                if (slot.isAsleep())
                    return i;
            }
            return -1;
        };

        auto slot = std::make_unique<EffectSlotProcessor>();
        slot->prepare (rate);
        std::vector<float> first;
        const int burst = 2000;
        const int sleptAt = render (*slot, burst, first);
        int lastHeard = 0;
        for (int i = 0; i < static_cast<int> (first.size()); ++i)
            if (std::abs (first[static_cast<std::size_t> (i)]) > 1.0e-4f)
                lastHeard = i;
        // For a lag of 512 this asks for sound at sample 2448 or later, 448 samples after the
        // burst; the 64 samples of slack allow for a quiet end.
        EXPECT_GE (lastHeard, burst + c.lag - 64) << "the wet signal a frame late is heard";
        EXPECT_GT (sleptAt, lastHeard) << "no sleep before the lagged wet signal is out";

        std::vector<float> afterSleep, fresh;
        render (*slot, burst, afterSleep);
        auto freshSlot = std::make_unique<EffectSlotProcessor>();
        freshSlot->prepare (rate);
        render (*freshSlot, burst, fresh);
        // Vector equality covers length as well as samples, so both slots must also fall asleep at
        // the same sample.
        EXPECT_EQ (afterSleep, fresh);
    }
}

} // namespace
} // namespace zarvo
