#pragma once

namespace zarvo
{

// Key, scale and chord helpers of the note-following pitch kernels. Notes are MIDI note
// numbers (69 = A 440 Hz), keys pitch classes 0 (C) to 11 (B). Pure functions: safe on the
// audio thread, no allocation.

constexpr int harmonyScaleCount = 4;    // Major, Natural minor, Dorian, Mixolydian
constexpr int correctionScaleCount = 5; // chromatic, then the four harmony scales
constexpr int chordShapeCount = 7;

// Percent letters (clamped to 0..100, NaN as 0) to their choice; halves round away from zero.
int keyIndexFromPercent (float percent) noexcept;
int harmonyScaleIndexFromPercent (float percent) noexcept;
int correctionScaleIndexFromPercent (float percent) noexcept;
int scaleStepsFromPercent (float percent) noexcept; // −7..7

// The degree 0..6 of the harmony scale nearest to the note's pitch class (circular
// distance; the first degree wins a tie).
int nearestScaleDegree (int note, int key, int harmonyScale) noexcept;

// Moves the note by scale steps after snapping it to its nearest degree.
int transposeDiatonic (int note, int key, int harmonyScale, int steps) noexcept;

// Target 0: nearest chord tone below the note, 1: the second below, 2: nearest above,
// 3: the second above. Tones equal to the note are never chosen.
int chordToneTarget (int note, int root, int chord, int target) noexcept;

// The allowed whole note nearest to the note (the lower one wins a tie); every note is
// allowed in the chromatic scale (index 0).
double nearestAllowedNote (double note, int key, int correctionScale) noexcept;

// Semitones that move the frequency onto its nearest allowed note, times the strength;
// 0 within the tolerance (cents) and for frequencies of 0 or below.
float correctionSemitones (float frequencyHz, int key, int correctionScale, float strength,
                           float toleranceCents) noexcept;

} // namespace zarvo
