/*
 * Turns percent letters into keys, scales and step counts, and finds target notes for harmonies,
 * chord tones and pitch correction. The tables hold semitone offsets from a key or root: a note is
 * folded to its pitch class relative to that root, matched there, and brought back to a real note
 * near the input. Table indices out of range fall back to entry 0. transposeDiatonic builds on
 * nearestScaleDegree and correctionSemitones on nearestAllowedNote; nothing is kept between calls.
 */
#include "effects/kernels/pitch/ScaleFunctions.h"

#include "effects/catalogue/EffectMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace zarvo
{
namespace
{

using ScaleOffsets = std::array<int, 7>;

const ScaleOffsets harmonyScales[harmonyScaleCount] {
    { 0, 2, 4, 5, 7, 9, 11 }, // Major
    { 0, 2, 3, 5, 7, 8, 10 }, // Natural minor
    { 0, 2, 3, 5, 7, 9, 10 }, // Dorian
    { 0, 2, 4, 5, 7, 9, 10 }, // Mixolydian
};

const std::array<int, 4> chordShapes[chordShapeCount] {
    { 0, 4, 7, 12 }, // major triad with octave
    { 0, 3, 7, 12 }, // minor triad with octave
    { 0, 4, 7, 10 }, // dominant seventh
    { 0, 4, 7, 11 }, // major seventh
    { 0, 3, 7, 10 }, // minor seventh
    { 0, 3, 6, 9 },  // diminished seventh
    { 0, 5, 7, 12 }, // suspended fourth with octave
};

const ScaleOffsets& harmonyScale (int index) noexcept
{
    return harmonyScales[index >= 0 && index < harmonyScaleCount ? index : 0];
}

// Pitch classes stay 0..11 for negative notes too.
int pitchClass (int note) noexcept
{
    const int r = note % 12;
    return r < 0 ? r + 12 : r;
}

// Spreads the range over positions + 1 choices, so the first and last get half the width of the
// others. With 11 positions, 50 percent gives 5.5 and rounds to choice 6.
int choiceFromPercent (float percent, double positions, int last) noexcept
{
    const double x = static_cast<double> (clampPercent (percent)) * 0.01 * positions;
    return std::clamp (roundHalfAwayFromZero (x), 0, last);
}

} // namespace

int keyIndexFromPercent (float percent) noexcept { return choiceFromPercent (percent, 11.0, 11); }
int harmonyScaleIndexFromPercent (float percent) noexcept { return choiceFromPercent (percent, 3.0, 3); }
int correctionScaleIndexFromPercent (float percent) noexcept { return choiceFromPercent (percent, 4.0, 4); }

int scaleStepsFromPercent (float percent) noexcept
{
    // The middle of the range means no shift; 75 percent gives 0.25 * 14 = 3.5, which rounds to 4,
    // and 25 percent gives -4.
    const double x = (static_cast<double> (clampPercent (percent)) * 0.01 - 0.5) * 14.0;
    return std::clamp (roundHalfAwayFromZero (x), -7, 7);
}

int nearestScaleDegree (int note, int key, int harmonyScaleIndex) noexcept
{
    const auto& scale = harmonyScale (harmonyScaleIndex);
    const int pc = pitchClass (note - key);
    int best = 0;
    int bestDistance = 13;
    for (int i = 0; i < 7; ++i)
    {
        const int d = std::abs (scale[static_cast<std::size_t> (i)] - pc);
        // Takes the shorter way round the octave: pitch class 11 lies 1 from the root, not 11. In
        // natural minor it also lies 1 from offset 10, and the strict comparison keeps degree 0.
        const int circular = std::min (d, 12 - d);
        if (circular < bestDistance)
        {
            bestDistance = circular;
            best = i;
        }
    }
    return best;
}

// Counts in scale degrees, so the semitone shift depends on where the note sits. In C major, note
// 61 is equally near C and D, snaps to 60, and two steps up land on 64.
int transposeDiatonic (int note, int key, int harmonyScaleIndex, int steps) noexcept
{
    const auto& scale = harmonyScale (harmonyScaleIndex);
    const int degree = nearestScaleDegree (note, key, harmonyScaleIndex);
    const int base = scale[static_cast<std::size_t> (degree)];

    const int wantedClass = pitchClass (key + base);
    int snapped = note;
    int snappedDistance = 13;
    // Thirteen neighbouring notes contain every pitch class, so a match is always found.
    for (int candidate = note - 6; candidate <= note + 6; ++candidate)
    {
        const int distance = std::abs (candidate - note);
        if (pitchClass (candidate) == wantedClass && distance < snappedDistance)
        {
            snapped = candidate;
            snappedDistance = distance;
        }
    }

    const int t = degree + steps;
    // One step down from degree 0 gives t = -1, octave -1 and index 6, so 60 becomes 60 - 12 + 11
    // = 59. Plain division would give octave 0 and a negative index.
    const int octave = t >= 0 ? t / 7 : -((-t + 6) / 7); // floor division
    const int index = t - 7 * octave;
    return snapped + 12 * octave + scale[static_cast<std::size_t> (index)] - base;
}

int chordToneTarget (int note, int root, int chord, int target) noexcept
{
    const auto& shape = chordShapes[chord >= 0 && chord < chordShapeCount ? chord : 0];
    // The highest root at or below the note; for note 64 and root 0 this is 60.
    const int rootBelow = note - pitchClass (note - root);

    std::array<int, 16> candidates {};
    std::size_t n = 0;
    // Four octaves of a four-note shape fill the sixteen slots exactly; a longer shape or another
    // octave needs a larger array.
    for (int octave = -24; octave <= 12; octave += 12)
        for (int interval : shape)
            candidates[n++] = rootBelow + interval + octave;
    // The picks below rely on ascending order: the nearest tone below is then the last of its
    // list, the nearest above the first of its own.
    std::sort (candidates.begin(), candidates.end());

    // Candidates span two octaves either side of the note, so both sides are never empty.
    std::array<int, 16> below {}, above {};
    int belowCount = 0, aboveCount = 0;
    for (int c : candidates)
    {
        if (c < note)
            below[static_cast<std::size_t> (belowCount++)] = c;
        else if (c > note)
            above[static_cast<std::size_t> (aboveCount++)] = c;
    }

    // Counts back from the end of the lower list; a negative target acts as 0. For a dominant
    // seventh on root 0 and note 64, targets 0 and 1 give 60 and 58, targets 2 and 3 give 67 and
    // 70.
    if (target <= 1)
        return below[static_cast<std::size_t> (belowCount - 1 - std::min (belowCount - 1, std::max (target, 0)))];
    return above[static_cast<std::size_t> (std::min (aboveCount - 1, target - 2))];
}

double nearestAllowedNote (double note, int key, int correctionScale) noexcept
{
    if (! std::isfinite (note))
        return note;

    const bool chromatic = correctionScale == 0;
    // Correction scales 1..4 map to harmony scales 0..3. Any other index but 0 is treated as
    // major, not as chromatic.
    const auto& scale = harmonyScale (correctionScale >= 1 && correctionScale <= 4 ? correctionScale - 1 : 0);
    const int keyClass = pitchClass (key);
    const int centre = roundHalfAwayFromZero (note);

    double best = static_cast<double> (centre);
    double bestDistance = 1.0e300;
    // Ascending order with a strict comparison lets the lower note win a tie, so a chromatic 60.5
    // gives 60 although the centre is 61.
    for (int k = centre - 12; k <= centre + 12; ++k)
    {
        const int offset = pitchClass (pitchClass (k) - keyClass + 12);
        const bool allowed = chromatic || std::find (scale.begin(), scale.end(), offset) != scale.end();
        const double distance = std::abs (static_cast<double> (k) - note);
        if (allowed && distance < bestDistance)
        {
            best = static_cast<double> (k);
            bestDistance = distance;
        }
    }
    return best;
}

float correctionSemitones (float frequencyHz, int key, int correctionScale, float strength,
                           float toleranceCents) noexcept
{
    // The negated comparison also catches NaN, which would pass a plain test for 0 or below.
    if (! (frequencyHz > 0.0f) || ! std::isfinite (frequencyHz))
        return 0.0f;

    const double m = std::log2 (static_cast<double> (frequencyHz) / 440.0) * 12.0 + 69.0;
    float e = static_cast<float> (nearestAllowedNote (m, key, correctionScale) - m);
    // The tolerance is a gate, not a margin: beyond it the full error is corrected. 450 Hz is note
    // 69.39, so with 20 cents of tolerance and strength 0.5 the chromatic result is about -0.19.
    if (toleranceCents >= std::abs (e) * 100.0f)
        e = 0.0f;
    return e * std::clamp (strength, 0.0f, 1.0f);
}

} // namespace zarvo
