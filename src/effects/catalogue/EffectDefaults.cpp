/*
 * Supplies the starting values, main knob captions and free-rate range of an effect type, and
 * tells whether it has a tempo-sync switch or curated presets. Defaults and captions sit in one
 * constexpr table indexed directly by type number, so those lookups check the range first and a
 * compile-time test ties row order to type numbers. The rate ranges and the two membership lists
 * are searched by value instead, so their order is free. The tables are constant, so no call
 * depends on an earlier one.
 */
#include "effects/catalogue/EffectDefaults.h"

#include "effects/catalogue/DopplerPathRates.h"
#include "effects/catalogue/EffectTypes.h"

#include <cmath>
#include <iterator>

namespace zarvo
{

namespace
{
// Rows list only the letters that differ from this, so changing it shifts the default of each
// letter that a row leaves out.
constexpr float neutralDefault = 50.0f;
constexpr float oneThird = 100.0f / 3.0f; // one third of the range, the third of four choices

// One default that differs from neutral. In a row with fewer than twelve of these, the remaining
// entries take the initialisers below, so their letter is 0 and they are passed over when the row
// is applied.
struct DefaultValue
{
    char letter = 0; // 0 ends the list
    float value = 0.0f;
};

struct TypeDefaultsRow
{
    // Read only by the compile-time check; lookups use the row's position. Row 0 is never looked
    // up, but it has to stay so that type 1 sits at index 1.
    int type;
    const char* knobACaption;
    const char* knobBCaption;
    std::array<DefaultValue, 12> values; // the values other than 50
};

// clang-format off
constexpr TypeDefaultsRow typeDefaultsRows[] = {
    { 0,  "A",                "B",                {} },
    { 1,  "Step",             "Feedback",         { { { 'A', 40 }, { 'D', 0 }, { 'F', 0 }, { 'H', 0 }, { 'I', 0 }, { 'J', 0 }, { 'K', 0 }, { 'P', 100 } } } },
    { 2,  "Size",             "Decay",            { { { 'C', 35 }, { 'D', 0 }, { 'E', 100 }, { 'F', 0 }, { 'H', 35 } } } },
    { 3,  "Rate",             "Depth",            { { { 'C', 0 }, { 'D', oneThird }, { 'E', 60 }, { 'G', 0 } } } },
    { 4,  "Rate",             "Depth",            { { { 'C', 68 }, { 'D', 14 }, { 'F', 0 }, { 'G', 0 }, { 'H', 0 } } } },
    { 5,  "Rate",             "Depth",            { { { 'D', 40 }, { 'E', 70 }, { 'G', 20 }, { 'H', 0 }, { 'I', oneThird } } } },
    { 6,  "Spread",           "Wobble",           { { { 'C', 0 } } } },
    { 7,  "Speed",            "Depth",            { { { 'C', 0 } } } },
    { 8,  "Rate",             "Depth",            { { { 'A', 60 }, { 'C', 0 }, { 'D', 0 }, { 'E', 100 }, { 'F', 0 } } } },
    { 9,  "Freq",             "Drive",            { { { 'C', 0 }, { 'E', 0 }, { 'F', 0 } } } },
    { 10, "Oct Up",           "Oct Down",         { { { 'A', 0 }, { 'B', 0 }, { 'C', 40 }, { 'F', 0 } } } },
    { 11, "Sustain",          "Level",            { { { 'C', 3 }, { 'D', 21 }, { 'E', 0 }, { 'F', 0 } } } },
    { 12, "Drive",            "Tone",             { { { 'C', 60 }, { 'E', 0 }, { 'F', 0 } } } },
    { 13, "Cutoff",           "Resonance",        { { { 'A', 70 }, { 'B', 25 }, { 'C', 0 }, { 'D', 0 }, { 'E', 0 }, { 'G', 30 }, { 'H', 40 }, { 'J', 0 } } } },
    { 14, "Low",              "High",             { { { 'M', 0 }, { 'N', 0 }, { 'O', 100 }, { 'P', 0 } } } },
    { 15, "Threshold",        "Release",          { { { 'A', 15 }, { 'C', 0 }, { 'D', 15 }, { 'E', 0 }, { 'F', 0 } } } },
    { 16, "Ceiling",          "Gain",             { { { 'A', 100 }, { 'B', 0 }, { 'F', 0 } } } },
    { 17, "Bit Depth",        "",                 { { { 'A', 0 }, { 'B', 0 } } } },
    { 18, "Width",            "Bass Mono",        {} },
    { 19, "Rate",             "Depth",            { { { 'B', 25 }, { 'D', 0 }, { 'E', 100 }, { 'F', 0 } } } },
    { 20, "Coarse Shift",     "Fine Shift",       { { { 'F', 0 } } } },
    { 21, "Rate",             "Depth",            { { { 'A', 45 }, { 'B', 45 }, { 'E', 100 }, { 'F', 0 } } } },
    { 22, "Speed",            "Doppler",          { { { 'A', 40 }, { 'B', 35 }, { 'C', 45 }, { 'D', 70 }, { 'E', 100 }, { 'F', 0 } } } },
    { 23, "Rate",             "Depth",            { { { 'A', 40 }, { 'B', 30 }, { 'C', 0 }, { 'D', 0 }, { 'E', 100 }, { 'F', 0 } } } },
    { 24, "Delay",            "Feedback",         { { { 'A', 45 }, { 'B', 72 }, { 'C', 40 }, { 'F', 0 } } } },
    { 25, "Voice 1 Interval", "Voice 2 Interval", { { { 'A', 66.667f }, { 'C', 0 }, { 'D', 45 }, { 'E', 30 }, { 'F', 0 }, { 'G', 100 }, { 'H', 40 }, { 'I', 55 } } } },
    { 26, "Sub -1 Level",     "Sub -2 Level",     { { { 'A', 100 }, { 'B', 0 }, { 'C', 45 }, { 'E', 20 }, { 'F', 0 }, { 'G', 10 }, { 'I', 55 } } } },
    { 27, "Drive",            "Tone",             { { { 'A', 18 }, { 'B', 72 }, { 'D', 22 }, { 'E', 18 }, { 'F', 0 }, { 'G', 18 }, { 'H', 62 }, { 'I', 52 } } } },
    { 28, "Input Gain",       "Tone",             { { { 'A', 18 }, { 'B', 78 }, { 'C', 88 }, { 'D', 18 }, { 'E', 5 }, { 'F', 0 }, { 'G', 25 }, { 'H', 72 } } } },
    { 29, "Amount",           "Frequency",        { { { 'A', 18 }, { 'B', 28 }, { 'C', 22 }, { 'D', 25 }, { 'E', 72 }, { 'F', 0 }, { 'G', 22 }, { 'I', 42 } } } },
    { 30, "31 Hz",            "62 Hz",            {} },
    { 31, "Band 1 Freq",      "Band 1 Q",         { { { 'A', 62 }, { 'B', 55 }, { 'C', 58 }, { 'D', 32 }, { 'E', 78 }, { 'F', 48 }, { 'G', 52 }, { 'H', 38 }, { 'I', 55 }, { 'J', 22 }, { 'K', 58 }, { 'L', 0 } } } },
    { 32, "Low Boost",        "Low Attenuation",  { { { 'A', 18 }, { 'B', 8 }, { 'C', 32 }, { 'D', 18 }, { 'E', 55 }, { 'F', 35 }, { 'G', 8 }, { 'H', 62 }, { 'I', 12 } } } },
    { 33, "Tilt",             "Pivot",            { { { 'C', 0 }, { 'D', 100 }, { 'E', 0 } } } },
    { 34, "Bass",             "Mid",              { { { 'D', 42 }, { 'E', 55 }, { 'F', 52 }, { 'G', 0 } } } },
    { 35, "Reduction",        "Stereo Offset",    {} },
    { 36, "Degradation",      "Companding",       {} },
    { 37, "Hiss",             "Hum",              {} },
    { 38, "Density",          "Depth",            {} },
    { 39, "Gain",             "Fine",             {} },
    { 40, "Mode",             "Balance",          {} },
    { 41, "Polarity",         "Delay Side",       {} },
    { 42, "Reference",        "Sensitivity",      {} },
    { 43, "Window",           "Hold",             {} },
    { 44, "Rate",             "Depth",            { { { 'D', 0 }, { 'E', 100 } } } },
    { 45, "Key",              "Scale",            { { { 'A', 0 }, { 'B', 0 }, { 'C', 55 }, { 'D', 35 }, { 'E', 28 }, { 'F', 0 }, { 'G', 48 }, { 'I', 55 } } } },
    { 46, "Time",             "Feedback",         {} },
};
// clang-format on

constexpr bool rowsFollowTypeOrder() noexcept
{
    for (size_t i = 0; i < std::size (typeDefaultsRows); ++i)
        if (typeDefaultsRows[i].type != static_cast<int> (i))
            return false;
    // The loop alone would accept a table that stops early, since the rows present still match
    // their indexes. Comparing the size catches a type added without a row.
    return std::size (typeDefaultsRows) == numEffectTypeValues;
}

static_assert (rowsFollowTypeOrder());

struct BandFrequency
{
    char letter;
    float hz;
};

// The Parametric EQ's band frequencies, stored as positions on its 20 Hz to 20 kHz scale.
constexpr BandFrequency parametricEqBandFrequencies[] = {
    { 'C', 120.0f },
    { 'D', 600.0f },
    { 'F', 2400.0f },
    { 'H', 8000.0f },
};

// Single precision with log10(20) held as a float, so stored defaults match to the last bit.
float logFrequencyPercent (float hz) noexcept
{
    // 20 Hz to 20 kHz spans three decades, hence the division by 3. For 120 Hz the logarithm is
    // about 2.079; less 1.301 leaves 0.778, which gives about 25.9 percent.
    constexpr float log10Of20 = 1.30103f;
    return (std::log10 (hz) - log10Of20) / 3.0f * 100.0f;
}

// An exponential rate law: baseRate applies at 0 percent and baseRate * span at 100. Type 8 runs
// from 0.05 to 0.05 * 300 = 15 Hz, and 50 percent gives 0.05 * sqrt (300), about 0.87 Hz.
struct RateRangeRow
{
    int type;
    double baseRate;
    double span;
};

constexpr RateRangeRow rateRangeRows[] = {
    { 8, 0.05, 300.0 },
    { 19, 0.05, 240.0 },
    { 21, 0.04, 137.5 }, // the Scanner's own law: 0.04 to 5.5 Hz
    { 23, 0.03, 400.0 },
    { 44, 0.03, 800.0 / 3.0 }, // tops out at exactly 8 Hz
};

// Type 22 has no entry in rateRangeRows because its range depends on letter F and is looked up
// separately.
constexpr int tempoSyncTypes[] = { 8, 19, 21, 22, 23, 44 };
constexpr int curatedPresetTypes[] = { 1, 2, 3, 4, 5, 7, 8, 9, 11, 17, 20, 22, 30 };

// Doubles as the bounds check for typeDefaultsRows. It turns 0 away too, so None gets the same
// neutral answers as an unknown type.
constexpr bool isEffectType (int type) noexcept
{
    return type >= 1 && type < numEffectTypeValues;
}

// Expects 'A' to 'P', giving 0 to 15. A letter of 0 would wrap to a huge index, so callers filter
// it out first.
constexpr size_t letterIndex (char letter) noexcept
{
    return static_cast<size_t> (letter - 'A');
}

template <size_t N>
constexpr bool contains (const int (&types)[N], int type) noexcept
{
    for (const int t : types)
        if (t == type)
            return true;
    return false;
}
} // namespace

EffectParameterValues getEffectParameterDefaults (int type) noexcept
{
    EffectParameterValues values;
    values.fill (neutralDefault);
    if (! isEffectType (type))
        return values;

    // Overwrites only what the row names: type 7 lists just C, so index 2 becomes 0 and the other
    // fifteen values stay at 50.
    for (const auto& entry : typeDefaultsRows[type].values)
        if (entry.letter != 0)
            values[letterIndex (entry.letter)] = entry.value;

    // logFrequencyPercent is not constexpr, so these values cannot sit in the constexpr table and
    // are computed per call. They replace the neutral 50 that the row leaves at C, D, F and H.
    if (type == static_cast<int> (InstrumentEffectType::ParametricEQ))
        for (const auto& band : parametricEqBandFrequencies)
            values[letterIndex (band.letter)] = logFrequencyPercent (band.hz);

    return values;
}

juce::String getEffectKnobACaption (int type)
{
    return isEffectType (type) ? typeDefaultsRows[type].knobACaption : "A";
}

juce::String getEffectKnobBCaption (int type)
{
    return isEffectType (type) ? typeDefaultsRows[type].knobBCaption : "B";
}

bool hasTempoSyncSwitch (int type) noexcept
{
    return contains (tempoSyncTypes, type);
}

std::pair<double, double> getEffectRateRange (int type) noexcept
{
    return getEffectRateRange (type, 0.0f);
}

std::pair<double, double> getEffectRateRange (int type, float letterF) noexcept
{
    if (type == 22) // each Doppler Orbit path runs its own range
    {
        // dopplerPathIndex turns letter F into a position in dopplerPathRateRanges, so the two
        // must agree on the order and number of paths.
        const auto range = dopplerPathRateRanges[static_cast<std::size_t> (dopplerPathIndex (letterF))];
        // The pair carries a ratio, not an upper limit, so that base * span at 100 percent lands
        // on highHz. lowHz therefore has to be non-zero.
        return { range.lowHz, range.highHz / range.lowHz };
    }
    for (const auto& row : rateRangeRows)
        if (row.type == type)
            return { row.baseRate, row.span };
    // A span of 1 would hold the rate at 1 Hz for any knob position, so this pair is a marker
    // rather than a usable range.
    return { 1.0, 1.0 };
}

bool hasCuratedEffectPresets (int type) noexcept
{
    return contains (curatedPresetTypes, type);
}

} // namespace zarvo
