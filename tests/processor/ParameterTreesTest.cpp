/*
 * Pins down the parameters of a new processor: their IDs, order, names, ranges, defaults and the
 * split between the host's tree and the internal one. The suite builds one processor and every
 * test reads it without changing a value, so current values are still defaults and the tests can
 * run in any order. Much of the checking concerns modulation routes: a stem such as "volumeMode"
 * is no parameter itself, but the internal tree holds a block of ten companions named after it,
 * starting with its "On" switch. Adding, removing or moving a parameter means updating the counts
 * and lists here together.
 */
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "processor/SubtractiveProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace zarvo
{
namespace
{
// One read-only processor shared by the suite: construction builds 2,476 parameters twice.
class ParameterTrees : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<SubtractiveProcessor>(); }
    // Destroys the processor once the last test of the suite has run, instead of leaving it to
    // static destruction at exit.
    static void TearDownTestSuite() { processor.reset(); }

    static juce::StringArray idsOf (juce::AudioProcessor& p)
    {
        // The reference cast throws std::bad_cast for a parameter without an ID, so such a
        // parameter fails the test instead of being skipped.
        juce::StringArray ids;
        for (auto* parameter : p.getParameters())
            ids.add (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).getParameterID());
        return ids;
    }

    static juce::StringArray hostIds() { return idsOf (*processor); }
    static juce::StringArray internalIds() { return idsOf (processor->getInternalParameterProcessor()); }

    static juce::Array<juce::AudioProcessorParameter*> allParameters()
    {
        // This is a copy, so appending the internal parameters does not touch the processor's own
        // list.
        auto all = processor->getParameters();
        all.addArray (processor->getInternalParameterProcessor().getParameters());
        return all;
    }

    static inline std::unique_ptr<SubtractiveProcessor> processor;
};

TEST_F (ParameterTrees, SizesSplitAndUniqueness)
{
    const auto host = hostIds();
    const auto internal = internalIds();

    EXPECT_EQ (host.size(), 112);
    EXPECT_EQ (internal.size(), 2364);

    // One set takes the IDs of both trees, because findParameter() searches both and an ID present
    // in each would be ambiguous. 112 + 2364 = 2476 shows that none repeats.
    std::set<juce::String> unique;
    for (const auto& id : host)
    {
        EXPECT_FALSE (isInternalParameterId (id)) << id;
        unique.insert (id);
    }
    for (const auto& id : internal)
    {
        EXPECT_TRUE (isInternalParameterId (id)) << id;
        unique.insert (id);
    }
    EXPECT_EQ (unique.size(), 2476u);

    EXPECT_EQ (processor->getParameterTree().state.getType().toString(), "PARAMETERS");
    EXPECT_EQ (processor->getInternalParameterTree().state.getType().toString(), "INTERNAL_PARAMETERS");
}

TEST_F (ParameterTrees, EveryIdHasVersionHintZeroAndOnlyTheTwoSwitchesAreMeta)
{
    juce::StringArray meta;
    for (auto* parameter : allParameters())
    {
        EXPECT_EQ (parameter->getVersionHint(), 0);
        if (parameter->isMetaParameter())
            meta.add (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).getParameterID());
    }
    // The comparison respects order and length, so a third meta parameter fails it as surely as a
    // missing one.
    EXPECT_EQ (meta, juce::StringArray ({ "arpOn", "seqOn" }));
}

TEST_F (ParameterTrees, HostOrderAtBothEnds)
{
    const auto host = hostIds();
    const juce::StringArray head { "power", "effectsEnabled", "volumeDb", "masterLimiterEnabled", "instrumentLevelDb", "midiChannel" };
    for (int i = 0; i < head.size(); ++i)
        EXPECT_EQ (host[i], head[i]) << "position " << i;

    juce::StringArray tail;
    // Type and Mix alternate slot by slot, with no other slot parameter between them.
    for (int n = 1; n <= 8; ++n)
        tail.addArray ({ "effectSlot" + juce::String (n) + "Type", "effectSlot" + juce::String (n) + "Mix" });
    tail.addArray ({ "virtualKeyboardUpperOctave", "virtualKeyboardLowerOctave", "virtualKeyboardUpperVelocity",
                     "virtualKeyboardLowerVelocity", "standaloneTempoBpm", "lfoWaveform", "lfoRatePercent", "swellBars",
                     "arpOn", "arpMode", "arpRatePercent", "arpPatternLength", "seqOn", "seqRateDivisionIndex", "seqLength" });
    // The tail is matched from the end: 8 * 2 slot entries and 15 more make 31, so it starts at
    // position 112 - 31 = 81.
    const int offset = host.size() - tail.size();
    for (int i = 0; i < tail.size(); ++i)
        EXPECT_EQ (host[offset + i], tail[i]) << "position " << offset + i;

    // The pan-spread pair needs "panSpread" to exist first, and follows the engine group.
    EXPECT_LT (host.indexOf ("panSpread"), host.indexOf ("panSpreadPitchMode"));
    // Adding 1 demands direct neighbours: the pitch mode, the keyboard mode and then glideMs, with
    // nothing in between.
    EXPECT_EQ (host.indexOf ("panSpreadKeyboardMode"), host.indexOf ("panSpreadPitchMode") + 1);
    EXPECT_EQ (host.indexOf ("glideMs"), host.indexOf ("panSpreadKeyboardMode") + 1);
}

TEST_F (ParameterTrees, InternalTreeEndsWithSequencerStepsThenEnvelopeRoutes)
{
    const auto internal = internalIds();
    const auto& suffixes = getModulationCompanionSuffixes();
    const juce::StringArray envelopeModes { "attackMode", "decayMode", "sustainMode", "releaseMode" };

    // Four envelope routes of ten companions fill the last 40 places, so with 2364 parameters the
    // tail starts at 2324 and the last sequencer step ends at 2323.
    const int tailStart = internal.size() - envelopeModes.size() * suffixes.size();
    EXPECT_EQ (internal[tailStart - 1], "seqStep31Enabled");
    EXPECT_EQ (internal[tailStart - 5], "seqStep31Offset");
    for (int m = 0; m < envelopeModes.size(); ++m)
        for (int s = 0; s < suffixes.size(); ++s)
            EXPECT_EQ (internal[tailStart + m * suffixes.size() + s], envelopeModes[m] + suffixes[s]);

    EXPECT_EQ (internal[0], "volumeModeOn");
}

TEST_F (ParameterTrees, ModeIdsInCreationOrder)
{
    // These are the stems in the order in which their blocks must appear in the internal tree. A
    // new route has to be entered at its place, not merely at the end.
    juce::StringArray expected { "volumeMode", "instrumentLevelMode" };
    for (const auto* engineId : { "subtractiveFilterType", "subtractiveFilterSlope", "subtractiveUnisonVoices",
                                  "subtractiveUnisonDetune", "subtractiveUnisonWidth", "subtractiveOsc1Wave",
                                  "subtractiveOsc2Wave", "subtractiveInterval", "subtractiveDetune", "subtractiveSubLevel",
                                  "subtractiveSubWave", "subtractiveSubOctave", "subtractiveNoiseLevel",
                                  "subtractiveNoiseColour", "subtractiveEnvelopeCurve", "subtractiveDrift", "subtractiveMix",
                                  "subtractivePwm", "sync", "detuneSpread", "panSpread", "stereoWidth", "edge", "crossMod",
                                  "filterEnvelope", "highPass", "filterEnvelopeAttack", "filterEnvelopeDecay",
                                  "filterEnvelopeSustain", "filterEnvelopeRelease", "filterKeyTracking", "pitchEnvelope",
                                  "pitchEnvelopeDecay" })
        expected.add (juce::String (engineId) + "Mode");
    expected.addArray ({ "glideMode", "bendMode", "vibratoMode", "filterCutoffMode", "filterResonanceMode", "driveMode",
                         "echoMixMode", "echoTimeMode", "echoFeedbackMode", "phaserMixMode", "phaserRateMode",
                         "phaserDepthMode", "flangerMixMode", "flangerRateMode", "flangerDepthMode", "reverbMixMode",
                         "reverbSizeMode", "reverbDecayMode" });
    // Each slot adds 17 stems, one for Mix and sixteen for the letters A to P, which makes 136 for
    // the eight slots.
    for (int n = 1; n <= 8; ++n)
    {
        expected.add ("effectSlot" + juce::String (n) + "MixMode");
        for (char letter = 'A'; letter <= 'P'; ++letter)
            expected.add ("effectSlot" + juce::String (n) + juce::String::charToString (letter) + "Mode");
    }
    expected.addArray ({ "lfoRateMode", "attackMode", "decayMode", "sustainMode", "releaseMode" });

    // Each route is recognised by its switch: "volumeModeOn" loses its last two characters and
    // leaves the stem "volumeMode".
    juce::StringArray found;
    for (const auto& id : internalIds())
        if (id.endsWith ("ModeOn"))
            found.add (id.dropLastCharacters (2));

    // Checks the hand-written list first: 2 + 33 + 18 + 136 + 5 = 194.
    ASSERT_EQ (expected.size(), 194);
    EXPECT_EQ (found, expected);
}

TEST_F (ParameterTrees, CompanionsFollowTheirOnSwitchWithNamesClassesAndDefaults)
{
    // Routes whose switch starts off. All others must start on, since the set of those found off
    // is compared with this one as a whole.
    const std::set<juce::String> offByDefault { "echoMixMode", "phaserMixMode", "flangerMixMode", "reverbMixMode",
                                                "detuneSpreadMode", "panSpreadMode", "stereoWidthMode", "edgeMode",
                                                "crossModMode", "filterEnvelopeMode", "highPassMode" };
    const juce::StringArray nameSuffixes { " On", " AT", " Slide", " Wheel", " Expression", " Velocity", " Swell", " LFO", " Invert", " Min" };
    const auto& suffixes = getModulationCompanionSuffixes();
    // Both lists are indexed by the same s below, so their lengths must agree before the loop
    // runs.
    ASSERT_EQ (suffixes.size(), nameSuffixes.size());

    const auto& internal = processor->getInternalParameterProcessor().getParameters();
    int companions = 0;
    std::set<juce::String> offSeen;

    for (int i = 0; i < internal.size(); ++i)
    {
        auto& on = dynamic_cast<juce::RangedAudioParameter&> (*internal[i]);
        // Only the switch opens a block. The other nine companions are checked from there and
        // skipped when the loop reaches them, so none is counted twice.
        if (! on.getParameterID().endsWith ("ModeOn"))
            continue;

        const auto modeId = on.getParameterID().dropLastCharacters (2);
        EXPECT_EQ (processor->findParameter (modeId), nullptr) << modeId << " is a stem, not a parameter";
        // The default is normalised, so a switch gives 0 or 1 and 0.5 separates the two.
        if (on.getDefaultValue() < 0.5f)
            offSeen.insert (modeId);

        // Keeps internal[i + s] within the array for a switch near the end, where a block could be
        // cut short.
        ASSERT_LE (i + suffixes.size(), internal.size());
        for (int s = 0; s < suffixes.size(); ++s)
        {
            auto& companion = dynamic_cast<juce::RangedAudioParameter&> (*internal[i + s]);
            EXPECT_EQ (companion.getParameterID(), modeId + suffixes[s]);
            // The limit of 100 characters is long enough that no name here is shortened before the
            // comparison.
            EXPECT_EQ (companion.getName (100), modeId + nameSuffixes[s]);
            EXPECT_TRUE (companion.getLabel().isEmpty());

            if (suffixes[s] == "Min")
            {
                // The one companion that is not a switch: a linear range from 0 to 100 with no
                // step size, starting at 0.
                auto* min = dynamic_cast<juce::AudioParameterFloat*> (&companion);
                ASSERT_NE (min, nullptr) << companion.getParameterID();
                EXPECT_EQ (min->range.start, 0.0f);
                EXPECT_EQ (min->range.end, 100.0f);
                EXPECT_EQ (min->range.interval, 0.0f);
                EXPECT_EQ (min->range.skew, 1.0f);
                EXPECT_EQ (min->get(), 0.0f);
            }
            else
            {
                auto* flag = dynamic_cast<juce::AudioParameterBool*> (&companion);
                ASSERT_NE (flag, nullptr) << companion.getParameterID();
                // At s = 0 stands the On switch, whose default varies by route and is collected in
                // offSeen. The other switches must start off.
                if (s > 0)
                {
                    EXPECT_FALSE (flag->get()) << companion.getParameterID();
                }
            }
            ++companions;
        }
    }

    // 194 routes with ten companions each.
    EXPECT_EQ (companions, 1940);
    EXPECT_EQ (offSeen, offByDefault);
}

TEST_F (ParameterTrees, UnroutedParametersHaveNoCompanions)
{
    // Near misses of real IDs: the route for volumeDb is called "volumeMode", so "volumeDbModeOn"
    // must not exist, and a slot has a route for Mix but none for Type or Device.
    for (const auto* id : { "vibratoRateHzModeOn", "vibratoRateModeOn", "vibratoRateHzModeMin", "powerModeOn",
                            "effectSlot1DeviceModeOn", "effectSlot1TypeModeOn", "arpRateModeOn", "seqLengthModeOn",
                            "volumeDbModeOn", "subtractiveSubModeOn" })
        EXPECT_EQ (processor->findParameter (id), nullptr) << id;
}

TEST_F (ParameterTrees, LookUpAsksBothTreesAndFindsNothingForUnknownIds)
{
    // The first ID lives in the host's tree and the second in the internal one, so both lookups
    // succeed only if both trees are asked.
    EXPECT_NE (processor->findParameter ("volumeDb"), nullptr);
    EXPECT_NE (processor->findParameter ("effectSlot1PModeMin"), nullptr);
    EXPECT_EQ (processor->findParameter ("volumeMode"), nullptr);
    EXPECT_EQ (processor->findParameter ("seqLane0"), nullptr);
    EXPECT_EQ (processor->findRawParameterValue ("nothingByThisName"), nullptr);
    ASSERT_NE (processor->findRawParameterValue ("effectSlot1D"), nullptr);
}

struct DefaultCase
{
    const char* id;
    // In the parameter's own unit as findRawParameterValue() returns it, not scaled to 0 ... 1.
    // For a choice, 2 means the third entry.
    float rawDefault;
};

// Choices store the index; these are the sound of a new processor before any preset.
TEST_F (ParameterTrees, DefaultsOfANewProcessor)
{
    const DefaultCase cases[] = {
        { "power", 1 },
        { "volumeDb", 0 },
        { "midiChannel", 1 },
        { "expressionMode", 1 },
        { "slideMode", 1 },
        { "slideController", 74 },
        { "tuneLock", 80 },
        { "attackMs", 4 },
        { "decayMs", 400 },
        { "releaseSec", 2 },
        { "subtractiveOsc1Wave", 2 },
        { "subtractiveOsc2Wave", 2 },
        { "subtractiveSubLevel", 15 },
        { "subtractiveDrift", 65 },
        { "subtractiveMix", 55 },
        { "subtractivePwm", 30 },
        { "filterEnvelopeAttack", 0.01f },
        { "filterEnvelopeDecay", 0.3f },
        { "filterEnvelopeSustain", 0 },
        { "filterEnvelopeRelease", 0.2f },
        { "pitchEnvelopeDecay", 0.15f },
        { "glideMs", 60 },
        { "velocitySensitivity", 1 },
        { "vibratoRateHz", 6 },
        { "filterCutoff", 100 },
        { "echoTimeMs", 250 },
        { "phaserRate", 0.4f },
        { "reverbDecay", 2.5f },
        { "virtualKeyboardUpperOctave", 5 },
        { "virtualKeyboardLowerOctave", 4 },
        { "standaloneTempoBpm", 120 },
        { "lfoWaveform", 1 },
        { "lfoRatePercent", 100 },
        { "swellBars", 1 },
        { "arpRatePercent", 40 },
        { "arpPatternLength", 8 },
        { "arpStep0Note", 1 },
        { "arpStep7Note", 8 },
        { "arpStep8Note", 0 },
        { "arpStep31Velocity", 100 },
        { "seqRateDivisionIndex", 5 },
        { "seqLength", 8 },
        { "seqStep0Enabled", 0 },
        { "seqStep31Length", 0.5f },
    };
    // The tolerance grows with the default: 0.004 for decayMs at 400, but 0.00001 for defaults up
    // to 1, so that a default of 0 still has some room.
    for (const auto& c : cases)
    {
        auto* value = processor->findRawParameterValue (c.id);
        // Stops at an unknown ID, since the next step reads through the pointer.
        ASSERT_NE (value, nullptr) << c.id;
        // The tree stores values normalised, so allow the round trip's rounding.
        EXPECT_NEAR (value->load(), c.rawDefault, 1.0e-5f * juce::jmax (1.0f, c.rawDefault)) << c.id;
    }
}

TEST_F (ParameterTrees, EffectSlotsNamesRangesAndDefaults)
{
    // Indexed by letter, from A at 0 to P at 15, and the same for all eight slots.
    const float letterDefaults[] = { 50, 50, 25.94f, 49.24f, 50, 69.31f, 50, 86.74f, 50, 50, 50, 50, 0, 0, 100, 0 };

    for (int n = 1; n <= 8; ++n)
    {
        const auto slot = "effectSlot" + juce::String (n);
        SCOPED_TRACE (slot);

        // The cast gives null both for a missing parameter and for one of another class, so the
        // one assertion below catches either.
        auto* type = dynamic_cast<juce::AudioParameterChoice*> (processor->findParameter (slot + "Type"));
        ASSERT_NE (type, nullptr);
        EXPECT_EQ (type->getName (100), "Effect " + juce::String (n));
        EXPECT_EQ (type->getCurrentChoiceName(), "None");
        // "None" counts as one of the 47.
        EXPECT_EQ (type->choices.size(), 47);

        auto* device = dynamic_cast<juce::AudioParameterInt*> (processor->findParameter (slot + "Device"));
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getName (100), "Device");
        EXPECT_EQ (device->getRange().getStart(), 0);
        // The end of an integer parameter's range is itself a valid value, so there are 13
        // settings, 0 to 12.
        EXPECT_EQ (device->getRange().getEnd(), 12);
        EXPECT_EQ (device->get(), 0);

        auto* mix = processor->findParameter (slot + "Mix");
        ASSERT_NE (mix, nullptr);
        EXPECT_EQ (mix->getName (100), "Mix");
        EXPECT_NEAR (processor->findRawParameterValue (slot + "Mix")->load(), 30.0f, 1.0e-4f);
        // The Mix route of a slot starts on, unlike those of echo, phaser, flanger and reverb.
        EXPECT_GE (processor->findRawParameterValue (slot + "MixModeOn")->load(), 0.5f);

        for (int letter = 0; letter < 16; ++letter)
        {
            const auto name = juce::String::charToString (static_cast<juce::juce_wchar> ('A' + letter));
            auto* parameter = processor->findParameter (slot + name);
            ASSERT_NE (parameter, nullptr) << name;
            EXPECT_EQ (parameter->getName (100), name);
            // A tolerance of 0.005 accepts defaults that round to the two decimals written in the
            // table.
            EXPECT_NEAR (processor->findRawParameterValue (slot + name)->load(), letterDefaults[letter], 0.005f) << name;
        }
    }
}

} // namespace
} // namespace zarvo
