/*
 * Checks the built-in preset lists of the chorus, delay, doubler, flanger, phaser and reverb
 * effects against tables of expected text and numbers. Expectations are written as strings, names
 * joined by "|" or keys followed by values; small parsers turn the value strings into bounds or
 * pairs, which are compared with what a table function returns for a model index. Broad rules
 * cover whole lists, while further tests pin single rows, exact fractions, choice letters, index
 * selection and the device lists of delay and reverb. A change to one preset can therefore need
 * edits in several tables here. The tests share constant data and keep no state of their own
 * between them.
 */
#include "effects/presets/ChorusFactoryPresets.h"
#include "effects/presets/DelayFactoryPresets.h"
#include "effects/presets/DoublerFactoryPresets.h"
#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/FlangerFactoryPresets.h"
#include "effects/presets/PhaserFactoryPresets.h"
#include "effects/presets/ReverbFactoryPresets.h"
#include "FactoryPresetTableChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{

using namespace zarvo::test;
using presettablechecks::blocksOfTen;
using presettablechecks::onlyNamed;
using presettablechecks::SelectionCase;

// Comparing one joined string checks the number, order and spelling of the names together, and a
// mismatch prints both full lists. An empty list gives an empty string.
std::string joinNames (const PresetList& presets)
{
    std::string names;
    for (const auto& preset : presets)
        names += (names.empty() ? "" : "|") + preset.name.toStdString();
    return names;
}

// The names of the presets whose key holds exactly this value, "|"-separated in list order.
std::string namesWhere (const PresetList& presets, const char* key, float value)
{
    // presetValue returns an optional, and an empty optional equals no float, so a preset that
    // leaves the key out is not matched, not even when the value asked for is 0. The comparison is
    // exact, without tolerance.
    PresetList matching;
    for (const auto& preset : presets)
        if (presetValue (preset, key) == value)
            matching.push_back (preset);
    return joinNames (matching);
}

// The values one key may hold: a whole-number range "low-high" or a set "a|b|c".
struct AllowedValues
{
    // The range counts only while the set is empty. A default-constructed object therefore allows
    // just 0.
    float low = 0.0f;
    float high = 0.0f;
    std::vector<float> set;

    bool allows (float value) const
    {
        // An empty set is the marker for a range, so a set form must hold at least one entry. Both
        // ends of the range are included: "25-60" accepts 25 and 60. Whole numbers are not
        // enforced here; the caller checks that separately.
        if (set.empty())
            return value >= low && value <= high;
        // Exact match against the listed values: "0|33|67|100" accepts 33 but refuses 50, which a
        // range would let through.
        return std::find (set.begin(), set.end(), value) != set.end();
    }
};

// "Mix 25-60 A 8-68 H 0|100 G 0" -> per key.
std::map<std::string, AllowedValues> parseBounds (const std::string& text)
{
    std::map<std::string, AllowedValues> bounds;
    std::istringstream in (text);
    std::string key, values;
    // Keys and values are read as alternating words separated by spaces, so neither may contain a
    // space. The loop stops when a full pair can no longer be read, which means a last key without
    // a value is dropped silently.
    while (in >> key >> values)
    {
        AllowedValues allowed;
        // The first dash decides the form, so bounds can't be negative: "-5" would leave an empty
        // text before the dash and make std::stof throw. "8-68" splits into low 8 and high 68.
        if (const auto dash = values.find ('-'); dash != std::string::npos)
        {
            allowed.low = std::stof (values.substr (0, dash));
            allowed.high = std::stof (values.substr (dash + 1));
        }
        else
        {
            // A single number takes this branch too: "G 0" becomes the set {0}, which allows
            // exactly 0. A word read from the stream is not empty, so at least one entry is stored
            // or std::stof throws, and the set can't be mistaken for a range.
            std::istringstream entries (values);
            for (std::string entry; std::getline (entries, entry, '|');)
                allowed.set.push_back (std::stof (entry));
        }
        // If a key is written twice in one text, the later bounds replace the earlier ones.
        bounds[key] = allowed;
    }
    return bounds;
}

// "Mix 25 A 18" -> the pairs in order.
std::vector<EffectPresetValue> parsePairs (const std::string& text)
{
    // Unlike parseBounds, this keeps order and repeated keys, because the result is compared with
    // a preset's values element by element. Values go through std::stof, so a text such as
    // "33.3333" has to become the same float as the literal 33.3333f in the tables.
    std::vector<EffectPresetValue> pairs;
    std::istringstream in (text);
    std::string key, value;
    while (in >> key >> value)
        pairs.push_back ({ key, std::stof (value) });
    return pairs;
}

// One model's list: its names in order, the model its presets carry, the keys every preset
// lists (nullptr where the list has several forms), the model letter with its exact float, and
// the whole-number bounds of every other key it may set.
struct ModelListRule
{
    // One row describes one call, table (model). The remaining fields say what each preset of the
    // returned list must satisfy, with nullptr switching off the check for keys or for the letter.
    PresetTableFunction table;
    int model;
    // This differs from the index passed in for chorus, doubler, flanger and phaser, whose presets
    // carry anyModel although they are listed per model. Delay and reverb presets carry their own
    // model index.
    int carriedModel;
    const char* names;
    const char* keys;
    const char* letter;
    float letterValue;
    // This is also the list of permitted keys: a preset that sets a key found neither here nor in
    // letter fails. The letter is left out because its value may be a fraction, which the
    // whole-number check would refuse.
    const char* bounds;
};

constexpr int anyModel = EffectFactoryPreset::anyModel;
// There is no F in this sequence, so a delay preset that sets F fails both the key order check and
// the bounds check. The same holds for the reverb keys below.
constexpr const char* delayKeys = "Mix A B C D E G H I";
constexpr const char* reverbKeys = "Mix A B C D E G H";

// The Chorus holds its Algorithm positions as the floats nearest p x 100 / 6.
constexpr float chorusEnsemble = 33.333332f;
// Position 4 of 6 steps: 4 x 100 / 6 = 66.6666..., and the nearest float prints as 66.666664. The
// digits matter because the letter is compared exactly; 66.6667f, which the flanger rows use, is a
// different float.
constexpr float chorusSpatial = 66.666664f;
constexpr float chorusStringEnsemble = 83.333336f;

// Names stand in list order, so moving, adding or renaming a preset means editing its row. Bounds
// span the whole list of one model: in the first row, Mix 25-60 reaches from "Subtle" at 25 to
// "Extreme" at 60. A preset tuned beyond such a range needs the range widened here, and its exact
// row changed if it is also listed in GivenRowsHoldTheirExactValues.
const ModelListRule modelListRules[] = {
    { getChorusFactoryPresets, 0, anyModel, "Subtle|Warm|Wide|Slow|Fast|Deep|Triangle|Dark|Air|Extreme", "Mix A B C D E H I", "I", 0.0f, "Mix 25-60 A 8-68 B 20-100 C 35-72 D 55-100 E 15-100 H 0|100" },
    { getChorusFactoryPresets, 1, anyModel, "Gentle Warble|Subtle Shimmer|Vintage Rack|Slow Detune|Bright Sparkle|Wide Stereo|80s Chorus|Thick Doubling|Lush Ensemble|Deep Ensemble", nullptr, "I", chorusEnsemble, "Mix 25-60 A 10-50 B 25-85 C 65-100 E 90-100" },
    { getChorusFactoryPresets, 2, anyModel, "Gentle|Warm Poly|Dark Vintage|Bright 80s|Slow Deep|Driven|Asymmetric|Triangle|Fast Vibrato|Thick Analog", "Mix A B C D E F G H I", "I", 50.0f, "Mix 28-60 A 8-70 B 28-88 C 32-62 D 80-100 E 18-88 F 14-72 G 44-82 H 0|100" },
    { getChorusFactoryPresets, 3, anyModel, "Subtle|Wide|Ultra Wide|Clean Keys|Warm Pad|Tight|Crossfeed|Dark Width|Motion|Maximum", "Mix A B C D E F I", "I", chorusSpatial, "Mix 22-58 A 18-72 B 10-72 C 15-58 D 54-100 E 30-100 F 22-100" },
    { getChorusFactoryPresets, 4, anyModel, "Gentle|Classic|Silky|Slow Swarm|Bright|Wide|Dense Clocks|Soft Pad|Fast Swirl|Deep Machine", "Mix A B C D E F I", "I", chorusStringEnsemble, "Mix 30-62 A 10-78 B 34-92 C 36-72 D 82-100 E 30-92 F 36-100" },

    { getDelayFactoryPresets, 0, 0, "Clean Eighth|Dotted Echo|Dark Quarter|Ping Pong|Wide Long|Slap|Dub|Bright Repeat|Soft Space|Feedback Edge", delayKeys, nullptr, 0.0f, "Mix 28-60 A 8-82 B 12-92 C 5-72 D 0|100 E 0|100 G 0 H 0 I 0" },
    { getDelayFactoryPresets, 1, 1, "Tape Slap|Warm Echo|Old Machine|Wow Echo|Flutter Head|Tape Ping Pong|Dark Reel|Multi Head Feel|Dream Tape|Runaway Tape", delayKeys, nullptr, 0.0f, "Mix 32-65 A 10-78 B 18-90 C 22-78 D 0|100 E 0 G 30-82 H 20-100 I 20-95" },
    { getDelayFactoryPresets, 2, 2, "Analog Short|Bucket Warm|Dark Analog|BBD Ping Pong|Clock Wobble|Companded|Murky Echo|Analog Space|Short Dirty|BBD Edge", delayKeys, nullptr, 0.0f, "Mix 32-62 A 12-78 B 24-90 C 48-90 D 0|100 E 0 G 40-95 H 15-88 I 35-90" },
    { getDelayFactoryPresets, 3, 3, "Four Taps|Rhythmic Wide|Odd Pattern|Tap Cascade|Sparse Pattern|Stereo Taps|Dark Rhythm|Ambient Taps|Fast Pattern|Tap Storm", delayKeys, nullptr, 0.0f, "Mix 36-65 A 25-78 B 35-88 C 30-78 D 0|100 E 0|100 G 0-100 H 45-100 I 35-100" },
    { getDelayFactoryPresets, 4, 4, "Diffuse Echo|Soft Diffusion|Reverb Delay|Ambient Smear|Infinite Diffusion|Diffuse Ping Pong|Dark Cloud Echo|Roomy Repeat|Long Wash|Ghost Tail", delayKeys, nullptr, 0.0f, "Mix 40-72 A 40-88 B 42-96 C 35-88 D 0|100 E 0 G 28-100 H 22-100 I 35-100" },
    { getDelayFactoryPresets, 5, 5, "Slap|Swell|Wide|Backward Dark|Dream Reverse|Reverse Ping|Slow Swell|Smear Reverse|Reverse Space|Reverse Chaos", delayKeys, nullptr, 0.0f, "Mix 35-72 A 18-85 B 22-90 C 30-78 D 0|100 E 0 G 25-100 H 5-100 I 20-100" },
    { getDelayFactoryPresets, 6, 6, "Fifth Up|Octave Up|Octave Down|Subtle Lift|Pitch Ping Pong|Falling Echo|Shimmer Delay|Detuned Steps|Dark Pitch|Pitch Spiral", delayKeys, nullptr, 0.0f, "Mix 38-68 A 42-75 B 35-88 C 35-82 D 0|100 E 0 G 0-100 H 35-100 I 8-100" },
    { getDelayFactoryPresets, 7, 7, "Soft Grains|Grain Echo|Scattered|Wide Granular|Cloud Grains|Tiny Grains|Slow Smear|Grain Ping Pong|Dark Cloud|Granular Chaos", delayKeys, nullptr, 0.0f, "Mix 42-72 A 35-82 B 40-88 C 38-85 D 0|100 E 0 G 5-100 H 18-100 I 20-100" },

    { getDoublerFactoryPresets, 0, anyModel, "Subtle|Tight|Vocal|Wide|Soft Drift|Slow Thick|Centered|Stereo|Deep|Maximum", "Mix A B C", "C", 0.0f, "Mix 22-65 A 8-100 B 6-100" },
    { getDoublerFactoryPresets, 1, anyModel, "Tight|Vocal|Warm|Old|Wow|Flutter|Wide|Dream|Worn|Broken", "A B C D E", "C", 33.3333f, "A 18-95 B 12-95 D 25-100 E 18-100" },
    { getDoublerFactoryPresets, 2, anyModel, "Subtle|Vocal|Wide|Detune|Stable|Moving|Asym|Silk|Huge|Warp", "A B C D E", "C", 50.0f, "A 20-100 B 0-100 D 35-100 E 35-100" },

    { getFlangerFactoryPresets, 0, anyModel, "Subtle|Jet|Negative|Wide|Slow|Fast|Triangle|Dark|Resonant|Maximum", "Mix A B C D E F G H", "H", 0.0f, "Mix 25-72 A 8-72 B 30-100 C 28-95 D 15-35 E 55-100 F 0|100 G 18-88" },
    { getFlangerFactoryPresets, 1, anyModel, "Gentle|Deep|Inverted|Stereo|Slow|Fast|Resonant|Negative|Jet|Abyss", "A B C D E F G H I J", "H", 16.6667f, "A 8-75 B 55-100 C 22-90 D 32-50 E 50-100 F 0 G 15-42 I 0|100 J 35-100" },
    { getFlangerFactoryPresets, 2, anyModel, "Soft|Reel|Wide|Wow|Flutter|Old Tape|Negative|Jet|Dream|Breakdown", "A B C D E F G H I J", "H", 33.3333f, "A 12-42 B 42-88 C 28-82 D 35-55 E 55-100 F 0 G 25-68 I 35-95 J 28-100" },
    { getFlangerFactoryPresets, 3, anyModel, "Endless Up|Endless Down|Slow Rise|Slow Fall|Wide|Dark|Metallic|Negative|Jet|Infinite Fall", "A B C D E F G H I J", "H", 66.6667f, "A 6-28 B 58-100 C 22-88 D 24-34 E 65-100 F 0 G 20-68 I 0|100 J 55-100" },
    { getFlangerFactoryPresets, 4, anyModel, "Soft|Wide|Dense|Slow|Fast|Metallic|Triangle|Negative|Jet|Machine", "A B C D E F G H I J", "H", 83.3333f, "A 8-72 B 42-95 C 25-88 D 20-38 E 65-100 F 0|100 G 18-45 I 35-100 J 42-100" },

    { getPhaserFactoryPresets, 0, anyModel, "Gentle|Four Stage|Six Stage|Eight Stage|Ten Stage|Slow|Wide|Low Center|High Center|Resonant", "Mix A B C D E F G", "G", 0.0f, "Mix 28-55 A 6-35 B 32-82 C 8-72 D 0|33|67|100 E 20-82 F 35-100" },
    { getPhaserFactoryPresets, 1, anyModel, "Gentle|Classic|Throb|Slow|Wide|Dark|Bright|Deep|Fast|Psyche", "A B C D E F G H I", "G", 57.1429f, "A 8-70 B 35-96 C 8-62 D 0 E 38-72 F 45-100 H 35-100 I 25-100" },
    { getPhaserFactoryPresets, 2, anyModel, "Up|Down|Slow Up|Slow Down|Wide|Dark|Bright|Resonant|Rise|Fall", "A B C D E F G H I", "G", 71.4286f, "A 5-24 B 55-92 C 20-72 D 0 E 38-78 F 60-100 H 0|100 I 55-100" },
    { getPhaserFactoryPresets, 3, anyModel, "Soft|Vocal|Wide|Ah|Ee|Dark|Cross|Skew|Motion|Alien", "A B C D E F G H I", "G", 85.7143f, "A 12-55 B 38-98 C 12-78 D 0 E 38-68 F 50-100 H 30-100 I 42-100" },

    { getReverbFactoryPresets, 0, 0, "Small Room|Studio|Large|Cathedral|Bright Long|Dry Studio|Dark Hall|Wide Hall|Slow Bloom|Long Wash", reverbKeys, nullptr, 0.0f, "Mix 18-48 A 28-96 B 20-92 C 20-72 D 4-42 E 85-100 G 50 H 22-45" },
    { getReverbFactoryPresets, 1, 1, "Vocal|Drum|Bright|Dark|Long|Short Plate|Smooth Plate|Wide Plate|Dark Long|Huge Plate", reverbKeys, nullptr, 0.0f, "Mix 22-50 A 28-92 B 18-94 C 10-68 D 0-22 E 82-100 G 68-100 H 8-48" },
    { getReverbFactoryPresets, 2, 2, "Small|Amp|Bright|Dark|Boing|Loose|Tight|Wide|Long|Character", reverbKeys, nullptr, 0.0f, "Mix 22-38 A 20-62 B 18-62 C 22-70 D 0-5 E 50-86 G 28-78 H 8-42" },
    { getReverbFactoryPresets, 3, 3, "Subtle|Halo|Bright|Deep|Heaven|Light|Warm|Wide|Slow|Maximum", reverbKeys, nullptr, 0.0f, "Mix 24-64 A 55-100 B 48-100 C 18-58 D 12-45 E 92-100 G 15-100 H 18-62" },
    { getReverbFactoryPresets, 4, 4, "Soft|Wide|Dark|Moving|Long|Dry Bed|Bloom|Frozen|Motion|Infinite", reverbKeys, nullptr, 0.0f, "Mix 18-40 A 55-100 B 52-100 C 42-75 D 10-35 E 92-100 G 62-100 H 22-100" },
    { getReverbFactoryPresets, 5, 5, "Soft|Swell|Dark|Wide|Dream|Slow Rise|Smear|Chamber|Long|Huge", reverbKeys, nullptr, 0.0f, "Mix 24-42 A 32-100 B 36-92 C 42-70 D 4-28 E 90-100 G 58-100 H 22-88" },
    { getReverbFactoryPresets, 6, 6, "Room|Studio|Chamber|Dark|Large|Tight|Bright|Dense|Wide|Huge", reverbKeys, nullptr, 0.0f, "Mix 16-34 A 18-100 B 22-92 C 18-72 D 0-25 E 82-100 G 24-100 H 42-100" },
    { getReverbFactoryPresets, 7, 7, "Tight|Snare|80s|Long|Hard Cut|Short|Dark|Wide|Soft|Huge", reverbKeys, nullptr, 0.0f, "Mix 30-72 A 24-72 B 18-65 C 28-72 D 0-8 E 78-100 G 8-85 H 25-100" },
};

// Applies each row of modelListRules to a fresh list: first the names, then for each preset the
// carried model, the key order, the letter and finally the bounds of the remaining pairs.
TEST (TimeAndModulationFactoryPresets, EveryModelListHasItsNamesKeysModelLetterAndBounds)
{
    for (const auto& rule : modelListRules)
    {
        const auto presets = rule.table (rule.model);
        // The trace carries the names as well as the index, since several tables use the same
        // model numbers and the index alone would not tell which list failed.
        SCOPED_TRACE (testing::Message() << "model " << rule.model << " " << rule.names);
        EXPECT_EQ (joinNames (presets), rule.names);
        EXPECT_TRUE (namesAreUnique (presets));

        const auto bounds = parseBounds (rule.bounds);
        for (const auto& preset : presets)
        {
            EXPECT_EQ (preset.model, rule.carriedModel) << preset.name;
            // Chorus model 1 has no single key order, so its row holds nullptr; comparing a
            // std::string with a null pointer would be undefined. Its key forms are checked by
            // ChorusEnsembleKeepsItsFourKeyForms.
            if (rule.keys != nullptr)
            {
                EXPECT_EQ (keySequence (preset), rule.keys) << preset.name;
            }
            if (rule.letter != nullptr)
            {
                // An exact float comparison. A preset without the letter gives an empty optional,
                // which also fails, so this proves the letter is present as well as right.
                EXPECT_EQ (presetValue (preset, rule.letter), rule.letterValue) << preset.name;
            }

            // Walks the raw pairs instead of using presetValue, so that a repeated key has each of
            // its values checked and not just the last one, which wins.
            for (const auto& pair : preset.values)
            {
                // The letter was compared above and has no bounds entry. A value such as 33.3333
                // would also fail the whole-number check, since it rounds to 33.
                if (rule.letter != nullptr && pair.key == rule.letter)
                    continue;
                const auto allowed = bounds.find (pair.key.toStdString());
                // This must be an ASSERT because the iterator is dereferenced two lines on. It
                // leaves the whole test, so after an unknown key the remaining presets and models
                // are not checked in that run.
                ASSERT_NE (allowed, bounds.end()) << preset.name << " sets " << pair.key;
                // The range test alone would accept 12.5 for "A 8-68"; comparing the value with
                // its rounded form refuses it.
                EXPECT_EQ (pair.value, std::round (pair.value)) << preset.name << " " << pair.key;
                EXPECT_TRUE (allowed->second.allows (pair.value)) << preset.name << " " << pair.key << " " << pair.value;
            }
        }
    }
}

// Pins selected presets completely, where the bounds above would still let a value drift inside
// its range. For example, "Subtle" of chorus model 0 could move A from 18 to 30 and stay within
// 8-68, but it would fail here.
TEST (TimeAndModulationFactoryPresets, GivenRowsHoldTheirExactValues)
{
    struct GivenRow
    {
        PresetTableFunction table;
        int model;
        const char* name;
        const char* pairs;
    };

    // The Chorus rows write each Algorithm position as the float nearest p x 100 / 6.
    const GivenRow rows[] = {
        { getChorusFactoryPresets, 0, "Subtle", "Mix 25 A 18 B 20 C 35 D 55 E 85 H 0 I 0" },
        { getChorusFactoryPresets, 0, "Triangle", "Mix 42 A 30 B 48 C 45 D 100 E 82 H 100 I 0" },
        { getChorusFactoryPresets, 0, "Extreme", "Mix 60 A 55 B 100 C 72 D 100 E 92 H 100 I 0" },
        { getChorusFactoryPresets, 1, "Gentle Warble", "Mix 25 A 15 B 25 I 33.333332" },
        { getChorusFactoryPresets, 1, "Wide Stereo", "Mix 45 A 30 B 50 E 100 I 33.333332" },
        { getChorusFactoryPresets, 1, "80s Chorus", "Mix 55 A 45 B 70 C 65 I 33.333332" },
        { getChorusFactoryPresets, 1, "Lush Ensemble", "Mix 50 A 35 B 60 C 80 E 90 I 33.333332" },
        { getChorusFactoryPresets, 2, "Gentle", "Mix 28 A 20 B 28 C 42 D 100 E 38 F 14 G 50 H 0 I 50" },
        { getChorusFactoryPresets, 2, "Driven", "Mix 48 A 28 B 50 C 46 D 88 E 58 F 72 G 56 H 0 I 50" },
        { getChorusFactoryPresets, 3, "Subtle", "Mix 22 A 24 B 12 C 42 D 54 E 30 F 82 I 66.666664" },
        { getChorusFactoryPresets, 4, "Gentle", "Mix 30 A 24 B 34 C 42 D 82 E 30 F 36 I 83.333336" },
        { getDelayFactoryPresets, 0, "Clean Eighth", "Mix 35 A 50 B 32 C 12 D 0 E 100 G 0 H 0 I 0" },
        { getDelayFactoryPresets, 0, "Ping Pong", "Mix 48 A 55 B 52 C 32 D 100 E 100 G 0 H 0 I 0" },
        { getDelayFactoryPresets, 0, "Slap", "Mix 28 A 8 B 12 C 8 D 0 E 0 G 0 H 0 I 0" },
        { getDelayFactoryPresets, 1, "Tape Slap", "Mix 32 A 10 B 18 C 22 D 0 E 0 G 30 H 20 I 20" },
        { getDelayFactoryPresets, 2, "Analog Short", "Mix 32 A 18 B 24 C 48 D 0 E 0 G 40 H 15 I 35" },
        { getDelayFactoryPresets, 3, "Four Taps", "Mix 38 A 52 B 36 C 30 D 0 E 0 G 0 H 55 I 70" },
        { getDelayFactoryPresets, 3, "Rhythmic Wide", "Mix 45 A 60 B 42 C 38 D 0 E 100 G 15 H 95 I 85" },
        { getDelayFactoryPresets, 4, "Diffuse Echo", "Mix 40 A 50 B 42 C 35 D 0 E 0 G 28 H 22 I 35" },
        { getDelayFactoryPresets, 5, "Slap", "Mix 35 A 18 B 22 C 30 D 0 E 0 G 25 H 5 I 20" },
        { getDelayFactoryPresets, 6, "Fifth Up", "Mix 42 A 48 B 45 C 35 D 0 E 0 G 79 H 100 I 10" },
        { getDelayFactoryPresets, 6, "Octave Down", "Mix 48 A 55 B 52 C 50 D 0 E 0 G 0 H 100 I 12" },
        { getDelayFactoryPresets, 7, "Soft Grains", "Mix 42 A 48 B 40 C 38 D 0 E 0 G 35 H 18 I 28" },
        { getDoublerFactoryPresets, 0, "Subtle", "Mix 22 A 8 B 6 C 0" },
        { getDoublerFactoryPresets, 0, "Maximum", "Mix 65 A 100 B 100 C 0" },
        { getDoublerFactoryPresets, 1, "Tight", "A 18 B 12 C 33.3333 D 25 E 18" },
        { getDoublerFactoryPresets, 1, "Broken", "A 95 B 95 C 33.3333 D 100 E 100" },
        { getDoublerFactoryPresets, 2, "Subtle", "A 20 B 8 C 50 D 50 E 55" },
        { getDoublerFactoryPresets, 2, "Stable", "A 65 B 0 C 50 D 50 E 82" },
        { getDoublerFactoryPresets, 2, "Warp", "A 100 B 100 C 50 D 100 E 35" },
        { getFlangerFactoryPresets, 0, "Subtle", "Mix 25 A 15 B 30 C 50 D 18 E 55 F 0 G 18 H 0" },
        { getFlangerFactoryPresets, 0, "Negative", "Mix 50 A 28 B 65 C 28 D 22 E 65 F 0 G 28 H 0" },
        { getFlangerFactoryPresets, 0, "Triangle", "Mix 48 A 35 B 62 C 60 D 24 E 90 F 100 G 25 H 0" },
        { getFlangerFactoryPresets, 1, "Gentle", "A 18 B 55 C 50 D 35 E 55 F 0 G 18 H 16.6667 I 0 J 35" },
        { getFlangerFactoryPresets, 2, "Soft", "A 18 B 42 C 55 D 38 E 55 F 0 G 28 H 33.3333 I 35 J 28" },
        { getFlangerFactoryPresets, 3, "Endless Up", "A 18 B 58 C 55 D 25 E 65 F 0 G 20 H 66.6667 I 100 J 55" },
        { getFlangerFactoryPresets, 3, "Endless Down", "A 18 B 58 C 55 D 25 E 65 F 0 G 20 H 66.6667 I 0 J 55" },
        { getFlangerFactoryPresets, 4, "Soft", "A 18 B 42 C 50 D 25 E 65 F 0 G 20 H 83.3333 I 35 J 42" },
        { getFlangerFactoryPresets, 4, "Machine", "A 55 B 90 C 88 D 38 E 100 F 100 G 45 H 83.3333 I 100 J 100" },
        { getPhaserFactoryPresets, 0, "Gentle", "Mix 28 A 12 B 32 C 8 D 33 E 55 F 45 G 0" },
        { getPhaserFactoryPresets, 0, "Four Stage", "Mix 32 A 18 B 42 C 12 D 0 E 48 F 35 G 0" },
        { getPhaserFactoryPresets, 0, "Eight Stage", "Mix 38 A 25 B 58 C 22 D 67 E 58 F 55 G 0" },
        { getPhaserFactoryPresets, 0, "Ten Stage", "Mix 42 A 28 B 62 C 28 D 100 E 62 F 62 G 0" },
        { getPhaserFactoryPresets, 1, "Gentle", "A 12 B 35 C 8 D 0 E 45 F 45 G 57.1429 H 35 I 25" },
        { getPhaserFactoryPresets, 2, "Up", "A 16 B 55 C 20 D 0 E 55 F 60 G 71.4286 H 100 I 55" },
        { getPhaserFactoryPresets, 2, "Down", "A 16 B 55 C 20 D 0 E 55 F 60 G 71.4286 H 0 I 55" },
        { getPhaserFactoryPresets, 3, "Soft", "A 12 B 38 C 12 D 0 E 50 F 50 G 85.7143 H 30 I 50" },
        { getPhaserFactoryPresets, 3, "Alien", "A 55 B 98 C 78 D 0 E 52 F 100 G 85.7143 H 100 I 100" },
        { getReverbFactoryPresets, 0, "Small Room", "Mix 25 A 28 B 20 C 30 D 4 E 85 G 50 H 25" },
        { getReverbFactoryPresets, 0, "Long Wash", "Mix 48 A 96 B 92 C 48 D 25 E 100 G 50 H 45" },
        { getReverbFactoryPresets, 1, "Vocal", "Mix 32 A 45 B 38 C 24 D 8 E 92 G 72 H 20" },
        { getReverbFactoryPresets, 2, "Small", "Mix 22 A 20 B 18 C 42 D 0 E 58 G 28 H 10" },
        { getReverbFactoryPresets, 3, "Subtle", "Mix 32 A 62 B 58 C 38 D 18 E 100 G 22 H 24" },
        { getReverbFactoryPresets, 3, "Maximum", "Mix 64 A 100 B 100 C 28 D 40 E 100 G 100 H 62" },
        { getReverbFactoryPresets, 4, "Soft", "Mix 24 A 62 B 58 C 52 D 15 E 100 G 68 H 28" },
        { getReverbFactoryPresets, 5, "Soft", "Mix 24 A 32 B 36 C 42 D 4 E 90 G 58 H 25" },
        { getReverbFactoryPresets, 6, "Room", "Mix 18 A 25 B 30 C 35 D 2 E 88 G 35 H 55" },
        { getReverbFactoryPresets, 7, "Tight", "Mix 40 A 30 B 28 C 40 D 0 E 85 G 15 H 55" },
        { getReverbFactoryPresets, 7, "Hard Cut", "Mix 72 A 50 B 50 C 28 D 2 E 100 G 42 H 100" },
    };

    for (const auto& row : rows)
    {
        const auto preset = onlyNamed (row.table (row.model), row.name);
        const auto expected = parsePairs (row.pairs);
        // Compares the whole vectors, so key order, number of pairs and each value must agree.
        // "Mix 25 A 15 B 25 I 33.333332" parses to four pairs, and a preset with an extra C would
        // fail even if the other values match. The message adds the actual key order to make such
        // a difference easy to see.
        EXPECT_EQ (preset.values, expected) << "model " << row.model << " " << row.name << ": " << keySequence (preset);
    }
}

// Turns the stored letter value back into a zero-based position, to show that the written
// fractions select the intended entry. Positions are spread evenly over 0 to 100, so n entries
// give n - 1 steps.
TEST (TimeAndModulationFactoryPresets, ModelLetterReadsBackAsTheModelsAlgorithmEntry)
{
    struct LetterCase
    {
        PresetTableFunction table;
        int model;
        const char* letter;
        int entries;
        // The position need not equal the model index: chorus model 1 sits at position 2, and
        // flanger model 3 at position 4. Reordering the entries of a choice would therefore change
        // these numbers without changing the models.
        int position;
    };

    const LetterCase cases[] = {
        { getChorusFactoryPresets, 0, "I", 7, 0 },
        { getChorusFactoryPresets, 1, "I", 7, 2 },
        { getChorusFactoryPresets, 2, "I", 7, 3 },
        { getChorusFactoryPresets, 3, "I", 7, 4 },
        { getChorusFactoryPresets, 4, "I", 7, 5 },
        { getDoublerFactoryPresets, 0, "C", 7, 0 },
        { getDoublerFactoryPresets, 1, "C", 7, 2 },
        { getDoublerFactoryPresets, 2, "C", 7, 3 },
        { getFlangerFactoryPresets, 0, "H", 7, 0 },
        { getFlangerFactoryPresets, 1, "H", 7, 1 },
        { getFlangerFactoryPresets, 2, "H", 7, 2 },
        { getFlangerFactoryPresets, 3, "H", 7, 4 },
        { getFlangerFactoryPresets, 4, "H", 7, 5 },
        { getPhaserFactoryPresets, 0, "G", 8, 0 },
        { getPhaserFactoryPresets, 1, "G", 8, 4 },
        { getPhaserFactoryPresets, 2, "G", 8, 5 },
        { getPhaserFactoryPresets, 3, "G", 8, 6 },
    };

    // With 7 entries, 16.6667 x 6 / 100 is about 1.000002 and gives 1. Rounding rather than
    // truncating matters for values written slightly low: 33.3333 x 6 / 100 is about 1.999998,
    // which would be cut to 1 instead of 2. The optional is dereferenced directly, so the presets
    // of these lists have to set their letter.
    for (const auto& c : cases)
        for (const auto& preset : c.table (c.model))
            EXPECT_EQ (std::lround (*presetValue (preset, c.letter) * (float) (c.entries - 1) / 100.0f), c.position)
                << "model " << c.model << " " << preset.name;
}

// Guards against tidying a fraction into its other spelling. The paired checks show that the
// computed and the rounded value are distinct floats, so the equality can't hold for both. The
// first preset stands for its list, because the model list test compares the letter of the others.
TEST (TimeAndModulationFactoryPresets, FractionsAreTheFloatsTheirTablesWrite)
{
    // The Chorus computes its positions; the other tables write rounded decimals.
    const auto ensemble = *presetValue (getChorusFactoryPresets (1).front(), "I");
    EXPECT_EQ (ensemble, 100.0f / 3.0f);
    EXPECT_NE (ensemble, 33.3333f);

    // 33.3333f lies about 0.00003 below 100 / 3, several float steps away, so replacing the
    // decimal with a division would change the stored preset value.
    const auto tapeAdt = *presetValue (getDoublerFactoryPresets (1).front(), "C");
    EXPECT_EQ (tapeAdt, 33.3333f);
    EXPECT_NE (tapeAdt, 100.0f / 3.0f);

    const auto throughZero = *presetValue (getFlangerFactoryPresets (1).front(), "H");
    EXPECT_EQ (throughZero, 16.6667f);
    EXPECT_NE (throughZero, 50.0f / 3.0f);

    // The phaser has 8 entries and so 7 steps: position 4 is 4 x 100 / 7 = 57.142857..., written
    // as 57.1429.
    const auto vibe = *presetValue (getPhaserFactoryPresets (1).front(), "G");
    EXPECT_EQ (vibe, 57.1429f);
    EXPECT_NE (vibe, 400.0f / 7.0f);
}

// Covers the list whose key order the model list test skips. Leaving a key out is part of the
// preset: giving "Gentle Warble" a C of 70 would pass the bounds of 65-100 but break its form "Mix
// A B I" here.
TEST (TimeAndModulationFactoryPresets, ChorusEnsembleKeepsItsFourKeyForms)
{
    const std::pair<const char*, const char*> forms[] = {
        { "Gentle Warble", "Mix A B I" },  { "Subtle Shimmer", "Mix A B I" }, { "Vintage Rack", "Mix A B I" },
        { "Slow Detune", "Mix A B I" },    { "Bright Sparkle", "Mix A B I" }, { "Wide Stereo", "Mix A B E I" },
        { "80s Chorus", "Mix A B C I" },   { "Thick Doubling", "Mix A B C I" }, { "Lush Ensemble", "Mix A B C E I" },
        { "Deep Ensemble", "Mix A B C E I" },
    };

    const auto ensemble = getChorusFactoryPresets (1);
    for (const auto& form : forms)
        EXPECT_EQ (keySequence (onlyNamed (ensemble, form.first)), form.second) << form.first;
}

// Each case compares the full list of matching names, so a preset that gains the value fails just
// like one that loses it.
TEST (TimeAndModulationFactoryPresets, ChoiceLettersFollowTheirNamePatterns)
{
    struct PatternCase
    {
        PresetTableFunction table;
        int model;
        const char* key;
        float value;
        const char* names;
    };

    // Index -1 stands for delay models 0 to 6 together, with names in model order. Model 7 is not
    // part of that list and gets rows of its own. Some groups cover a list completely: the four D
    // rows of phaser model 0 name 1 + 2 + 5 + 2 = 10 presets. Others pin just the end values:
    // "Fifth Up" has G 79 in delay model 6 and so appears in neither of the two G rows.
    const PatternCase cases[] = {
        { getChorusFactoryPresets, 0, "H", 100.0f, "Triangle|Extreme" },
        { getChorusFactoryPresets, 2, "H", 100.0f, "Triangle|Thick Analog" },
        { getDelayFactoryPresets, -1, "E", 100.0f, "Clean Eighth|Dotted Echo|Dark Quarter|Ping Pong|Rhythmic Wide|Odd Pattern|Dark Rhythm" },
        { getDelayFactoryPresets, 7, "E", 100.0f, "" },
        { getDelayFactoryPresets, -1, "D", 100.0f,
          "Ping Pong|Wide Long|Soft Space|Feedback Edge|Tape Ping Pong|Dream Tape|BBD Ping Pong|Analog Space|BBD Edge|"
          "Tap Cascade|Ambient Taps|Tap Storm|Ambient Smear|Infinite Diffusion|Diffuse Ping Pong|Ghost Tail|"
          "Reverse Ping|Reverse Space|Reverse Chaos|Pitch Ping Pong|Shimmer Delay|Pitch Spiral" },
        { getDelayFactoryPresets, 7, "D", 100.0f, "Wide Granular|Grain Ping Pong|Granular Chaos" },
        { getDelayFactoryPresets, 6, "G", 100.0f, "Octave Up|Pitch Ping Pong|Shimmer Delay|Pitch Spiral" },
        { getDelayFactoryPresets, 6, "G", 0.0f, "Octave Down" },
        { getDelayFactoryPresets, 6, "H", 100.0f, "Fifth Up|Octave Up|Octave Down|Shimmer Delay|Pitch Spiral" },
        { getFlangerFactoryPresets, 0, "F", 100.0f, "Triangle|Maximum" },
        { getFlangerFactoryPresets, 4, "F", 100.0f, "Triangle|Machine" },
        { getFlangerFactoryPresets, 1, "I", 0.0f, "Gentle|Stereo|Fast|Negative" },
        { getFlangerFactoryPresets, 3, "I", 100.0f, "Endless Up|Slow Rise|Wide|Metallic|Jet" },
        { getFlangerFactoryPresets, 3, "I", 0.0f, "Endless Down|Slow Fall|Dark|Negative|Infinite Fall" },
        { getPhaserFactoryPresets, 0, "D", 0.0f, "Four Stage" },
        { getPhaserFactoryPresets, 0, "D", 33.0f, "Gentle|Six Stage" },
        { getPhaserFactoryPresets, 0, "D", 67.0f, "Eight Stage|Slow|Wide|Low Center|High Center" },
        { getPhaserFactoryPresets, 0, "D", 100.0f, "Ten Stage|Resonant" },
        { getPhaserFactoryPresets, 2, "H", 100.0f, "Up|Slow Up|Wide|Bright|Resonant|Rise" },
        { getPhaserFactoryPresets, 2, "H", 0.0f, "Down|Slow Down|Dark|Fall" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (namesWhere (c.table (c.model), c.key, c.value), c.names) << "model " << c.model << " " << c.key << " " << c.value;
}

// No stored value here is below zero. A preset counts as negative by its name and must then hold C
// from 22 to 28, while the others must hold 50 to 95, so the two groups can't overlap.
TEST (TimeAndModulationFactoryPresets, FlangerFeedbackIsNegativeOnlyInTheNegativePresets)
{
    int negatives = 0;
    // The limit has to follow the number of flanger models; index 5 already gives an empty list,
    // as SelectionByModelIndex states.
    for (int model = 0; model < 5; ++model)
        for (const auto& preset : getFlangerFactoryPresets (model))
        {
            const auto feedback = *presetValue (preset, "C");
            const bool negative = preset.name == "Negative";
            negatives += negative ? 1 : 0;
            EXPECT_GE (feedback, negative ? 22.0f : 50.0f) << "model " << model << " " << preset.name;
            EXPECT_LE (feedback, negative ? 28.0f : 95.0f) << "model " << model << " " << preset.name;
        }
    // One "Negative" preset for each of the five models. Without this count, a list that came back
    // empty would pass the loop unnoticed.
    EXPECT_EQ (negatives, 5);
}

// Shows that the two presets of a pair are the same sound settings with one letter turned from 100
// to 0, so tuning one of them means giving the other the same change.
TEST (TimeAndModulationFactoryPresets, DirectionPairsDifferOnlyInTheirDirectionLetter)
{
    struct PairCase
    {
        PresetTableFunction table;
        int model;
        const char* first;
        const char* second;
        const char* key;
    };

    const PairCase cases[] = {
        { getFlangerFactoryPresets, 3, "Endless Up", "Endless Down", "I" },
        { getFlangerFactoryPresets, 3, "Slow Rise", "Slow Fall", "I" },
        { getPhaserFactoryPresets, 2, "Up", "Down", "H" },
        { getPhaserFactoryPresets, 2, "Slow Up", "Slow Down", "H" },
        { getPhaserFactoryPresets, 2, "Rise", "Fall", "H" },
    };

    for (const auto& c : cases)
    {
        const auto presets = c.table (c.model);
        // Both are local copies, and b is altered below without touching the list.
        auto a = onlyNamed (presets, c.first);
        auto b = onlyNamed (presets, c.second);
        EXPECT_EQ (presetValue (a, c.key), 100.0f) << c.first;
        EXPECT_EQ (presetValue (b, c.key), 0.0f) << c.second;

        // Overwrites the value in place, so order and number of pairs stay as they were and the
        // comparison below covers everything except the direction. "Endless Down" has I 0; once
        // set to 100, its pairs must equal those of "Endless Up".
        for (auto& pair : b.values)
            if (pair.key == c.key)
                pair.value = 100.0f;
        EXPECT_EQ (a.values, b.values) << c.first << " / " << c.second;
    }
}

// States what an index outside the model range gives. Delay and reverb answer a negative index
// with a combined list, while chorus, doubler, flanger and phaser give nothing; an index past the
// last model is empty for each table.
TEST (TimeAndModulationFactoryPresets, SelectionByModelIndex)
{
    struct TableSelection
    {
        presettablechecks::TableFunction table;
        const char* name;
        SelectionCase selection;
    };

    // The delay's combined list has 70 presets, ten for each of models 0 to 6, and ends with
    // "Pitch Spiral"; model 7 is reached by its own index. The reverb's has 80 and does include
    // model 7. INT_MIN and INT_MAX stand beside -1 and the first index past the end to cover the
    // extremes of int.
    const TableSelection cases[] = {
        { getDelayFactoryPresets, "delay", { -1, 70, "Clean Eighth", "Pitch Spiral", blocksOfTen (0, 6) } },
        { getDelayFactoryPresets, "delay", { INT_MIN, 70, "Clean Eighth", "Pitch Spiral", blocksOfTen (0, 6) } },
        { getDelayFactoryPresets, "delay", { 7, 10, "Soft Grains", "Granular Chaos", blocksOfTen (7, 7) } },
        { getDelayFactoryPresets, "delay", { 8, 0, nullptr, nullptr, {} } },
        { getDelayFactoryPresets, "delay", { INT_MAX, 0, nullptr, nullptr, {} } },
        { getReverbFactoryPresets, "reverb", { -1, 80, "Small Room", "Huge", blocksOfTen (0, 7) } },
        { getReverbFactoryPresets, "reverb", { INT_MIN, 80, "Small Room", "Huge", blocksOfTen (0, 7) } },
        { getReverbFactoryPresets, "reverb", { 5, 10, "Soft", "Huge", blocksOfTen (5, 5) } },
        { getReverbFactoryPresets, "reverb", { 8, 0, nullptr, nullptr, {} } },
        { getReverbFactoryPresets, "reverb", { INT_MAX, 0, nullptr, nullptr, {} } },
        { getChorusFactoryPresets, "chorus", { -1, 0, nullptr, nullptr, {} } },
        { getChorusFactoryPresets, "chorus", { INT_MIN, 0, nullptr, nullptr, {} } },
        { getChorusFactoryPresets, "chorus", { 5, 0, nullptr, nullptr, {} } },
        { getDoublerFactoryPresets, "doubler", { -1, 0, nullptr, nullptr, {} } },
        { getDoublerFactoryPresets, "doubler", { 3, 0, nullptr, nullptr, {} } },
        { getFlangerFactoryPresets, "flanger", { -1, 0, nullptr, nullptr, {} } },
        { getFlangerFactoryPresets, "flanger", { 5, 0, nullptr, nullptr, {} } },
        { getPhaserFactoryPresets, "phaser", { -1, 0, nullptr, nullptr, {} } },
        { getPhaserFactoryPresets, "phaser", { 4, 0, nullptr, nullptr, {} } },
        { getPhaserFactoryPresets, "phaser", { INT_MAX, 0, nullptr, nullptr, {} } },
    };

    for (const auto& c : cases)
        presettablechecks::expectSelection (c.table, c.selection, c.name);

    // The number is the last model contained in the combined list, which is 6 for the delay
    // although its highest valid index is 7.
    presettablechecks::expectModelListsAreSlicesOfTheWhole (getDelayFactoryPresets, 6, "delay");
    presettablechecks::expectModelListsAreSlicesOfTheWhole (getReverbFactoryPresets, 7, "reverb");
}

// The device list equals the factory list except for its first preset, which is renamed "Default"
// and gets two extra pairs at the end, E 100 and A 40. It relies on the rule that the later pair
// of a key wins, so the original E and A stay in front and are overridden.
TEST (TimeAndModulationFactoryPresets, DelayDefaultIsTheFirstPresetSyncedToAnEighthNote)
{
    // The models start from different settings: the first preset of model 0 already has E 100 with
    // A 50, whereas model 1 starts with E 0 and A 10, so both overrides have a visible effect
    // there. Index -1 covers the combined list.
    for (const int model : { 0, 1, 6, -1 })
    {
        SCOPED_TRACE (testing::Message() << "model " << model);
        const auto factory = getDelayFactoryPresets (model);
        const auto device = getDelayDevicePresets (model);
        // Has to stop on a mismatch, because the std::equal call over the rest of the list walks
        // the device list for as many presets as the factory list has.
        ASSERT_EQ (device.size(), factory.size());

        const auto& defaultPreset = device.front();
        EXPECT_EQ (defaultPreset.name, "Default");
        EXPECT_EQ (defaultPreset.model, factory.front().model);
        // The nine keys of delayKeys plus the two appended pairs make 11. The comparison that
        // follows reads the first nine, and the indexes 9 and 10 after it depend on this size.
        ASSERT_EQ (defaultPreset.values.size(), 11u);
        EXPECT_TRUE (std::equal (factory.front().values.begin(), factory.front().values.end(), defaultPreset.values.begin()));
        // The extra parentheses keep the comma inside the braces from being read as another macro
        // argument.
        EXPECT_EQ (defaultPreset.values[9], (EffectPresetValue { "E", 100.0f }));
        EXPECT_EQ (defaultPreset.values[10], (EffectPresetValue { "A", 40.0f }));
        EXPECT_TRUE (std::equal (factory.begin() + 1, factory.end(), device.begin() + 1));

        // What the slot receives: synced, one eighth note, the rest of the first preset.
        const auto applied = completeFactoryPreset (InstrumentEffectType::Delay, defaultPreset);
        // For model 1 these pairs would read E 0 and A 10 if the earlier ones won. Mix has no
        // override, so it must still come from the first factory preset, 32 in that case.
        EXPECT_EQ (presetValue (applied, "E"), 100.0f);
        EXPECT_EQ (presetValue (applied, "A"), 40.0f);
        EXPECT_EQ (presetValue (applied, "Mix"), presetValue (factory.front(), "Mix"));

        // Asks for the factory list again after the device list was built and completed, to show
        // that renaming and extending the first preset did not reach the table's own data.
        EXPECT_EQ (getDelayFactoryPresets (model), factory);
    }

    // The default of the combined list belongs to model 0, like the preset it is built from, and
    // does not carry anyModel. Past the last model the device list is empty, with no "Default"
    // added.
    EXPECT_EQ (getDelayDevicePresets (-1).front().model, 0);
    EXPECT_TRUE (getDelayDevicePresets (8).empty());
    EXPECT_TRUE (getDelayDevicePresets (INT_MAX).empty());
}

TEST (TimeAndModulationFactoryPresets, ReverbDevicePresetsAreTheFactoryLists)
{
    // The indexes cover the combined list, single models including the last one, and 8, where both
    // lists are empty. If reverb ever gets a default of its own as the delay has, this equality no
    // longer applies.
    for (const int model : { INT_MIN, -1, 0, 3, 7, 8 })
        EXPECT_EQ (getReverbDevicePresets (model), getReverbFactoryPresets (model)) << "model " << model;
}

TEST (TimeAndModulationFactoryPresets, ResultsAreIndependentCopies)
{
    // Lists each of the eight table functions used in these tests once, with the index to call it
    // by. The -1 entries cover combined lists, and the device functions have entries of their own
    // beside the factory ones, so a new table function needs a new entry here.
    const std::pair<presettablechecks::TableFunction, int> calls[] = {
        { getChorusFactoryPresets, 1 }, { getDoublerFactoryPresets, 2 }, { getFlangerFactoryPresets, 3 },
        { getPhaserFactoryPresets, 0 }, { getDelayFactoryPresets, -1 },   { getDelayDevicePresets, 1 },
        { getReverbFactoryPresets, 5 }, { getReverbDevicePresets, -1 },
    };

    for (const auto& call : calls)
        presettablechecks::expectResultsAreIndependent (call.first, call.second, "table");
}

} // namespace
} // namespace zarvo
