/*
 * Builds small PARAMETERS elements in memory and compares the whole sentence that describePreset
 * makes of each with the expected text. The first sentence joins three words, chosen from
 * attackMs, filterCutoff and drive, with a noun for the category; the rest names modulation
 * routes, or uses a fixed sentence when none count. A second table checks the parameter wording
 * those route phrases use.
 */
#include "presets/PresetDescription.h"
#include "presets/PresetTestSupport.h"

namespace zarvo
{
namespace
{
struct Param
{
    const char* id;
    const char* value;
};

// An empty list gives an element without children, which the cases use to show that missing values
// read as "Rounded, balanced, warm".
juce::XmlElement presetWith (std::initializer_list<Param> params)
{
    juce::XmlElement element ("PARAMETERS");

    for (const auto& p : params)
    {
        auto* child = element.createNewChildElement ("PARAM");
        child->setAttribute ("id", p.id);
        child->setAttribute ("value", p.value);
    }

    return element;
}

TEST (PresetDescription, SentenceFromCategoryValuesAndRoutes)
{
    struct Case { const char* name; const char* category; juce::XmlElement element; const char* expected; };
    // The middle words include their end values: attackMs 20 and 800 are both "Rounded", while 10
    // is "Immediate" and 900 "Slow". A route counts from 0.5, so 0.49 is skipped, and at most
    // three phrases appear. Two ids that both read as "Wheel shapes PWM" give one phrase, and the
    // repeat takes no place: Velocity still comes third.
    const Case cases[] = {
        { "pads, nothing stored", "Pads", presetWith ({}),
          "Rounded, balanced, warm pad. Stored controls define the motion." },
        { "slow dark driven effect", "FX", presetWith ({ { "attackMs", "900" }, { "filterCutoff", "20" }, { "drive", "70" }, { "filterCutoffModeAt", "0" } }),
          "Slow, dark, driven effect. Stored controls define the motion." },
        { "immediate bright clean keys", "keys", presetWith ({ { "attackMs", "10" }, { "filterCutoff", "80" }, { "drive", "10" } }),
          "Immediate, bright, clean keyboard sound. Stored controls define the motion." },
        { "values on the thresholds", "STRINGS", presetWith ({ { "attackMs", "800" }, { "filterCutoff", "35" }, { "drive", "60" } }),
          "Rounded, balanced, warm string sound. Stored controls define the motion." },
        { "other categories keep their name", "Bass", presetWith ({ { "attackMs", "20" }, { "filterCutoff", "68" }, { "drive", "20" } }),
          "Rounded, balanced, warm bass. Stored controls define the motion." },
        { "brass", "Brass", presetWith ({}), "Rounded, balanced, warm brass sound. Stored controls define the motion." },
        { "four pressure routes give three phrases", "Pads",
          presetWith ({ { "filterCutoffModeAt", "1" }, { "driveModeAt", "1" }, { "subtractivePwmModeAt", "0.5" }, { "attackMsModeAt", "1" } }),
          "Rounded, balanced, warm pad. Pressure shapes filter cutoff. Pressure shapes drive. Pressure shapes PWM." },
        { "sources by suffix, weak and repeated routes skipped", "Lead",
          presetWith ({ { "filterCutoffModeSlide", "0.49" }, { "lfoRateModeLfo", "1" }, { "subtractivePwmModeWheel", "1" }, { "pwmModeWheel", "1" },
                        { "panSpreadModeVelocity", "1" } }),
          "Rounded, balanced, warm lead. LFO shapes LFO rate. Wheel shapes PWM. Velocity shapes pan spread." },
        { "switches that are not routes", "Pads", presetWith ({ { "filterCutoffModeOn", "1" }, { "filterCutoffModeInvert", "1" } }),
          "Rounded, balanced, warm pad. Stored controls define the motion." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (describePreset (c.element, c.category), c.expected);
    }
}

TEST (PresetDescription, HumanizedParameterIds)
{
    struct Case { const char* id; const char* words; };
    // The prefixes "subtractive" and "granular" are dropped, "lfo" and "pwm" become capitals, and
    // a leading capital, as in "FilterCutoff", starts no extra word.
    const Case cases[] = {
        { "filterCutoff", "filter cutoff" },
        { "subtractivePwm", "PWM" },
        { "subtractiveOsc1Wave", "osc1 wave" },
        { "granularGrainSize", "grain size" },
        { "lfoRate", "LFO rate" },
        { "FilterCutoff", "filter cutoff" },
        { "drive", "drive" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (humanizeParameterId (c.id), c.words);
    }
}

} // namespace
} // namespace zarvo
