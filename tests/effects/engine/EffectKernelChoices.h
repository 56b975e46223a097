/*
 * Lists effect settings as plain data, so that tests can loop over them and reach the different
 * processing kernels without building the combinations themselves. A row selects an effect type
 * and a model, and where those two are not enough to pick the kernel, a letter value completes the
 * choice. The rows are not grouped by type: Pitch Harmony has models 0 and 2 in one place and 1
 * and 3 further down. Code that walks the list should therefore not expect a type's rows to be
 * adjacent or its models to ascend. The array is an inline constant, so several test sources can
 * include it and share one definition.
 */
#pragma once

#include "effects/catalogue/EffectTypes.h"

namespace zarvo::test
{

// A plain aggregate with no default values, filled by position, so the order of the members must
// match the order within the rows. The two letters have the same type, and swapping them would
// still compile while selecting different kernels. Whole numbers such as 50 are accepted for the
// float members because they are constants that a float holds exactly; a non-constant int inside
// the braces would be rejected as narrowing. Only these two letters are recorded, so a test has to
// choose values for the remaining ones itself.
struct EffectKernelChoice
{
    // Repeats across rows whenever a type has more than one kernel to reach, so it cannot serve as
    // a unique key. Even type and model together are not unique: Doubler model 0 has three rows
    // that differ only in letterC.
    InstrumentEffectType type;
    // Not always a count from 0 within the type. Phase / Polarity uses 6 to 8 here and Metering 10
    // to 12, in line with utility family numbers that run on from one type to the next. Types
    // outside the EQ, lo-fi and utility families use the position in their own model list, such as
    // 0 to 4 for Noise Gate.
    int model;
    // On a scale of 0 to 100, and nonzero only in two Doubler rows. Its three values, 0, 100/3 and
    // 50, are steps 0, 2 and 3 when the scale is split into sixths. They are written as fractions
    // where the decimal would not end.
    float letterC; // Doubler kernel choice
    // Uses the same 0 to 100 scale. Doppler Orbit covers all seven points of a split into sixths:
    // 0, 100/6, 200/6, 50, 400/6, 500/6 and 100, with 50 being step 3. Vibrato takes steps 0, 1, 2
    // and 6, and Comb Modulator model 1 takes 200/3, which is step 4. Creative models 0 to 4 also
    // set this letter, to 70, while model 5 leaves it at 0. The two Frequency Shifter rows keep it
    // at 0 and differ by model instead.
    float letterF; // Vibrato, Frequency Shifter, Comb Modulator and Doppler Orbit choices
};

// Every type once, plus the models and letter choices that run a kernel of their own. Kernel
// work adds its rows here.
inline const EffectKernelChoice effectKernelChoices[] {
    { InstrumentEffectType::Delay, 0, 0, 0 },                { InstrumentEffectType::Reverb, 0, 0, 0 },
    { InstrumentEffectType::Reverb, 2, 0, 0 },               { InstrumentEffectType::Reverb, 3, 0, 0 },
    { InstrumentEffectType::Phaser, 0, 0, 0 },               { InstrumentEffectType::Flanger, 0, 0, 0 },
    { InstrumentEffectType::Chorus, 0, 0, 0 },               { InstrumentEffectType::Doubler, 0, 0, 0 },
    { InstrumentEffectType::Doubler, 0, 100.0f / 3.0f, 0 },  { InstrumentEffectType::Doubler, 0, 50, 0 },
    { InstrumentEffectType::RotarySpeaker, 0, 0, 0 },        { InstrumentEffectType::Tremolo, 0, 0, 0 },
    { InstrumentEffectType::RingMod, 0, 0, 0 },              { InstrumentEffectType::PitchShift, 1, 0, 0 },
    { InstrumentEffectType::Compressor, 0, 0, 0 },           { InstrumentEffectType::Distortion, 4, 0, 0 },
    { InstrumentEffectType::Filter, 5, 0, 0 },               { InstrumentEffectType::ParametricEQ, 1, 0, 0 },
    { InstrumentEffectType::NoiseGate, 3, 0, 0 },            { InstrumentEffectType::Limiter, 0, 0, 0 },
    { InstrumentEffectType::Limiter, 1, 0, 0 },              { InstrumentEffectType::Bitcrusher, 0, 0, 0 },
    { InstrumentEffectType::StereoWidth, 2, 0, 0 },          { InstrumentEffectType::Vibrato, 0, 0, 100 },
    { InstrumentEffectType::FrequencyShifter, 0, 0, 0 },     { InstrumentEffectType::FrequencyShifter, 1, 0, 0 },
    { InstrumentEffectType::Scanner, 0, 0, 0 },              { InstrumentEffectType::DopplerOrbit, 0, 0, 50 },
    { InstrumentEffectType::PhaseModulator, 0, 0, 0 },       { InstrumentEffectType::CombModulator, 0, 0, 0 },
    { InstrumentEffectType::CombModulator, 1, 0, 200.0f / 3.0f }, { InstrumentEffectType::PitchHarmony, 0, 0, 0 },
    { InstrumentEffectType::PitchHarmony, 2, 0, 0 },         { InstrumentEffectType::Octaver, 1, 0, 0 },
    { InstrumentEffectType::Octaver, 2, 0, 0 },              { InstrumentEffectType::Saturation, 3, 0, 0 },
    { InstrumentEffectType::AmpPreamp, 2, 0, 0 },            { InstrumentEffectType::Exciter, 1, 0, 0 },
    { InstrumentEffectType::GraphicEQ, 0, 0, 0 },            { InstrumentEffectType::DynamicEQ, 0, 0, 0 },
    { InstrumentEffectType::ProgramShelvingEQ, 5, 0, 0 },    { InstrumentEffectType::TiltEQ, 0, 0, 0 },
    { InstrumentEffectType::ToneStack, 0, 0, 0 },            { InstrumentEffectType::SampleRateReduction, 2, 0, 0 },
    { InstrumentEffectType::CodecDigitalDegradation, 5, 0, 0 }, { InstrumentEffectType::NoiseMedia, 7, 0, 0 },
    { InstrumentEffectType::DropoutDamage, 9, 0, 0 },        { InstrumentEffectType::GainTrim, 0, 0, 0 },
    { InstrumentEffectType::StereoMono, 0, 0, 0 },           { InstrumentEffectType::PhasePolarity, 7, 0, 0 },
    { InstrumentEffectType::Tuner, 0, 0, 0 },                { InstrumentEffectType::Metering, 11, 0, 0 },
    { InstrumentEffectType::Panner, 0, 0, 0 },               { InstrumentEffectType::PitchCorrection, 0, 0, 0 },
    { InstrumentEffectType::PitchCorrection, 2, 0, 0 },      { InstrumentEffectType::PitchCorrection, 3, 0, 0 },
    { InstrumentEffectType::Creative, 5, 0, 0 },             { InstrumentEffectType::PitchHarmony, 1, 0, 0 },
    { InstrumentEffectType::PitchHarmony, 3, 0, 0 },         { InstrumentEffectType::Octaver, 0, 0, 0 },
    { InstrumentEffectType::Octaver, 3, 0, 0 },              { InstrumentEffectType::Delay, 3, 0, 0 },
    { InstrumentEffectType::Delay, 6, 0, 0 },                { InstrumentEffectType::Reverb, 1, 0, 0 },
    { InstrumentEffectType::Reverb, 4, 0, 0 },               { InstrumentEffectType::Reverb, 5, 0, 0 },
    { InstrumentEffectType::Reverb, 6, 0, 0 },               { InstrumentEffectType::Reverb, 7, 0, 0 },
    { InstrumentEffectType::ParametricEQ, 0, 0, 0 },         { InstrumentEffectType::ProgramShelvingEQ, 4, 0, 0 },
    { InstrumentEffectType::SampleRateReduction, 0, 0, 0 },  { InstrumentEffectType::CodecDigitalDegradation, 0, 0, 0 },
    { InstrumentEffectType::CodecDigitalDegradation, 4, 0, 0 }, { InstrumentEffectType::NoiseMedia, 0, 0, 0 },
    { InstrumentEffectType::DropoutDamage, 0, 0, 0 },        { InstrumentEffectType::Vibrato, 0, 0, 0 },
    { InstrumentEffectType::Vibrato, 0, 0, 100.0f / 6.0f },  { InstrumentEffectType::Vibrato, 0, 0, 200.0f / 6.0f },
    { InstrumentEffectType::DopplerOrbit, 0, 0, 0 },         { InstrumentEffectType::DopplerOrbit, 0, 0, 100.0f / 6.0f },
    { InstrumentEffectType::DopplerOrbit, 0, 0, 200.0f / 6.0f }, { InstrumentEffectType::DopplerOrbit, 0, 0, 400.0f / 6.0f },
    { InstrumentEffectType::DopplerOrbit, 0, 0, 500.0f / 6.0f }, { InstrumentEffectType::DopplerOrbit, 0, 0, 100 },
    { InstrumentEffectType::NoiseGate, 0, 0, 0 },            { InstrumentEffectType::NoiseGate, 1, 0, 0 },
    { InstrumentEffectType::NoiseGate, 2, 0, 0 },            { InstrumentEffectType::NoiseGate, 4, 0, 0 },
    { InstrumentEffectType::Limiter, 2, 0, 0 },              { InstrumentEffectType::Limiter, 3, 0, 0 },
    { InstrumentEffectType::Limiter, 4, 0, 0 },              { InstrumentEffectType::StereoWidth, 0, 0, 0 },
    { InstrumentEffectType::StereoWidth, 1, 0, 0 },          { InstrumentEffectType::StereoWidth, 3, 0, 0 },
    { InstrumentEffectType::PhasePolarity, 6, 0, 0 },        { InstrumentEffectType::PhasePolarity, 8, 0, 0 },
    { InstrumentEffectType::Metering, 10, 0, 0 },            { InstrumentEffectType::Metering, 12, 0, 0 },
    { InstrumentEffectType::PitchShift, 0, 0, 0 },           { InstrumentEffectType::PitchShift, 2, 0, 0 },
    { InstrumentEffectType::PitchShift, 3, 0, 0 },           { InstrumentEffectType::PitchCorrection, 1, 0, 0 },
    { InstrumentEffectType::Creative, 0, 0, 70 },            { InstrumentEffectType::Creative, 1, 0, 70 },
    { InstrumentEffectType::Creative, 2, 0, 70 },            { InstrumentEffectType::Creative, 3, 0, 70 },
    { InstrumentEffectType::Creative, 4, 0, 70 },            { InstrumentEffectType::Distortion, 0, 0, 0 },
    { InstrumentEffectType::Distortion, 1, 0, 0 },           { InstrumentEffectType::Distortion, 2, 0, 0 },
    { InstrumentEffectType::Distortion, 3, 0, 0 },           { InstrumentEffectType::Saturation, 0, 0, 0 },
    { InstrumentEffectType::Saturation, 1, 0, 0 },           { InstrumentEffectType::Saturation, 2, 0, 0 },
    { InstrumentEffectType::AmpPreamp, 0, 0, 0 },            { InstrumentEffectType::AmpPreamp, 1, 0, 0 },
    { InstrumentEffectType::AmpPreamp, 3, 0, 0 },            { InstrumentEffectType::Exciter, 0, 0, 0 },
    { InstrumentEffectType::Exciter, 2, 0, 0 },              { InstrumentEffectType::Filter, 0, 0, 0 },
    { InstrumentEffectType::Filter, 1, 0, 0 },               { InstrumentEffectType::Filter, 2, 0, 0 },
    { InstrumentEffectType::Filter, 3, 0, 0 },               { InstrumentEffectType::Filter, 4, 0, 0 },
};

} // namespace zarvo::test
