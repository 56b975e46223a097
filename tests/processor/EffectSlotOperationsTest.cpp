/*
 * Runs insert, remove, swap, reset, type change and factory preset on the eight-slot effect chain
 * of a real processor and checks the resulting parameter values exactly. A case fills some slots
 * with distinct values, takes a snapshot, calls one operation and compares the slots with values
 * built from the snapshot, the parameter defaults or the catalogue's type defaults. Refused calls
 * are checked through a shared write counter, which has to be zeroed after the filling because
 * filling also notifies. Expected type defaults and presets come from the catalogue functions, so
 * the tests pin agreement with those, not particular numbers.
 */
#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectSlotNormaliser.h"
#include "effects/presets/FactoryPresetCompletion.h"
#include "processor/SubtractiveProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{

// The layout strings below are indexed by slot up to this count, so each needs eight characters.
constexpr int numSlots = 8;
// Slots are counted from 0 in the calls but from 1 in the ids: slot 0 owns "effectSlot1Mix", slot
// 7 is the last, and "effectSlot9Type" does not exist.
const juce::String prefix { "effectSlot" };
// Same order as effectSlotLetterFields: applyTypeDefaults pairs the two by index, so reordering
// one alone would check values against the wrong parameter.
const char* const letters[] = { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P" };

// Counts every parameter change either tree reports, so a refusal can be shown to write nothing.
struct WriteCounter : juce::AudioProcessorListener
{
    // The value is ignored, so writing a parameter's present value again counts too. That makes
    // this stricter than comparing snapshots, which would miss such a write.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++writes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int writes = 0;
};

// A fresh processor whose chain a case arranges, with a snapshot of every slot's 189 values.
class Chain
{
public:
    // The internal parameters belong to a processor of their own, whose changes the outer one's
    // listener list does not cover, hence two registrations.
    Chain()
    {
        processor.addListener (&counter);
        processor.getInternalParameterProcessor().addListener (&counter);
    }

    // The counter is declared after the processor and so is destroyed first; unregistering here
    // keeps the processor from holding a dangling listener while it is torn down.
    ~Chain()
    {
        processor.removeListener (&counter);
        processor.getInternalParameterProcessor().removeListener (&counter);
    }

    // Callers use the result unchecked, so slot and suffix must name an existing parameter;
    // EverySlotSuffixExistsInTheVisitingOrder checks that for slots 0 to 7.
    juce::RangedAudioParameter* parameter (int slot, const juce::String& suffix) const
    {
        return processor.findParameter (makeSlotParameterPrefix (slot, prefix) + suffix);
    }

    // Every parameter of the slot gets a value of its own (the seed sets them apart from the
    // other slots'), then the type.
    void fill (int slot, int type)
    {
        const auto& suffixes = getEffectSlotIdSuffixes();
        for (int i = 0; i < suffixes.size(); ++i)
        {
            auto* p = parameter (slot, suffixes[i]);
            // Slot 0 starts at 0.173 + 0.01 = 0.183 and climbs by 0.0619 per suffix, wrapping at
            // 1: slot 2, suffix 10 gives 0.519 + 0.619 + 0.01 = 1.148, hence 0.148.
            const auto raw = static_cast<float> (std::fmod (0.173 * (slot + 1) + 0.0619 * i + 0.01, 1.0));
            // The trip to the plain value and back snaps the number to one the parameter can hold,
            // for instance a switch to 0 or 1, so that later exact comparisons are not upset by
            // rounding to a step.
            p->setValueNotifyingHost (p->convertTo0to1 (p->convertFrom0to1 (raw)));
        }
        // Has to come last: "Type" is among the suffixes, so the loop has just given it an
        // arbitrary value.
        setPlainValueNotifyingHost (parameter (slot, "Type"), static_cast<float> (type));
    }

    // The slot number is added to the type, so neighbours differ: with the default, slots 0, 1 and
    // 2 get types 5, 6 and 7. Unlike arrange(), this leaves the write counter running.
    void fillSlots (std::initializer_list<int> slots, int type = 5)
    {
        for (const auto slot : slots)
            fill (slot, type + slot);
    }

    // Fills the slots with effects of types 4 + slot; returns every slot's values and starts
    // counting writes afresh.
    std::vector<std::vector<float>> arrange (const std::vector<int>& occupied)
    {
        for (const auto slot : occupied)
            fill (slot, 4 + slot);
        // The fills above notified the counter; without this reset a refused operation could not
        // be told by a count of 0.
        counter.writes = 0;
        return readAll();
    }

    // Values are normalised and stand in suffix order, so an index from
    // getEffectSlotIdSuffixes().indexOf fits every vector built here.
    std::vector<float> read (int slot) const
    {
        std::vector<float> values;
        for (const auto& suffix : getEffectSlotIdSuffixes())
            values.push_back (parameter (slot, suffix)->getValue());
        return values;
    }

    std::vector<float> defaults (int slot) const
    {
        std::vector<float> values;
        for (const auto& suffix : getEffectSlotIdSuffixes())
            values.push_back (parameter (slot, suffix)->getDefaultValue());
        return values;
    }

    // A slot just given a type by an insert: defaults, the type, switched on, the type's
    // normalised "Device" and "A" ... "P".
    std::vector<float> inserted (int slot, int type) const
    {
        // Starting from the defaults means that anything the slot held before the insert, mix and
        // modulation companions included, counts as a mismatch if it survives.
        auto values = defaults (slot);
        overwrite (values, slot, "Type", static_cast<float> (type));
        // Already normalised: 1 is the upper end of the range, so no conversion is needed. The
        // type defaults applied next leave this entry alone.
        values[static_cast<size_t> (getEffectSlotIdSuffixes().indexOf ("MixModeOn"))] = 1.0f;
        applyTypeDefaults (values, slot, type);
        return values;
    }

    void applyTypeDefaults (std::vector<float>& values, int slot, int type) const
    {
        // Builds the raw defaults in a record and normalises it as a whole before anything is
        // copied out. Only "Device" and the sixteen letters are replaced; "Type", the mix and all
        // companions keep what the caller put in, which lets the same helper serve inserts and
        // type changes.
        EffectSlotParameters record;
        record.type = static_cast<InstrumentEffectType> (type);
        record.model = getDefaultFamilyAlgorithm (type);
        const auto raw = getEffectParameterDefaults (type);
        for (size_t i = 0; i < 16; ++i)
            record.*effectSlotLetterFields[i] = raw[i];

        const auto normalised = normaliseEffectSlotParameters (record);
        // Taken from the normalised record, not from the default algorithm set above, so a
        // correction by the normaliser is expected in the slot too.
        overwrite (values, slot, "Device", static_cast<float> (normalised.model));
        for (size_t i = 0; i < 16; ++i)
            overwrite (values, slot, letters[i], normalised.*effectSlotLetterFields[i]);
    }

    void overwrite (std::vector<float>& values, int slot, const juce::String& suffix, float plain) const
    {
        // The suffix must be in the list: indexOf gives -1 for an unknown one, which would turn
        // into a huge index. The conversion also snaps to the legal range, so an out-of-range
        // plain value is expected at the nearest end.
        values[static_cast<size_t> (getEffectSlotIdSuffixes().indexOf (suffix))] = parameter (slot, suffix)->convertTo0to1 (plain);
    }

    std::vector<std::vector<float>> readAll() const
    {
        std::vector<std::vector<float>> all;
        for (int slot = 0; slot < numSlots; ++slot)
            all.push_back (read (slot));
        return all;
    }

    // Layout codes per slot: a digit is the slot whose former values now stand here, '.' all
    // defaults, 'N' the inserted effect of newType.
    void expectLayout (const std::vector<std::vector<float>>& before, const char* layout, int newType = 0) const
    {
        // With "0N12....", slot 1 must hold the new effect, slot 2 everything slot 1 held before,
        // slot 3 the former slot 2, and slots 4 to 7 pure defaults.
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto code = layout[slot];
            const auto expected = code == '.' ? defaults (slot)
                                : code == 'N' ? inserted (slot, newType)
                                              : before[static_cast<size_t> (code - '0')];
            expectSlot (slot, expected, juce::String::charToString (code));
        }
    }

    void expectSlot (int slot, const std::vector<float>& expected, const juce::String& what) const
    {
        // Compares floats exactly, which works because expected and actual values pass through the
        // same conversions. The count rises only on a difference, and just the first three are
        // printed, so a wholly wrong slot does not flood the log with 189 lines.
        const auto actual = read (slot);
        const auto& suffixes = getEffectSlotIdSuffixes();
        int mismatches = 0;
        for (size_t i = 0; i < actual.size(); ++i)
            if (actual[i] != expected[i] && ++mismatches <= 3)
                ADD_FAILURE() << "slot " << slot << " (" << what << ") " << suffixes[static_cast<int> (i)] << ": " << actual[i]
                              << " instead of " << expected[i];
        EXPECT_EQ (mismatches, 0) << "slot " << slot;
    }

    SubtractiveProcessor processor;
    WriteCounter counter;
};

TEST (EffectSlotIds, EverySlotSuffixExistsInTheVisitingOrder)
{
    const auto& suffixes = getEffectSlotIdSuffixes();
    // The count adds up as "Type" and "Device" plus 17 groups (Mix and A to P) of 11: the value
    // and its ten companions, 2 + 17 * 11 = 189. It is asserted because the lookups below index
    // into the list.
    ASSERT_EQ (suffixes.size(), 189);

    const juce::StringArray start { "Type", "Device", "Mix", "MixModeOn", "MixModeAt", "MixModeWheel", "MixModeSlide",
                                    "MixModeExpression", "MixModeVelocity", "MixModeSwell", "MixModeLfo", "MixModeMin",
                                    "MixModeInvert", "A", "AModeOn" };
    for (int i = 0; i < start.size(); ++i)
        EXPECT_EQ (suffixes[i], start[i]);
    // Group A starts at index 13, so P starts at 13 + 15 * 11 = 178 and its tenth companion is
    // 188, the last entry.
    EXPECT_EQ (suffixes[188], "PModeInvert");

    const SubtractiveProcessor processor;
    for (int slot = 0; slot < numSlots; ++slot)
        for (const auto& suffix : suffixes)
            EXPECT_NE (processor.findParameter (makeSlotParameterPrefix (slot, prefix) + suffix), nullptr) << slot << suffix;
    EXPECT_EQ (processor.findParameter ("effectSlot9Type"), nullptr);
}

TEST (EffectSlotType, ReadsTheLiveValueWithinTheChain)
{
    Chain chain;
    EXPECT_EQ (chain.processor.getEffectSlotType (0), 0);

    // 1 and 46 are the ends of the accepted type range; 0 stands for an empty slot, and 47 is
    // refused further down.
    for (const int type : { 1, 23, 46 })
    {
        setPlainValueNotifyingHost (chain.parameter (3, "Type"), static_cast<float> (type));
        EXPECT_EQ (chain.processor.getEffectSlotType (3), type);
    }

    // A slot outside the chain reads like an empty one. The insert scenarios lean on this when
    // they query slot -1 after a refusal.
    for (const int slot : { -1, 8, 100 })
        EXPECT_EQ (chain.processor.getEffectSlotType (slot), 0) << slot;
}

struct InsertCase
{
    const char* name;
    std::vector<int> occupied;
    // -1 puts the effect at the front; -1 to 7 are accepted.
    int afterSlot;
    int type;
    bool accepted;
    int newSlot;
    // Compared for accepted cases only; a refused one is held against the snapshot instead.
    const char* layout;
};

TEST (EffectSlotInsert, Scenarios)
{
    // The new slot equals the number of occupied slots at or before afterSlot, since the insert
    // also closes gaps. With slots 0 and 5 occupied, "after 2" counts one and gives slot 1, "after
    // 5" counts two and gives slot 2. An empty chain gives 0 whatever the position. Refusals come
    // from a full chain, a position outside -1 to 7 or a type outside 1 to 46.
    const InsertCase cases[] = {
        { "empty chain, first", {}, -1, 3, true, 0, "N......." },
        { "empty chain, after 5", {}, 5, 12, true, 0, "N......." },
        { "three, after 0", { 0, 1, 2 }, 0, 8, true, 1, "0N12...." },
        { "three, after 7", { 0, 1, 2 }, 7, 1, true, 3, "012N...." },
        { "seven, after 7", { 0, 1, 2, 3, 4, 5, 6 }, 7, 30, true, 7, "0123456N" },
        { "seven, after 2", { 0, 1, 2, 3, 4, 5, 6 }, 2, 46, true, 3, "012N3456" },
        { "gap, after 5", { 0, 5 }, 5, 21, true, 2, "05N....." },
        { "gap, after 2", { 0, 5 }, 2, 21, true, 1, "0N5....." },
        { "gap at the front, first", { 3, 6 }, -1, 2, true, 0, "N36....." },
        { "full chain", { 0, 1, 2, 3, 4, 5, 6, 7 }, 3, 2, false, -1, "01234567" },
        { "type None", { 0, 1 }, 0, 0, false, -1, "01......" },
        { "after -2", { 0, 1 }, -2, 2, false, -1, "01......" },
        { "after 8", { 0, 1 }, 8, 2, false, -1, "01......" },
        { "type beyond the list", { 0, 1 }, 1, 47, false, -1, "01......" },
        { "negative type", {}, -1, -3, false, -1, "........" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Chain chain;
        const auto before = chain.arrange (c.occupied);

        // 99 is neither a slot nor the -1 of a refusal, so an output left unwritten is noticed.
        int newSlot = 99;
        EXPECT_EQ (chain.processor.insertEffect (c.afterSlot, c.type, &newSlot), c.accepted);
        EXPECT_EQ (newSlot, c.newSlot);
        if (c.accepted)
        {
            chain.expectLayout (before, c.layout, c.type);
        }
        else
        {
            EXPECT_EQ (chain.counter.writes, 0);
            EXPECT_EQ (chain.readAll(), before);
        }
        // After a refusal newSlot is -1, for which the type reads 0.
        EXPECT_EQ (chain.processor.getEffectSlotType (c.newSlot), c.accepted ? c.type : 0);
    }

    // Without a place to report to.
    Chain chain;
    // The output pointer is optional.
    EXPECT_TRUE (chain.processor.insertEffect (-1, 3));
    EXPECT_EQ (chain.processor.getEffectSlotType (0), 3);
}

TEST (EffectSlotInsert, FreeFormHonoursTheSlotCount)
{
    Chain chain;
    chain.fillSlots ({ 0, 1, 2 });

    int newSlot = 99;
    // The arguments after the processor are position, type and slot count. Slots 3 to 7 are free
    // here, but a count of 3 puts them out of reach, so the chain is full.
    EXPECT_FALSE (insertEffectIntoSlots (chain.processor, -1, 3, 3, prefix, &newSlot)) << "three slots, three effects";
    EXPECT_EQ (newSlot, -1);
    EXPECT_FALSE (insertEffectIntoSlots (chain.processor, -1, 3, 0, prefix, &newSlot));
    // With four slots the last valid position is 3, so 4 is refused although a slot is free; the
    // next call, at 3, succeeds and lands behind the three effects.
    EXPECT_FALSE (insertEffectIntoSlots (chain.processor, 4, 3, 4, prefix, &newSlot));
    EXPECT_TRUE (insertEffectIntoSlots (chain.processor, 3, 3, 4, prefix, &newSlot));
    EXPECT_EQ (newSlot, 3);
}

struct RemoveCase
{
    const char* name;
    std::vector<int> occupied;
    int slot;
    const char* layout;
    // False for a slot outside the chain, where not a single notification may be sent.
    bool writes;
};

TEST (EffectSlotRemove, Scenarios)
{
    // Removal clears the slot and closes every gap, not just its own: removing empty slot 3 from a
    // chain at 0, 2 and 5 still packs it to "025.....". Slots left over at the end go back to full
    // defaults, not merely to type 0.
    const RemoveCase cases[] = {
        { "slot 3 of five", { 0, 1, 2, 3, 4 }, 3, "0124....", true },
        { "first of three", { 0, 1, 2 }, 0, "12......", true },
        { "last of a full chain", { 0, 1, 2, 3, 4, 5, 6, 7 }, 7, "0123456.", true },
        { "empty slot inside a gapped chain", { 0, 2, 5 }, 3, "025.....", true },
        { "occupied slot of a gapped chain", { 1, 4, 6 }, 4, "16......", true },
        { "slot -1", { 0, 1, 2 }, -1, "012.....", false },
        { "slot 8", { 0, 1, 2 }, 8, "012.....", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Chain chain;
        const auto before = chain.arrange (c.occupied);

        chain.processor.removeEffect (c.slot);

        if (c.writes)
            chain.expectLayout (before, c.layout);
        else
        {
            EXPECT_EQ (chain.counter.writes, 0);
            EXPECT_EQ (chain.readAll(), before);
        }
    }
}

TEST (EffectSlotSwap, ExchangesEveryValueCompanionsIncluded)
{
    Chain chain;
    chain.fillSlots ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    const auto before = chain.readAll();

    chain.processor.swapEffectSlots (1, 4, prefix);
    // Only positions 1 and 4 trade places; the digits between them stay put, so this is an
    // exchange and not a shift.
    chain.expectLayout (before, "04231567");
    EXPECT_EQ (chain.parameter (1, "AModeOn")->getValue(), before[4][static_cast<size_t> (getEffectSlotIdSuffixes().indexOf ("AModeOn"))]);

    // The free function with the slots named in the other order undoes the member call, so both
    // forms and both orders are equivalent.
    swapEffectSlots (chain.processor, 4, 1, prefix);
    chain.expectLayout (before, "01234567");

    // A swap keeps no chain rule: an empty slot may land in front. A processor holds every
    // slot's kernel state and runs to megabytes, so the second one lives on the heap.
    auto gapped = std::make_unique<Chain>();
    gapped->fillSlots ({ 0 });
    const auto gappedBefore = gapped->readAll();
    gapped->processor.swapEffectSlots (0, 6, prefix);
    // The leading 6 refers to the snapshot of slot 6, which was empty: its defaults have moved to
    // the front while the effect went to the back.
    gapped->expectLayout (gappedBefore, "6.....0.");
}

TEST (EffectSlotSwap, RefusedPairsWriteNothing)
{
    // A slot paired with itself is refused like one outside the chain, and the bad index is tried
    // on either side.
    const std::pair<int, int> pairs[] = { { 2, 2 }, { -1, 2 }, { 2, -1 }, { 2, 9 }, { 9, 2 } };
    for (const auto& [a, b] : pairs)
    {
        Chain chain;
        chain.fillSlots ({ 0, 1, 2, 3 });
        const auto before = chain.readAll();
        // fillSlots leaves its own notifications in the counter.
        chain.counter.writes = 0;

        chain.processor.swapEffectSlots (a, b, prefix);
        EXPECT_EQ (chain.counter.writes, 0) << a << "<->" << b;
        EXPECT_EQ (chain.readAll(), before) << a << "<->" << b;
    }
}

TEST (EffectSlotSwap, ParameterValuesNeedBothIds)
{
    Chain chain;
    chain.fillSlots ({ 0, 1 });
    const auto before = chain.readAll();
    chain.counter.writes = 0;

    // Each call has one valid id, first on the left and then on the right, so both must be looked
    // up before either is written; otherwise half a swap would show in the counter.
    swapParameterValues (chain.processor, "effectSlot1A", "effectSlot1Nothing");
    swapParameterValues (chain.processor, "noSuchId", "effectSlot2A");
    EXPECT_EQ (chain.counter.writes, 0);

    // Host-visible and internal ids exchange alike.
    swapParameterValues (chain.processor, "effectSlot1Mix", "effectSlot2Mix");
    swapParameterValues (chain.processor, "effectSlot1PModeMin", "effectSlot2PModeMin");
    const auto& suffixes = getEffectSlotIdSuffixes();
    for (const auto* suffix : { "Mix", "PModeMin" })
    {
        const auto i = static_cast<size_t> (suffixes.indexOf (suffix));
        EXPECT_EQ (chain.parameter (0, suffix)->getValue(), before[1][i]) << suffix;
        EXPECT_EQ (chain.parameter (1, suffix)->getValue(), before[0][i]) << suffix;
    }
}

TEST (EffectSlotReset, EveryParameterBackAtItsDefault)
{
    Chain chain;
    chain.fillSlots ({ 2, 3 });
    const auto before = chain.readAll();

    resetEffectSlot (chain.processor, 2, prefix);
    resetEffectSlot (chain.processor, 9, prefix); // no such slot: nothing to do
    // The effect in slot 3 stays where it is: a reset empties its slot without closing the gap,
    // unlike removeEffect.
    chain.expectLayout (before, "...3....");
}

TEST (EffectSlotTypeDefaults, EveryTypeWritesItsNormalisedDefaults)
{
    Chain chain;
    chain.fill (5, 7);

    for (int type = 1; type < numEffectTypeValues; ++type)
    {
        SCOPED_TRACE (type);
        // Read anew in every round, because the slot still carries what the previous type wrote.
        // All entries but "Device" and the letters must come through unchanged, including the type
        // 7 set at the start.
        auto expected = chain.read (5);
        chain.applyTypeDefaults (expected, 5, type);

        applyEffectTypeDefaults (chain.processor, 5, type, prefix);
        chain.expectSlot (5, expected, "type defaults");
        EXPECT_EQ (chain.processor.getEffectSlotType (5), 7) << "the type stays";
    }
}

TEST (EffectSlotSetType, RefusalsWriteNothing)
{
    // Slot 2 is occupied, so the last three pairs fail on the type alone. Type 0 is among them: a
    // slot is emptied by removing or resetting it, not by setting its type.
    const std::pair<int, int> refused[] = { { 8, 3 }, { -1, 3 }, { 2, 0 }, { 2, 47 }, { 2, -4 } };
    for (const auto& [slot, type] : refused)
    {
        Chain chain;
        chain.fillSlots ({ 0, 1, 2 });
        chain.counter.writes = 0;
        EXPECT_FALSE (chain.processor.setEffectType (slot, type)) << slot << " / " << type;
        EXPECT_EQ (chain.counter.writes, 0) << slot << " / " << type;
    }
}

TEST (EffectSlotSetType, KeepsMixSwitchAndRoutesAndDoesNotCompact)
{
    struct Case
    {
        int slot, type;
    };

    // Slot 1 held type 6, so the first two cases replace an effect. The third fills slot 5 while 3
    // and 4 are empty, and the effect has to stay there behind the gap.
    for (const auto& c : { Case { 1, 11 }, Case { 1, 1 }, Case { 5, 31 } })
    {
        SCOPED_TRACE (juce::String (c.slot) + " / " + juce::String (c.type));
        Chain chain;
        chain.fillSlots ({ 0, 1, 2 });
        const auto before = chain.readAll();

        EXPECT_TRUE (chain.processor.setEffectType (c.slot, c.type));

        // Starting from the old values is what checks the mix, its switch and the modulation
        // routes: just "Type", "Device" and the sixteen letters, 18 of 189 values, may change.
        auto expected = before[static_cast<size_t> (c.slot)];
        chain.overwrite (expected, c.slot, "Type", static_cast<float> (c.type));
        chain.applyTypeDefaults (expected, c.slot, c.type);
        chain.expectSlot (c.slot, expected, "new type");

        for (int other = 0; other < numSlots; ++other)
            if (other != c.slot)
                chain.expectSlot (other, before[static_cast<size_t> (other)], "untouched");
    }
}

TEST (EffectSlotFactoryPreset, SlotEndsEqualToTheCompletedPreset)
{
    struct Case
    {
        const char* name;
        int type;
        EffectFactoryPreset preset;
    };

    // The second preset argument is the model, -1 meaning any; the list holds plain values by
    // suffix.
    const Case cases[] = {
        { "any model, no values", 3, EffectFactoryPreset ("Plain", -1, {}) },
        { "any model, some values", 8, EffectFactoryPreset ("Pulse", -1, { { "Mix", 80.0f }, { "A", 12.0f }, { "G", 100.0f }, { "E", 0.0f } }) },
        { "model 2, repeated key", 11, EffectFactoryPreset ("Glue", 2, { { "C", 10.0f }, { "C", 70.0f }, { "Mix", 100.0f } }) },
        { "Delay in its per-model form", 1, EffectFactoryPreset ("Slap", 3, { { "A", 20.0f }, { "B", 10.0f } }) },
        { "out-of-range value", 30, EffectFactoryPreset ("Loud", -1, { { "C", 250.0f }, { "Q", 3.0f } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Chain chain;
        chain.fillSlots ({ 0, 1, 2 });
        setPlainValueNotifyingHost (chain.parameter (2, "Device"), 9.0f);
        const auto before = chain.readAll();
        ASSERT_TRUE (chain.processor.setEffectType (2, c.type));
        // The baseline for slot 2 is taken after the type change, since a preset lays its values
        // over the type's defaults; the earlier snapshot serves the other slots.
        const auto afterType = chain.read (2);

        applyFactoryPresetToSlot (chain.processor, 2, c.type, c.preset, prefix);

        const auto completed = completeFactoryPreset (c.type, c.preset);
        auto expected = afterType;
        chain.overwrite (expected, 2, "Device", static_cast<float> (completed.model));
        // Written in list order, so if a key occurs twice the later value stands.
        for (const auto& pair : completed.values)
            chain.overwrite (expected, 2, pair.key, pair.value);
        chain.expectSlot (2, expected, "preset");

        if (c.preset.model < 0)
        {
            // A preset for any model selects device 0, whatever device the type change had chosen.
            EXPECT_EQ (chain.parameter (2, "Device")->convertFrom0to1 (chain.parameter (2, "Device")->getValue()), 0.0f);
        }
        for (const int other : { 0, 1, 3 })
            chain.expectSlot (other, before[static_cast<size_t> (other)], "untouched");
    }
}

// Adding an effect with a preset, as the rack does it: insert, then the preset on the
// reported slot.
TEST (EffectSlotFactoryPreset, AfterInsertOnTheReportedSlot)
{
    Chain chain;
    chain.fillSlots ({ 0, 1 });
    const auto preset = EffectFactoryPreset ("Wide", -1, { { "Mix", 40.0f }, { "B", 90.0f } });

    int newSlot = -1;
    // Asserted, because the preset is then written to the reported slot. Slots 0 and 1 hold types
    // 5 and 6, so inserting after 0 gives slot 1 and pushes type 6 to slot 2.
    ASSERT_TRUE (chain.processor.insertEffect (0, 5, &newSlot));
    ASSERT_EQ (newSlot, 1);
    applyFactoryPresetToSlot (chain.processor, newSlot, 5, preset, prefix);

    const auto completed = completeFactoryPreset (5, preset);
    for (const auto& pair : completed.values)
    {
        auto* p = chain.parameter (1, pair.key);
        EXPECT_EQ (p->getValue(), p->convertTo0to1 (pair.value)) << pair.key;
    }
    // Switched on by the insert; the preset does not name it and must leave it on.
    EXPECT_EQ (chain.parameter (1, "MixModeOn")->getValue(), 1.0f);
    EXPECT_EQ (chain.processor.getEffectSlotType (1), 5);
    EXPECT_EQ (chain.processor.getEffectSlotType (2), 6) << "the former slot 1 moved up";
}

} // namespace
} // namespace zarvo
