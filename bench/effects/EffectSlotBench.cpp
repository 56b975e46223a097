/*
 * Times the whole effect slot, one benchmark per row of a table of effect types, models and
 * settings. At program start every row is registered with the benchmark library, and renderSlot
 * later turns the chosen row into a parameter record, prepares a new slot and renders ten seconds
 * once untimed before the timed loop. The slot is driven either sample by sample or by whole
 * blocks, as the row asks. The result is CPU time per iteration plus a realtime factor, so rows
 * can be compared directly.
 */
#include "effects/catalogue/EffectSlotNormaliser.h"
#include "effects/engine/EffectSlotProcessor.h"

#include "BenchSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
namespace effectSlotBench
{
using zarvo::InstrumentEffectType;

// Used both to prepare the slot and in each processing call, and again to turn samples into
// seconds of audio for the report; the three uses have to agree for the realtime factor to mean
// anything.
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 256;
// 480000 / 256 gives 1875 full blocks per render. Raising it lengthens both the untimed first
// render and each timed iteration, and the report follows because it takes its sample count from
// here.
constexpr int benchSamples = 480000; // 10 s

// The rows below are plain aggregate initialisers, so the order of these fields is the order of
// the values in every row. A new field belongs at the end with a default, or else all rows need
// changing.
struct SlotBenchCase
{
    // Also the name under which the row is registered, so it is what a command-line filter
    // matches. Keep it distinct for each row, or two results cannot be told apart.
    const char* name;
    InstrumentEffectType type;
    // The number does not start at 0 for every type: the Codec rows use 3 to 5 and the
    // PhasePolarity rows 6 to 8. Several rows may also share one type and model and differ in
    // their letters alone, as the Vibrato rows do.
    int model;
    float mix;
    float inputLevel; // 0 renders silence, which puts the slot to sleep
    // Index 0 is A and index 15 is P. Some rows are told apart by one letter only: the seven
    // Doppler Orbit rows step F through 0, 100/6, 200/6 and so on up to 100, and the four Vibrato
    // rows likewise change nothing but F.
    std::array<float, 16> letters {}; // A to P; rows that leave them out run at 0 (P is forced to 100 below)
    bool blockCalls = false; // one processBlock call per block, as the processor's output stage makes
};

// Every letter A to O at one value, with C set apart (voice counts, kernel choices).
std::array<float, 16> uniformLetters (float value, float c)
{
    // Starts with all sixteen at 0, which is what P keeps, because the fill below stops one short
    // of the end.
    std::array<float, 16> letters {};
    std::fill (letters.begin(), letters.end() - 1, value);
    // Has to follow the fill, which would otherwise overwrite it. For example, uniformLetters (50,
    // 70) gives A and B 50, C 70, D to O 50 and P 0.
    letters[2] = c;
    return letters;
}

// One row per type and model; kernel work adds its rows.
const SlotBenchCase benchCases[] {
    { "EffectSlot/mix 0", InstrumentEffectType::Distortion, 0, 0.0f, 0.5f },
    { "EffectSlot/asleep", InstrumentEffectType::Distortion, 0, 50.0f, 0.0f },
    { "EffectSlot/asleep, block calls", InstrumentEffectType::Distortion, 0, 50.0f, 0.0f, {}, true },
    { "EffectSlot/awake Distortion 0", InstrumentEffectType::Distortion, 0, 50.0f, 0.5f },
    { "EffectSlot/Phaser", InstrumentEffectType::Phaser, 0, 50.0f, 0.5f,
      uniformLetters (50.0f, 100.0f) },
    { "EffectSlot/Flanger", InstrumentEffectType::Flanger, 0, 50.0f, 0.5f,
      uniformLetters (50.0f, 70.0f) },
    // The Chorus rows hold I at the current layout's position so the normaliser keeps C.
    { "EffectSlot/Chorus 4 voices", InstrumentEffectType::Chorus, 0, 50.0f, 0.5f,
      uniformLetters (100.0f / 3.0f, 50.0f) },
    { "EffectSlot/Chorus 6 voices", InstrumentEffectType::Chorus, 0, 50.0f, 0.5f,
      uniformLetters (100.0f / 3.0f, 100.0f) },
    { "EffectSlot/Doubler Classic ADT", InstrumentEffectType::Doubler, 0, 50.0f, 0.5f,
      uniformLetters (50.0f, 0.0f) },
    { "EffectSlot/Doubler Tape ADT", InstrumentEffectType::Doubler, 0, 50.0f, 0.5f,
      uniformLetters (50.0f, 100.0f / 3.0f) },
    { "EffectSlot/Doubler Detune", InstrumentEffectType::Doubler, 0, 50.0f, 0.5f,
      uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Rotary Speaker", InstrumentEffectType::RotarySpeaker, 0, 50.0f, 0.5f,
      uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Tremolo", InstrumentEffectType::Tremolo, 0, 50.0f, 0.5f,
      uniformLetters (50.0f, 50.0f) },
    // Pitch: both voices sounding, windows near 60 ms.
    { "PitchHarmony/Classic", InstrumentEffectType::PitchHarmony, 0, 50.0f, 0.5f,
      { 75, 30, 80, 40, 50, 0, 100, 50, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchHarmony/Diatonic", InstrumentEffectType::PitchHarmony, 1, 50.0f, 0.5f,
      { 0, 0, 50, 50, 80, 0, 40, 50, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchHarmony/Chord Aware", InstrumentEffectType::PitchHarmony, 2, 50.0f, 0.5f,
      { 0, 0, 67, 100, 80, 0, 40, 50, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchHarmony/Adaptive", InstrumentEffectType::PitchHarmony, 3, 50.0f, 0.5f,
      { 0, 0, 100, 50, 80, 0, 40, 50, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Octaver/Classic Divider", InstrumentEffectType::Octaver, 0, 50.0f, 0.5f,
      { 80, 50, 50, 50, 30, 0, 20, 50, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Octaver/Polyphonic", InstrumentEffectType::Octaver, 1, 50.0f, 0.5f,
      { 80, 40, 30, 15, 50, 0, 30, 70, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Octaver/Synth Octaver", InstrumentEffectType::Octaver, 2, 50.0f, 0.5f,
      { 80, 50, 30, 0, 30, 0, 30, 60, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Octaver/Vintage Tracker", InstrumentEffectType::Octaver, 3, 50.0f, 0.5f,
      { 80, 50, 40, 30, 40, 0, 30, 20, 0, 0, 0, 0, 0, 0, 0, 0 } },
    // Both Pitch Shift voices on (+6 and −6 semitones); Pitch Correction in C sharp major,
    // where the bench's last note (A) is corrected by a semitone.
    { "PitchShift/Granular", InstrumentEffectType::PitchShift, 0, 50.0f, 0.5f,
      { 50, 50, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchShift/Phase Vocoder", InstrumentEffectType::PitchShift, 1, 50.0f, 0.5f,
      { 50, 50, 20, 30, 50, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchShift/Varispeed", InstrumentEffectType::PitchShift, 2, 50.0f, 0.5f,
      { 50, 50, 50, 30, 40, 0, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchShift/Formant Preserving", InstrumentEffectType::PitchShift, 3, 50.0f, 0.5f,
      { 50, 50, 70, 50, 20, 0, 50, 30, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchCorrection/Natural", InstrumentEffectType::PitchCorrection, 0, 50.0f, 0.5f,
      { 100.0f / 11.0f, 25, 100, 50, 20, 0, 40, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchCorrection/Hard Tune", InstrumentEffectType::PitchCorrection, 1, 50.0f, 0.5f,
      { 100.0f / 11.0f, 25, 100, 80, 20, 0, 40, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchCorrection/Formant Safe", InstrumentEffectType::PitchCorrection, 2, 50.0f, 0.5f,
      { 100.0f / 11.0f, 25, 100, 50, 60, 0, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "PitchCorrection/Polyphonic Spectral", InstrumentEffectType::PitchCorrection, 3, 50.0f, 0.5f,
      { 100.0f / 11.0f, 25, 100, 30, 20, 0, 30, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    // Settings a patch would use: the Delay with its taps and pitch on, each Reverb kernel
    // with the engine's low cut and blend.
    { "EffectSlot/awake Delay taps and pitch", InstrumentEffectType::Delay, 0, 40.0f, 0.5f,
      { 40, 60, 30, 100, 0, 0, 60, 40, 30, 50, 30, 60, 70, 0, 0, 100 } },
    { "EffectSlot/awake Reverb 0 general", InstrumentEffectType::Reverb, 0, 40.0f, 0.5f,
      { 60, 40, 40, 20, 80, 0, 50, 35, 20, 0, 0, 0, 0, 0, 0, 0 } },
    { "EffectSlot/awake Reverb 2 Spring", InstrumentEffectType::Reverb, 2, 40.0f, 0.5f,
      { 60, 40, 40, 20, 80, 0, 50, 35, 20, 0, 0, 0, 0, 0, 0, 0 } },
    { "EffectSlot/awake Reverb 3 Shimmer", InstrumentEffectType::Reverb, 3, 40.0f, 0.5f,
      { 60, 40, 40, 20, 80, 0, 50, 35, 20, 0, 0, 0, 0, 0, 0, 0 } },
    // EQ family at settings a patch would use.
    { "EffectSlot/Parametric EQ 0", InstrumentEffectType::ParametricEQ, 0, 100.0f, 0.5f,
      { 60, 45, 25, 50, 55, 70, 50, 85, 50, 50, 50, 50, 0, 0, 100, 0 } },
    { "EffectSlot/Parametric EQ 1", InstrumentEffectType::ParametricEQ, 1, 100.0f, 0.5f,
      { 60, 45, 25, 50, 55, 70, 50, 85, 50, 50, 50, 50, 0, 0, 100, 0 } },
    { "EffectSlot/Graphic EQ", InstrumentEffectType::GraphicEQ, 0, 50.0f, 0.5f,
      { 60, 55, 50, 45, 50, 55, 60, 50, 45, 50, 50, 50, 50, 0, 0, 0 } },
    { "EffectSlot/Dynamic EQ", InstrumentEffectType::DynamicEQ, 0, 50.0f, 0.5f,
      { 62, 55, 58, 32, 78, 48, 52, 38, 55, 22, 58, 0, 50, 50, 0, 0 } },
    { "EffectSlot/Program / Shelving EQ 0", InstrumentEffectType::ProgramShelvingEQ, 0, 50.0f, 0.5f,
      { 30, 20, 50, 40, 50, 50, 20, 50, 20, 50, 0, 0, 0, 0, 0, 0 } },
    { "EffectSlot/Program / Shelving EQ 5", InstrumentEffectType::ProgramShelvingEQ, 5, 50.0f, 0.5f,
      { 60, 50, 60, 50, 45, 50, 50, 20, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "EffectSlot/Tilt EQ", InstrumentEffectType::TiltEQ, 0, 50.0f, 0.5f,
      { 65, 50, 0, 100, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "EffectSlot/Tone Stack", InstrumentEffectType::ToneStack, 0, 50.0f, 0.5f,
      { 60, 45, 55, 50, 50, 50, 20, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    // Lo-fi: one row per algorithm at typical settings.
    { "LoFi/Digital Crusher", InstrumentEffectType::Bitcrusher, 0, 50.0f, 0.5f,
      { 60, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/Sample & Hold", InstrumentEffectType::SampleRateReduction, 1, 50.0f, 0.5f,
      { 50, 30, 40, 60, 60, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/Clocked Resampler", InstrumentEffectType::SampleRateReduction, 2, 50.0f, 0.5f,
      { 50, 50, 40, 30, 60, 50, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/Companded Codec", InstrumentEffectType::CodecDigitalDegradation, 3, 50.0f, 0.5f,
      { 50, 70, 30, 50, 20, 50, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/ADPCM-style Codec", InstrumentEffectType::CodecDigitalDegradation, 4, 50.0f, 0.5f,
      { 50, 50, 80, 30, 60, 50, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/Low-Bitrate Codec", InstrumentEffectType::CodecDigitalDegradation, 5, 50.0f, 0.5f,
      { 50, 40, 50, 20, 30, 50, 40, 30, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/Tape Noise", InstrumentEffectType::NoiseMedia, 6, 50.0f, 0.5f,
      { 40, 20, 20, 50, 40, 50, 60, 30, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/Vinyl Crackle", InstrumentEffectType::NoiseMedia, 7, 50.0f, 0.5f,
      { 40, 50, 30, 30, 40, 50, 60, 30, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/Tape Dropout", InstrumentEffectType::DropoutDamage, 8, 50.0f, 0.5f,
      { 40, 70, 30, 50, 40, 50, 50, 30, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "LoFi/Glitch Hold", InstrumentEffectType::DropoutDamage, 9, 50.0f, 0.5f,
      { 40, 40, 30, 0, 30, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    // Carrier, comb, vibrato and spatial kernels at typical settings, free-running LFOs.
    { "Modulation/Ring Mod", InstrumentEffectType::RingMod, 0, 50.0f, 0.5f,
      { 50, 30, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Modulation/Frequency Shifter Classic", InstrumentEffectType::FrequencyShifter, 0, 50.0f, 0.5f,
      { 60, 50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Modulation/Frequency Shifter Barberpole", InstrumentEffectType::FrequencyShifter, 1, 50.0f, 0.5f,
      { 50, 50, 0, 0, 0, 0, 100, 50, 30, 0, 0, 0, 0, 0, 0, 0 } },
    { "Modulation/Phase Modulator", InstrumentEffectType::PhaseModulator, 0, 50.0f, 0.5f,
      { 40, 50, 0, 50, 0, 0, 50, 30, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Spatial/Scanner", InstrumentEffectType::Scanner, 0, 50.0f, 0.5f,
      { 40, 70, 40, 50, 0, 0, 40, 20, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Spatial/Panner", InstrumentEffectType::Panner, 0, 50.0f, 0.5f,
      { 40, 80, 0, 0, 0, 0, 100, 50, 20, 0, 0, 0, 0, 0, 0, 0 } },
    { "Modulation/Comb", InstrumentEffectType::CombModulator, 0, 50.0f, 0.5f,
      { 40, 75, 30, 60, 0, 0, 100, 50, 30, 0, 0, 0, 0, 0, 0, 0 } },
    { "Modulation/Tuned Resonator", InstrumentEffectType::CombModulator, 0, 50.0f, 0.5f,
      { 27.27f, 80, 30, 60, 0, 200.0f / 3.0f, 50, 20, 20, 0, 0, 0, 0, 0, 0, 0 } },
    { "Vibrato/Classic", InstrumentEffectType::Vibrato, 0, 50.0f, 0.5f,
      { 40, 50, 30, 0, 0, 0, 50, 40, 40, 0, 0, 0, 0, 0, 0, 0 } },
    { "Vibrato/Tape", InstrumentEffectType::Vibrato, 0, 50.0f, 0.5f,
      { 40, 50, 30, 0, 0, 100.0f / 6.0f, 50, 40, 40, 0, 0, 0, 0, 0, 0, 0 } },
    { "Vibrato/BBD", InstrumentEffectType::Vibrato, 0, 50.0f, 0.5f,
      { 40, 50, 30, 0, 0, 200.0f / 6.0f, 50, 40, 40, 0, 0, 0, 0, 0, 0, 0 } },
    { "Vibrato/Warped", InstrumentEffectType::Vibrato, 0, 50.0f, 0.5f,
      { 40, 50, 30, 0, 0, 100, 50, 40, 40, 0, 0, 0, 0, 0, 0, 0 } },
    { "Doppler Orbit/Linear Pass", InstrumentEffectType::DopplerOrbit, 0, 50.0f, 0.5f,
      { 40, 60, 30, 60, 0, 0, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Doppler Orbit/Circular Orbit", InstrumentEffectType::DopplerOrbit, 0, 50.0f, 0.5f,
      { 40, 60, 30, 60, 0, 100.0f / 6.0f, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Doppler Orbit/Elliptical Orbit", InstrumentEffectType::DopplerOrbit, 0, 50.0f, 0.5f,
      { 40, 60, 30, 60, 0, 200.0f / 6.0f, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Doppler Orbit/Figure-8", InstrumentEffectType::DopplerOrbit, 0, 50.0f, 0.5f,
      { 40, 60, 30, 60, 0, 300.0f / 6.0f, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Doppler Orbit/Stereo Flyby", InstrumentEffectType::DopplerOrbit, 0, 50.0f, 0.5f,
      { 40, 60, 30, 60, 0, 400.0f / 6.0f, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Doppler Orbit/Random Orbit", InstrumentEffectType::DopplerOrbit, 0, 50.0f, 0.5f,
      { 40, 60, 30, 60, 0, 500.0f / 6.0f, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Doppler Orbit/Extreme Doppler", InstrumentEffectType::DopplerOrbit, 0, 50.0f, 0.5f,
      { 40, 60, 30, 60, 0, 100, 50, 50, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "EffectSlot/Compressor", InstrumentEffectType::Compressor, 0, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Noise Gate Classic", InstrumentEffectType::NoiseGate, 0, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Noise Gate Expander", InstrumentEffectType::NoiseGate, 1, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Noise Gate Hysteresis", InstrumentEffectType::NoiseGate, 2, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Noise Gate Frequency-Conscious", InstrumentEffectType::NoiseGate, 3, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Noise Gate Transient", InstrumentEffectType::NoiseGate, 4, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Limiter Safety", InstrumentEffectType::Limiter, 0, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Limiter Lookahead Brickwall", InstrumentEffectType::Limiter, 1, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Limiter True Peak", InstrumentEffectType::Limiter, 2, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Limiter Soft Clip", InstrumentEffectType::Limiter, 3, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Limiter Maximizer", InstrumentEffectType::Limiter, 4, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "EffectSlot/Utility M/S Width", InstrumentEffectType::StereoWidth, 0, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Utility Haas Width", InstrumentEffectType::StereoWidth, 1, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Utility All-Pass Decorrelator", InstrumentEffectType::StereoWidth, 2, 100.0f, 0.5f, uniformLetters (60.0f, 100.0f) },
    { "EffectSlot/Utility Multiband Width", InstrumentEffectType::StereoWidth, 3, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Utility Gain", InstrumentEffectType::GainTrim, 0, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Utility Channel", InstrumentEffectType::StereoMono, 0, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Utility Polarity", InstrumentEffectType::PhasePolarity, 6, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Utility Time Alignment", InstrumentEffectType::PhasePolarity, 7, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Utility All-Pass Phase", InstrumentEffectType::PhasePolarity, 8, 100.0f, 0.5f, uniformLetters (60.0f, 100.0f) },
    { "EffectSlot/Utility Pitch Tuner", InstrumentEffectType::Tuner, 9, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Utility Level Meter", InstrumentEffectType::Metering, 10, 100.0f, 0.5f, uniformLetters (60.0f, 60.0f) },
    // Evolution and motion on: every amount and speed letter at 60.
    { "EffectSlot/Creative 0 Evolving Resonator", InstrumentEffectType::Creative, 0, 50.0f, 0.5f,
      uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Creative 1 Feedback Matrix", InstrumentEffectType::Creative, 1, 50.0f, 0.5f,
      uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Creative 2 Spectral Animator", InstrumentEffectType::Creative, 2, 50.0f, 0.5f,
      uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Creative 3 Granular Motion", InstrumentEffectType::Creative, 3, 50.0f, 0.5f,
      uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Creative 4 Evolving Diffusion", InstrumentEffectType::Creative, 4, 50.0f, 0.5f,
      uniformLetters (60.0f, 60.0f) },
    { "EffectSlot/Creative 5 Frequency Shift Motion", InstrumentEffectType::Creative, 5, 50.0f, 0.5f,
      uniformLetters (60.0f, 60.0f) },
    // Drive and tone: every letter at 50 (drive near half), mix 100.
    { "Drive/Modern Waveshaper", InstrumentEffectType::Distortion, 0, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Tube Distortion", InstrumentEffectType::Distortion, 1, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Fuzz", InstrumentEffectType::Distortion, 2, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Rectifier", InstrumentEffectType::Distortion, 3, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Wavefolder", InstrumentEffectType::Distortion, 4, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Tape", InstrumentEffectType::Saturation, 0, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Tube Saturation", InstrumentEffectType::Saturation, 1, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Console", InstrumentEffectType::Saturation, 2, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Transformer", InstrumentEffectType::Saturation, 3, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Clean Preamp", InstrumentEffectType::AmpPreamp, 0, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Tube Preamp", InstrumentEffectType::AmpPreamp, 1, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Solid-State Preamp", InstrumentEffectType::AmpPreamp, 2, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Overdrive Amp", InstrumentEffectType::AmpPreamp, 3, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Harmonic Exciter", InstrumentEffectType::Exciter, 0, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Presence Exciter", InstrumentEffectType::Exciter, 1, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Drive/Air Exciter", InstrumentEffectType::Exciter, 2, 100.0f, 0.5f, uniformLetters (50.0f, 50.0f) },
    { "Filter/State Variable", InstrumentEffectType::Filter, 0, 100.0f, 0.5f, { 50, 40, 0, 30, 100, 70, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Filter/Ladder", InstrumentEffectType::Filter, 1, 100.0f, 0.5f, { 50, 40, 0, 30, 100, 70, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Filter/OTA", InstrumentEffectType::Filter, 2, 100.0f, 0.5f, { 50, 40, 0, 30, 100, 70, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Filter/Sallen-Key", InstrumentEffectType::Filter, 3, 100.0f, 0.5f, { 50, 40, 0, 30, 100, 70, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0 } },
    { "Filter/Wah", InstrumentEffectType::Filter, 4, 100.0f, 0.5f, { 50, 40, 50, 30, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Filter/Auto Wah", InstrumentEffectType::Filter, 5, 100.0f, 0.5f, { 40, 40, 50, 30, 100, 70, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0 } },
};

// Renders one table row. The benchmark library may call this several times for the same row while
// it looks for a suitable iteration count, so everything is built anew here and no slot state
// passes from one call or row to the next. All the setup, including the first render, lies outside
// the measured time.
void renderSlot (benchmark::State& state, const SlotBenchCase& c)
{
    // Flushes denormal numbers to zero on this thread until the function returns. Decaying filter
    // and feedback tails would otherwise sink into that range, where arithmetic can be many times
    // slower, and the figures would show that instead of the kernel's usual cost.
    juce::ScopedNoDenormals noDenormals;
    auto slot = std::make_unique<zarvo::EffectSlotProcessor>();
    slot->prepare (benchRate);
    // Stays at its default values for the whole run and is passed unchanged to each processing
    // call, so note activity never varies between blocks, iterations or rows.
    const zarvo::NoteActivityInfo notes;

    // The input cycles through a source of sixteen blocks and the output goes to one block
    // buffer, as a host hands over a block that is hot in the cache: a 10 s array would make
    // a cheap slot measure memory bandwidth instead of the slot.
    constexpr int sourceSamples = 16 * benchBlock;
    std::vector<float> sourceLeft (sourceSamples), sourceRight (sourceSamples);
    for (int i = 0; i < sourceSamples; ++i)
    {
        // The two channels get different frequencies, about 237 Hz on the left and 130 Hz on the
        // right at 48 kHz, so the slot has a true stereo signal to work on. An input level of 0
        // turns the whole source into silence, which the rows named asleep rely on.
        sourceLeft[static_cast<std::size_t> (i)] = c.inputLevel * std::sin (0.031f * static_cast<float> (i));
        sourceRight[static_cast<std::size_t> (i)] = c.inputLevel * std::sin (0.017f * static_cast<float> (i));
    }
    std::array<float, benchBlock> left {}, right {};

    // Only the type, the model, the mix and the letters are set from the row; other fields keep
    // the record's own defaults. Nothing below changes the record after this setup, so each block
    // is rendered with the same settings.
    zarvo::EffectSlotParameters record;
    record.type = c.type;
    record.model = c.model;
    record.mix = c.mix;
    // The order must follow the alphabet, as the loop below pairs entry k with letter k of the
    // row. Two swapped entries would still compile and run, but would measure other settings than
    // the row states.
    float* letters[] { &record.a, &record.b, &record.c, &record.d, &record.e, &record.f, &record.g, &record.h,
                       &record.i, &record.j, &record.k, &record.l, &record.m, &record.n, &record.o, &record.p };
    for (std::size_t k = 0; k < 16; ++k)
        *letters[k] = c.letters[k];
    // Comes after the loop so that it wins over the row. The Delay row already holds 100 for P,
    // while rows built by uniformLetters, or with no letters at all, arrive here with 0.
    record.p = 100.0f;

    // One call renders the full ten seconds and leaves its state in the slot, which is captured by
    // reference. The untimed first call and the timed iterations therefore form one long run of
    // the same slot.
    auto render = [&]
    {
        for (int start = 0; start < benchSamples; start += benchBlock)
        {
            // Inside the loop on purpose of the measurement: the record never changes, so the
            // result is the same each time, but the cost of normalising is part of the figure,
            // 1875 times per render.
            const auto blockRecord = zarvo::normaliseEffectSlotParameters (record); // once per block
            // Equals 256 in every pass at the current sizes. The min matters only if benchSamples
            // stops being a multiple of the block size, when it shortens the last block.
            const int count = std::min (benchBlock, benchSamples - start);
            // Walks through the sixteen source blocks and wraps: start 3840 gives offset 3840,
            // start 4096 gives 0 and start 4352 gives 256. As start is a multiple of 256 and the
            // source holds 4096 samples, offset + count never goes past its end. A render of 1875
            // blocks stops three blocks into the source, and the next one begins again at offset
            // 0.
            const auto offset = static_cast<std::size_t> (start % sourceSamples);
            if (c.blockCalls)
            {
                // The slot works in place on the buffers it is given, so the input is copied first
                // and the source stays unchanged for its next use. These two copies are included
                // in the measured time.
                std::copy_n (sourceLeft.begin() + static_cast<std::ptrdiff_t> (offset), count, left.begin());
                std::copy_n (sourceRight.begin() + static_cast<std::ptrdiff_t> (offset), count, right.begin());
                slot->processBlock (blockRecord, left.data(), right.data(), count, benchRate, 120.0f, 440.0f, notes, notes);
            }
            else
            {
                // The per-sample path announces the block once and then feeds it sample by sample,
                // with the same normalised record for both steps. The block path above makes no
                // such call of its own.
                slot->beginBlock (blockRecord, benchRate);
                for (std::size_t i = 0; i < static_cast<std::size_t> (count); ++i)
                {
                    // Local copies again keep the source intact, since the slot changes l and r in
                    // place. Both paths end with their output in left and right, so the code after
                    // the branch serves either one.
                    float l = sourceLeft[offset + i], r = sourceRight[offset + i];
                    slot->processSample (blockRecord, l, r, benchRate, 120.0f, 440.0f, notes);
                    left[i] = l;
                    right[i] = r;
                }
            }
            // Makes the compiler treat the output as used. Without this it could see that nothing
            // reads the buffers and drop part of the work being timed.
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
    };
    render(); // settles the mix and, on silence, puts the slot to sleep

    // Must stay after the first render, or ten seconds of warm-up would be charged to the timed
    // iterations. The report multiplies the samples of one render by the iteration count and does
    // not know of the extra one.
    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        render();
    // The thread's CPU clock leaves out time spent on other threads. As an example, 4 iterations
    // are 40 s of audio, and if they took 0.5 s of CPU time the factor is 80.
    zarvo::bench::reportRealtimeFactor (state, benchSamples, benchRate, zarvo::bench::threadCpuSeconds() - start);
}

// The variable exists so that its initialiser runs before main, which is when the rows must be
// registered for the benchmark run to find them. It stands below benchCases because objects in one
// source file are initialised from top to bottom, and the table has to be filled before this loop
// reads it.
const bool registered = []
{
    // Each lambda keeps a reference to its row, not a copy. That holds because the loop variable
    // is itself a reference into benchCases, which lives until the program ends; iterating by
    // value would leave the lambdas with dangling references by the time the benchmarks run.
    for (const auto& c : benchCases)
        benchmark::RegisterBenchmark (c.name, [&c] (benchmark::State& state) { renderSlot (state, c); })
            ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace effectSlotBench
} // namespace
