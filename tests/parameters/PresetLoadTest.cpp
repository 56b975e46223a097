/*
 * Exercises loading a preset from an XML element into a processor. A refused preset gives a
 * message and changes nothing; an accepted one starts from the defaults, leaves out the player's
 * settings and the groups held by the keep switches, and then raises a voice reset that the next
 * audio block takes up. Other cases call single steps by themselves: moving older effect slots to
 * the current layout, deciding which ids are kept, writing a value, judging when a sound may be
 * switched, and putting kept groups back from a captured state.
 */
#include "parameters/PresetLoad.h"
#include "processor/SubtractiveProcessor.h"

#include "parameters/ParameterTestSupport.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace zarvo
{
namespace
{

using Processor = SubtractiveProcessor;

using test::plain;
using test::setPlain;

// Pastes both texts in without escaping, so they must hold no quote or markup character. The value
// is text and not a number, so cases can pass "12abc" or " 12.5 ".
juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Reports text that does not parse but still returns null, since an EXPECT does not end the test.
// Callers that use the result directly rely on text that parses.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto element = juce::parseXML (text);
    EXPECT_NE (element, nullptr) << text;
    return element;
}

// The attributes go into the root tag as given. The default names this instrument; an empty string
// leaves the root bare, which is how the tests make a preset without any product id.
std::unique_ptr<juce::XmlElement> makePreset (const juce::String& params, const juce::String& attributes = "productId=\"com.zarvoaudio.kestan\"")
{
    return parse ("<PARAMETERS " + attributes + ">" + params + "</PARAMETERS>");
}

// Watches the apply from inside: the lock must be held and the voice reset not yet raised.
class WatchedProcessor : public Processor
{
public:
    void stateApplied() override
    {
        ++appliedCount;
        // A lock that its holder may enter again would let this same thread in and seem free, so
        // the attempt has to come from another one.
        std::thread other ([this] {
            lockBusyDuringApply = ! processorLock.tryEnter();
            // Only a successful attempt may be undone; without the exit the lock would stay taken
            // by a thread that has ended.
            if (! lockBusyDuringApply)
                processorLock.exit();
        });
        // Waiting here keeps the captured this in use only while the callback runs, and makes the
        // thread's result visible before anyone reads it.
        other.join();
        resetRaisedBeforeApplied = voiceResetRequested.load();
    }

    // Stays 0 through refusals and grows by one with each load that is applied.
    int appliedCount = 0;
    bool lockBusyDuringApply = false;
    bool resetRaisedBeforeApplied = false;
};

// Each preset except the childless one also holds a valid filterCutoff. A load that wrote values
// while still checking them would change that parameter before it met the faulty part.
TEST (PresetLoad, RefusedPresetLeavesProcessorAndElementUntouched)
{
    struct Case
    {
        const char* name;
        juce::String text;
        juce::String message;  // what the refusal tells the user
    };

    const auto good = param ("filterCutoff", "10");
    const juce::String invalid = presetMessages::invalidFormat;
    // Only choices are held to their range and step grid: 47 and -1 lie outside, 2.5 lies between
    // two steps. A continuous value past its range is no reason to refuse, as slideRange shows in
    // the next test, but 1e39 does not fit a float at all.
    const Case cases[] = {
        { "other root tag", "<PRESET>" + good + "</PRESET>", invalid },
        { "child that is not a PARAM", "<PARAMETERS>" + good + "<KNOB id=\"glideMs\" value=\"3\"/></PARAMETERS>", invalid },
        { "no children", "<PARAMETERS productId=\"com.zarvoaudio.kestan\"/>", invalid },
        { "another instrument's id", "<PARAMETERS productId=\"com.other.synth\">" + good + "</PARAMETERS>", presetMessages::otherInstrument },
        { "another product name", "<PARAMETERS product=\"Other Synth\">" + good + "</PARAMETERS>", presetMessages::otherInstrument },
        { "newer sound version", "<PARAMETERS soundVersion=\"2\">" + good + "</PARAMETERS>", presetMessages::newerSoundVersion },
        { "broken sound version", "<PARAMETERS soundVersion=\"1.5\">" + good + "</PARAMETERS>", presetMessages::invalidSoundVersion },
        { "value with trailing text", "<PARAMETERS>" + good + param ("glideMs", "12abc") + "</PARAMETERS>", invalid },
        { "decimal comma", "<PARAMETERS>" + good + param ("glideMs", "12,5") + "</PARAMETERS>", invalid },
        { "choice off its range", "<PARAMETERS>" + good + param ("effectSlot1Type", "47") + "</PARAMETERS>",
          "Unsupported parameter choice: effectSlot1Type. This preset may require a newer instrument version." },
        { "choice off its step grid", "<PARAMETERS>" + good + param ("arpMode", "2.5") + "</PARAMETERS>",
          "Unsupported parameter choice: arpMode. This preset may require a newer instrument version." },
        { "model off its range", "<PARAMETERS>" + good + param ("effectSlot2Device", "-1") + "</PARAMETERS>",
          "Unsupported parameter choice: effectSlot2Device. This preset may require a newer instrument version." },
        { "value beyond float range", "<PARAMETERS>" + good + param ("glideMs", "1e39") + "</PARAMETERS>", "Invalid parameter value: glideMs" },
    };

    auto processor = std::make_unique<WatchedProcessor>();
    setPlain (*processor, "filterCutoff", 40.0f);
    const auto before = processor->copyCombinedState();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto element = parse (c.text);
        ASSERT_NE (element, nullptr);
        // The caller's element is kept as text, because a load also converts older layouts and
        // must do that without changing the element it was given.
        const auto elementBefore = element->toString();

        // Both entry points run on the same element, so the checks below cover two refusals in a
        // row.
        EXPECT_EQ (processor->loadPresetStateWithMessage (*element), c.message);
        EXPECT_FALSE (processor->loadPresetState (*element));
        EXPECT_TRUE (processor->copyCombinedState().isEquivalentTo (before));
        EXPECT_EQ (element->toString(), elementBefore);
        EXPECT_FALSE (processor->voiceResetRequested.load());
        EXPECT_FALSE (processor->stateLoaded.load());
        EXPECT_EQ (processor->appliedCount, 0);
    }

    // The control: the same processor takes the valid parameter by itself, so the refusals came
    // from the presets. Success is an empty message.
    EXPECT_EQ (processor->loadPresetStateWithMessage (*makePreset (good)), "");
    EXPECT_EQ (processor->appliedCount, 1);
}

TEST (PresetLoad, AcceptedPresetStartsFromTheDefaultsAndKeepsThePlayersSettings)
{
    auto processor = std::make_unique<WatchedProcessor>();
    const struct
    {
        const char* id;
        float value;
    } current[] = { { "filterCutoff", 40.0f }, { "filterResonance", 20.0f }, { "glideMs", 300.0f }, { "midiChannel", 3.0f },
                    { "volumeDb", -10.0f }, { "slideMode", 2.0f }, { "volumeModeOn", 0.0f }, { "masterLimiterEnabled", 0.0f },
                    { "effectSlot3Device", 5.0f } };
    for (const auto& entry : current)
        setPlain (*processor, entry.id, entry.value);

    const juce::StringArray globals { "midiChannel", "volumeDb", "slideMode", "volumeModeOn", "masterLimiterEnabled" };
    // Read back after setting, since these are the values the load has to leave alone. The preset
    // names each of these settings with a different value, so ignoring them is a decision of the
    // load and not a lack of data.
    std::vector<float> globalsBefore;
    for (const auto& id : globals)
        globalsBefore.push_back (plain (*processor, id));

    // A new processor supplies the defaults, so the test does not break when a default changes.
    const auto defaults = std::make_unique<Processor>();

    // Neither "productId" nor "product": an old preset, taken as this instrument's.
    const auto element = makePreset (param ("filterCutoff", "55.5")
                                         + param ("slideRange", "1000")
                                         + param ("arpRatePercent", " 12.5 ")
                                         + param ("midiChannel", "9")
                                         + param ("volumeDb", "-20")
                                         + param ("slideMode", "0")
                                         + param ("volumeModeOn", "1")
                                         + param ("masterLimiterEnabled", "1")
                                         + param ("noSuchParameter", "7")
                                         + param ("effectSlot3Type", "33"),
                                     "");
    const auto elementBefore = element->toString();

    ASSERT_TRUE (processor->loadPresetState (*element));
    EXPECT_EQ (element->toString(), elementBefore);

    EXPECT_EQ (plain (*processor, "filterCutoff"), 55.5f);
    // Blanks around a number are allowed, unlike the trailing letters refused above.
    EXPECT_EQ (plain (*processor, "arpRatePercent"), 12.5f);
    // 1000 lies above the range, so the parameter stops at its upper end.
    EXPECT_EQ (plain (*processor, "slideRange"), processor->findParameter ("slideRange")->getNormalisableRange().end);
    EXPECT_EQ (plain (*processor, "effectSlot3Type"), 33.0f);

    // Left out of the preset: the construction-time default, not the previous sound.
    for (const char* id : { "filterResonance", "glideMs", "effectSlot3Device" })
        EXPECT_EQ (plain (*processor, id), plain (*defaults, id)) << id;

    // The player's settings stay as they were.
    for (int i = 0; i < globals.size(); ++i)
        EXPECT_EQ (plain (*processor, globals[i]), globalsBefore[static_cast<std::size_t> (i)]) << globals[i];

    // One load gives one callback, made while the lock is held and before the reset is raised.
    // Raising it earlier would announce the new sound before the apply was finished.
    EXPECT_EQ (processor->appliedCount, 1);
    EXPECT_TRUE (processor->lockBusyDuringApply);
    EXPECT_FALSE (processor->resetRaisedBeforeApplied);
    EXPECT_TRUE (processor->voiceResetRequested.load());
    EXPECT_TRUE (processor->stateLoaded.load());
    // Loading the parameters does not set the identity. Nothing in this test does, so the name is
    // still the one a new processor starts with.
    EXPECT_EQ (processor->currentPreset.getName(), "Init");
}

// A load leaves behind the elements no parameter reads before it works on the rest: thousands of
// them, between the parameters, in any letter case, change nothing, and a preset of nothing
// else still loads, as the defaults.
TEST (PresetLoad, ElementsNoParameterReadsChangeNothing)
{
    // The three slot 2 parameters form an older delay layout, so the load also has to convert a
    // slot whose elements lie a thousand unknown ones apart.
    const juce::String parameters[] = { param ("filterCutoff", "55.5"), param ("arpRatePercent", " 12.5 "),
                                        param ("effectSlot2Type", "1"), param ("effectSlot2Device", "3"),
                                        param ("effectSlot2G", "25"),   param ("midiChannel", "9") };
    juce::String plainPreset, filledPreset, onlyUnknown;

    for (const auto& element : parameters)
    {
        plainPreset << element;
        filledPreset << element;

        for (int i = 0; i < 1000; ++i)
        {
            // The text grows with each element, so its current length together with i gives an id
            // that does not repeat. Repeated ids would test the handling of duplicates instead.
            const auto unknown = param ("noSuchParameter" + juce::String (filledPreset.length()) + "_" + juce::String (i), "7");
            // Every second element gets its tag in lower case, so the comparison also covers
            // unknown elements that a match on exact letter case would treat differently.
            filledPreset << (i % 2 == 0 ? unknown : unknown.replace ("<PARAM", "<param"));
            onlyUnknown << unknown;
        }
    }

    // Uses a new processor for each preset, so two results can differ only through the elements
    // they were loaded from.
    const auto loaded = [] (const juce::String& params)
    {
        auto processor = std::make_unique<Processor>();
        EXPECT_EQ (processor->loadPresetStateWithMessage (*makePreset (params)), "");
        return processor->copyCombinedState();
    };

    EXPECT_TRUE (loaded (filledPreset).isEquivalentTo (loaded (plainPreset)));
    // A preset without children is refused, but one whose 6000 children are all unknown is a valid
    // preset that sets nothing, so the result equals an untouched processor.
    EXPECT_TRUE (loaded (onlyUnknown).isEquivalentTo (Processor().copyCombinedState()));
}

// Follows the reset request across threads: the load only raises it, and the next processed block
// stops the voices and lowers it. A host's restore differs here, as it leaves notes sounding.
TEST (PresetLoad, OldSoundStopsAtTheNextBlockAfterALoad)
{
    auto processor = std::make_unique<Processor>();
    auto& synth = test::engineOf (*processor);
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    processor->processBlock (buffer, midi);

    const auto activeVoices = [&synth]
    {
        return std::count_if (synth.engine.voices.begin(), synth.engine.voices.end(), [] (const auto& voice) { return voice.active; });
    };
    ASSERT_EQ (activeVoices(), 1);

    ASSERT_TRUE (processor->loadPresetState (*makePreset (param ("filterCutoff", "30"))));
    EXPECT_EQ (activeVoices(), 1) << "nothing stops before the audio thread takes the request";

    // No note-off is sent, so the drop from one voice to none can only come from the request.
    juce::MidiBuffer none;
    processor->processBlock (buffer, none);
    EXPECT_EQ (activeVoices(), 0);
    // The block that stops the voices also lowers both flags, so later blocks do not cut off new
    // notes.
    EXPECT_FALSE (processor->voiceResetRequested.load());
    EXPECT_FALSE (processor->stateLoaded.load());
}

// Loads one preset under all four settings of the two switches. Parameters in the sound group
// follow neither switch and must always change.
TEST (PresetLoad, KeepSwitchesHoldTheirGroups)
{
    enum Group { effects, performance, sound };

    const struct
    {
        const char* id;
        Group group;
        float current;
        float preset;
    } parameters[] = {
        { "effectSlot1Mix", effects, 10.0f, 90.0f },
        { "effectSlot4A", effects, 20.0f, 80.0f },
        { "echoMix", effects, 11.0f, 77.0f },
        { "phaserMix", effects, 12.0f, 78.0f },
        { "flangerMix", effects, 13.0f, 79.0f },
        { "reverbMix", effects, 14.0f, 81.0f },
        { "effectsEnabled", effects, 0.0f, 1.0f },
        { "standaloneTempoBpm", performance, 90.0f, 150.0f },
        { "arpRatePercent", performance, 10.0f, 70.0f },
        { "seqLength", performance, 4.0f, 16.0f },
        { "virtualKeyboardLowerOctave", performance, 2.0f, 6.0f },
        { "filterCutoff", sound, 20.0f, 60.0f },
    };

    juce::String params;
    // The preset names all parameters in the table, so a value that stays was held back by a
    // switch and not merely missing from the preset.
    for (const auto& entry : parameters)
        params += param (entry.id, juce::String (entry.preset));
    const auto element = makePreset (params);

    for (const auto keepEffects : { false, true })
    {
        for (const auto keepPerformance : { false, true })
        {
            SCOPED_TRACE (juce::String ("keep effects ") + (keepEffects ? "on" : "off") + ", keep performance " + (keepPerformance ? "on" : "off"));
            auto processor = std::make_unique<Processor>();
            // Set before the load, which reads the switches to decide what it may overwrite.
            processor->keepEffects = keepEffects;
            processor->keepPerformance = keepPerformance;

            for (const auto& entry : parameters)
                setPlain (*processor, entry.id, entry.current);

            ASSERT_TRUE (processor->loadPresetState (*element));

            for (const auto& entry : parameters)
            {
                // With effects kept, echoMix stays at 11 while filterCutoff moves from 20 to 60;
                // with only performance kept, echoMix goes to 77 and seqLength stays at 4.
                const auto kept = (entry.group == effects && keepEffects) || (entry.group == performance && keepPerformance);
                // The tolerance covers rounding in the parameters' ranges and is far smaller than
                // the distance between any current and preset value in the table.
                EXPECT_NEAR (plain (*processor, entry.id), kept ? entry.current : entry.preset, 1.0e-4f) << entry.id;
            }
        }
    }
}

TEST (PresetLoad, KeptGroupPrefixesCompareLetterCase)
{
    KeptParameterGroups kept;
    kept.effects = true;
    kept.performance = true;
    // Stands in for the engine's own list of effects. "engineChorus" matches no kept name by
    // itself, so it is held only because this callback says so.
    kept.isEngineEffectParameter = [] (const juce::String& id) { return id == "engineChorus"; };

    for (const char* id : { "effectSlot7P", "echoOn", "reverbSize", "effectsEnabled", "engineChorus", "arpMode", "seqStep3Enabled",
                            "virtualKeyboardUpperVelocity", "standaloneTempoBpm" })
        EXPECT_TRUE (isKeptParameterId (id, kept)) << id;

    // Both groups are on, so a false here comes from the id alone: wrong letter case, a name cut
    // short of standaloneTempoBpm, a plain sound parameter or an empty id.
    for (const char* id : { "EchoOn", "ARPMode", "effectsenabled", "standaloneTempo", "filterCutoff", "" })
        EXPECT_FALSE (isKeptParameterId (id, kept)) << id;
}

TEST (PresetLoad, SetPresetParamValueWritesJuceDoubleText)
{
    // Two elements with the same id, to show which one a write touches.
    auto element = makePreset (param ("glideMs", "3") + param ("glideMs", "4"));

    // 0.1f has no short exact decimal, so its text is left open with a null and only the number
    // read back is checked.
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        { "glideMs", 1.0f, "1.0" },
        { "effectSlot1P", 100.0f, "100.0" },
        { "effectSlot1A", 0.5f, "0.5" },
        { "volumeDb", -3.0f, "-3.0" },
        { "effectSlot1B", 0.1f, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        setPresetParamValue (*element, c.id, c.value);
        const auto* child = element->getChildByAttribute ("id", c.id);
        ASSERT_NE (child, nullptr);
        if (c.text != nullptr)
        {
            EXPECT_EQ (child->getStringAttribute ("value"), c.text);
        }
        // Narrowing the parsed double must give the very float that was written, so the text may
        // not drop digits.
        EXPECT_EQ (static_cast<float> (child->getDoubleAttribute ("value")), c.value);
    }

    // The first match is rewritten, the second left alone; new ids are appended once.
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("value"), "4");
    // The two elements at the start plus one for each of the four ids that were not there before.
    EXPECT_EQ (element->getNumChildElements(), 6);
}

TEST (PresetLoad, MigrationWritesWhatTheNormaliserChanges)
{
    struct Case
    {
        const char* name;
        juce::String params;
        std::vector<std::pair<const char*, const char*>> written; // id, text
    };

    const Case cases[] = {
        { "delay multi-tap in the older layout",
          param ("effectSlot1Type", "1") + param ("effectSlot1Device", "3") + param ("effectSlot1G", "20") + param ("effectSlot1H", "30")
              + param ("effectSlot1I", "40"),
          { { "effectSlot1Device", "0.0" }, { "effectSlot1G", "50.0" }, { "effectSlot1H", "0.0" }, { "effectSlot1I", "0.0" },
            { "effectSlot1J", "100.0" }, { "effectSlot1K", "20.0" }, { "effectSlot1L", "30.0" }, { "effectSlot1M", "40.0" },
            { "effectSlot1P", "100.0" } } },
        { "delay without P in slot 8", param ("effectSlot8Type", "1"), { { "effectSlot8P", "100.0" } } },
        { "delay in the current layout", param ("effectSlot1Type", "1") + param ("effectSlot1P", "100"), {} },
        { "family type without a model", param ("effectSlot3Type", "33"), {} },
        { "phaser letter the model ignores", param ("effectSlot5Type", "3") + param ("effectSlot5G", "40"), { { "effectSlot5G", "0.0" } } },
        { "phaser letter absent and already as the kernel reads it", param ("effectSlot5Type", "3"), {} },
        { "bitcrusher model folded", param ("effectSlot6Type", "17") + param ("effectSlot6Device", "2"), { { "effectSlot6Device", "0.0" } } },
        { "empty slot", param ("effectSlot2Type", "0") + param ("effectSlot2Device", "3") + param ("effectSlot2G", "20"), {} },
        { "no type at all", param ("effectSlot4Device", "3") + param ("effectSlot4P", "0"), {} },
        { "type rounded halves to even", param ("effectSlot7Type", "0.5") + param ("effectSlot7G", "20"), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto original = makePreset (c.params);
        // The migration works in place, so it gets a copy and the original stays for the
        // comparison.
        auto migrated = std::make_unique<juce::XmlElement> (*original);
        migrateEffectSlotLayout (*migrated);

        std::vector<std::pair<juce::String, juce::String>> changes;
        for (const auto* child : migrated->getChildIterator())
        {
            const auto id = child->getStringAttribute ("id");
            const auto* before = original->getChildByAttribute ("id", id);
            // Compares texts, not numbers, so even a needless rewrite of "3" as "3.0" counts as a
            // change. That is how the cases with an empty list prove that nothing was written.
            if (before == nullptr || before->getStringAttribute ("value") != child->getStringAttribute ("value"))
                changes.emplace_back (id, child->getStringAttribute ("value"));
        }

        // Stops on a different count, since the loop below uses one index for both lists.
        ASSERT_EQ (changes.size(), c.written.size());
        for (std::size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ (changes[i].first, c.written[i].first);
            EXPECT_EQ (changes[i].second, c.written[i].second);
        }
    }
}

TEST (PresetLoad, OlderEffectLayoutArrivesMigratedInTheProcessor)
{
    auto processor = std::make_unique<Processor>();
    // P and J start at 30, a value the migration never writes, so the 100 found in each afterwards
    // cannot be left over from before the load.
    setPlain (*processor, "effectSlot2P", 30.0f);
    setPlain (*processor, "effectSlot2J", 30.0f);

    ASSERT_TRUE (processor->loadPresetState (*makePreset (param ("effectSlot2Type", "1") + param ("effectSlot2Device", "3")
                                                          + param ("effectSlot2G", "25"))));

    EXPECT_EQ (plain (*processor, "effectSlot2Type"), 1.0f);
    EXPECT_EQ (plain (*processor, "effectSlot2Device"), 0.0f);
    EXPECT_EQ (plain (*processor, "effectSlot2P"), 100.0f);
    EXPECT_EQ (plain (*processor, "effectSlot2J"), 100.0f);
    EXPECT_EQ (plain (*processor, "effectSlot2K"), 25.0f);
    EXPECT_EQ (plain (*processor, "effectSlot2G"), 50.0f);
}

TEST (PresetLoad, SoundSwitchIsSafeOnlyWhileNoBlockIsAudible)
{
    const juce::int64 ticks = 1000000; // one tick per microsecond
    const juce::int64 start = 5 * ticks;

    // The silent time allowed is one block plus 100 ms: 512 / 48000 s is about 10.7 ms, so the
    // limit lies near 110,667 ticks, between the 110,000 and 111,000 of the second and third case.
    // A rate of 0 counts as 1 Hz, which makes the block 512 s long, so two seconds are not enough.
    // A start time of 0 means that no block has come yet.
    const struct
    {
        const char* name;
        SoundSwitchClock clock;
        bool safe;
    } cases[] = {
        { "blocks arriving", { false, start, false, start + 50000, ticks, 512, 48000.0 }, false },
        { "just under one block and 100 ms", { false, start, false, start + 110000, ticks, 512, 48000.0 }, false },
        { "just over one block and 100 ms", { false, start, false, start + 111000, ticks, 512, 48000.0 }, true },
        { "fade finished", { true, start, false, start, ticks, 512, 48000.0 }, true },
        { "no block yet", { false, 0, false, start, ticks, 512, 48000.0 }, true },
        { "suspended", { false, start, true, start, ticks, 512, 48000.0 }, true },
        { "no sample rate yet counts as 1 Hz", { false, start, false, start + 2 * ticks, ticks, 512, 0.0 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSoundSwitchSafe (c.clock), c.safe) << c.name;

    auto processor = std::make_unique<Processor>();
    // No block has been processed, so there is no sound that a switch could cut into.
    EXPECT_TRUE (processor->isSoundSwitchSafe());

    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    // This one depends on the real clock: the question has to come within about 105 ms of the
    // block, from 256 / 48000 s plus 100 ms.
    EXPECT_FALSE (processor->isSoundSwitchSafe());

    processor->suspendProcessing (true);
    EXPECT_TRUE (processor->isSoundSwitchSafe());
    // Processing resumes before the last check, so its result can only come from outputSilent.
    processor->suspendProcessing (false);

    processor->outputSilent = true;
    EXPECT_TRUE (processor->isSoundSwitchSafe());
}

// As a host's restore: a preset sets every switch and choice to the exact value it holds,
// the global ones (which keep their current position) included.
TEST (PresetLoad, SwitchesAndChoicesTakeThePresetValueExactly)
{
    auto processor = std::make_unique<Processor>();
    test::SwitchPositionCheck check (*processor);

    for (const auto high : { true, false })
    {
        SCOPED_TRACE (high ? "on and last choices" : "off and first choices");
        check.setExactPositions (high);
        // The processor's own state serves as the preset and must be captured before the switches
        // move, or it would hold the in-between positions.
        const auto preset = processor->copyCombinedState().createXml();
        check.moveBetweenPositions();
        // The message is checked inside the action, so a refused preset shows up as a refusal and
        // not just as wrong positions.
        check.expectExactAfter ([&] { EXPECT_EQ (processor->loadPresetStateWithMessage (*preset), ""); });
    }
}

// Counts how often the host would be told of a changed parameter. The second callback has to be
// there because the base class leaves it abstract; it counts nothing.
struct ParameterChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int count = 0;
};

// Puts back values from a captured state, but only those of the groups whose switch is on.
// filterCutoff belongs to neither group and must keep its changed value in every case.
TEST (PresetLoad, ReapplyingKeptGroupsRestoresOnlyTheKeptValues)
{
    const struct
    {
        const char* id;
        float captured;
        float changed;
    } parameters[] = {
        { "effectSlot1Mix", 10.0f, 70.0f },
        { "reverbMix", 12.0f, 72.0f },
        { "arpRatePercent", 14.0f, 74.0f },
        { "filterCutoff", 16.0f, 76.0f },
    };

    const struct
    {
        bool effects;
        bool performance;
        std::vector<const char*> restored;
    } cases[] = {
        { false, false, {} },
        { true, false, { "effectSlot1Mix", "reverbMix" } },
        { false, true, { "arpRatePercent" } },
        { true, true, { "effectSlot1Mix", "reverbMix", "arpRatePercent" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("effects ") + (c.effects ? "on" : "off") + ", performance " + (c.performance ? "on" : "off"));
        auto processor = std::make_unique<Processor>();
        for (const auto& entry : parameters)
            setPlain (*processor, entry.id, entry.captured);
        // Captured between the two rounds of setting, so it holds the first values while the
        // processor goes on to the second.
        const auto capture = processor->copyCombinedState();
        for (const auto& entry : parameters)
            setPlain (*processor, entry.id, entry.changed);

        processor->keepEffects = c.effects;
        processor->keepPerformance = c.performance;
        ParameterChangeCounter host;
        // Added only now, so the changes made while setting up are not counted.
        processor->addListener (&host);
        processor->reapplyKeptParameterGroups (capture);
        // The counter is destroyed before the processor, which would otherwise be left holding a
        // pointer to it.
        processor->removeListener (&host);

        // With both switches off the host must hear nothing at all; otherwise at least one change
        // must be announced.
        EXPECT_EQ (host.count > 0, ! c.restored.empty());
        for (const auto& entry : parameters)
        {
            // One side becomes a juce::String because comparing two char pointers would compare
            // addresses and not the ids.
            const auto restored = std::find_if (c.restored.begin(), c.restored.end(), [&entry] (const char* id) { return juce::String (id) == entry.id; })
                                  != c.restored.end();
            EXPECT_NEAR (plain (*processor, entry.id), restored ? entry.captured : entry.changed, 1.0e-4f) << entry.id;
        }
    }
}

} // namespace
} // namespace zarvo
