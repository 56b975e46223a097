/*
 * Builds one effect card at a time in a headless editor and checks what it shows: captions, power
 * colours, help toasts and pictures. Each test writes processor parameters, rebuilds the rack and
 * reads the resulting card from the editor's first effect group. Captions are taken during the
 * rebuild, so a model must be written before it, while the power switches act on a card already
 * built. Writes from the test's own thread are delivered at once by pumping messages; writes from
 * another thread need the editor's polling tick. Two tests also call the card refresh functions
 * directly, with inputs that the normal route would not give them.
 */
#include "effects/catalogue/EffectControlLayouts.h"
#include "effects/catalogue/EffectModels.h"
#include "effects/catalogue/EffectTypes.h"
#include "ui/rack/RackBuilderSupport.h"
#include "ui/rack/SlotModelCaptions.h"
#include "ui/rack/SlotNaming.h"
#include "ui/rack/SlotPowerAndHelp.h"

#include "support/MessageLoop.h"
#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>

namespace zarvo
{
namespace
{
using Type = InstrumentEffectType;

// One effect in slot 1 (index 0) of a headless editor, its card rebuilt, expanded and laid out
// as the Effects page shows it.
class SlotCardReactions : public ::testing::Test
{
protected:
    void SetUp() override { editor = &rig.open(); }
    // Messages still queued after the close are run here, so they do not spill into the next test.
    // The editor pointer must not be used once the rig is closed.
    void TearDown() override
    {
        rig.close();
        test::deliverPendingMessages();
    }

    SubtractiveProcessor& processor() { return *rig.processor; }
    // Takes the part of the id after the slot's prefix, such as "MixModeOn" or "Device". It throws
    // because gtest's fatal assertions work only in functions returning void, and callers use the
    // reference at once.
    juce::RangedAudioParameter& parameter (const juce::String& suffix)
    {
        auto* found = processor().findParameter (makeEffectSlotId (0) + suffix);
        if (found == nullptr)
            throw std::runtime_error ("no such slot parameter");
        return *found;
    }
    // Written as the host would, and what the message thread does with it delivered.
    void setPlain (const juce::String& suffix, float value)
    {
        auto& p = parameter (suffix);
        // The host-side call takes a normalised value, so the plain one is converted first. The
        // conversion also snaps to the parameter's legal range, which is why out-of-range models
        // are tested by calling the handler directly.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        test::deliverPendingMessages();
    }

    // Type first, then model, then the rebuild that reads both. A null model suffix leaves the
    // model as the type change left it. The returned card belongs to the editor's groups, so take
    // a new reference after every rebuild instead of keeping an old one.
    EffectGroup& buildCard (Type type, const char* modelSuffix = nullptr, float modelValue = 0.0f)
    {
        processor().setEffectType (0, static_cast<int> (type));
        // The other slots go to normalised 0, the lowest type value, which needs no conversion.
        // That leaves the effect under test as the only one, so its card is the first group.
        for (int slot = 1; slot < numRackSlots; ++slot)
            processor().findParameter (makeEffectSlotId (slot) + "Type")->setValueNotifyingHost (0.0f);
        if (modelSuffix != nullptr)
            setPlain (modelSuffix, modelValue);
        return rebuildAndLayOut();
    }

    // Also used alone, to rebuild with the parameters as they stand. If the rack has no card, at()
    // throws instead of handing back a bad reference.
    EffectGroup& rebuildAndLayOut()
    {
        editor->rebuildEffectRack();
        test::deliverPendingMessages();
        auto& group = *editor->effectGroups.at (0);
        // Expanded has to be set before the layout, since a collapsed card shows only its Mix cell
        // and the visibility checks would then fail for the other cells.
        group.expanded = true;
        group.setVisible (true);
        CardList cards;
        layoutEffectGroups (editor->effectGroups, 0, 698, cards);
        return group;
    }

    // Compares whole parameter ids, so "A" cannot match a longer id that merely begins with it.
    // The pointer leads into the group's own cells and is null when the card has no such cell.
    static KnobCell* cellOf (EffectGroup& group, const juce::String& letter)
    {
        for (auto& cell : group.cells)
            if (cell.parameterId == makeEffectSlotId (group.slotIndex) + letter)
                return &cell;
        return nullptr;
    }

    // "G=AGE|H=" reads: G shows "AGE", H is on the card, captionless and hidden; "-C": the
    // card has no C cell.
    static void expectCaptions (EffectGroup& group, const juce::String& expected)
    {
        // Only the bar separates entries, so a caption such as "WOW/FLUTTER" stays in one piece.
        // Letters not listed are not checked.
        for (const auto& entry : juce::StringArray::fromTokens (expected, "|", ""))
        {
            if (entry.startsWith ("-"))
            {
                EXPECT_EQ (cellOf (group, entry.substring (1)), nullptr) << entry;
                continue;
            }
            const auto letter = entry.upToFirstOccurrenceOf ("=", false, false);
            // For "H=" the letter is "H" and the caption is empty: the cell must exist, have no
            // text and be hidden, unless it is marked to show without a caption.
            const auto caption = entry.fromFirstOccurrenceOf ("=", false, false);
            auto* cell = cellOf (group, letter);
            // A fatal failure here leaves this helper only: the entries after it are skipped, but
            // the calling test goes on to its next case.
            ASSERT_NE (cell, nullptr) << letter;
            EXPECT_EQ (cell->caption->getText(), caption) << letter;
            EXPECT_EQ (cell->knob->isVisible(), caption.isNotEmpty() || cell->showWithoutCaption) << letter;
            EXPECT_EQ (cell->caption->isVisible(), cell->knob->isVisible()) << letter;
        }
    }

    // The stored value of the named choice of a control.
    static float choiceValue (Type type, const juce::String& letter, const juce::String& choice)
    {
        // Finds the control by letter, then turns the choice's position into its stored value: the
        // third of five choices is encoded from 2 and 5. An unknown letter or choice throws, so a
        // renamed choice fails loudly instead of testing another model.
        for (const auto& descriptor : getEffectControlDescriptors (static_cast<std::uint32_t> (type)))
            if (descriptor.letter == letter)
            {
                const auto& choices = descriptor.choices;
                const auto found = std::find (choices.begin(), choices.end(), choice);
                if (found == choices.end())
                    throw std::runtime_error ("no such choice");
                return encodeEffectChoice (static_cast<int> (found - choices.begin()), static_cast<int> (choices.size()));
            }
        throw std::runtime_error ("no such control");
    }

    // The editor with or without its effects switch (the page may not have made one).
    void useEffectsSwitch (bool withSwitch)
    {
        // The attachment is dropped before the button it is tied to, so it never refers to a
        // destroyed button.
        editor->effectsEnabledButtonAttachment.reset();
        editor->effectsPowerButton.reset();
        if (withSwitch)
            editor->effectsPowerButton = std::make_unique<MinimalPowerButton> (editor->accent.accent);
        // Called with or without a button, because the cards must turn grey with the effects
        // parameter in both cases.
        editor->attachEffectsEnabled();
    }

    // The info buttons run parallel to the cells, so a cell's index also picks its button; index 0
    // is the Mix cell.
    void showHelpOf (EffectGroup& group, size_t cellIndex)
    {
        auto& button = *group.cellInfoButtons.at (cellIndex);
        test::click (button, button.getLocalBounds().getCentre().toFloat());
    }

    test::EditorRig rig;
    // Not owned: it points into the rig and is valid from SetUp until the rig closes.
    SubtractiveEditor* editor = nullptr;
};

// After a real rebuild: the model's captions in capitals, hidden where empty; letters the card
// lacks stay absent.
TEST_F (SlotCardReactions, CaptionsFollowTheModel)
{
    struct Case
    {
        // A null suffix means the type has no model to set, and the value is then ignored. Values
        // are plain, not normalised.
        Type type;
        const char* suffix;
        float value;
        const char* expected;
    };
    // The helper is static, so an ordinary function pointer gives it a short name for the table.
    const auto choice = &SlotCardReactions::choiceValue;
    const Case cases[] {
        { Type::Delay, "Device", 0.0f, "G=|H=|I=|J=TAP MIX" },
        { Type::Delay, "Device", (float) getDelayDeviceNames().indexOf ("Tape"), "G=AGE|H=WOW/FLUTTER|I=HEAD SPREAD" },
        { Type::RingMod, "F", choice (Type::RingMod, "F", "Filtered"), "G=CUTOFF|H=RESONANCE|I=FILTER MODE" },
        { Type::RingMod, "F", choice (Type::RingMod, "F", "Classic"), "G=|H=|I=" },
        { Type::Vibrato, "F", choice (Type::Vibrato, "F", "Extreme / Warped"), "G=WARP|H=RATE MOD|I=STEREO CHAOS" },
        { Type::Vibrato, "F", choice (Type::Vibrato, "F", "Dual"), "G=VOICE PHASE|H=RATE SPREAD|I=VOICE BALANCE" },
        { Type::Tremolo, "F", choice (Type::Tremolo, "F", "Pattern"),
          "D=|G=SWING|H=SMOOTH|I=STEP 1|J=STEP 2|P=STEP 8" },
        { Type::Tremolo, "F", choice (Type::Tremolo, "F", "Optical Tremolo"),
          "D=SHAPE|G=RISE LAG|H=FALL LAG|I=RESPONSE CURVE|J=|P=" },
        { Type::Chorus, "I", choice (Type::Chorus, "I", "Drift"), "C=BASE DLY|D=STEREO|E=WET TONE|F=|G=|H=SHAPE" },
        { Type::Chorus, "I", choice (Type::Chorus, "I", "String Ens"), "E=CLOCK SPR|F=TAP SPREAD|G=|H=" },
        { Type::Compressor, "F", 25.0f, "A=THRESHOLD|E=KNEE|G=DETECTOR|H=SC HPF|I=MAKEUP" },
        { Type::DopplerOrbit, "F", 0.0f, "G=DIRECTION|H=PASS WIDTH|I=DISTANCE FALLOFF" },
        { Type::Filter, "Device", (float) getFilterDeviceNames().indexOf ("Wah"),
          "A=POSITION|B=RESONANCE|C=RANGE|D=DRIVE|E=CHARACTER|F=|G=|H=|I=" },
        { Type::NoiseGate, "Device", 1.0f, "A=THRESHOLD|B=RATIO|I=OUTPUT TRIM" },
        { Type::Reverb, "Device", 5.0f, "G=RISE|H=SMEAR" },
        { Type::Bitcrusher, nullptr, 0.0f, "A=BIT DEPTH|B=|-C" },
        { Type::Metering, "Device", 10.0f, "A=WINDOW|B=HOLD|C=" },
        { Type::Metering, "Device", 11.0f, "A=WINDOW|B=SMOOTHING|C=" },
        { Type::Metering, "Device", 12.0f, "A=SMOOTHING|B=RANGE|C=" },
        { Type::GraphicEQ, nullptr, 0.0f, "A=31 HZ|J=16 KHZ|K=RANGE|M=OUTPUT" },
    };

    // Every row rebuilds the card, since captions do not follow a model change on a card that
    // already exists.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (getEffectTypeNames()[static_cast<int> (c.type)] + " " + c.expected);
        auto& group = buildCard (c.type, c.suffix, c.value);
        expectCaptions (group, c.expected);
    }

    // Tremolo's D stays on its Pattern card, captionless.
    auto& tremolo = buildCard (Type::Tremolo, "F", choiceValue (Type::Tremolo, "F", "Pattern"));
    // The "D=" entry above would pass with the knob shown or hidden, as it follows the cell's own
    // flag. This line settles that it is shown.
    EXPECT_TRUE (cellOf (tremolo, "D")->knob->isVisible());

    // A Parametric EQ card has no cells to caption.
    EXPECT_TRUE (buildCard (Type::ParametricEQ).cells.empty());
}

// The handlers called directly with values no parameter would hold: no number reads as the
// first model (a family's starting value), values beyond the range clamp.
TEST_F (SlotCardReactions, BadModelValues)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Type type;
        float value;
        const char* expected;
    };
    // Infinity counts as no number, not as a very large one: Delay at inf gets the first model's
    // empty captions, while 1.0e9 clamps to the last model and shows GRAIN SIZE. For Metering, NaN
    // gives the captions it has at 10 and 1.0e9 those it has at 12.
    const Case cases[] {
        { Type::Delay, nan, "G=|H=|I=" },
        { Type::Delay, inf, "G=|H=|I=" },
        { Type::Delay, -inf, "G=|H=|I=" },
        { Type::Delay, 1.0e9f, "G=GRAIN SIZE|H=SCATTER|I=GRAIN MOTION" },
        { Type::Delay, -4.0f, "G=|H=|I=" },
        { Type::RingMod, nan, "G=|H=|I=" },
        { Type::RingMod, 1.0e9f, "G=RANDOM DEPTH|H=RANDOM SPEED|I=LFO DEPTH" },
        { Type::Compressor, inf, "G=|H=|I=" },
        { Type::Compressor, 400.0f, "G=KNEE SOFTNESS|H=PROGRAM|I=OUTPUT" },
        { Type::Metering, nan, "A=WINDOW|B=HOLD" },
        { Type::Metering, 1.0e9f, "A=SMOOTHING|B=RANGE" },
        { Type::StereoWidth, nan, "A=WIDTH|B=BASS MONO|C=" },
    };

    const EffectModelReader models (processor());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (getEffectTypeNames()[static_cast<int> (c.type)] + " " + juce::String (c.value));
        auto& group = buildCard (c.type);
        // True means that the type has a model handler. Without one the captions below would be
        // left over from the build and prove nothing.
        ASSERT_TRUE (refreshSlotModelControls (group, c.value, models));
        // The captions have just changed and expectCaptions checks visibility as well as text, so
        // the group is shown again first.
        group.setVisible (true);
        expectCaptions (group, c.expected);
    }

    // A type without models has no handler and keeps its captions.
    auto& panner = buildCard (Type::Panner);
    // Cell 0 is Mix, so cell 1 is the first of the effect's own controls.
    const auto before = panner.cells[1].caption->getText();
    EXPECT_FALSE (refreshSlotModelControls (panner, 3.0f, models));
    EXPECT_EQ (panner.cells[1].caption->getText(), before);
}

// The captions are set once per build: host automation of the model waits for the next one.
TEST_F (SlotCardReactions, LaterModelChangeWaitsForTheRebuild)
{
    buildCard (Type::Delay, "Device", 0.0f);
    const auto tape = (float) getDelayDeviceNames().indexOf ("Tape");

    setPlain ("Device", tape);
    // The first write came from the message thread, this one comes from a second thread. Neither
    // may relabel the card.
    std::thread host ([this] { parameter ("Device").setValueNotifyingHost (parameter ("Device").convertTo0to1 (1.0f)); });
    host.join();
    // The tick and the message queue are both run, so the captions stay because nothing updates
    // them, not because an update is still waiting.
    editor->pollNow();
    test::runPostedMessages();
    expectCaptions (*editor->effectGroups.at (0), "G=|H=|I=");

    // The rebuild reads the parameter as it now stands, which is the plain 1 that the thread wrote
    // last.
    expectCaptions (rebuildAndLayOut(), "G=AGE|H=WOW/FLUTTER|I=HEAD SPREAD");
}

// "MixModeOn" and the effects switch: slot on and effects on gives the accent, anything else
// grey; the badges but Mix's follow the slot alone.
TEST_F (SlotCardReactions, PowerColours)
{
    struct Case
    {
        bool slotOn, effectsOn, withSwitch;
    };
    // All eight combinations of the three flags, so each result is checked with and without the
    // switch button.
    const Case cases[] {
        { true, true, false }, { false, true, false }, { true, false, false }, { false, false, false },
        { true, true, true },  { false, true, true },  { true, false, true },  { false, false, true },
    };

    auto* effectsEnabled = processor().getParameterTree().getParameter ("effectsEnabled");
    ASSERT_NE (effectsEnabled, nullptr);
    const auto& accents = editor->accent;
    const auto& greys = getGreyPalette();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slotOn ? "slot on" : "slot off") + (c.effectsOn ? ", effects on" : ", effects off")
                      + (c.withSwitch ? ", with switch" : ""));
        // Set up before the build, so that the card is made with the button already present or
        // absent.
        useEffectsSwitch (c.withSwitch);
        auto& group = buildCard (Type::Chorus);
        // Both switches start on, so the writes that follow turn off a lit card whatever the row
        // before it left behind.
        effectsEnabled->setValueNotifyingHost (1.0f);
        setPlain ("MixModeOn", 1.0f);

        // Effects first, then the slot: the slot's change must respect the switch.
        effectsEnabled->setValueNotifyingHost (c.effectsOn ? 1.0f : 0.0f);
        setPlain ("MixModeOn", c.slotOn ? 1.0f : 0.0f);

        // With the slot on and the effects off this is false: knobs and card are grey, yet slotOn
        // and the badges beyond Mix stay on.
        const auto lit = c.slotOn && c.effectsOn;
        EXPECT_EQ (group.slotOn, c.slotOn);
        // The Mix badge shows the switch through its own route binding.
        EXPECT_EQ (group.cells[0].badge->modulationOn, c.slotOn);
        EXPECT_EQ (group.cells[0].knob->findColour (juce::Slider::thumbColourId), lit ? accents.knobBase : juce::Colour (greys[1]));
        for (size_t i = 1; i < group.cells.size(); ++i)
        {
            auto& cell = group.cells[i];
            EXPECT_EQ (cell.badge->modulationOn, c.slotOn) << i;
            EXPECT_EQ (cell.knob->findColour (juce::Slider::thumbColourId), lit ? accents.knobBase : juce::Colour (greys[1])) << i;
            EXPECT_EQ (cell.knob->findColour (juce::Slider::textBoxTextColourId), lit ? accents.knobLight : juce::Colour (greys[0])) << i;
        }
        // The two selectors go by the slot alone, so they keep their own colour on a card that the
        // effects switch has greyed.
        EXPECT_EQ (group.typeSelector->useOwnColour, c.slotOn);
        EXPECT_EQ (group.presetSelector->useOwnColour, c.slotOn);
        EXPECT_EQ (group.card->colour, lit ? accents.accent : juce::Colour (greys[1]));

        // And on again.
        effectsEnabled->setValueNotifyingHost (1.0f);
        setPlain ("MixModeOn", 1.0f);
        // The last cell stands for the rest: if it is lit again, the recolouring reached the end
        // of the card.
        EXPECT_EQ (group.cells.back().knob->findColour (juce::Slider::thumbColourId), accents.knobBase);
        EXPECT_TRUE (group.cells.back().badge->modulationOn);
        EXPECT_TRUE (group.typeSelector->useOwnColour);
    }
    useEffectsSwitch (false);

    // The colouring itself leaves the Mix badge alone.
    auto& group = buildCard (Type::Delay);
    group.cells[0].badge->setModulationOn (true);
    // Called directly with the slot at 0. Cell 1's badge goes off, while the Mix badge lit by hand
    // above has to stay on, because its own route binding drives it.
    refreshSlotPowerColours (group, 0.0f, accents, true);
    EXPECT_TRUE (group.cells[0].badge->modulationOn);
    EXPECT_FALSE (group.cells[1].badge->modulationOn);
}

// A switch moved off the message thread (host automation, a learned controller) reaches the
// card through the editor's polling tick, never through a posted message.
TEST_F (SlotCardReactions, PowerSwitchFromAnotherThread)
{
    auto& group = buildCard (Type::Delay);
    // Without a card that starts on, the checks for "still on" and "switched off" would mean
    // nothing.
    ASSERT_TRUE (group.slotOn);

    std::thread audio ([this] { parameter ("MixModeOn").setValueNotifyingHost (0.0f); });
    // Joined before any check, so the write is known to be complete and a card that is still on is
    // not just a matter of timing.
    audio.join();
    EXPECT_TRUE (group.slotOn) << "nothing runs on the other thread";
    test::runPostedMessages();
    EXPECT_TRUE (group.slotOn) << "nothing posted";
    editor->pollNow();
    // Waits for the change instead of checking at once, so the test does not depend on the tick
    // finishing its work before it returns.
    EXPECT_TRUE (test::waitFor ([&group] { return ! group.slotOn; }, "the polling tick switched the card off"));
    EXPECT_FALSE (group.cells.back().badge->modulationOn);
}

// The "i" buttons: the Mix sentence with the card's title, the caption's own sentence found
// in any case, else the general one; the title is the caption as shown at the click.
TEST_F (SlotCardReactions, HelpToasts)
{
    // The type's name goes between the two halves, as in "A control of this Tremolo effect."
    const juce::String fallbackStart = "A control of this ";
    const juce::String fallbackEnd = " effect. Drag the dial to set its value, use the badges around it to modulate it "
                                     "while you play, or assign it to a hardware control with LRN.";
    struct Case
    {
        Type type;
        const char* suffix;
        float value;
        const char* letter; // null: the Mix cell
        const char* shownCaption; // null: as the card shows it
        const char* title;
        juce::String message;
    };
    // The two Delay rows for "A" differ only in the caption put on the cell, and each gets its own
    // sentence. The Mix row names the card's title, "Dual Rotary", and not its type.
    const Case cases[] {
        { Type::RotarySpeaker, nullptr, 0.0f, nullptr, nullptr, "Mix",
          "Blends Dual Rotary's fully processed signal in against the dry, unprocessed signal - 0% is bypassed, "
          "100% is fully wet." },
        { Type::Delay, nullptr, 0.0f, "C", nullptr, "DAMPING",
          "How quickly the high frequencies fade in the effect's tail. More damping gives a darker, softer sound." },
        { Type::Delay, nullptr, 0.0f, "A", "TIME", "TIME",
          "Delay time: how long each repeat waits before sounding. Click the knob to switch between tempo-synced note "
          "steps and free milliseconds." },
        { Type::Delay, nullptr, 0.0f, "A", "STEP", "STEP",
          "Delay time as a note division of the tempo, so repeats lock to the beat. Click the knob to switch back to "
          "free milliseconds." },
        { Type::Creative, "Device", 1.0f, "A", nullptr, "TIME", "How long the effect's time-based stage lasts." },
        { Type::Compressor, "F", 25.0f, "H", nullptr, "SC HPF",
          "A high-pass filter on the detector's own input only, so low frequencies do not dominate how much the effect "
          "reacts. The audio itself is unaffected." },
        { Type::Tremolo, "F", choiceValue (Type::Tremolo, "F", "Pattern"), "G", nullptr, "SWING",
          fallbackStart + "Tremolo" + fallbackEnd },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto& group = buildCard (c.type, c.suffix, c.value);
        size_t index = 0;
        // The cells are contiguous, so the distance from the first one is the index. A row's
        // letter must therefore exist on its card, as a null result has no meaningful distance.
        if (c.letter != nullptr)
            index = static_cast<size_t> (cellOf (group, c.letter) - group.cells.data());
        // Changed after the build and before the click, which shows that the help text is looked
        // up from the caption at that moment.
        if (c.shownCaption != nullptr)
            group.cells[index].caption->setText (c.shownCaption, juce::dontSendNotification);

        // Clears the toast of the row before, so the null check below can only pass on one raised
        // by this click.
        editor->activeToast.reset();
        showHelpOf (group, index);
        ASSERT_NE (editor->activeToast, nullptr);
        EXPECT_EQ (editor->activeToast->getTitle(), c.title);
        EXPECT_EQ (editor->activeToast->getMessage(), c.message);
    }
}

// One Chorus card on, off, off with the effects switched off and on with them off; a Delay
// card in Classic and in Tape.
TEST_F (SlotCardReactions, Pictures)
{
    auto& content = editor->contentComponent;
    // Hidden before any card is built, so that other parts of the page stay out of the pictures
    // while the cards built later are shown.
    for (auto* child : content.getChildren())
        child->setVisible (false);

    auto* effectsEnabled = processor().getParameterTree().getParameter ("effectsEnabled");
    const auto chorusEnsemble = choiceValue (Type::Chorus, "I", "Ensemble");
    const auto delayTape = (float) getDelayDeviceNames().indexOf ("Tape");
    struct Case
    {
        Type type;
        const char* modelSuffix;
        float model;
        bool slotOn, effectsOn;
        const char* name;
    };
    const Case cases[] {
        { Type::Chorus, "I", chorusEnsemble, true, true, "slot-card-on" },
        { Type::Chorus, "I", chorusEnsemble, false, true, "slot-card-off" },
        { Type::Chorus, "I", chorusEnsemble, false, false, "slot-card-off-effects-off" },
        { Type::Chorus, "I", chorusEnsemble, true, false, "slot-card-on-effects-off" },
        { Type::Delay, "Device", 0.0f, true, true, "slot-card-delay-classic" },
        { Type::Delay, "Device", delayTape, true, true, "slot-card-delay-tape" },
    };

    for (const auto& c : cases)
    {
        buildCard (c.type, c.modelSuffix, c.model);
        // Same order as in the colour test: everything on, then the effects switch, then the slot.
        // The last call also delivers the messages, so the card is up to date before it is drawn.
        effectsEnabled->setValueNotifyingHost (1.0f);
        setPlain ("MixModeOn", 1.0f);
        effectsEnabled->setValueNotifyingHost (c.effectsOn ? 1.0f : 0.0f);
        setPlain ("MixModeOn", c.slotOn ? 1.0f : 0.0f);

        CardList cards;
        // Replaces the layout made by buildCard, which began at 0. Starting at 40 leaves room for
        // the margin of 24 around the card, and the content gets another 40 below the last one.
        const auto bottom = layoutEffectGroups (editor->effectGroups, 40, 698, cards);
        content.setSize (726, bottom + 40);
        ASSERT_FALSE (cards.empty());
        auto area = cards.front();
        for (const auto& card : cards)
            area = area.getUnion (card);
        // Clipped to the content, so the margin cannot reach past what the component draws.
        area = area.expanded (24).getIntersection (content.getLocalBounds());

        // A fixed scale of 1 keeps the picture's size the same on every display, as the comparison
        // with a stored image needs.
        const auto image = content.createComponentSnapshot (area, true, 1.0f);
        test::keepSnapshot (image, c.name);
        // Not fatal, so one mismatch does not keep the remaining pictures from being made.
        EXPECT_TRUE (test::matchesReference (image, juce::String ("ui/rack/reference/") + c.name)) << c.name;
    }
}

} // namespace
} // namespace zarvo
