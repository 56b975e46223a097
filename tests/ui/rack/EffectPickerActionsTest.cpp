#include "effects/presets/FactoryPresetLists.h"
#include "processor/EffectSlotOperations.h"
#include "processor/SubtractiveProcessor.h"
#include "ui/rack/EffectPickerActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
namespace effectPickerActionsTest
{
using Type = InstrumentEffectType;

const auto D = Type::Delay, C = Type::Chorus, R = Type::Reverb, P = Type::Phaser, N = Type::None;

// Counts every parameter change either tree reports: a refused pick must write nothing.
struct WriteCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++writes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int writes = 0;
};

class PickerActions : public ::testing::Test
{
protected:
    juce::RangedAudioParameter* parameter (int slot, const juce::String& suffix)
    {
        return processor.findParameter (makeSlotParameterPrefix (slot, "effectSlot") + suffix);
    }

    float plain (int slot, const juce::String& suffix)
    {
        auto* p = parameter (slot, suffix);
        return p->convertFrom0to1 (p->getValue());
    }

    // Each listed slot gets its type and defaults; None leaves a gap; the rest are cleared.
    void setSlots (std::initializer_list<Type> types)
    {
        for (int slot = 0; slot < 8; ++slot)
            setPlainValueNotifyingHost (parameter (slot, "Type"), 0.0f);
        int slot = 0;
        for (auto type : types)
        {
            if (type != Type::None)
                processor.setEffectType (slot, static_cast<int> (type));
            ++slot;
        }
    }

    std::vector<Type> chain()
    {
        std::vector<Type> types;
        for (int slot = 0; slot < 8; ++slot)
            if (const auto type = processor.getEffectSlotType (slot); type != 0)
                types.push_back (static_cast<Type> (type));
        return types;
    }

    // Runs the action with a counter on both trees and returns how many writes it made.
    template <typename Action>
    int countWrites (Action&& action)
    {
        WriteCounter counter;
        processor.addListener (&counter);
        processor.getInternalParameterProcessor().addListener (&counter);
        action();
        processor.removeListener (&counter);
        processor.getInternalParameterProcessor().removeListener (&counter);
        return counter.writes;
    }

    SubtractiveProcessor processor;
    SynthProcessorRef slots { processor };
};

// Before a card means after the slot in front of it, after means right behind it; gaps are
// packed first, so the new effect lands next to the card's effect wherever the card sat.
TEST_F (PickerActions, InsertLandsNextToTheCard)
{
    struct Case
    {
        std::initializer_list<Type> slots;
        int card;
        bool before;
        std::vector<Type> chain;
    };
    const Case cases[] {
        { { D, C, R }, 0, true, { P, D, C, R } },
        { { D, C, R }, 0, false, { D, P, C, R } },
        { { D, C, R }, 2, true, { D, C, P, R } },
        { { D, C, R }, 2, false, { D, C, R, P } },
        { { D, N, C, N, R }, 2, true, { D, P, C, R } },
        { { D, N, C, N, R }, 4, false, { D, C, R, P } },
        { { N, N, D }, 2, true, { P, D } },
        { { D, C, R, D, C, R, D }, 6, false, { D, C, R, D, C, R, D, P } },
    };

    for (const auto& c : cases)
    {
        setSlots (c.slots);
        EXPECT_TRUE (insertEffectAtCard (slots, c.card, c.before, P, nullptr)) << c.card << c.before;
        EXPECT_EQ (chain(), c.chain) << c.card << c.before;
    }
}

// A full chain or a type the processor does not take: no write at all, on either tree.
TEST_F (PickerActions, RefusedInsertWritesNothing)
{
    const auto preset = getCuratedFactoryPresets (C).front();
    struct Case
    {
        std::initializer_list<Type> slots;
        int card;
        Type type;
    };
    const Case cases[] {
        { { D, C, R, D, C, R, D, C }, 0, P },
        { { D, C, R, D, C, R, D, C }, 7, P },
        { { D, C }, 1, N },
        { { D, C }, 1, static_cast<Type> (numEffectTypeValues) },
    };

    for (const auto& c : cases)
    {
        setSlots (c.slots);
        const auto before = chain();
        for (const auto* picked : { static_cast<const EffectFactoryPreset*> (nullptr), &preset })
            for (const auto side : { true, false })
            {
                bool inserted = true;
                EXPECT_EQ (countWrites ([&] { inserted = insertEffectAtCard (slots, c.card, side, c.type, picked); }), 0);
                EXPECT_FALSE (inserted);
            }
        EXPECT_EQ (chain(), before);
    }
}

// The preset goes into the slot the insert made, which the packing moved away from the card's
// own index: Mix, model and A..P end as the (already completed) entry says.
TEST_F (PickerActions, PresetFillsTheNewSlot)
{
    const auto presets = getCuratedFactoryPresets (C);
    ASSERT_GE (presets.size(), 2u);
    const auto& preset = presets[1];
    ASSERT_EQ (preset.values.size(), 17u);

    setSlots ({ N, D, N, R });
    ASSERT_TRUE (insertEffectAtCard (slots, 3, false, C, &preset));
    EXPECT_EQ (chain(), (std::vector<Type> { D, R, C }));

    constexpr int newSlot = 2;
    EXPECT_EQ (processor.getEffectSlotType (newSlot), static_cast<int> (C));
    EXPECT_FLOAT_EQ (plain (newSlot, "Device"), static_cast<float> (preset.model));
    EXPECT_FLOAT_EQ (plain (newSlot, "MixModeOn"), 1.0f);
    for (const auto& pair : preset.values)
    {
        auto* p = parameter (newSlot, pair.key);
        EXPECT_NEAR (plain (newSlot, pair.key), p->convertFrom0to1 (p->convertTo0to1 (pair.value)), 1.0e-3f) << pair.key;
    }
}

// The type selector's action: the slot itself takes the type, then the preset.
TEST_F (PickerActions, ReplaceKeepsTheSlot)
{
    const auto preset = getCuratedFactoryPresets (R).back();
    setSlots ({ D, C });
    ASSERT_TRUE (replaceSlotEffect (slots, 1, R, &preset));
    EXPECT_EQ (chain(), (std::vector<Type> { D, R }));
    EXPECT_FLOAT_EQ (plain (1, "Device"), static_cast<float> (completeFactoryPreset (R, preset).model));

    EXPECT_EQ (countWrites ([&] { EXPECT_FALSE (replaceSlotEffect (slots, 1, N, &preset)); }), 0);
    EXPECT_EQ (countWrites ([&] { EXPECT_FALSE (replaceSlotEffect (slots, 8, D, nullptr)); }), 0);
}

// The callbacks act only while the editor exists, refresh only after a change, and hand the
// preset through; the filter offers the curated types until the editor goes.
TEST (PickerCallbacks, FollowTheEditorAndTheOutcome)
{
    struct Call
    {
        Type type;
        bool withPreset;
    };
    std::vector<Call> applied;
    bool accept = true;
    int refreshes = 0;

    auto editor = std::make_unique<juce::Component>();
    const auto callbacks = makeEffectPickerCallbacks (
        *editor,
        [&] (Type type, const EffectFactoryPreset* preset)
        {
            applied.push_back ({ type, preset != nullptr });
            return accept;
        },
        [&] { ++refreshes; });

    const auto preset = getCuratedFactoryPresets (D).front();
    callbacks.typePicked (D);
    callbacks.presetPicked (C, preset);
    accept = false;
    callbacks.typePicked (R);
    ASSERT_EQ (applied.size(), 3u);
    EXPECT_FALSE (applied[0].withPreset);
    EXPECT_TRUE (applied[1].withPreset);
    EXPECT_EQ (applied[1].type, C);
    EXPECT_EQ (refreshes, 2);

    EXPECT_TRUE (callbacks.typeFilter (Type::RotarySpeaker));
    EXPECT_FALSE (callbacks.typeFilter (Type::PitchShift));

    editor.reset();
    accept = true;
    callbacks.typePicked (D);
    callbacks.presetPicked (D, preset);
    EXPECT_EQ (applied.size(), 3u);
    EXPECT_EQ (refreshes, 2);
    EXPECT_FALSE (callbacks.typeFilter (Type::Delay));
}

} // namespace effectPickerActionsTest
} // namespace
} // namespace zarvo
