/*
 * Keeps the rules by which parameter ids are formed and sorted. One table of companion suffixes
 * serves both to create a route's ten parameters and to recognise them again after "Mode", so ids
 * passed to addModulationParameters must end in "Mode" for their companions to count as internal.
 * The table's order is also the index order of ModulationCompanion, with the float "Min" last.
 */
#include "parameters/ParameterIds.h"

namespace zarvo
{

namespace
{
struct CompanionRow
{
    const char* idSuffix;
    const char* nameSuffix;
};

// Display names differ from the id suffix only for pressure ("AT") and the LFO.
constexpr CompanionRow companionRows[numModulationCompanions] = {
    { "On", " On" },
    { "At", " AT" },
    { "Slide", " Slide" },
    { "Wheel", " Wheel" },
    { "Expression", " Expression" },
    { "Velocity", " Velocity" },
    { "Swell", " Swell" },
    { "Lfo", " LFO" },
    { "Invert", " Invert" },
    { "Min", " Min" },
};

constexpr int numEffectSlotsInIdRule = 8;

bool isEffectSlotInternalId (const juce::String& id)
{
    static const juce::String slotPrefix ("effectSlot");
    if (! id.startsWith (slotPrefix))
        return false;

    // "effectSlot" + one digit 1..8 + either "Device" or exactly one letter A..P.
    const auto rest = id.substring (slotPrefix.length());
    if (rest.isEmpty())
        return false;

    const auto digit = rest[0];
    if (digit < '1' || digit >= '1' + numEffectSlotsInIdRule)
        return false;

    const auto tail = rest.substring (1);
    if (tail == "Device")
        return true;

    // "effectSlot3B" and "effectSlot3Device" match, while "effectSlot3Type" and "effectSlot3Mix"
    // do not and stay visible to the host.
    return tail.length() == 1 && tail[0] >= 'A' && tail[0] <= 'P';
}
} // namespace

const juce::StringArray& getModulationCompanionSuffixes()
{
    // The first call builds the list and allocates; later calls return the same object.
    static const juce::StringArray suffixes = []
    {
        juce::StringArray s;
        for (const auto& row : companionRows)
            s.add (row.idSuffix);
        return s;
    }();
    return suffixes;
}

juce::ParameterID makeParameterId (const juce::String& id)
{
    return juce::ParameterID { id, 0 };
}

bool isInternalParameterId (const juce::String& parameterId)
{
    if (parameterId.startsWith ("arpStep") || parameterId.startsWith ("seqStep") || parameterId.startsWith ("seqLane"))
        return true;

    if (isEffectSlotInternalId (parameterId))
        return true;

    // Spares most other ids the suffix comparisons. Containing "Mode" is not enough to be
    // internal: "playMode" ends in no companion suffix and stays with the host.
    if (! parameterId.contains ("Mode"))
        return false;

    static const juce::StringArray modeSuffixes = []
    {
        juce::StringArray s;
        for (const auto& row : companionRows)
            s.add (juce::String ("Mode") + row.idSuffix);
        return s;
    }();

    for (const auto& suffix : modeSuffixes)
        if (parameterId.endsWith (suffix))
            return true;

    return false;
}

void addModulationParameters (ParameterList& list, const juce::String& modeId, bool onByDefault)
{
    // Stops before the last row, which is the float. The default passed in reaches only row 0,
    // "On"; the source switches and "Invert" start off.
    for (int i = 0; i < numModulationCompanions - 1; ++i)
    {
        const auto& row = companionRows[i];
        list.push_back (std::make_unique<juce::AudioParameterBool> (makeParameterId (modeId + row.idSuffix),
                                                                    modeId + row.nameSuffix,
                                                                    i == 0 && onByDefault));
    }

    const auto& minRow = companionRows[numModulationCompanions - 1];
    // Held as 0 to 100 here; makeModulationRoute divides it by 100 to get a share.
    list.push_back (std::make_unique<juce::AudioParameterFloat> (makeParameterId (modeId + minRow.idSuffix),
                                                                 modeId + minRow.nameSuffix,
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f),
                                                                 0.0f));
}

} // namespace zarvo
