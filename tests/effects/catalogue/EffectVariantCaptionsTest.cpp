/*
 * Checks the tables of control captions that effects show for their models, without running any
 * audio. The caption functions return containers of different fixed sizes, so asVector wraps them
 * into one callable type and cases() gathers them into a single table of expected rows. The first
 * test walks that table, comparing the chosen rows in full and then probing indices outside the
 * valid range, which must give all-empty captions. The second test calls three of the functions
 * directly to check that certain models share a row, and it leans on rows the first test pins. The
 * tests share no mutable state, so their order does not matter.
 */
#include "effects/catalogue/EffectVariantCaptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace zarvo
{
namespace
{
namespace effectVariantCaptionsTest
{

using Captions = std::vector<juce::String>;
using CaptionFunction = std::function<Captions (int)>;

// N is part of the return type, so the functions for three captions and for sixteen have unrelated
// pointer types and could not sit in one table. The compiler deduces N from the function passed
// in, and the returned CaptionFunction no longer mentions it. The size survives as the length of
// the vector.
template <size_t N>
CaptionFunction asVector (VariantCaptions<N> (*fn) (int))
{
    // The pointer is captured by value because the parameter is gone by the time the tests call
    // the lambda.
    return [fn] (int index) {
        // The result is held in a local so that begin() and end() come from the same object.
        // Calling fn once for each would pair iterators from two separate temporaries.
        const auto captions = fn (index);
        return Captions (captions.begin(), captions.end());
    };
}

// Lets the table below spell its rows as plain literals. The parameter type makes the braces a
// list of C strings, whatever their number, and the length of that list becomes the width the row
// is expected to have.
Captions captions (std::initializer_list<const char*> texts)
{
    // The iterator-range constructor builds one juce::String from each literal, in order.
    return Captions (texts.begin(), texts.end());
}

// One expected result: calling the case's function with index must give exactly these captions.
// Vector equality includes the length, so a row written with too few entries fails even if the
// captions it does list are right.
struct Row
{
    // Zero-based model number passed to the function; it must lie in 0 to rows - 1, since the
    // first test expects empty captions outside that range.
    int index;
    Captions expected; // every entry, empty ones included
};

// Everything the first test needs for one caption function. The members are filled by position in
// cases(), so reordering them means reordering the table too.
struct Case
{
    // Used only to label failures, so it need not match any name in the program.
    const char* name;
    CaptionFunction fn;
    // Number of valid indices, which makes it also the first index that must come back empty. For
    // Delay it is 8: index 7 is the last real row and 8 is already outside.
    int rows;
    // Must hold at least one row, because the first test takes the caption count from the front
    // one. A partial selection is enough; rows left out are not compared here.
    std::vector<Row> chosen;
};

// Per function: its last row (which pins the row count) and the odd ones.
std::vector<Case> cases()
{
    // When a table gains a model, raise the row count and add the new last row. Position matters
    // as much as text: Chorus row 0 has two blanks before "Shape", which keeps it in sixth place,
    // the same place it has in row 1. Trailing blanks count as well, so Chorus row 4 lists four
    // captions and two blanks to reach the width of six. Widths in this table run from 3 to 16.
    return {
        { "Delay", asVector (getDelayVariantControlNames), 8,
          { { 0, captions ({ "", "", "" }) }, { 1, captions ({ "Age", "Wow/Flutter", "Head Spread" }) }, { 7, captions ({ "Grain Size", "Scatter", "Grain Motion" }) } } },
        { "Phaser", asVector (getPhaserVariantControlNames), 8,
          { { 4, captions ({ "Asymmetry", "Throb", "Vintage Color" }) }, { 7, captions ({ "Drift Depth", "Drift Speed", "Independence" }) } } },
        { "Flanger", asVector (getFlangerVariantControlNames), 7,
          { { 1, captions ({ "Polarity", "Zero Range", "Stereo Skew" }) }, { 6, captions ({ "Drift Depth", "Drift Speed", "Independence" }) } } },
        { "Chorus", asVector (getChorusVariantControlNames), 5,
          { { 0, captions ({ "Base Dly", "Stereo", "Wet Tone", "", "", "Shape" }) },
            { 1, captions ({ "Voices", "Base Dly", "St Spread", "Vc Spread", "Rate Spr", "Shape" }) },
            { 4, captions ({ "Base Dly", "Stereo", "Clock Spr", "Tap Spread", "", "" }) } } },
        { "Doubler", asVector (getDoublerVariantControlNames), 7,
          { { 3, captions ({ "Base Cents", "Window", "Stereo Asymmetry" }) }, { 6, captions ({ "Drift Depth", "Drift Speed", "Independence" }) } } },
        { "Rotary Speaker", asVector (getRotarySpeakerVariantControlNames), 7,
          { { 4, captions ({ "Doppler Amount", "Horn/Drum Contrast", "Inertia" }) }, { 6, captions ({ "Orbit Warp", "Band Separation", "Counter Rotation" }) } } },
        { "Tremolo", asVector (getTremoloVariantControlNames), 4,
          { { 0, captions ({ "", "", "", "", "", "", "", "", "", "" }) },
            { 2, captions ({ "Rise Lag", "Fall Lag", "Response Curve", "", "", "", "", "", "", "" }) },
            { 3, captions ({ "Swing", "Smooth", "Step 1", "Step 2", "Step 3", "Step 4", "Step 5", "Step 6", "Step 7", "Step 8" }) } } },
        { "Ring Mod", asVector (getRingModVariantControlNames), 7,
          { { 1, captions ({ "Fine Tune", "Glide", "Fallback Reference" }) }, { 6, captions ({ "Random Depth", "Random Speed", "LFO Depth" }) } } },
        { "Pitch Shift", asVector (getPitchShiftVariantControlNames), 4,
          { { 0, captions ({ "Window", "", "", "", "", "" }) },
            { 1, captions ({ "Phase Lock", "Spectral Smooth", "Transient Reset", "Output Trim", "", "" }) },
            { 3, captions ({ "Formant", "Envelope Width", "Phase Lock", "Transient Reset", "Spectral Smooth", "Output Trim" }) } } },
        { "Compressor", asVector (getCompressorVariantControlNames), 5,
          { { 0, captions ({ "Sustain", "Level", "Attack", "Release", "Knee", "", "", "" }) },
            { 4, captions ({ "Threshold", "Compression", "Attack", "Release", "Tube Drive", "Knee Softness", "Program", "Output" }) } } },
        { "Distortion", asVector (getDistortionVariantControlNames), 5,
          { { 3, captions ({ "Drive", "Tone", "Out Comp", "Bias", "Mode", "Rectify Amount", "Asymmetry", "Output Trim" }) },
            { 4, captions ({ "Fold Amount", "Tone", "Out Comp", "Bias", "Symmetry", "Fold Depth", "Fold Softness", "Output Trim" }) } } },
        { "Filter", asVector (getFilterVariantControlNames), 6,
          { { 2, captions ({ "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }) },
            { 4, captions ({ "Position", "Resonance", "Range", "Drive", "Character", "", "", "", "" }) },
            { 5, captions ({ "Base", "Resonance", "Sweep Range", "Drive", "Direction", "Sensitivity", "Attack", "Release", "Character" }) } } },
        { "Noise Gate", asVector (getNoiseGateVariantControlNames), 5,
          { { 3, captions ({ "Threshold", "Release", "Detector HPF", "Detector LPF", "Range", "Hold", "Hysteresis", "Output Trim" }) },
            { 4, captions ({ "Sensitivity", "Attack", "Hold", "Release", "Range", "Transient Emphasis", "Retrigger", "Output Trim" }) } } },
        { "Limiter", asVector (getLimiterVariantControlNames), 5,
          { { 0, captions ({ "Ceiling", "Input Gain", "", "", "", "", "", "" }) },
            { 4, captions ({ "Ceiling", "Loudness / Drive", "Target Density", "Release", "Punch", "Loudness Speed", "Stereo Link", "Output Trim" }) } } },
        { "Vibrato", asVector (getVibratoVariantControlNames), 7,
          { { 0, captions ({ "Stereo Phase", "", "" }) }, { 6, captions ({ "Warp", "Rate Mod", "Stereo Chaos" }) } } },
        { "Frequency Shifter", asVector (getFrequencyShifterVariantControlNames), 7,
          { { 0, captions ({ "Output Trim", "", "" }) }, { 6, captions ({ "Drift Depth", "Drift Speed", "Stereo Independence" }) } } },
        { "Scanner", asVector (getScannerVariantControlNames), 6,
          { { 3, captions ({ "Stereo Phase", "Rate Difference", "Width / Crossfeed" }) }, { 5, captions ({ "Trajectory Warp", "Fast Range", "Stereo Skew" }) } } },
        { "Doppler Orbit", asVector (getDopplerOrbitVariantControlNames), 7,
          { { 0, captions ({ "Direction", "Pass Width", "Distance Falloff" }) }, { 6, captions ({ "Warp", "Delay Scale", "Near Acceleration" }) } } },
        { "Phase Modulator", asVector (getPhaseModulatorVariantControlNames), 6,
          { { 1, captions ({ "Frequency Fine", "Carrier Bend", "Output Trim" }) }, { 5, captions ({ "Smoothness", "Bias Angle", "Periodic Blend" }) } } },
        { "Comb Modulator", asVector (getCombModulatorVariantControlNames), 7,
          { { 3, captions ({ "Second Delay Ratio", "Voice Balance", "Cross Mod / Spread" }) }, { 6, captions ({ "Drift Depth", "Drift Speed", "Smoothness" }) } } },
        { "Pitch Harmony", asVector (getPitchHarmonyVariantControlNames), 4,
          { { 0, captions ({ "Voice 1 Interval", "Voice 2 Interval", "Voice 2 Level", "Grain Window", "Stereo Spread", "Voice 1 Level", "Fine Detune", "Output Trim" }) },
            { 3, captions ({ "Key", "Scale", "Direction", "Stability", "Second Voice", "Grain Window", "Stereo Spread", "Output Trim" }) } } },
        { "Octaver", asVector (getOctaverVariantControlNames), 4,
          { { 1, captions ({ "Sub -1 Level", "Up +1 Level", "Sub -2 Level", "Window", "Stereo Width", "Dry Reinforcement", "Tone", "Output Trim" }) },
            { 3, captions ({ "Sub Level", "Second Sub Level", "Tracking Filter", "Tracker Lag", "Instability", "Wave Blend", "Gate", "Output Trim" }) } } },
        { "Saturation", asVector (getSaturationVariantControlNames), 4,
          { { 3, captions ({ "Drive", "Tone", "Core Saturation", "Hysteresis", "LF Flux", "Air Loss", "Output Comp", "Output Trim" }) } } },
        { "Amp / Preamp", asVector (getAmpPreampVariantControlNames), 4,
          { { 3, captions ({ "Gain", "Tone", "Preamp Drive", "Power Drive", "Sag", "Presence", "Output Comp", "Output" }) } } },
        { "Exciter", asVector (getExciterVariantControlNames), 3,
          { { 0, captions ({ "Amount", "Frequency", "Drive", "Even/Odd", "Tone", "Stereo", "Output Trim", "Harmonic Mix" }) },
            { 2, captions ({ "Amount", "Frequency", "Harmonics", "Softness", "Width", "De-Ess Balance", "Output Trim", "Sparkle" }) } } },
        { "Pitch Correction", asVector (getPitchCorrectionVariantControlNames), 4,
          { { 0, captions ({ "Key", "Scale", "Strength", "Speed", "Tolerance", "Pitch Window", "Stereo Skew", "Output" }) },
            { 1, captions ({ "Key", "Scale", "Strength", "Speed", "Tolerance", "Pitch Window", "Stereo Skew", "Output" }) },
            { 2, captions ({ "Key", "Scale", "Strength", "Speed", "Formant", "Envelope Width", "Phase Lock", "Output" }) },
            { 3, captions ({ "Key", "Scale", "Strength", "Peak Threshold", "Region Width", "Ratio Smoothing", "Transient", "Output" }) } } },
        { "Creative", asVector (getCreativeVariantControlNames), 6,
          { { 0, captions ({ "Tune", "Decay", "Damping", "Harmonic Spread", "Stereo", "Evolution Amount", "Evolution Time", "Note Track", "Press" }) },
            { 5, captions ({ "Shift Center", "Range", "Motion Amount", "Motion Speed", "Stereo Opposition", "Feedback", "Press", "Event Jump", "Damping" }) } } },
        { "EQ family", asVector (getEqVariantControlNames), 8,
          { { 0, captions ({ "Low", "High", "Band 1 Freq", "Band 2 Freq", "Band 3 Gain", "Band 3 Freq", "Band 4 Gain", "Band 4 Freq",
                             "Band 1 Q", "Band 2 Q", "Band 3 Q", "Band 4 Q", "HP Freq", "HP Slope", "LP Freq", "LP Slope" }) },
            { 3, captions ({ "Band 1 Freq", "Band 1 Q", "Band 1 Threshold", "Band 1 Range", "Band 2 Freq", "Band 2 Q", "Band 2 Threshold", "Band 2 Range",
                             "Ratio", "Attack", "Release", "Trigger", "Output", "Detector Sensitivity", "", "" }) },
            { 7, captions ({ "Bass", "Mid", "Treble", "Low Crossover", "High Crossover", "Interaction", "Drive", "Output", "Mid Shift", "", "", "", "", "", "", "" }) } } },
        { "lo-fi family", asVector (getLoFiVariantControlNames), 10,
          { { 0, captions ({ "Bit Depth", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }) },
            { 9, captions ({ "Density", "Length", "Repeats", "Reverse", "Jitter", "Output", "Stereo Swap", "Trigger Mode", "", "", "", "", "", "", "", "" }) } } },
        { "utility family", asVector (getUtilityVariantControlNames), 13,
          { { 1, captions ({ "Amount", "Delay", "Side", "Crossfeed", "Bass Mono", "Output", "", "", "", "", "", "", "", "", "", "" }) },
            { 2, captions ({ "Amount", "Frequency", "Stages", "Spread", "Bass Mono", "Output", "", "", "", "", "", "", "", "", "", "" }) },
            { 4, captions ({ "Gain", "Fine", "Left Trim", "Right Trim", "Smoothing", "Output", "", "", "", "", "", "", "", "", "", "" }) },
            { 5, captions ({ "Mode", "Balance", "Mono Level", "Output", "", "", "", "", "", "", "", "", "", "", "", "" }) },
            { 7, captions ({ "Delay Side", "Delay", "Fractional", "Output", "", "", "", "", "", "", "", "", "", "", "", "" }) },
            { 8, captions ({ "Frequency", "Channels", "Stages", "Output", "", "", "", "", "", "", "", "", "", "", "", "" }) },
            { 9, captions ({ "Reference", "Sensitivity", "Smoothing", "", "", "", "", "", "", "", "", "", "", "", "", "" }) },
            { 11, captions ({ "Window", "Smoothing", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }) },
            { 12, captions ({ "Smoothing", "Range", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }) } } },
    };
}

// Together the two checks fix where a table ends. For Flanger, index 6 must give "Drift Depth" and
// its neighbours while index 7 must give three empty captions, so a lost last row or a captioned
// extra one fails.
TEST (EffectVariantCaptions, ChosenRowsSizesAndOutOfRangeIndices)
{
    // The loop keeps the returned vector alive until it ends, so the references to its cases stay
    // valid.
    for (const auto& c : cases())
    {
        // The expectations below print only an index, which would be ambiguous across thirty
        // functions. The trace adds the effect's name and lasts for this iteration only.
        SCOPED_TRACE (c.name);
        // EXPECT rather than ASSERT lets the remaining rows and cases run after a mismatch, so one
        // run shows every wrong row.
        for (const auto& row : c.chosen)
            EXPECT_EQ (c.fn (row.index), row.expected) << "index " << row.index;

        // Parentheses select the constructor that makes this many default strings. An out-of-range
        // call must therefore keep the usual width, such as ten empty captions for Tremolo, and
        // not return a shorter list.
        const Captions empty (c.chosen.front().expected.size());
        // Covers both edges and both extremes. For Delay the edge values are -1, 8 and 9; INT_MIN
        // and INT_MAX would expose index arithmetic that overflows or a check that tests only one
        // side.
        for (const int index : { -1, c.rows, c.rows + 1, INT_MIN, INT_MAX })
            EXPECT_EQ (c.fn (index), empty) << "index " << index;
    }
}

// Compares rows with each other instead of repeating their text, so a caption changed for just one
// of the sharing models fails here.
TEST (EffectVariantCaptions, RowsSharedByEquivalentModels)
{
    // Phaser rows 1 to 3 are not among the chosen rows above, so these lines are what covers them.
    EXPECT_EQ (getPhaserVariantControlNames (2), getPhaserVariantControlNames (1));
    EXPECT_EQ (getPhaserVariantControlNames (3), getPhaserVariantControlNames (1));
    // Equality alone would also hold if all three rows were empty, as out-of-range rows are. This
    // known caption rules that out.
    EXPECT_EQ (getPhaserVariantControlNames (1)[0], "Stage Spread");
    // Filter needs no such anchor: row 2 is spelled out in cases(), so equality with row 0 carries
    // its captions over to rows 0, 1 and 3.
    for (int model = 1; model <= 3; ++model)
        EXPECT_EQ (getFilterVariantControlNames (model), getFilterVariantControlNames (0)) << model;
    // Row 0 is pinned in full by the EQ family case, which pins row 1 through this comparison.
    EXPECT_EQ (getEqVariantControlNames (1), getEqVariantControlNames (0));
}

} // namespace effectVariantCaptionsTest
} // namespace
} // namespace zarvo
