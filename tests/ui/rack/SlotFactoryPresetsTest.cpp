/*
 * Checks how a rack slot finds, steps through and applies its factory presets, from ids and
 * captions up to clicks on a card. The fixture tests set a slot's type through the processor, act
 * through the editor or a card, and read the outcome back from the card and the slot's parameters.
 * Index arithmetic, captions and the menu builder are checked directly, without a click. Slots
 * count from zero in calls but from one in parameter ids, so slot 1 is "effectSlot2" throughout.
 */
#include "ui/rack/SlotFactoryPresets.h"

#include "effects/catalogue/EffectFamilies.h"
#include "effects/presets/DoublerFactoryPresets.h"
#include "effects/presets/EqFactoryPresets.h"
#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/FactoryPresetLists.h"
#include "effects/presets/LoFiFactoryPresets.h"
#include "effects/presets/PitchShiftFactoryPresets.h"
#include "effects/presets/UtilityFactoryPresets.h"
#include "processor/EffectSlotOperations.h"
#include "ui/rack/EffectModelReader.h"
#include "ui/rack/RackBuilderSupport.h"
#include "ui/rack/SlotNaming.h"

#include "support/RenderHelper.h"
#include "ui/rack/SlotRackFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace zarvo
{
namespace
{
using Type = InstrumentEffectType;

class SlotPresets : public test::SlotRackFixture
{
protected:
    // Keeps only the names, in list order, so that whole lists compare in one EXPECT_EQ. Presets
    // that share a name but differ in their values look equal here.
    static std::vector<juce::String> names (const std::vector<EffectFactoryPreset>& presets)
    {
        std::vector<juce::String> result;
        for (const auto& preset : presets)
            result.push_back (preset.name);
        return result;
    }
};

TEST (SlotNaming, IdsAndTypeCaptions)
{
    EXPECT_EQ (makeEffectSlotId (7), "effectSlot8");
    EXPECT_EQ (makeEffectSlotId (0), "effectSlot1");

    // Type 0 has a caption of its own, "NONE", while 47 and -1 give an empty string instead of
    // failing.
    const std::pair<int, const char*> captions[] {
        { 7, "DUAL ROTARY" }, { 23, "PHASE MOD" }, { 24, "COMB MOD" }, { 1, "DELAY" }, { 0, "NONE" }, { 47, "" }, { -1, "" },
    };
    for (const auto& [type, caption] : captions)
        EXPECT_EQ (getEffectTypeCaption (type), caption) << type;
}

TEST_F (SlotPresets, SourceFollowsTypeAndModel)
{
    const SynthProcessorRef ref (processor());
    const EffectModelReader models (ref);
    // Goes through the editor, so each check covers its choice of list and not only the list
    // functions.
    const auto offered = [this] (int type) { return names (editor->getSlotFactoryPresets (0, type)); };
    // The value goes straight into the raw parameter, which lets a NaN through as it is. It is
    // stored after the type is set, because setting a type also brings in that type's defaults and
    // could overwrite it.
    const auto setType = [this] (Type type, const char* suffix = nullptr, float stored = 0.0f)
    {
        processor().setEffectType (0, static_cast<int> (type));
        if (suffix != nullptr)
            processor().findRawParameterValue (juce::String ("effectSlot1") + suffix)->store (stored);
    };

    // Curated types keep their list whatever the model.
    for (const float device : { 0.0f, 3.0f })
    {
        setType (Type::Delay, "Device", device);
        EXPECT_EQ (offered (1), (std::vector<juce::String> { "Delay", "Ping Pong", "Multi Tap", "Pitch Shift" }));
    }
    setType (Type::Reverb);
    const auto reverb = offered (2);
    // The size is asserted before the list is indexed. Entries 0, 10 and 20 must open the Hall,
    // Spring and Shimmer groups.
    ASSERT_EQ (reverb.size(), 30u);
    EXPECT_TRUE (reverb[0].startsWith ("Hall / "));
    EXPECT_TRUE (reverb[10].startsWith ("Spring / "));
    EXPECT_TRUE (reverb[20].startsWith ("Shimmer / "));

    // Model types follow the slot's model as the getters read it; a NaN reads as model 0.
    std::vector<std::vector<juce::String>> doublerLists;
    // The Doubler's model comes from letter C, not from Device. Each pass compares the offered
    // names with the list of whatever model the reader reports.
    for (const float letter : { 0.0f, 50.0f })
    {
        setType (Type::Doubler, "C", letter);
        doublerLists.push_back (offered (6));
        EXPECT_EQ (doublerLists.back(), names (getDoublerFactoryPresets (models.getDoublerDevice (0))));
    }
    // C is still 50 here, so the model must have left 0. Together with the unequal lists this
    // shows that the offer really moved; a fixed model would pass the loop above.
    EXPECT_NE (models.getDoublerDevice (0), 0);
    EXPECT_NE (doublerLists[0], doublerLists[1]);
    setType (Type::PitchShift, "Device", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (offered (10), names (getPitchShiftFactoryPresets (0)));

    // Families follow the algorithm of the stored Device.
    setType (Type::ParametricEQ);
    EXPECT_EQ (offered (14), names (getEqFactoryPresets (models.getSlotEqAlgorithm (0, 14))));
    setType (Type::NoiseMedia);
    EXPECT_EQ (offered (37), names (getLoFiFactoryPresets (models.getSlotLoFiAlgorithm (0, 37))));
    // Two empty lists would also compare equal, so the list must be shown to hold something.
    EXPECT_FALSE (offered (37).empty());
    setType (Type::GainTrim);
    EXPECT_EQ (offered (39), names (getUtilityFactoryPresets (models.getSlotUtilityAlgorithm (0, 39))));
    EXPECT_FALSE (offered (39).empty());

    struct Size
    {
        int type;
        size_t count;
    };
    const Size sizes[] { { 42, 0 }, { 43, 0 }, { 44, 10 }, { 0, 0 }, { 47, 0 }, { -1, 0 }, { 1000, 0 } };
    for (const auto& row : sizes)
    {
        // Zero, negative numbers and those from numEffectTypeValues up are never written to the
        // slot. They are only passed to the query, while the slot keeps the type of an earlier
        // row.
        if (row.type > 0 && row.type < numEffectTypeValues)
            setType (static_cast<Type> (row.type));
        EXPECT_EQ (offered (row.type).size(), row.count) << "type " << row.type;
    }
}

TEST_F (SlotPresets, IndexWrapsBothWays)
{
    struct Row
    {
        int index, count, expected;
    };
    // In C++ -5 % 4 is -1, so a plain remainder would leave a negative index; adding the count
    // gives 3. The smallest int is a multiple of 4 and must give 0 without being negated, which
    // would overflow. A count of 0 has no valid index and gives -1.
    const Row rows[] { { 0, 4, 0 }, { -1, 4, 3 }, { 4, 4, 0 }, { -5, 4, 3 }, { 9, 4, 1 }, { -9, 4, 3 },
                       { std::numeric_limits<int>::min(), 4, 0 }, { 3, 0, -1 }, { 0, 1, 0 } };
    for (const auto& row : rows)
        EXPECT_EQ (wrapPresetIndex (row.index, row.count), row.expected) << row.index << " of " << row.count;

    // -1 means that no preset is chosen yet. Forward from there is the first entry. Backward stays
    // at -1, which wraps to the last entry; going on to -2 would wrap to the last but one.
    EXPECT_EQ (steppedPresetIndex (-1, 1), 0);
    EXPECT_EQ (steppedPresetIndex (-1, -1), -1);
    EXPECT_EQ (steppedPresetIndex (2, 1), 3);
    EXPECT_EQ (steppedPresetIndex (0, -1), -1);
}

// The write touches only Mix, Device and A to P; the card names the entry and the page keeps
// its scroll position.
TEST_F (SlotPresets, ApplyWritesTheWrappedEntryOnly)
{
    setSlots ({ Type::Chorus, Type::Delay });
    const auto presets = getCuratedFactoryPresets (Type::Delay);
    const auto count = static_cast<int> (presets.size());
    ASSERT_EQ (count, 4);

    // Gives modulation companions of Mix and A known values before the presets are applied. Their
    // ids begin like those of written parameters, so they would show a write that matched too
    // much.
    setPlain ("effectSlot2MixModeOn", 0.0f);
    setPlain ("effectSlot2MixModeLfo", 1.0f);
    setPlain ("effectSlot2AModeAt", 1.0f);

    struct Row
    {
        int index, expected;
    };
    // With four presets, -1 and -5 both land on 3, the count itself on 0, and 6 on 2.
    for (const auto& row : { Row { -1, 3 }, Row { 0, 0 }, Row { count, 0 }, Row { -(count + 1), 3 }, Row { 6, 2 } })
    {
        // Taken anew for each row, since the row before has already changed Mix, Device and the
        // letters.
        const auto before = slotValues (1);
        const auto view = editor->pageViewport.getViewPosition();
        editor->applySlotFactoryPreset (1, static_cast<int> (Type::Delay), row.index);
        test::deliverPendingMessages();

        // The expectation is the completed preset, so the values that completion supplies must
        // reach the parameters as well. The card is looked up again for each check, so no
        // reference is held across a rebuild.
        const auto completed = completeFactoryPreset (static_cast<int> (Type::Delay), presets[(size_t) row.expected]);
        EXPECT_EQ (card (1).presetIndex, row.expected);
        EXPECT_EQ (card (1).presetSelector->text, presets[(size_t) row.expected].name.toUpperCase());
        EXPECT_FLOAT_EQ (plain ("effectSlot2Device"), static_cast<float> (completed.model));
        for (const auto& value : completed.values)
            EXPECT_NEAR (plain ("effectSlot2" + value.key), value.value, 0.01f) << value.key;
        EXPECT_EQ (editor->pageViewport.getViewPosition(), view);

        // Everything but Mix, Device and A to P is as it was.
        const auto after = slotValues (1);
        ASSERT_EQ (after.size(), before.size());
        for (const auto& [id, value] : before)
        {
            // What is left after the prefix decides: "A" is one letter and counts as written,
            // while "AModeAt" is longer and must keep its value.
            const auto suffix = id.fromFirstOccurrenceOf ("effectSlot2", false, false);
            const auto written = suffix == "Mix" || suffix == "Device"
                                 || (suffix.length() == 1 && suffix[0] >= 'A' && suffix[0] <= 'P');
            if (! written)
            {
                EXPECT_EQ (after.at (id), value) << id;
            }
        }
    }
    EXPECT_FLOAT_EQ (plain ("effectSlot2MixModeOn"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("effectSlot2Type"), static_cast<float> (Type::Delay));
}

// The arrows go through the card's selector; a Tuner card, with no presets, writes nothing.
TEST_F (SlotPresets, ArrowsStepAndWrap)
{
    setSlots ({ Type::Tremolo, Type::Tuner });
    const auto count = static_cast<int> (getCuratedFactoryPresets (Type::Tremolo).size());
    // With more than two presets, index 1 cannot also be the last one, so the final step below is
    // told apart from a wrap.
    ASSERT_GT (count, 2);

    card (0).presetIndex = -1;
    press (false, 0);
    EXPECT_EQ (card (0).presetIndex, count - 1);
    press (true, 0);
    EXPECT_EQ (card (0).presetIndex, 0);
    press (false, 0);
    EXPECT_EQ (card (0).presetIndex, count - 1);
    press (true, 0);
    press (true, 0);
    EXPECT_EQ (card (0).presetIndex, 1);

    const auto tunerBefore = slotValues (1);
    // Kept as an address only. A rebuilt card would normally be another object even if it showed
    // the same content.
    const auto* tunerCard = &card (1);
    press (true, 1);
    press (false, 1);
    EXPECT_EQ (slotValues (1), tunerBefore);
    EXPECT_EQ (&card (1), tunerCard);  // not rebuilt
}

// The ">" arrows of all eight cards, clicked round after round while the audio thread renders
// blocks: every block runs under the allocation guard on the rendering thread.
TEST_F (SlotPresets, SteppingEightSlotsLeavesTheAudioThreadAllocationFree)
{
    constexpr int blockSize = 64;
    setSlots ({ Type::Delay, Type::Reverb, Type::Chorus, Type::Doubler, Type::Compressor, Type::GraphicEQ,
                Type::Panner, Type::NoiseMedia });
    processor().setRateAndBufferSizeDetails (48000.0, blockSize);
    // Prepared once here, before any thread starts, because the render options below switch
    // preparing off.
    processor().prepareToPlay (48000.0, blockSize);

    std::vector<int> expected;
    for (int slot = 0; slot < numRackSlots; ++slot)
    {
        // An empty list would wrap to -1 and leave its slot with nothing to step, so all eight
        // must offer presets.
        const auto count = static_cast<int> (editor->getSlotFactoryPresets (slot, card (slot).effectType).size());
        ASSERT_GT (count, 0) << slot;
        expected.push_back (card (slot).presetIndex);
    }

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, 0.9f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, 0.9f), 8);

    for (int round = 0; round < 3; ++round)
    {
        std::atomic<bool> stepping { true };
        std::thread audio ([&]
                           {
                               test::RenderOptions options;
                               options.prepare = false;
                               options.blockSize = blockSize;
                               // Renders at least once, 4 * 64 = 256 frames, even if the clicks
                               // are over before the thread gets going.
                               do
                                   test::render (processor(), 4 * blockSize, midi, options);
                               while (stepping.load());
                           });
        for (int slot = 0; slot < numRackSlots; ++slot)
            press (true, slot);
        // The flag must fall before the join, or the loop would never end. The cards are checked
        // only once the thread has finished.
        stepping = false;
        audio.join();

        for (int slot = 0; slot < numRackSlots; ++slot)
        {
            const auto count = static_cast<int> (editor->getSlotFactoryPresets (slot, card (slot).effectType).size());
            // The expected index is carried from round to round instead of being read back, so a
            // lost or doubled click shows up. The count is read again because a preset writes
            // Device and the letters, which some types' lists follow.
            expected[(size_t) slot] = wrapPresetIndex (steppedPresetIndex (expected[(size_t) slot], 1), count);
            EXPECT_EQ (card (slot).presetIndex, expected[(size_t) slot]) << "slot " << slot << ", round " << round;
        }
    }
}

TEST_F (SlotPresets, MenuListsStoredNamesAndAppliesTheResult)
{
    const auto presets = getCuratedFactoryPresets (Type::Reverb);
    const auto menu = makeSlotPresetMenu (presets);
    int position = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        ASSERT_LT (position, (int) presets.size());
        // Ids start at 1 because a JUCE popup menu returns 0 when it is dismissed without a
        // choice.
        EXPECT_EQ (item.itemID, position + 1);
        EXPECT_EQ (item.text, presets[(size_t) position].name);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked || item.isSeparator || item.isSectionHeader || item.subMenu != nullptr);
        ++position;
    }
    // The check inside the loop catches only a menu that is too long; this one catches a menu that
    // is too short.
    EXPECT_EQ (position, 30);
    EXPECT_EQ (makeSlotPresetMenu ({}).getNumItems(), 0);

    // Results reach the handler only while the editor lives.
    std::vector<int> results;
    // The handler passes on 0 as well, so the callback has to deal with a dismissed menu itself.
    auto handler = makeSlotMenuResultHandler (*editor, [&results] (int r) { results.push_back (r); });
    handler (3);
    handler (0);
    // From here on the fixture's editor pointer must not be used. TearDown closes the rig again,
    // so closing has to tolerate a second call.
    rig.close();
    handler (5);
    EXPECT_EQ (results, (std::vector<int> { 3, 0 }));
}

} // namespace
} // namespace zarvo
