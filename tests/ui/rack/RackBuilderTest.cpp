#include "effects/presets/FactoryPresetLists.h"
#include "effects/presets/DoublerFactoryPresets.h"
#include "processor/EffectSlotOperations.h"
#include "processor/MidiLearn.h"
#include "ui/rack/RackBuilderSupport.h"
#include "ui/rack/SlotNaming.h"
#include "ui/widgets/RangeArcKnob.h"

#include "support/RenderHelper.h"
#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace zarvo
{
namespace
{
using Type = InstrumentEffectType;

constexpr int blockSize = 64;

// A processor with both trees and its editor, built headless; the slots are written through
// the parameters as the host or a preset would.
class RackBuilder : public ::testing::Test
{
protected:
    // The cards show, and take clicks, on the Effects page only.
    void SetUp() override
    {
        editor = &rig.open();
        editor->currentPage = EditorPage::effects;
    }
    void TearDown() override
    {
        rig.close();
        test::deliverPendingMessages();
    }

    SubtractiveProcessor& processor() { return *rig.processor; }
    EffectGroupList& groups() { return editor->effectGroups; }

    void setPlain (const juce::String& id, float value) { setPlainValueNotifyingHost (processor().findParameter (id), value); }
    float plain (const juce::String& id) { return processor().findRawParameterValue (id)->load(); }

    // Each slot gets its type and that type's defaults; 0 clears the slot in place.
    void setSlots (std::initializer_list<Type> types)
    {
        int slot = 0;
        for (auto type : types)
        {
            if (type == Type::None)
                setPlain (makeEffectSlotId (slot) + "Type", 0.0f);
            else
                processor().setEffectType (slot, static_cast<int> (type));
            ++slot;
        }
        for (; slot < numRackSlots; ++slot)
            setPlain (makeEffectSlotId (slot) + "Type", 0.0f);
    }

    void rebuild()
    {
        editor->rebuildEffectRack();
        test::deliverPendingMessages();
    }

    std::vector<int> slotIndexes()
    {
        std::vector<int> slots;
        for (auto& group : groups())
            slots.push_back (group->slotIndex);
        return slots;
    }

    EffectGroup& groupOfSlot (int slot)
    {
        for (auto& group : groups())
            if (group->slotIndex == slot)
                return *group;
        throw std::runtime_error ("no card for the slot");
    }

    // The letters of a card's cells after the slot prefix ("Mix", "A", ...).
    static juce::StringArray cellLetters (const EffectGroup& group)
    {
        juce::StringArray letters;
        const auto prefix = makeEffectSlotId (group.slotIndex);
        for (const auto& cell : group.cells)
            letters.add (cell.parameterId.fromFirstOccurrenceOf (prefix, false, false));
        return letters;
    }

    static void click (juce::Button& button) { test::click (button, button.getLocalBounds().getCentre().toFloat()); }

    test::EditorRig rig;
    SubtractiveEditor* editor = nullptr;
};

// Cards follow the used slots in order, each bound to its own slot; the insert buttons show
// on every card exactly while some slot is free.
TEST_F (RackBuilder, CardsFollowTheUsedSlots)
{
    const auto D = Type::Delay, C = Type::Chorus, N = Type::None, R = Type::Reverb;
    struct Case
    {
        std::initializer_list<Type> slots;
        std::vector<int> cards;
        bool insertAllowed;
    };
    const Case cases[] {
        { { N, N, N, N, N, N, N, N }, {}, true },
        { { D, N, C, N, R }, { 0, 2, 4 }, true },
        { { N, N, N, D }, { 3 }, true },
        { { D, C, R, D, C, R, D, C }, { 0, 1, 2, 3, 4, 5, 6, 7 }, false },
    };

    for (const auto& c : cases)
    {
        setSlots (c.slots);
        rebuild();
        EXPECT_EQ (slotIndexes(), c.cards);
        for (auto& group : groups())
        {
            const auto prefix = makeEffectSlotId (group->slotIndex);
            EXPECT_EQ (group->showInsertButtons, c.insertAllowed) << group->slotIndex;
            EXPECT_EQ (group->effectType, processor().getEffectSlotType (group->slotIndex));
            ASSERT_FALSE (group->cells.empty());
            EXPECT_EQ (group->cells[0].parameterId, prefix + "Mix");
            EXPECT_EQ (group->cells[1].routeId, prefix + "AMode");
        }
    }

    // The card after a gap acts on its own slot: its knob moves "effectSlot3Mix".
    setSlots ({ D, N, C });
    rebuild();
    auto& chorus = groupOfSlot (2);
    chorus.cells[0].knob->setValue (12.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("effectSlot3Mix"), 12.0f);
    EXPECT_NE (plain ("effectSlot1Mix"), 12.0f);

    // One removal in a full rack brings the insert buttons back on every card.
    setSlots ({ D, C, R, D, C, R, D, C });
    rebuild();
    click (*groups().back()->removeButton);
    test::deliverPendingMessages();
    ASSERT_EQ (groups().size(), 7u);
    for (auto& group : groups())
        EXPECT_TRUE (group->showInsertButtons);
}

// The expanded flags stay with the slot indexes through rebuilds, inserts and removals, and
// travel with an effect that its caret buttons move.
TEST_F (RackBuilder, ExpandedFlagsFollowTheSlot)
{
    setSlots ({ Type::Delay, Type::None, Type::Chorus, Type::Reverb });
    rebuild();
    groupOfSlot (0).expanded = true;

    rebuild();
    EXPECT_TRUE (groupOfSlot (0).expanded);
    EXPECT_FALSE (groupOfSlot (2).expanded);

    // The Delay moves past the empty slot; its card stays expanded on slot 2.
    click (*groupOfSlot (0).caretDownButton);
    EXPECT_EQ (processor().getEffectSlotType (2), static_cast<int> (Type::Delay));
    test::deliverPendingMessages();
    EXPECT_EQ (slotIndexes(), (std::vector<int> { 0, 2, 3 }));
    EXPECT_FALSE (groupOfSlot (0).expanded);
    EXPECT_TRUE (groupOfSlot (2).expanded);

    // And back up.
    click (*groupOfSlot (2).caretUpButton);
    test::deliverPendingMessages();
    EXPECT_TRUE (groupOfSlot (0).expanded);
    EXPECT_FALSE (groupOfSlot (2).expanded);

    // Removing the Delay packs the chain; the flag stays at slot 0, now the Chorus's.
    click (*groupOfSlot (0).removeButton);
    test::deliverPendingMessages();
    EXPECT_EQ (slotIndexes(), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (groupOfSlot (0).effectType, static_cast<int> (Type::Chorus));
    EXPECT_TRUE (groupOfSlot (0).expanded);
    EXPECT_FALSE (groupOfSlot (1).expanded);

    // An insert in front leaves the flag at slot 0 as well.
    ASSERT_TRUE (processor().insertEffect (-1, static_cast<int> (Type::Phaser)));
    rebuild();
    EXPECT_EQ (groupOfSlot (0).effectType, static_cast<int> (Type::Phaser));
    EXPECT_TRUE (groupOfSlot (0).expanded);
    EXPECT_FALSE (groupOfSlot (1).expanded);

    // Carets at the ends do nothing.
    click (*groups().front()->caretUpButton);
    click (*groups().back()->caretDownButton);
    test::deliverPendingMessages();
    EXPECT_EQ (slotIndexes(), (std::vector<int> { 0, 1, 2 }));
}

// Which of a type's parameters become knob cells, and how the cells are made.
TEST_F (RackBuilder, CellsOfEachType)
{
    struct Case
    {
        Type type;
        const char* letters;
    };
    const Case cases[] {
        { Type::Delay, "Mix A B C D G H I J K L M" },
        { Type::Tremolo, "Mix A B C D G H I J K L M N O P" },
        { Type::Chorus, "Mix A B C D E F G H" },
        { Type::Filter, "Mix A B C D E F G H I" },
        { Type::NoiseGate, "Mix A B C D E G H I" },
        { Type::ParametricEQ, "" },
        { Type::Bitcrusher, "Mix A B" },
    };

    for (const auto& c : cases)
    {
        setSlots ({ Type::None, c.type });
        rebuild();
        ASSERT_EQ (groups().size(), 1u);
        auto& group = *groups().front();
        SCOPED_TRACE (getEffectTypeNames()[static_cast<int> (c.type)]);

        EXPECT_EQ (cellLetters (group).joinIntoString (" "), c.letters);
        ASSERT_EQ (group.cellInfoButtons.size(), group.cells.size());
        for (size_t i = 0; i < group.cells.size(); ++i)
        {
            auto& cell = group.cells[i];
            EXPECT_NE (group.cellInfoButtons[i], nullptr);
            EXPECT_EQ (cell.routeId, cell.parameterId + "Mode");
            // Only the Mix badge's face switches its route (the slot's on switch).
            EXPECT_EQ (cell.badge->knobClickTogglesOn, i == 0);
            EXPECT_EQ (cell.showWithoutCaption, c.type == Type::Tremolo && cell.parameterId.endsWith ("D"));
        }

        const auto isEq = c.type == Type::ParametricEQ;
        EXPECT_EQ (group.expandButton == nullptr, isEq);
        EXPECT_EQ (group.eqDisplay != nullptr, isEq);
        for (auto& attachment : group.eqAttachments)
            EXPECT_EQ (attachment != nullptr, isEq);
        EXPECT_EQ (group.powerAttachment == nullptr, isEq);
        EXPECT_EQ (group.syncAttachment != nullptr, c.type == Type::Delay || c.type == Type::Tremolo);
        EXPECT_EQ (group.modelAttachment, nullptr) << "the model listener runs once, during the build";

        EXPECT_EQ (group.typeSelector->text, getEffectTypeCaption (static_cast<int> (c.type)));
        EXPECT_EQ (group.card->text, getEffectDisplayName (static_cast<int> (c.type)).toUpperCase());
        if (! isEq)
        {
            EXPECT_EQ (group.cells[0].caption->getText(), group.title.toUpperCase());
            EXPECT_EQ (group.expandButton->getTooltip(), "Expand/collapse effect controls");
        }
        EXPECT_EQ (group.insertBeforeButton->getTooltip(), "Insert an effect before this one");
        EXPECT_EQ (group.insertAfterButton->getTooltip(), "Insert an effect after this one");
    }
}

// Knob kinds, captions and titles that depend on the type or model.
TEST_F (RackBuilder, TypeSpecificKnobsAndTitles)
{
    setSlots ({ Type::Delay, Type::Tremolo, Type::Limiter, Type::Reverb, Type::RotarySpeaker, Type::PitchShift });
    setPlain ("effectSlot4Device", 0.0f);
    rebuild();

    // Components lie in the recipe's order, later ones above earlier ones.
    {
        auto& delay = groupOfSlot (0);
        auto& content = editor->contentComponent;
        const juce::Component* order[] {
            delay.expandButton.get(), delay.titleLabel.get(), delay.typeSelector.get(), delay.infoButton.get(),
            delay.presetSelector.get(), delay.card.get(), delay.removeButton.get(), delay.insertAfterButton.get(),
            delay.insertBeforeButton.get(), delay.caretUpButton.get(), delay.caretDownButton.get(),
            delay.cells[0].caption.get(), delay.cells[0].knob.get(), delay.cells[0].badge.get(),
            delay.cells[1].caption.get(), delay.cells.back().badge.get(), delay.cellInfoButtons[0].get(),
            delay.cellInfoButtons.back().get(),
        };
        for (size_t i = 1; i < std::size (order); ++i)
            EXPECT_LT (content.getIndexOfChildComponent (order[i - 1]), content.getIndexOfChildComponent (order[i])) << i;
    }

    const auto isToggleKnob = [] (KnobCell& cell) { return dynamic_cast<RightClickToggleSlider*> (cell.knob.get()) != nullptr; };
    EXPECT_TRUE (isToggleKnob (groupOfSlot (0).cells[1]));
    EXPECT_TRUE (isToggleKnob (groupOfSlot (1).cells[1]));
    EXPECT_FALSE (isToggleKnob (groupOfSlot (3).cells[1]));
    EXPECT_EQ (groupOfSlot (2).cells[1].knob->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_NE (groupOfSlot (3).cells[1].knob->getSliderStyle(), juce::Slider::LinearVertical);

    // The Delay's taps read the same in every model.
    juce::StringArray taps;
    for (auto i : { 8, 9, 10, 11 })
        taps.add (groupOfSlot (0).cells[(size_t) i].caption->getText());
    EXPECT_EQ (taps.joinIntoString ("|"), "TAP MIX|TAP PATTERN|TAP SPREAD|TAP DENSITY");

    auto& reverb = groupOfSlot (3);
    EXPECT_EQ (reverb.title, "Hall Reverb");
    EXPECT_EQ (reverb.typeSelector->text, "HALL REVERB");
    EXPECT_EQ (reverb.cells[0].caption->getText(), "HALL REVERB");
    EXPECT_EQ (reverb.card->text, "REVERB");

    auto& rotary = groupOfSlot (4);
    EXPECT_EQ (rotary.title, "Dual Rotary");
    EXPECT_EQ (rotary.typeSelector->text, "DUAL ROTARY");

    // Pitch Shift's intervals read in semitones, up and down.
    auto& pitch = groupOfSlot (5);
    EXPECT_EQ (pitch.cells[1].knob->getTextFromValue (50.0), "6.0");
    EXPECT_EQ (pitch.cells[2].knob->getTextFromValue (50.0), "-6.0");
}

// The PRESET selector names the factory preset the slot holds, else "CUSTOM"; the title
// label carries the same text.
TEST_F (RackBuilder, RecognisesAppliedPresets)
{
    const auto delayPresets = getCuratedFactoryPresets (Type::Delay);
    const auto pannerPresets = getFactoryPresetsForType (Type::Panner);
    ASSERT_GE (delayPresets.size(), 2u);
    ASSERT_GE (pannerPresets.size(), 3u);

    setSlots ({ Type::Delay, Type::Panner, Type::Compressor });
    applyFactoryPresetToSlot (processor(), 0, static_cast<int> (Type::Delay), delayPresets[1], "effectSlot");
    applyFactoryPresetToSlot (processor(), 1, static_cast<int> (Type::Panner), pannerPresets[2], "effectSlot");
    rebuild();
    rebuild();  // recognised after any later rebuild as well

    struct Case
    {
        int slot;
        int index;
        juce::String shown;
    };
    const Case cases[] {
        { 0, 1, delayPresets[1].name.toUpperCase() },
        { 1, 2, pannerPresets[2].name.toUpperCase() },
    };
    for (const auto& c : cases)
    {
        auto& group = groupOfSlot (c.slot);
        EXPECT_EQ (group.presetIndex, c.index);
        EXPECT_EQ (group.presetSelector->text, c.shown);
        EXPECT_EQ (group.titleLabel->getText(), c.shown);
    }

    // A knob moved by more than 0.01 makes it custom; within 0.01 it still counts.
    setPlain ("effectSlot2A", plain ("effectSlot2A") + 0.005f);
    setPlain ("effectSlot1B", plain ("effectSlot1B") + 0.5f);
    rebuild();
    EXPECT_EQ (groupOfSlot (1).presetIndex, 2);
    EXPECT_EQ (groupOfSlot (0).presetIndex, -1);
    EXPECT_EQ (groupOfSlot (0).presetSelector->text, "CUSTOM");
    EXPECT_EQ (groupOfSlot (0).titleLabel->getText(), "CUSTOM");
}

// Recognition against a list handed in: the entry's model counts, and a value that is no
// number matches nothing.
TEST_F (RackBuilder, RecognitionComparesValuesAndModel)
{
    const auto doublerPresets = getDoublerFactoryPresets (1);
    ASSERT_GE (doublerPresets.size(), 4u);
    setSlots ({ Type::Doubler });
    const auto doubler = static_cast<int> (Type::Doubler);
    applyFactoryPresetToSlot (processor(), 0, doubler, doublerPresets[3], "effectSlot");

    const SynthProcessorRef ref (processor());
    EXPECT_EQ (findRecognisedPreset (ref, "effectSlot1", doubler, doublerPresets), 3);
    EXPECT_EQ (findRecognisedPreset (ref, "effectSlot1", doubler, {}), -1);

    processor().findRawParameterValue ("effectSlot1C")->store (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (findRecognisedPreset (ref, "effectSlot1", doubler, doublerPresets), -1);

    // The same values under another model are another preset.
    const auto delay = static_cast<int> (Type::Delay);
    const auto delayPresets = getCuratedFactoryPresets (delay);
    processor().setEffectType (0, delay);
    applyFactoryPresetToSlot (processor(), 0, delay, delayPresets[0], "effectSlot");
    EXPECT_EQ (findRecognisedPreset (ref, "effectSlot1", delay, { delayPresets[0] }), 0);
    setPlain ("effectSlot1Device", plain ("effectSlot1Device") + 1.0f);
    EXPECT_EQ (findRecognisedPreset (ref, "effectSlot1", delay, { delayPresets[0] }), -1);
}

// Bad "Type" values: out of range reads clamped, NaN reads as no effect.
TEST_F (RackBuilder, TypeValuesOutsideTheList)
{
    setSlots ({ Type::Delay, Type::Delay, Type::Delay });
    auto& first = *processor().findRawParameterValue ("effectSlot1Type");
    auto& second = *processor().findRawParameterValue ("effectSlot2Type");
    auto& third = *processor().findRawParameterValue ("effectSlot3Type");
    first.store (std::numeric_limits<float>::quiet_NaN());
    second.store (1.0e9f);
    third.store (-3.0f);

    EXPECT_EQ (processor().getEffectSlotType (0), 0);
    EXPECT_EQ (processor().getEffectSlotType (1), 46);
    EXPECT_EQ (processor().getEffectSlotType (2), 0);
    EXPECT_EQ (processor().getEffectSlotType (8), 0);
    rebuild();
    EXPECT_EQ (slotIndexes(), (std::vector<int> { 1 }));
    EXPECT_EQ (groups().front()->effectType, 46);
}

// The rebuild puts the page back where it was once the caller has laid it out; the posted
// task does nothing once the editor is gone.
TEST_F (RackBuilder, ScrollPositionSurvivesTheRebuild)
{
    setSlots ({ Type::Delay, Type::Chorus });
    editor->pageViewport.setBounds (0, 0, 700, 300);
    editor->contentComponent.setSize (700, 3000);
    editor->pageViewport.setViewPosition (0, 500);

    editor->rebuildEffectRack();
    editor->pageViewport.setViewPosition (0, 0);  // as a layout that shrinks the page first
    test::deliverPendingMessages();
    EXPECT_EQ (editor->pageViewport.getViewPosition(), juce::Point<int> (0, 500));

    const auto restore = captureRackScrollRestore (*editor, { 0, 100 });
    editor->rebuildEffectRack();
    rig.close();
    restore();
    test::deliverPendingMessages();
}

// A card's own close button removes its effect; the button outlives its click and the old
// cards go with the posted task. Also run under the address sanitizer.
using RackCardRemoval = RackBuilder;

TEST_F (RackCardRemoval, CloseButtonRemovesItsOwnCard)
{
    setSlots ({ Type::Delay, Type::Reverb, Type::Chorus });
    rebuild();

    juce::Component::SafePointer<juce::Button> closeButton (groupOfSlot (1).removeButton.get());
    click (*closeButton);
    EXPECT_NE (closeButton, nullptr) << "still alive after its click";
    EXPECT_FALSE (closeButton->isVisible());
    EXPECT_EQ (slotIndexes(), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (groupOfSlot (1).effectType, static_cast<int> (Type::Chorus));

    test::deliverPendingMessages();
    EXPECT_EQ (closeButton, nullptr);

    // Removing the last card leaves an empty rack; closing the editor with cards pending
    // deletion is safe.
    click (*groupOfSlot (1).removeButton);
    click (*groupOfSlot (0).removeButton);
    EXPECT_TRUE (groups().empty());
    rig.close();
    test::deliverPendingMessages();
}

// "effectsEnabled" colours the rack; there is no other effect chain to go back to.
TEST_F (RackBuilder, EffectsSwitchAndRackSelection)
{
    setSlots ({ Type::Delay });
    rebuild();

    auto* enabled = processor().getParameterTree().getParameter ("effectsEnabled");
    ASSERT_NE (enabled, nullptr);
    editor->attachEffectsEnabled();
    ASSERT_NE (editor->effectsEnabledAttachment, nullptr);

    enabled->setValueNotifyingHost (0.0f);
    auto& mix = *groups().front()->cells[0].knob;
    EXPECT_EQ (mix.findColour (juce::Slider::thumbColourId), juce::Colour (getGreyPalette()[1]));
    enabled->setValueNotifyingHost (1.0f);
    EXPECT_EQ (mix.findColour (juce::Slider::thumbColourId), editor->accent.knobBase);

    // One effect chain only: nothing to reset.
    editor->resetRackSelection();
    EXPECT_EQ (groups().size(), 1u);
    EXPECT_TRUE (processor().getEffectChainNames().isEmpty());
}

// Eight cards alive and the message thread rebuilding, removing, moving and applying presets
// while the audio thread renders and a learned controller moves "MixModeOn", "E" and an EQ
// band: the blocks allocate nothing.
TEST_F (RackBuilder, AudioThreadAllocatesNothing)
{
    const std::initializer_list<Type> rack { Type::Delay, Type::Reverb, Type::Chorus, Type::Tremolo,
                                             Type::Filter, Type::ParametricEQ, Type::GraphicEQ, Type::Compressor };
    setSlots (rack);
    rebuild();
    processor().setRateAndBufferSizeDetails (48000.0, blockSize);
    processor().prepareToPlay (48000.0, blockSize);

    const std::pair<const char*, int> learned[] { { "effectSlot4MixModeOn", 20 }, { "effectSlot4E", 21 }, { "effectSlot6C", 22 } };
    for (const auto& [id, controller] : learned)
    {
        auto* row = assignMidiLearnSlot (processor(), id, {});
        ASSERT_NE (row, nullptr);
        row->cc.store (controller);
    }

    const auto delayPresets = getCuratedFactoryPresets (Type::Delay);
    const std::function<void()> edits[] {
        [&] { editor->rebuildEffectRack(); },
        [&] { click (*groupOfSlot (7).removeButton); },
        [&] { processor().setEffectType (7, static_cast<int> (Type::Compressor)); editor->rebuildEffectRack(); },
        [&] { click (*groupOfSlot (0).caretDownButton); },
        [&] { applyFactoryPresetToSlot (processor(), 1, static_cast<int> (Type::Delay), delayPresets[2], "effectSlot"); },
        [&] { editor->rebuildEffectRack(); },
    };

    const auto pass = [&] (bool guarded)
    {
        int step = 0;
        for (const auto& edit : edits)
        {
            juce::MidiBuffer midi;
            for (int i = 0; i < 4; ++i)
                for (const auto& [id, controller] : learned)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, (step * 40 + i * 70) % 128), i * 8);

            // A post into an empty message queue allocates in JUCE 7.0.5 on Linux (the queue
            // frees its storage whenever it drains), which is the framework's and not the
            // rack's: the queue is kept holding messages until the blocks are done.
            for (int i = 0; i < 64; ++i)
                juce::MessageManager::callAsync ([] {});

            std::thread audio ([&]
                               {
                                   test::RenderOptions options;
                                   options.prepare = false;
                                   options.blockSize = blockSize;
                                   options.guardAllocations = guarded;
                                   test::render (processor(), 4 * blockSize, midi, options);
                               });
            edit();
            audio.join();
            test::deliverPendingMessages();
            ++step;
        }
    };

    pass (false);
    pass (true);
    EXPECT_EQ (groups().size(), 8u);
}

// The picture of three cards: a collapsed Delay, an expanded Chorus and a Parametric EQ.
TEST_F (RackBuilder, ThreeCardsPicture)
{
    auto& content = editor->contentComponent;
    for (auto* child : content.getChildren())
        child->setVisible (false);

    setSlots ({ Type::Delay, Type::Chorus, Type::ParametricEQ });
    rebuild();
    groupOfSlot (1).expanded = true;

    CardList cards;
    const auto bottom = layoutEffectGroups (groups(), 0, 698, cards);
    content.setSize (726, bottom);

    const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
    test::keepSnapshot (image, "rack-three-cards");
    EXPECT_TRUE (test::matchesReference (image, "ui/rack/reference/rack-three-cards"));
}

} // namespace
} // namespace zarvo
