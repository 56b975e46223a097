/*
 * Answers questions about effect types from one constant table of names and categories, whose row
 * number is the enumeration value. The name list is copied from it once, the single lookups check
 * the number and then index it, and the category search runs over the type numbers using those
 * lookups. A new type therefore needs its enumerator, the count and its row changed together.
 */
#include "effects/catalogue/EffectTypes.h"

#include <iterator>

namespace zarvo
{

namespace
{
struct EffectTypeRow
{
    const char* name;
    const char* category;
};

// Indexed by InstrumentEffectType value.
constexpr EffectTypeRow effectTypeRows[] = {
    { "None", "" },
    { "Delay", "Time" },
    { "Reverb", "Time" },
    { "Phaser", "Modulation" },
    { "Flanger", "Modulation" },
    { "Chorus", "Modulation" },
    { "Doubler", "Modulation" },
    { "Rotary Speaker", "Modulation" },
    { "Tremolo", "Modulation" },
    { "Ring Mod", "Modulation" },
    { "Pitch Shift", "Pitch" },
    { "Compressor", "Dynamics" },
    { "Distortion", "Tone / Drive" },
    { "Filter", "Tone / Drive" },
    { "Parametric EQ", "EQ" },
    { "Noise Gate", "Dynamics" },
    { "Limiter", "Dynamics" },
    { "Bitcrusher", "Lo-Fi" },
    { "Stereo Width", "Utility" },
    { "Vibrato", "Modulation" },
    { "Frequency Shifter", "Modulation" },
    { "Scanner", "Modulation" },
    { "Doppler Orbit", "Spatial" },
    { "Phase Modulator", "Modulation" },
    { "Comb Modulator", "Modulation" },
    { "Pitch Harmony", "Pitch" },
    { "Octaver", "Pitch" },
    { "Saturation", "Tone / Drive" },
    { "Amp / Preamp", "Tone / Drive" },
    { "Exciter", "Tone / Drive" },
    { "Graphic EQ", "EQ" },
    { "Dynamic EQ", "EQ" },
    { "Program / Shelving EQ", "EQ" },
    { "Tilt EQ", "EQ" },
    { "Tone Stack", "EQ" },
    { "Sample Rate Reduction", "Lo-Fi" },
    { "Codec / Digital Degradation", "Lo-Fi" },
    { "Noise / Media", "Lo-Fi" },
    { "Dropout / Damage", "Lo-Fi" },
    { "Gain / Trim", "Utility" },
    { "Stereo / Mono", "Utility" },
    { "Phase / Polarity", "Utility" },
    { "Tuner", "Utility" },
    { "Metering", "Utility" },
    { "Panner", "Spatial" },
    { "Pitch Correction", "Pitch" },
    { "Creative", "Creative" },
};

// Catches a missing or surplus row at compile time, but not two rows in the wrong order, which
// would swap their names and categories.
static_assert (std::size (effectTypeRows) == numEffectTypeValues);

// Guards the table indexing below: 0 to 46 pass, while -1 and 47 are turned away.
constexpr bool isEffectTypeValue (int type) noexcept
{
    return type >= 0 && type < numEffectTypeValues;
}
} // namespace

const juce::StringArray& getEffectTypeNames()
{
    static const juce::StringArray names = [] {
        juce::StringArray list;
        for (const auto& row : effectTypeRows)
            list.add (row.name);
        return list;
    }();
    return names;
}

// The rotary speaker is handled before the table lookup, so type 7 reads "Dual Rotary" here but
// "Rotary Speaker" in getEffectTypeNames. Text from this function cannot be looked up in that list
// for every type.
juce::String getEffectDisplayName (int type)
{
    if (type == static_cast<int> (InstrumentEffectType::RotarySpeaker))
        return "Dual Rotary";
    return isEffectTypeValue (type) ? juce::String (effectTypeRows[type].name) : juce::String();
}

// None has an empty category, so its answer looks the same as that for an out-of-range number.
juce::String getEffectCategory (int type)
{
    return isEffectTypeValue (type) ? juce::String (effectTypeRows[type].category) : juce::String();
}

std::vector<InstrumentEffectType> getEffectTypesInCategory (const juce::String& category)
{
    std::vector<InstrumentEffectType> types;
    // Starting at 1 leaves out None, which an empty category would otherwise match. "Spatial"
    // gives 22 and 44.
    for (int type = 1; type < getEffectTypeNames().size(); ++type)
        if (getEffectCategory (type) == category)
            types.push_back (static_cast<InstrumentEffectType> (type));
    return types;
}

// The index is not checked, so -1 would produce the suffix 0.
juce::String makeSlotParameterPrefix (int slotIndex, const juce::String& prefix)
{
    // Widened so that the largest index cannot overflow.
    return prefix + juce::String (static_cast<juce::int64> (slotIndex) + 1);
}

} // namespace zarvo
