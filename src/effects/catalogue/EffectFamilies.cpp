/*
 * Translates between an effect type, the algorithm number stored for a slot and the position in
 * the type's model list. One constexpr table per family feeds the name lists, the family tests and
 * the fallback that turns a stored number into one the type owns. The functions from algorithm to
 * list position repeat the numbering as literals, so a change to a table has to be carried into
 * them by hand. The name lists are built once and then only read.
 */
#include "effects/catalogue/EffectFamilies.h"

#include "effects/catalogue/EffectTypes.h"

#include <array>

namespace zarvo
{

namespace
{
// One model of one type. A type with several models takes adjacent rows with consecutive algorithm
// numbers; getUtilityAlgorithmForChoice depends on that.
struct FamilyModelRow
{
    int type;
    int algorithm;
    const char* name;
};

// In algorithm order, which is also each type's model order.
constexpr FamilyModelRow eqFamilyRows[] = {
    { 14, 0, "Minimum-Phase IIR" },
    { 14, 1, "Linear-Phase FIR" },
    { 30, 2, "Graphic EQ" },
    { 31, 3, "Dynamic Parametric" },
    { 32, 4, "Passive Program EQ" },
    { 32, 5, "Baxandall" },
    { 33, 6, "Tilt EQ" },
    { 34, 7, "Interactive Tone Stack" },
};

constexpr FamilyModelRow loFiFamilyRows[] = {
    { 17, 0, "Digital Crusher" },
    { 35, 1, "Sample & Hold" },
    { 35, 2, "Clocked Resampler" },
    { 36, 3, "Companded Codec" },
    { 36, 4, "ADPCM-style Codec" },
    { 36, 5, "Low-Bitrate Codec" },
    { 37, 6, "Tape Noise" },
    { 37, 7, "Vinyl / Crackle" },
    { 38, 8, "Tape Dropout" },
    { 38, 9, "Glitch Hold" },
};

constexpr FamilyModelRow utilityFamilyRows[] = {
    { 18, 0, "M/S Width" },
    { 18, 1, "Haas Width" },
    { 18, 2, "All-Pass Decorrelator" },
    { 18, 3, "Multiband Width" },
    { 39, 4, "Gain Utility" },
    { 40, 5, "Channel Utility" },
    { 41, 6, "Polarity Utility" },
    { 41, 7, "Time Alignment" },
    { 41, 8, "All-Pass Phase" },
    { 42, 9, "Pitch Tuner" },
    { 43, 10, "Level Meter" },
    { 43, 11, "Stereo / Correlation Meter" },
    { 43, 12, "Spectrum Analyzer" },
};

// The range of "Device" that each family's mapping reads. The utility range reaches 12 so that
// the second and third meters can be selected.
constexpr int maxLoFiDevice = 10;
constexpr int maxUtilityDevice = 12;

template <size_t N>
constexpr bool hasType (const FamilyModelRow (&rows)[N], int type) noexcept
{
    for (const auto& row : rows)
        if (row.type == type)
            return true;
    return false;
}

template <size_t N>
constexpr int modelCount (const FamilyModelRow (&rows)[N], int type) noexcept
{
    int count = 0;
    for (const auto& row : rows)
        count += row.type == type ? 1 : 0;
    return count;
}

// The type's first algorithm, 0 for a type outside the family.
template <size_t N>
constexpr int firstAlgorithm (const FamilyModelRow (&rows)[N], int type) noexcept
{
    for (const auto& row : rows)
        if (row.type == type)
            return row.algorithm;
    return 0;
}

// A stored value that names one of the type's own algorithms selects it; any other value falls
// back to the type's first algorithm.
template <size_t N>
constexpr int algorithmInForce (const FamilyModelRow (&rows)[N], int type, int device) noexcept
{
    // Both fields must match, so a number that belongs to another type is not taken on: type 41
    // keeps a stored 8, but a stored 2 falls back to 6.
    for (const auto& row : rows)
        if (row.type == type && row.algorithm == device)
            return device;
    return firstAlgorithm (rows, type);
}

using FamilyLists = std::array<juce::StringArray, numEffectTypeValues>;

template <size_t N>
FamilyLists buildFamilyLists (const FamilyModelRow (&rows)[N])
{
    // Holds one list per type number, empty for types outside the family. The row's type indexes
    // the array directly, so it must be below numEffectTypeValues.
    FamilyLists lists;
    for (const auto& row : rows)
        lists[static_cast<size_t> (row.type)].add (row.name);
    return lists;
}

const juce::StringArray& emptyDeviceList()
{
    static const juce::StringArray empty;
    return empty;
}

template <size_t N>
const juce::StringArray& familyList (const FamilyLists& lists, const FamilyModelRow (&rows)[N], int type)
{
    // hasType comes first so that a negative or too large type never reaches the array index.
    return hasType (rows, type) ? lists[static_cast<size_t> (type)] : emptyDeviceList();
}
} // namespace

const juce::StringArray& getEqDeviceNames (int type)
{
    // Initialised once, on the first call, even if several threads arrive together. That call
    // allocates; later ones return references into the same lists.
    static const FamilyLists lists = buildFamilyLists (eqFamilyRows);
    return familyList (lists, eqFamilyRows, type);
}

const juce::StringArray& getLoFiDeviceNames (int type)
{
    static const FamilyLists lists = buildFamilyLists (loFiFamilyRows);
    return familyList (lists, loFiFamilyRows, type);
}

const juce::StringArray& getUtilityDeviceNames (int type)
{
    static const FamilyLists lists = buildFamilyLists (utilityFamilyRows);
    return familyList (lists, utilityFamilyRows, type);
}

bool isEqFamilyType (int type) noexcept { return hasType (eqFamilyRows, type); }
bool isLoFiFamilyType (int type) noexcept { return hasType (loFiFamilyRows, type); }
bool isUtilityFamilyType (int type) noexcept { return hasType (utilityFamilyRows, type); }

int getEqAlgorithm (int type, int device) noexcept
{
    // Parametric EQ reads any positive value as its linear-phase model.
    if (type == static_cast<int> (InstrumentEffectType::ParametricEQ))
        return device > 0 ? 1 : 0;
    return algorithmInForce (eqFamilyRows, type, device);
}

int getLoFiAlgorithm (int type, int device) noexcept
{
    return algorithmInForce (loFiFamilyRows, type, juce::jlimit (0, maxLoFiDevice, device));
}

int getUtilityAlgorithm (int type, int device) noexcept
{
    // Clamping before matching can decide the outcome: for type 43 a stored 99 becomes 12, its
    // third meter, instead of falling back to 10.
    return algorithmInForce (utilityFamilyRows, type, juce::jlimit (0, maxUtilityDevice, device));
}

int getEqDeviceChoice (int type, int algorithm) noexcept
{
    // Types 14 and 32 are the only EQ types with two models, so every other pair answers position
    // 0.
    const bool secondModel = (type == 14 && algorithm == 1) || (type == 32 && algorithm == 5);
    return secondModel ? 1 : 0;
}

int getLoFiDeviceChoice (int type, int algorithm) noexcept
{
    switch (type)
    {
        case 35: return algorithm == 2 ? 1 : 0;
        // These models are numbered 3 to 5, so subtracting 3 gives positions 0 to 2. Clamping
        // first keeps a foreign number inside the list: 9 gives 2.
        case 36: return juce::jlimit (3, 5, algorithm) - 3;
        case 37: return algorithm == 7 ? 1 : 0;
        case 38: return algorithm == 9 ? 1 : 0;
        default: return 0;
    }
}

int getUtilityDeviceChoice (int type, int algorithm) noexcept
{
    switch (type)
    {
        case 18: return juce::jlimit (0, 3, algorithm);
        case 41: return juce::jlimit (6, 8, algorithm) - 6;
        case 43: return juce::jlimit (10, 12, algorithm) - 10;
        default: return 0;
    }
}

int getUtilityAlgorithmForChoice (int type, int choice) noexcept
{
    const int count = modelCount (utilityFamilyRows, type);
    // Without this return the upper limit below would be -1, under the lower limit of 0, which
    // jlimit does not allow.
    if (count == 0)
        return 0;
    // Undoes getUtilityDeviceChoice: type 43 with choice 1 gives 10 + 1 = 11. A choice past either
    // end takes the first or last model.
    return firstAlgorithm (utilityFamilyRows, type) + juce::jlimit (0, count - 1, choice);
}

int getDefaultFamilyAlgorithm (int type) noexcept
{
    // The families are disjoint and each answers 0 outside itself.
    return firstAlgorithm (eqFamilyRows, type) + firstAlgorithm (loFiFamilyRows, type)
           + firstAlgorithm (utilityFamilyRows, type);
}

} // namespace zarvo
