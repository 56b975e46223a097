/*
 * Table tests for the functions that turn percent controls into key, scale and step choices, move
 * notes within a scale, and find the pull towards an allowed note. Percent inputs cover rounding,
 * out-of-range values and NaN; note inputs include negative numbers, where octave and pitch class
 * must be taken by floor rather than by truncation. Scale numbers do not mean the same in every
 * function: 0 acts as major in the transposition rows, while the allowed-note rows use 1 for it.
 */
#include "effects/kernels/pitch/ScaleFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{

// One integer check. The result is computed while the table is being built, and the call text only
// labels a failure, so both must be edited together.
struct ScaleCase
{
    const char* call;
    int got;
    int expected;
};

struct AllowedNoteCase
{
    const char* call;
    double got;
    double expected;
};

TEST (ScaleFunctions, ChoicesTranspositionsChordTonesAndAllowedNotes)
{
    // Percent rows round to the nearest of evenly spaced choices: with four harmony scales, 16.5
    // gives 0.495 and so 0, while 16.7 gives 0.501 and so 1. In the chord rows the last argument
    // picks the nearest tone below, the second below, the nearest above or the second above: from
    // 60 in C major these are 55, 52, 64 and 67.
    const ScaleCase cases[] {
        { "keyIndexFromPercent (0)", keyIndexFromPercent (0.0f), 0 },
        { "keyIndexFromPercent (50)", keyIndexFromPercent (50.0f), 6 }, // 5.5 rounds up
        { "keyIndexFromPercent (100)", keyIndexFromPercent (100.0f), 11 },
        { "keyIndexFromPercent (-20)", keyIndexFromPercent (-20.0f), 0 },
        { "keyIndexFromPercent (140)", keyIndexFromPercent (140.0f), 11 },
        { "keyIndexFromPercent (NaN)", keyIndexFromPercent (std::nanf ("")), 0 },
        { "harmonyScaleIndexFromPercent (16.5)", harmonyScaleIndexFromPercent (16.5f), 0 },
        { "harmonyScaleIndexFromPercent (16.7)", harmonyScaleIndexFromPercent (16.7f), 1 },
        { "harmonyScaleIndexFromPercent (50)", harmonyScaleIndexFromPercent (50.0f), 2 },
        { "harmonyScaleIndexFromPercent (100)", harmonyScaleIndexFromPercent (100.0f), 3 },
        { "correctionScaleIndexFromPercent (0)", correctionScaleIndexFromPercent (0.0f), 0 },
        { "correctionScaleIndexFromPercent (12.5)", correctionScaleIndexFromPercent (12.5f), 1 },
        { "correctionScaleIndexFromPercent (100)", correctionScaleIndexFromPercent (100.0f), 4 },
        { "scaleStepsFromPercent (0)", scaleStepsFromPercent (0.0f), -7 },
        { "scaleStepsFromPercent (50)", scaleStepsFromPercent (50.0f), 0 },
        { "scaleStepsFromPercent (100)", scaleStepsFromPercent (100.0f), 7 },
        { "nearestScaleDegree (-3, 0, minor)", nearestScaleDegree (-3, 0, 1), 5 }, // A flat and B flat tie: the first wins
        { "transposeDiatonic (60, 0, 0, 2)", transposeDiatonic (60, 0, 0, 2), 64 },
        { "transposeDiatonic (61, 0, 0, 2)", transposeDiatonic (61, 0, 0, 2), 64 }, // C sharp snaps to C
        { "transposeDiatonic (60, 0, 0, -1)", transposeDiatonic (60, 0, 0, -1), 59 },
        { "transposeDiatonic (60, 0, 0, 7)", transposeDiatonic (60, 0, 0, 7), 72 },
        { "transposeDiatonic (62, 2, 1, 2)", transposeDiatonic (62, 2, 1, 2), 65 },
        { "transposeDiatonic (-1, 0, 0, 1)", transposeDiatonic (-1, 0, 0, 1), 0 },
        { "transposeDiatonic (-12, 0, 0, -1)", transposeDiatonic (-12, 0, 0, -1), -13 },
        { "transposeDiatonic (60, 0, 9, 2)", transposeDiatonic (60, 0, 9, 2), 64 }, // unknown scale reads as Major
        { "chordToneTarget (60, 0, 0, 0)", chordToneTarget (60, 0, 0, 0), 55 },
        { "chordToneTarget (60, 0, 0, 1)", chordToneTarget (60, 0, 0, 1), 52 },
        { "chordToneTarget (60, 0, 0, 2)", chordToneTarget (60, 0, 0, 2), 64 },
        { "chordToneTarget (60, 0, 0, 3)", chordToneTarget (60, 0, 0, 3), 67 },
        { "chordToneTarget (59, 0, 0, 3)", chordToneTarget (59, 0, 0, 3), 60 }, // the octave doubles 60
        { "chordToneTarget (-1, 0, 0, 0)", chordToneTarget (-1, 0, 0, 0), -5 },
        { "chordToneTarget (-1, 0, 0, 2)", chordToneTarget (-1, 0, 0, 2), 0 },
        { "chordToneTarget (62, 2, 5, 3)", chordToneTarget (62, 2, 5, 3), 68 }, // diminished seventh on D
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.got, c.expected) << c.call;

    // Scale 0 lets 61 through, which C major lacks. Under scale 1, 61.0 lies midway between 60 and
    // 62 and goes to the lower note, while -0.6 is 0.4 from -1 and 0.6 from 0, so it goes down.
    const AllowedNoteCase allowedNotes[] {
        { "nearestAllowedNote (61.0, 0, 1)", nearestAllowedNote (61.0, 0, 1), 60 },
        { "nearestAllowedNote (61.5, 0, 1)", nearestAllowedNote (61.5, 0, 1), 62 },
        { "nearestAllowedNote (61.4, 0, 0)", nearestAllowedNote (61.4, 0, 0), 61 },
        { "nearestAllowedNote (-0.6, 0, 1)", nearestAllowedNote (-0.6, 0, 1), -1 },
        { "nearestAllowedNote (66.0, 7, 9)", nearestAllowedNote (66.0, 7, 9), 66 }, // G major has F sharp
    };
    for (const auto& c : allowedNotes)
        EXPECT_EQ (c.got, c.expected) << c.call;
}

TEST (ScaleFunctions, CorrectionSemitonesHonourToleranceAndStrength)
{
    // 23.4 cents above A, placed between the tolerances of 20 and 25 cents used below so that one
    // row corrects and the other does not.
    const float sharpA = 440.0f * std::pow (2.0f, 23.4f / 1200.0f);
    struct Case { float hz; int scale; float strength; float tolerance; float expected; };
    // Tolerance is a dead zone, not an amount to subtract: past 20 cents the whole 23.4 are
    // corrected, giving -0.234 semitones and not -0.034. Strength then scales that, so 0.5 gives
    // -0.117. Zero and negative frequencies have no logarithm and must give no correction.
    const Case cases[] {
        { sharpA, 0, 1.0f, 20.0f, -0.234f },
        { sharpA, 0, 1.0f, 25.0f, 0.0f },
        { sharpA, 0, 0.5f, 20.0f, -0.117f },
        { sharpA, 0, 2.0f, 20.0f, -0.234f }, // strength is held to 1
        { 0.0f, 0, 1.0f, 0.0f, 0.0f },
        { -440.0f, 0, 1.0f, 0.0f, 0.0f },
        { 440.0f * std::pow (2.0f, 0.6f / 12.0f), 1, 1.0f, 45.0f, -0.6f }, // A major: 60 cents over A exceed 45
        { 440.0f * std::pow (2.0f, 0.6f / 12.0f), 1, 1.0f, 65.0f, 0.0f },
        { 440.0f * std::pow (2.0f, 1.4f / 12.0f), 1, 1.0f, 45.0f, 0.6f },  // pulled up to B
    };
    // Key 9 is A, so 1.4 semitones above it lies nearer to B at 2 than to A, and the correction is
    // +0.6.
    for (const auto& c : cases)
        EXPECT_NEAR (correctionSemitones (c.hz, 9, c.scale, c.strength, c.tolerance), c.expected, 1.0e-4f)
            << c.hz << " Hz, tolerance " << c.tolerance << ", strength " << c.strength;
}

} // namespace
} // namespace zarvo
