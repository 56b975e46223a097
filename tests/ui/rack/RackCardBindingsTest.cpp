/*
 * Checks how rack knobs turn their 0 to 100 position into text and back, and how the sync switch
 * changes both directions. The first tests call the format and parse functions directly against a
 * live processor, writing the parameters ending in "E" and "F" first because the texts depend on
 * them. The SyncToggles tests bind a real knob cell and drive it with clicks, watching the switch
 * parameter, the knob text and the caption. Results that depend on listeners are checked after
 * pending messages are delivered.
 */
#include "ui/rack/RackCardBindings.h"

#include "effects/catalogue/EffectTypes.h"
#include "ui/widgets/RangeArcKnob.h"

#include "ui/cells/CellTestSupport.h"

namespace zarvo
{
namespace
{
using Type = InstrumentEffectType;

// Digits whose number overflows to infinity.
const std::string overflowingNumberText (400, '9');
// Points into the string above, so that string must stay defined first and unmodified; the row
// tables can then hold it as a plain const char*.
const char* const overflowingNumber = overflowingNumberText.c_str();

// Ties the free functions to one processor and one slot prefix, so a row needs only a type and a
// value. Switch and path are read from the processor, so set them before asking for text.
struct SlotTexts : test::CellFixture
{
    static inline const juce::String prefix = "effectSlot1";
    // A prefix the processor has no parameters for: no "E", no "F".
    static inline const juce::String missing = "effectSlot9";

    void setSynced (bool synced) { setPlain (prefix + "E", synced ? 100.0f : 0.0f); }

    juce::String rateText (Type type, double value, const juce::String& slot = prefix)
    {
        return formatSyncableRateText (static_cast<int> (type), *processor, slot, value);
    }
    double typedRate (Type type, const juce::String& text, double current = 33.0)
    {
        return parseSyncableRateText (static_cast<int> (type), *processor, prefix, text, current);
    }
};

TEST_F (SlotTexts, FreeAndSyncedTime)
{
    setSynced (false);
    // Free time is 20 + 9.8 * value in milliseconds: 50 gives 20 + 490 = 510. Values outside 0 to
    // 100 are clamped first, so 250 reads like 100.
    const struct
    {
        double value;
        const char* text;
    } freeRows[] { { 0.0, "20 ms" }, { 100.0, "1000 ms" }, { -5.0, "20 ms" }, { 250.0, "1000 ms" }, { 50.0, "510 ms" },
                   // 20 + 9.8 * 12.5 = 142.5: halves go to the even neighbour.
                   { 12.5, "142 ms" } };
    for (const auto& row : freeRows)
        EXPECT_EQ (formatSyncableTimeText (*processor, prefix, row.value), row.text) << row.value;

    // Parsing inverts the law and clamps: "5" lies below 20 ms and gives 0, "99999" gives 100.
    // Text without digits counts as zero and lands on 0 too. An infinite number instead keeps the
    // current value, passed as 33 because no other row yields it.
    const struct
    {
        const char* text;
        double value;
    } typedFree[] { { "510", 50.0 }, { "5", 0.0 }, { "510 ms", 50.0 }, { "99999", 100.0 }, { "", 0.0 },
                    { "nan", 0.0 }, { "inf", 0.0 }, { overflowingNumber, 33.0 } };
    for (const auto& row : typedFree)
        EXPECT_DOUBLE_EQ (parseSyncableTimeText (*processor, prefix, row.text, 33.0), row.value) << row.text;

    setSynced (true);
    // Synced, the same knob range selects note lengths, and out-of-range values again stop at the
    // ends.
    const struct
    {
        double value;
        const char* text;
    } syncedRows[] { { 0.0, "1/16T" }, { 50.0, "1/8." }, { 100.0, "1 bar" }, { -10.0, "1/16T" }, { 70.0, "1/4" } };
    for (const auto& row : syncedRows)
        EXPECT_EQ (formatSyncableTimeText (*processor, prefix, row.value), row.text) << row.value;

    // Synced text must match a note length, ignoring case and surrounding spaces. Everything else
    // keeps the current 33, including "510" and the empty text, which the free parser would
    // accept.
    const struct
    {
        const char* text;
        double value;
    } typedSynced[] { { "1/4", 70.0 }, { " 1 BAR ", 100.0 }, { "Free", 33.0 }, { "510", 33.0 }, { "", 33.0 },
                      { "nan", 33.0 } };
    for (const auto& row : typedSynced)
        EXPECT_DOUBLE_EQ (parseSyncableTimeText (*processor, prefix, row.text, 33.0), row.value) << row.text;

    // Without a switch the knob is free.
    EXPECT_EQ (formatSyncableTimeText (*processor, missing, 0.0), "20 ms");
}

TEST_F (SlotTexts, FreeRatesFollowTheBuiltRateLaw)
{
    setSynced (false);
    // The text is a period, so it shrinks as the knob rises: 20000 ms is 0.05 Hz, and 67 ms is
    // about 15 Hz. Each type has its own end points; Delay has no range here and reads 1000 ms at
    // both ends.
    const struct
    {
        Type type;
        const char* atZero;
        const char* atHundred;
    } rows[] { { Type::Tremolo, "20000 ms", "67 ms" },         { Type::Vibrato, "20000 ms", "83 ms" },
               { Type::Scanner, "25000 ms", "182 ms" },        { Type::PhaseModulator, "33333 ms", "83 ms" },
               { Type::Panner, "33333 ms", "125 ms" },         { Type::Delay, "1000 ms", "1000 ms" } };
    for (const auto& row : rows)
    {
        EXPECT_EQ (rateText (row.type, 0.0), row.atZero) << static_cast<int> (row.type);
        EXPECT_EQ (rateText (row.type, 100.0), row.atHundred) << static_cast<int> (row.type);
    }

    // The Doppler Orbit's path is read at every call.
    const struct
    {
        float f;
        const char* atZero;
        const char* atHundred;
    } paths[] { { 0.0f, "40000 ms", "556 ms" }, { 100.0f / 6.0f, "50000 ms", "357 ms" }, { 100.0f, "50000 ms", "263 ms" } };
    for (const auto& path : paths)
    {
        // Written before both reads, since the path moves the end points: at 100 the text goes
        // from 556 to 357 to 263 ms.
        setPlain (prefix + "F", path.f);
        EXPECT_EQ (rateText (Type::DopplerOrbit, 0.0), path.atZero) << path.f;
        EXPECT_EQ (rateText (Type::DopplerOrbit, 100.0), path.atHundred) << path.f;
    }
    // Without an "F" parameter the result equals the one for path value 0.
    EXPECT_EQ (rateText (Type::DopplerOrbit, 100.0, missing), "556 ms");

    // A longer period means a lower knob value, so "1" is faster than the range allows and stops
    // at 100. "0" gives the slow end instead of dividing by zero, and Delay, having no range,
    // gives 0. The 0.3 tolerance absorbs whole-millisecond rounding: "67" stands for 66.7 ms.
    const struct
    {
        Type type;
        const char* text;
        double value;
    } typed[] { { Type::Tremolo, "20000", 0.0 }, { Type::Tremolo, "0", 0.0 },       { Type::Tremolo, "", 0.0 },
                { Type::Tremolo, "67", 100.0 },  { Type::Tremolo, "1", 100.0 },     { Type::Delay, "500", 0.0 },
                { Type::Tremolo, "nan", 0.0 },   { Type::Tremolo, overflowingNumber, 33.0 } };
    for (const auto& row : typed)
        EXPECT_NEAR (typedRate (row.type, row.text), row.value, 0.3) << row.text;
    // A typed rate round-trips to its text.
    EXPECT_EQ (rateText (Type::Scanner, typedRate (Type::Scanner, "1000")), "1000 ms");

    setSynced (true);
    EXPECT_EQ (rateText (Type::Tremolo, 50.0), "1/8.");
    EXPECT_DOUBLE_EQ (typedRate (Type::Tremolo, "1/4"), 70.0);
    EXPECT_DOUBLE_EQ (typedRate (Type::Tremolo, "fast"), 33.0);
}

TEST (HzAndSemitoneTexts, ShowAndRead)
{
    // Hz runs geometrically from 20 to 600, so the middle is the square root of 20 * 600, about
    // 110. Semitones run linearly: -12 + 24 * 1.5 = 24 at 150.
    const struct
    {
        double value;
        const char* hz;
        const char* semitones;
    } rows[] { { 0.0, "20 Hz", "-12.0 st" }, { 100.0, "600 Hz", "12.0 st" }, { 50.0, "110 Hz", "0.0 st" },
               // The semitone text does not clamp.
               { 150.0, "600 Hz", "24.0 st" } };
    for (const auto& row : rows)
    {
        EXPECT_EQ (percentToHzText (row.value), row.hz) << row.value;
        EXPECT_EQ (percentToSemitoneText (row.value), row.semitones) << row.value;
    }

    // Both parsers read the same text on their own scale and clamp the result. "10" is below 20 Hz
    // and gives 0, but as semitones gives (10 + 12) / 24 = 91.67 percent. Text without a number
    // reads as zero: the bottom in Hz, the centre in semitones. For 24 Hz, ln(24/20) / ln(30)
    // gives 5.36 percent.
    const struct
    {
        const char* text;
        double hz, semitones;
    } typed[] { // The Hz parser drops the minus sign: "-24" reads 24 Hz.
                { "2000", 100.0, 100.0 }, { "10", 0.0, 91.666 }, { "-24", 5.3605, 0.0 }, { "", 0.0, 50.0 },
                { "word", 0.0, 50.0 },    { "600 Hz", 100.0, 100.0 }, { "12 st", 0.0, 100.0 } };
    for (const auto& row : typed)
    {
        EXPECT_NEAR (hzTextToPercent (row.text, 33.0), row.hz, 0.01) << row.text;
        EXPECT_NEAR (semitoneTextToPercent (row.text, 33.0), row.semitones, 0.01) << row.text;
    }
    EXPECT_EQ (hzTextToPercent (overflowingNumber, 33.0), 33.0);
    EXPECT_EQ (semitoneTextToPercent (overflowingNumber, 33.0), 33.0);
}

//==============================================================================
struct SyncToggles : SlotTexts
{
    void SetUp() override
    {
        // Starts each test in free mode, so the first toggle turns sync on.
        setSynced (false);
        auto knob = makeDelayTimeSlider (*processor, prefix);
        cell = makeKnobCell (*processor, parent, accents, prefix + "A", prefix + "AMode", "TIME", true, std::move (knob));
        cell.setBoundsCompact (20, 20, cards);
        bindSyncableTimeKnob (cell, *processor, prefix);
    }
    // Drops the parameter bindings while the processor and the parent component still exist.
    void TearDown() override { cell.releaseAttachments(); }

    void rightClickKnob()
    {
        auto& knob = *cell.knob;
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        test::click (knob, centre, { juce::ModifierKeys::rightButtonModifier, 1 });
    }

    KnobCell cell;
};

TEST_F (SyncToggles, BadgeFlipsInOneGestureRightClickWithout)
{
    // Records what reaches the switch, so the two toggles can be told apart by their gesture calls
    // as well as by the value.
    test::GestureLog log ({ &parameter (prefix + "E") });
    cell.knob->setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (cell.knob->getTextFromValue (50.0), "510 ms");

    clickBadge (cell, knobFaceCentre (cell));
    EXPECT_EQ (log.entries.joinIntoString (","), "begin effectSlot1E,effectSlot1E=100.00,end effectSlot1E");
    EXPECT_EQ (cell.knob->getTextFromValue (50.0), "1/8.");

    log.entries.clear();
    rightClickKnob();
    EXPECT_EQ (log.entries.joinIntoString (","), "effectSlot1E=0.00");
    EXPECT_EQ (plain (prefix + "E"), 0.0f);
    // The right click only flips the switch; the knob keeps its value.
    EXPECT_EQ (cell.knob->getValue(), 50.0);
}

TEST_F (SyncToggles, MissingSwitchMakesBothTogglesNoOps)
{
    // The old cell must let go of its attachments before a new one is assigned over it.
    cell.releaseAttachments();
    cell = makeKnobCell (*processor, parent, accents, prefix + "A", prefix + "AMode", "TIME", true,
                         makeSyncRateSlider (*processor, missing));
    cell.setBoundsCompact (20, 20, cards);
    bindSyncableTimeKnob (cell, *processor, missing);
    // The rate binding comes second and decides the text: 0 reads "20000 ms" below, where the time
    // binding would show "20 ms".
    bindSyncableRateKnob (cell, static_cast<int> (Type::Tremolo), *processor, missing);

    // Watches the switch of the slot that does exist, to show that neither toggle falls back to
    // it.
    test::GestureLog log ({ &parameter (prefix + "E") });
    clickBadge (cell, knobFaceCentre (cell));
    rightClickKnob();
    EXPECT_TRUE (log.entries.isEmpty());
    EXPECT_EQ (cell.knob->getTextFromValue (0.0), "20000 ms");
}

TEST_F (SyncToggles, ListenersRefreshCaptionAndText)
{
    EffectGroup group;
    group.cells.push_back (makeCell (prefix + "Mix", prefix + "MixMode"));
    group.cells.push_back (std::move (cell));
    // Leaves an empty cell for TearDown to release. The group now owns the real one and releases
    // it at the end of the test.
    cell = {};
    // Stays valid because no cell is added to the group after this.
    auto& timeCell = group.cells[1];

    auto caption = attachDelaySyncCaption (parameter (prefix + "E"), group);
    caption->sendInitialUpdate();
    EXPECT_EQ (timeCell.caption->getText(), "TIME");

    timeCell.knob->setValue (100.0, juce::sendNotificationSync);
    setSynced (true);
    test::deliverPendingMessages();
    EXPECT_EQ (timeCell.caption->getText(), "STEP");
    EXPECT_EQ (timeCell.knob->getTextFromValue (timeCell.knob->getValue()), "1 bar");

    // Removes the caption listener, so the next change of the switch reaches the refresh listener
    // alone.
    caption.reset();
    auto refresh = attachSyncRefresh (parameter (prefix + "E"), group);
    setSynced (false);
    test::deliverPendingMessages();
    EXPECT_EQ (timeCell.caption->getText(), "STEP");  // only the caption listener renames

    // The listener was given the group, so it goes before the group's cells are unbound.
    refresh.reset();
    for (auto& c : group.cells)
        c.releaseAttachments();
}

} // namespace
} // namespace zarvo
