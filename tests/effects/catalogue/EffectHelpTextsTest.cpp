/*
 * Pins the lookup that turns a control caption and an effect type into a help sentence. Captions
 * that share an explanation sit together in keyGroups, and the tests on sharing, letter case and
 * sentence form all walk that table, mostly using a group's first caption to stand for the rest.
 * The exact lookup is checked against literal sentences first, and the lookup that ignores case is
 * then compared with the exact one. In both, a caption without an explanation yields an empty
 * string. A new caption needs a place in keyGroups and new totals in the sharing test.
 */
#include "effects/catalogue/EffectHelpTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zarvo
{
namespace
{

// Captions that share an explanation, as the rack shows them.
const std::vector<std::vector<const char*>> keyGroups = {
    { "Time" }, { "Step" }, { "Depth" }, { "Rate" }, { "Feedback" }, { "Drive" }, { "Tone" }, { "Threshold" },
    { "Ratio" }, { "Attack" }, { "Release", "Recovery" }, { "Knee", "Soft Knee" }, { "Makeup" },
    { "Output", "Output Trim", "Out Comp", "Output Comp" }, { "Ceiling" }, { "Input Gain" }, { "Lookahead" },
    { "Hold" }, { "Hysteresis" }, { "Range" }, { "Stereo Link" },
    { "Detector", "Detector Smooth", "Envelope Smooth", "Smoothing" }, { "Detector Hold" }, { "SC HPF", "Pre Filter" },
    { "Sensitivity", "Detector Sensitivity" }, { "Size" }, { "Decay" }, { "Damping" }, { "Pre-Delay" },
    { "Width", "Stereo Width", "Stereo Spread", "Spread" }, { "Stereo", "Stereo Offset", "Stereo Phase" },
    { "Cutoff", "Frequency", "Freq" }, { "Resonance" }, { "Slope" }, { "Bandwidth", "Q Behavior" }, { "Low", "Bass" },
    { "Mid" }, { "High", "Treble" }, { "Tilt", "Pivot" }, { "Gain", "Level" }, { "Balance" },
    { "Mode", "Algorithm", "Plugin", "Character" }, { "Shape", "Wave" }, { "Speed", "Motion Speed", "Movement", "Motion" },
    { "Amount", "Motion Amount", "Strength" }, { "Density" }, { "Voices" }, { "Bit Depth" }, { "Noise", "Hiss" }, { "Hum" },
    { "Wobble", "Jitter", "Irregularity" }, { "Polarity" }, { "Bass Mono" }, { "Sync" }, { "Oct Up" }, { "Oct Down" },
    { "Coarse Shift" }, { "Fine Shift", "Fine", "Fine Detune" }, { "Key", "Scale", "Reference" }, { "Stages" },
    { "Center" }, { "Presence" }, { "Headroom" }, { "Crossfade" }, { "Window", "Grain Window", "Pitch Window" },
};

TEST (EffectHelpTexts, FixedSentencesWordForWord)
{
    // Rows name the caption first, while the lookup takes the type first; the loop below swaps
    // them.
    struct Case
    {
        const char* caption;
        int type;
        const char* sentence;
    };

    // "Time", "Depth" and "Feedback" are the captions whose sentence depends on the type. Type 1
    // has its own text for "Time" and "Feedback", and types 3, 4, 5, 8 and 19 share a modulation
    // text for "Depth", where 11 and 33 get the general one. For the other captions the type in
    // the row does not affect the answer. Sentences are compared in full, so rewording one means
    // changing it here too.
    const Case cases[] = {
        { "Time", 1, "Delay time: how long each repeat waits before sounding. Click the knob to switch between tempo-synced note steps and free milliseconds." },
        { "Time", 2, "How long the effect's time-based stage lasts." },
        { "Depth", 3, "How far the modulation sweeps: low values give a gentle shimmer, high values a deep, obvious wobble." },
        { "Depth", 4, "How far the modulation sweeps: low values give a gentle shimmer, high values a deep, obvious wobble." },
        { "Depth", 5, "How far the modulation sweeps: low values give a gentle shimmer, high values a deep, obvious wobble." },
        { "Depth", 8, "How far the modulation sweeps: low values give a gentle shimmer, high values a deep, obvious wobble." },
        { "Depth", 19, "How far the modulation sweeps: low values give a gentle shimmer, high values a deep, obvious wobble." },
        { "Depth", 11, "How strongly the effect is applied." },
        { "Depth", 33, "How strongly the effect is applied." },
        { "Feedback", 1, "How much of each repeat is fed back in to make the next one. Low values give a single slap, high values a long trail." },
        { "Feedback", 24, "How much of the effect's output is fed back into its own input. Higher values ring and resonate more strongly." },
        { "Feedback", 3, "How much of the effect's output is fed back into its own input. Higher values ring and resonate more strongly." },
        { "Step", 1, "Delay time as a note division of the tempo, so repeats lock to the beat. Click the knob to switch back to free milliseconds." },
        { "Rate", 8, "Speed of the effect's modulation sweep, from a slow drift to a fast flutter." },
        { "Output", 30, "Final output level of this effect, for matching its loudness to the unprocessed signal." },
        { "SC HPF", 11, "A high-pass filter on the detector's own input only, so low frequencies do not dominate how much the effect reacts. The audio itself is unaffected." },
        { "Mode", 13, "Selects which variation of the effect is running. Each one has its own tonal character." },
        { "Character", 12, "Selects which variation of the effect is running. Each one has its own tonal character." },
        { "Sync", 1, "Locks the effect's timing to the host tempo instead of running freely." },
        { "Headroom", 28, "How much level the effect leaves in reserve before it starts working hard." },
        { "Crossfade", 10, "How smoothly the effect blends between its successive segments." },
        { "Window", 10, "The size of the chunk of audio the effect processes at a time. Shorter windows react faster, longer ones sound smoother." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getEffectControlHelpText (c.type, c.caption), c.sentence) << c.caption << " / " << c.type;
}

// All keys of a group agree for every type (the three type-dependent keys aside), different
// groups never share a sentence, and the whole table yields 68 sentences.
TEST (EffectHelpTexts, GroupsShareOneSentenceEach)
{
    // Holds one copy of each sentence; inserting a repeat reports false in the second member of
    // the result, which is how two groups with the same text are caught.
    std::set<juce::String> sentences;
    int keys = 0;

    for (const auto& group : keyGroups)
    {
        // Type 0 has no sentence of its own for any caption, so this is the general text the
        // group's other captions are held to.
        const auto sentence = getEffectControlHelpText (0, group.front());
        EXPECT_TRUE (sentence.isNotEmpty()) << group.front();
        EXPECT_TRUE (sentences.insert (sentence).second) << group.front() << " repeats another group's sentence";

        for (const auto* key : group)
        {
            ++keys;
            // None of these types has its own text for "Time", "Depth" or "Feedback", so the
            // general sentence must come back for each. The values -5, 47 and 1000 lie outside the
            // type range 0 to 46 and are still answered, since the caption decides.
            for (const int type : { -5, 0, 2, 12, 30, 46, 47, 1000 })
                EXPECT_EQ (getEffectControlHelpText (type, key), sentence) << key << " / " << type;
        }
    }

    // Adds the three type-dependent sentences, which must differ from the 65 general ones and from
    // each other: 65 + 3 = 68. Only the first element spells out std::pair; the list's element
    // type is deduced from it and the others convert.
    for (const auto& [caption, type] : { std::pair { "Time", 1 }, { "Depth", 3 }, { "Feedback", 1 } })
        EXPECT_TRUE (sentences.insert (getEffectControlHelpText (type, caption)).second) << caption;

    // The totals guard the table itself. Dropping a caption or a group from keyGroups would
    // otherwise just shrink what the loops check, with no failure.
    EXPECT_EQ (keyGroups.size(), 65u);
    EXPECT_EQ (keys, 105);
    EXPECT_EQ (sentences.size(), 68u);
}

// The slot cards show captions in capitals: every key in any case finds its own group's
// sentence, which also shows that no two of the 105 keys differ in case alone. Spacing still
// counts, and an unknown caption gives nothing.
TEST (EffectHelpTexts, LookupIgnoringCase)
{
    // The expected value comes from the exact lookup with the caption as written, so this shows
    // agreement between the two lookups and leaves the wording to the other tests. Types 1 and 3
    // bring in the type-dependent sentences: "TIME" with type 1 must give the delay text, not the
    // general one.
    for (const auto& group : keyGroups)
        for (const juce::String key : group)
            for (const int type : { 0, 1, 3, 11 })
                for (const auto& shown : { key, key.toUpperCase(), key.toLowerCase() })
                    EXPECT_EQ (getEffectControlHelpTextIgnoringCase (type, shown), getEffectControlHelpText (type, key))
                        << shown << " / " << type;

    // "DEPTH " differs from a known caption by its trailing space alone, which shows that nothing
    // is trimmed. The others match no caption in any case.
    for (const auto* caption : { "DEPTH ", "TAP MIX", "SWING", "", "MIX" })
        EXPECT_EQ (getEffectControlHelpTextIgnoringCase (1, caption), juce::String()) << caption;
}

TEST (EffectHelpTexts, WrittenSentencesAreShortPlainText)
{
    for (const auto& group : keyGroups)
    {
        const auto sentence = getEffectControlHelpText (0, group.front());
        // Counts full stops by keeping only those characters and taking the length, so the general
        // "Feedback" text gives 2. A decimal point or an abbreviation such as "e.g." would count
        // as well and could push a text over the limit.
        const auto sentenceCount = sentence.retainCharacters (".").length();
        EXPECT_GE (sentenceCount, 1) << sentence;
        EXPECT_LE (sentenceCount, 2) << sentence;
        EXPECT_TRUE (sentence.endsWithChar ('.')) << sentence;
    }
}

TEST (EffectHelpTexts, OtherCaptionsGiveNothing)
{
    // "depth", "Depth ", " Depth" and "OUTPUT" are near misses: the exact lookup rejects a change
    // of case or spacing, although the other lookup accepts "OUTPUT". The quotes in the failure
    // message make stray spaces visible.
    for (const auto* caption : { "Sustain", "Delay", "Reduction", "Detail", "Pitch Mix", "Tap Mix", "Parameter 3", "depth",
                                 "Depth ", " Depth", "", "Mix", "OUTPUT" })
        for (const int type : { 0, 1, 11, 24, 47 })
            EXPECT_EQ (getEffectControlHelpText (type, caption), juce::String()) << "'" << caption << "' / " << type;
}

} // namespace
} // namespace zarvo
