/*
 * Composes a preset's fallback text from its stored parameters. Three numbers pick the adjectives,
 * the category gives the noun, and routes that are switched on add phrases. readValue scans the
 * element's children for each number; one more pass finds the routes, whose id suffix names the
 * source while the remainder goes through humanizeParameterId. Parameters the preset lacks take
 * default values.
 */
#include "presets/PresetDescription.h"

#include "presets/PresetReader.h"

namespace zarvo
{
namespace
{
struct CategoryNoun
{
    const char* category;
    const char* noun;
};

constexpr CategoryNoun categoryNouns[] = {
    { "pads", "pad" },
    { "keys", "keyboard sound" },
    { "strings", "string sound" },
    { "brass", "brass sound" },
    { "fx", "effect" },
};

struct RouteSource
{
    const char* suffix;
    const char* source;
};

// Tried in this order; the first matching suffix names the source.
constexpr RouteSource routeSources[] = {
    { "ModeAt", "Pressure" },
    { "ModeSlide", "Slide" },
    { "ModeWheel", "Wheel" },
    { "ModeExpression", "Expression" },
    { "ModeVelocity", "Velocity" },
    { "ModeSwell", "Swell" },
    { "ModeLfo", "LFO" },
};

constexpr int maximumRoutePhrases = 3;

double readValue (const juce::XmlElement& element, const char* id, double fallback)
{
    // The first parameter with this id decides, even if a later child repeats it.
    for (const auto* child : element.getChildIterator())
        if (isPresetParamElement (*child) && child->getStringAttribute ("id") == id)
            return child->getDoubleAttribute ("value", fallback);

    return fallback;
}

juce::String nounFor (const juce::String& category)
{
    // The table's keys are lower case, so "Pads" finds "pads" and gives "pad"; a category without
    // a row, such as "Bass", becomes its own noun, "bass".
    const auto lower = category.toLowerCase();

    for (const auto& row : categoryNouns)
        if (lower == row.category)
            return row.noun;

    return lower;
}
} // namespace

juce::String describePreset (const juce::XmlElement& element, const juce::String& category)
{
    const auto attack = readValue (element, "attackMs", 40.0);
    const auto cutoff = readValue (element, "filterCutoff", 50.0);
    const auto drive = readValue (element, "drive", 25.0);

    // The limits themselves belong to the middle word: an attack of exactly 20 or 800 is
    // "Rounded". Attack 5, cutoff 70 and drive 10 with "Pads" give "Immediate, bright, clean pad."
    const juce::String attackWord = attack > 800.0 ? "Slow" : (attack < 20.0 ? "Immediate" : "Rounded");
    const juce::String toneWord = cutoff < 35.0 ? "dark" : (cutoff > 68.0 ? "bright" : "balanced");
    const juce::String driveWord = drive > 60.0 ? "driven" : (drive < 20.0 ? "clean" : "warm");

    const auto sentence = attackWord + ", " + toneWord + ", " + driveWord + " " + nounFor (category) + ".";

    juce::StringArray phrases;

    for (const auto* child : element.getChildIterator())
    {
        if (phrases.size() >= maximumRoutePhrases)
            break;

        // A parameter without a value reads as 0 and so counts as switched off.
        if (! isPresetParamElement (*child) || child->getDoubleAttribute ("value") < 0.5)
            continue;

        const auto id = child->getStringAttribute ("id");

        for (const auto& route : routeSources)
        {
            if (id.endsWith (route.suffix))
            {
                // "filterCutoffModeLfo" loses its seven-character suffix and gives "LFO shapes
                // filter cutoff". A repeated phrase is not added, so it uses up none of the three
                // places.
                phrases.addIfNotAlreadyThere (juce::String (route.source) + " shapes "
                                              + humanizeParameterId (id.dropLastCharacters (juce::String (route.suffix).length())));
                break;
            }
        }
    }

    if (phrases.isEmpty())
        return sentence + " Stored controls define the motion.";

    return sentence + " " + phrases.joinIntoString (". ") + ".";
}

juce::String humanizeParameterId (const juce::String& id)
{
    auto rest = id;

    for (const auto* engine : { "subtractive", "additive", "spectral", "granular" })
        if (rest.startsWith (engine))
            rest = rest.substring (juce::String (engine).length());

    juce::String words;

    for (auto p = rest.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // The check on words keeps a capital left in front by a removed engine prefix from
        // starting the text with a space.
        if (juce::CharacterFunctions::isUpperCase (c) && words.isNotEmpty())
            words << ' ';

        words << juce::String::charToString (c);
    }

    return words.trim().toLowerCase().replace ("pwm", "PWM").replace ("lfo", "LFO");
}

} // namespace zarvo
