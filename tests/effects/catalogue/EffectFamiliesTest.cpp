/*
 * Checks the model name lists of the effect types and the integer mappings that turn a stored
 * device value into an algorithm number and a list position. Three families, EQ, lo-fi and
 * utility, spread one algorithm numbering over several type values, so a type's models are a run
 * of consecutive algorithms starting at its default. Literal tables pin the lists, the family
 * membership and the mapping results first; the round trip then ties them together by walking from
 * list position to algorithm and back. The last test repeats the algorithm mappings under an
 * allocation guard, once the type name list has been built.
 */
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectModels.h"
#include "effects/catalogue/EffectTypes.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <climits>

namespace zarvo
{
namespace
{

// Appends in the order given and keeps duplicates, so comparing against the result checks order,
// count and spelling at once.
juce::StringArray list (std::initializer_list<const char*> names)
{
    juce::StringArray result;
    for (const auto* n : names)
        result.add (n);
    return result;
}

TEST (EffectModels, SingleTypeListsKeepTheirOrderAndSpelling)
{
    struct Case
    {
        const char* name;
        // Refers to the list the getter hands out, while the expected list beside it is owned by
        // the row.
        const juce::StringArray& models;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "Delay", getDelayDeviceNames(), list ({ "Classic", "Tape", "BBD", "MultiTap", "Diffusion", "Reverse", "Pitch", "Granular" }) },
        { "Reverb", getReverbDeviceNames(), list ({ "Hall", "Plate", "Spring", "Shimmer", "Cloud", "Reverse", "Convolution", "Gated" }) },
        { "Flanger", getFlangerDeviceNames(), list ({ "Classic", "Through-Zero", "Tape", "Barberpole", "Multi-Tap" }) },
        { "Chorus", getChorusDeviceNames(), list ({ "Classic", "Ensemble", "Vintage BBD", "Spatial", "String Ensemble" }) },
        { "Rotary Speaker", getRotarySpeakerDeviceNames(), list ({ "Dual Rotor", "Single Rotor" }) },
        { "Ring Mod", getRingModDeviceNames(), list ({ "Ring Mod" }) },
        { "Scanner", getScannerDeviceNames(), list ({ "Scanner" }) },
        { "Phase Modulator", getPhaseModulatorDeviceNames(), list ({ "Phase Modulator" }) },
        { "Doppler Orbit", getDopplerOrbitDeviceNames(), list ({ "Linear Pass", "Circular Orbit", "Elliptical Orbit", "Figure-8", "Stereo Flyby", "Random Orbit", "Extreme Doppler" }) },
        { "Noise Gate", getNoiseGateDeviceNames(), list ({ "Classic Gate", "Downward Expander", "Hysteresis Gate", "Frequency-Conscious Gate", "Transient Gate" }) },
        { "Creative", getCreativeDeviceNames(), list ({ "Evolving Resonator", "Feedback Matrix", "Spectral Animator", "Granular Motion", "Evolving Diffusion", "Frequency Shift Motion" }) },
    };
    // Array equality is case-sensitive and depends on order, so swapping two models fails here
    // even when the set of names is the same. The order matters because a model is addressed by
    // its position.
    for (const auto& c : cases)
        EXPECT_EQ (c.models, c.expected) << c.name;

    // Spot checks of the remaining lists: size, first and last model.
    struct Ends
    {
        const juce::StringArray& models;
        // Signed, to match what StringArray::size() returns and to allow the size - 1 index below.
        int size;
        const char* first;
        const char* last;
    };
    const Ends ends[] = {
        { getPhaserDeviceNames(), 4, "Classic", "Formant" },
        { getDoublerDeviceNames(), 3, "Classic ADT", "Detune" },
        { getTremoloDeviceNames(), 4, "Classic", "Pattern" },
        { getPitchShiftDeviceNames(), 4, "Granular", "Formant Preserving" },
        { getCompressorDeviceNames(), 5, "Digital / Modern", "Vari-Mu" },
        { getDistortionDeviceNames(), 5, "Modern Waveshaper", "Wavefolder" },
        { getFilterDeviceNames(), 6, "State Variable", "Auto Wah" },
        { getLimiterDeviceNames(), 5, "Safety Limiter", "Maximizer" },
        { getVibratoDeviceNames(), 4, "Classic", "Warped" },
        { getFrequencyShifterDeviceNames(), 2, "Classic", "Barberpole" },
        { getCombModulatorDeviceNames(), 2, "Comb Modulator", "Tuned Resonator" },
        { getPitchHarmonyDeviceNames(), 4, "Classic", "Adaptive" },
        { getOctaverDeviceNames(), 4, "Classic Divider", "Vintage Tracker" },
        { getSaturationDeviceNames(), 4, "Tape", "Transformer" },
        { getAmpPreampDeviceNames(), 4, "Clean Preamp", "Overdrive Amp" },
        { getExciterDeviceNames(), 3, "Harmonic Exciter", "Air Exciter" },
        { getPitchCorrectionDeviceNames(), 4, "Natural", "Polyphonic Spectral" },
    };
    for (const auto& e : ends)
    {
        SCOPED_TRACE (e.first);
        // A wrong size ends the whole test here, so later rows are not reached. Without the stop,
        // indexing past the end would yield an empty string and report a misleading name mismatch.
        ASSERT_EQ (e.models.size(), e.size);
        EXPECT_EQ (e.models[0], e.first);
        EXPECT_EQ (e.models[e.size - 1], e.last);
    }
}

// An algorithm number is the index into the family's joined list. For EQ, type 14 supplies indices
// 0 and 1, type 30 index 2, type 31 index 3 and type 32 indices 4 and 5, so "Baxandall" is
// algorithm 5. Inserting a model in the middle would therefore renumber those after it.
TEST (EffectFamilies, ListsReadInTypeOrderAreTheFamilyAlgorithms)
{
    struct Family
    {
        const char* name;
        // Points to a getter that returns a reference; the address comparisons below depend on
        // that.
        const juce::StringArray& (*models) (int);
        // Order matters: the lists are joined in this sequence, with the family's low type value
        // ahead of its block in the thirties or forties.
        std::vector<int> types;
        juce::StringArray algorithms;
    };
    const Family families[] = {
        { "EQ", getEqDeviceNames, { 14, 30, 31, 32, 33, 34 },
          list ({ "Minimum-Phase IIR", "Linear-Phase FIR", "Graphic EQ", "Dynamic Parametric", "Passive Program EQ", "Baxandall", "Tilt EQ", "Interactive Tone Stack" }) },
        { "lo-fi", getLoFiDeviceNames, { 17, 35, 36, 37, 38 },
          list ({ "Digital Crusher", "Sample & Hold", "Clocked Resampler", "Companded Codec", "ADPCM-style Codec", "Low-Bitrate Codec", "Tape Noise", "Vinyl / Crackle", "Tape Dropout", "Glitch Hold" }) },
        { "utility", getUtilityDeviceNames, { 18, 39, 40, 41, 42, 43 },
          list ({ "M/S Width", "Haas Width", "All-Pass Decorrelator", "Multiband Width", "Gain Utility", "Channel Utility", "Polarity Utility",
                  "Time Alignment", "All-Pass Phase", "Pitch Tuner", "Level Meter", "Stereo / Correlation Meter", "Spectrum Analyzer" }) },
    };
    for (const auto& f : families)
    {
        SCOPED_TRACE (f.name);
        juce::StringArray joined;
        for (const int type : f.types)
            joined.addArray (f.models (type));
        EXPECT_EQ (joined, f.algorithms);

        // Type 1 belongs to none of the three families. Binding by reference keeps the address of
        // the getter's own object, where a copy would make the identity checks fail.
        const auto& empty = f.models (1);
        EXPECT_TRUE (empty.isEmpty());
        EXPECT_EQ (&empty, &f.models (-1)) << "one shared empty list";
        EXPECT_EQ (&empty, &f.models (47));
        EXPECT_EQ (&empty, &f.models (0));
    }
    // The loop compares addresses within one family at a time; this compares across two getters,
    // so EQ and utility must share the same empty object.
    EXPECT_EQ (&getEqDeviceNames (1), &getUtilityDeviceNames (1));
}

TEST (EffectFamilies, MembershipOfEveryValue)
{
    // Runs two values past each end of the valid types 0 to 46. Each family is one low value plus
    // a contiguous block, and the three do not overlap.
    for (int type = -2; type <= 48; ++type)
    {
        SCOPED_TRACE (type);
        EXPECT_EQ (isEqFamilyType (type), type == 14 || (type >= 30 && type <= 34));
        EXPECT_EQ (isLoFiFamilyType (type), type == 17 || (type >= 35 && type <= 38));
        EXPECT_EQ (isUtilityFamilyType (type), type == 18 || (type >= 39 && type <= 43));
    }
}

TEST (EffectFamilies, MappingsTurnStoredValuesIntoAlgorithmsAndBack)
{
    // Selects the mapping a row exercises, so one table can serve seven functions. A failure
    // prints it as a number counted from 0, so "function 3" means eqChoice.
    enum Fn
    {
        eqAlgorithm,
        loFiAlgorithm,
        utilityAlgorithm,
        eqChoice,
        loFiChoice,
        utilityChoice,
        utilityForChoice,
    };
    struct Case
    {
        Fn fn;
        int type;
        // A stored device value for the algorithm and choice mappings, but a list position for
        // utilityForChoice.
        int argument;
        int expected;
    };
    const auto call = [] (Fn fn, int type, int arg) {
        switch (fn)
        {
            case eqAlgorithm: return getEqAlgorithm (type, arg);
            case loFiAlgorithm: return getLoFiAlgorithm (type, arg);
            case utilityAlgorithm: return getUtilityAlgorithm (type, arg);
            // Subtracts the type's first algorithm in effect: type 32 starts at 4, so device 5 is
            // position 1. Type 14 accepts just the exact value 1 as its second position, so device
            // 5 gives 0, although getEqAlgorithm turns device 7 into algorithm 1.
            case eqChoice: return getEqDeviceChoice (type, arg);
            // Type 36 limits the position at both ends, so device 9 gives 2 and INT_MIN gives 0.
            // Type 35 has two models and gives 0 for device 5, since that is not its second
            // algorithm, 2.
            case loFiChoice: return getLoFiDeviceChoice (type, arg);
            case utilityChoice: return getUtilityDeviceChoice (type, arg);
            // The way back from a position: the position is limited to the type's list and added
            // to its first algorithm. Type 41 starts at 6 and has three models, so position 5
            // becomes 2 and the result is 8.
            case utilityForChoice: return getUtilityAlgorithmForChoice (type, arg);
        }
        // Reached when fn matches no enumerator. No row expects this value, so such a row would
        // fail.
        return -999;
    };
    // A device outside the type's own algorithms selects its first one: type 32 owns 4 and 5, so 5
    // stays while 0 and 6 both give 4. The clamp comes before that test, which is why type 43,
    // owning 10 to 12, turns 13 into 12 and not into 10, while INT_MIN becomes 0 and then 10. A
    // type from outside the family gives 0. The INT_MIN and INT_MAX rows also catch arithmetic
    // done on the raw value before it is limited.
    const Case cases[] = {
        // Parametric EQ takes any positive value as its second model; the device is not clamped.
        { eqAlgorithm, 14, 7, 1 },
        { eqAlgorithm, 14, -3, 0 },
        { eqAlgorithm, 14, 1, 1 },
        { eqAlgorithm, 32, 5, 5 },
        { eqAlgorithm, 32, 0, 4 },
        { eqAlgorithm, 32, 4, 4 },
        { eqAlgorithm, 32, 6, 4 },
        { eqAlgorithm, 30, 9, 2 },
        { eqAlgorithm, 31, 0, 3 },
        { eqAlgorithm, 33, 6, 6 },
        { eqAlgorithm, 34, 0, 7 },
        { eqAlgorithm, 13, 1, 0 },
        { eqAlgorithm, 17, 5, 0 },
        // The lo-fi device is clamped to 0..10 first.
        { loFiAlgorithm, 36, 5, 5 },
        { loFiAlgorithm, 36, 4, 4 },
        { loFiAlgorithm, 36, 11, 3 },
        { loFiAlgorithm, 36, -4, 3 },
        { loFiAlgorithm, 35, 0, 1 },
        { loFiAlgorithm, 35, 2, 2 },
        { loFiAlgorithm, 37, 7, 7 },
        { loFiAlgorithm, 37, 8, 6 },
        { loFiAlgorithm, 38, 9, 9 },
        { loFiAlgorithm, 38, INT_MAX, 8 },
        { loFiAlgorithm, 17, 9, 0 },
        { loFiAlgorithm, 14, 5, 0 },
        // The utility device is clamped to 0..12, so both later meters are reachable.
        { utilityAlgorithm, 18, 3, 3 },
        { utilityAlgorithm, 18, 4, 0 },
        { utilityAlgorithm, 18, -1, 0 },
        { utilityAlgorithm, 39, 0, 4 },
        { utilityAlgorithm, 40, 5, 5 },
        { utilityAlgorithm, 41, 9, 6 },
        { utilityAlgorithm, 41, 8, 8 },
        { utilityAlgorithm, 42, 0, 9 },
        { utilityAlgorithm, 43, 0, 10 },
        { utilityAlgorithm, 43, 10, 10 },
        { utilityAlgorithm, 43, 11, 11 },
        { utilityAlgorithm, 43, 12, 12 },
        { utilityAlgorithm, 43, 13, 12 },
        { utilityAlgorithm, 43, INT_MIN, 10 },
        { utilityAlgorithm, 17, 3, 0 },
        { eqChoice, 32, 4, 0 },
        { eqChoice, 32, 5, 1 },
        { eqChoice, 14, 1, 1 },
        { eqChoice, 14, 5, 0 },
        { eqChoice, 30, 2, 0 },
        { loFiChoice, 36, 9, 2 },
        { loFiChoice, 36, 4, 1 },
        { loFiChoice, 36, INT_MIN, 0 },
        { loFiChoice, 35, 2, 1 },
        { loFiChoice, 35, 5, 0 },
        { loFiChoice, 37, 7, 1 },
        { loFiChoice, 38, 9, 1 },
        { loFiChoice, 17, 0, 0 },
        { utilityChoice, 43, 12, 2 },
        { utilityChoice, 43, 11, 1 },
        { utilityChoice, 43, INT_MIN, 0 },
        { utilityChoice, 18, 7, 3 },
        { utilityChoice, 41, 7, 1 },
        { utilityChoice, 39, 4, 0 },
        { utilityForChoice, 43, 2, 12 },
        { utilityForChoice, 43, 1, 11 },
        { utilityForChoice, 41, 5, 8 },
        { utilityForChoice, 18, -1, 0 },
        { utilityForChoice, 18, 3, 3 },
        { utilityForChoice, 39, 3, 4 },
        { utilityForChoice, 40, 0, 5 },
        { utilityForChoice, 42, 2, 9 },
        { utilityForChoice, 14, 1, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (call (c.fn, c.type, c.argument), c.expected)
            << "function " << c.fn << ", type " << c.type << ", argument " << c.argument;
}

// Whatever a slot stores for a model shown in the list must select that model and show its name.
TEST (EffectFamilies, EveryListedModelSurvivesTheRoundTrip)
{
    for (int type = 0; type < numEffectTypeValues; ++type)
    {
        SCOPED_TRACE (type);
        // Position plus this value is the algorithm to store. For type 43 it is 10, so position 2
        // stores 12. Types whose lists are empty, such as 1, run through the loops without a
        // check.
        const int first = getDefaultFamilyAlgorithm (type);
        for (int position = 0; position < getEqDeviceNames (type).size(); ++position)
        {
            EXPECT_EQ (getEqAlgorithm (type, first + position), first + position);
            EXPECT_EQ (getEqDeviceChoice (type, first + position), position);
        }
        for (int position = 0; position < getLoFiDeviceNames (type).size(); ++position)
        {
            EXPECT_EQ (getLoFiAlgorithm (type, first + position), first + position);
            EXPECT_EQ (getLoFiDeviceChoice (type, first + position), position);
        }
        for (int position = 0; position < getUtilityDeviceNames (type).size(); ++position)
        {
            // Closes the full circle for utility: position to algorithm, algorithm through the
            // stored-value mapping unchanged, then back to the same position.
            const int algorithm = getUtilityAlgorithmForChoice (type, position);
            EXPECT_EQ (algorithm, first + position);
            EXPECT_EQ (getUtilityAlgorithm (type, algorithm), algorithm);
            EXPECT_EQ (getUtilityDeviceChoice (type, algorithm), position);
        }
    }
}

TEST (EffectFamilies, DefaultDeviceIsTheTypesFirstAlgorithm)
{
    const std::pair<int, int> cases[] = {
        { 30, 2 }, { 31, 3 }, { 32, 4 }, { 33, 6 }, { 34, 7 }, { 35, 1 }, { 36, 3 },
        { 37, 6 }, { 38, 8 }, { 39, 4 }, { 40, 5 }, { 41, 6 }, { 42, 9 }, { 43, 10 },
    };
    for (int type = -1; type <= 47; ++type)
    {
        // Types absent from the table expect 0. That covers 14, 17 and 18, whose first algorithm
        // is number 0, as well as types outside the families and out-of-range values.
        int expected = 0;
        for (const auto& [t, value] : cases)
            if (t == type)
                expected = value;
        EXPECT_EQ (getDefaultFamilyAlgorithm (type), expected) << type;
    }
}

TEST (EffectFamilies, AudioThreadCallsAllocateNothingOnceTheNameListExists)
{
    (void) getEffectTypeNames(); // the parameter layout builds it at construction
    // Collects each result so that the calls have a use and cannot be optimised away.
    int sink = 0;
    {
        // Lives only inside these braces, which keeps the first build of the name list before it
        // and the assertion after it. The devices -1 to 13 pass both ends of the clamps, 0 to 10
        // and 0 to 12, so the fallback paths run under the guard too.
        test::AllocationGuard guard;
        sink += getEffectTypeNames().size();
        for (int type = -1; type <= 47; ++type)
            for (int device = -1; device <= 13; ++device)
                sink += getEqAlgorithm (type, device) + getLoFiAlgorithm (type, device) + getUtilityAlgorithm (type, device);
    }
    EXPECT_GT (sink, 0);
}

} // namespace
} // namespace zarvo
