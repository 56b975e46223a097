/*
 * Supplies the model names of each effect type as constant lists, where the position of a name is
 * the number stored for it. Each function owns a function-local static that is filled on the first
 * call, with initialisation guarded by the language against concurrent first calls, and later
 * calls return a reference to the same list. Reordering or inserting names would therefore make
 * stored numbers show a different model; appending at the end leaves existing ones alone.
 */
#include "effects/catalogue/EffectModels.h"

namespace zarvo
{

// clang-format off
const juce::StringArray& getDelayDeviceNames()            { static const juce::StringArray n { "Classic", "Tape", "BBD", "MultiTap", "Diffusion", "Reverse", "Pitch", "Granular" }; return n; }
// All eight names keep their places, although normaliseReverb passes on only 0, 2 and 3. It turns
// 4, "Cloud", into 3, "Shimmer", and every other number into 0, "Hall", so a stored 6,
// "Convolution", reaches the kernel as 0.
const juce::StringArray& getReverbDeviceNames()           { static const juce::StringArray n { "Hall", "Plate", "Spring", "Shimmer", "Cloud", "Reverse", "Convolution", "Gated" }; return n; }
const juce::StringArray& getPhaserDeviceNames()           { static const juce::StringArray n { "Classic", "Vibe", "Barberpole", "Formant" }; return n; }
// Names are unique only within a list: "Barberpole" is 3 here, 2 for the phaser and 1 for the
// frequency shifter. A model number or name means something only together with its effect type.
const juce::StringArray& getFlangerDeviceNames()          { static const juce::StringArray n { "Classic", "Through-Zero", "Tape", "Barberpole", "Multi-Tap" }; return n; }
const juce::StringArray& getChorusDeviceNames()           { static const juce::StringArray n { "Classic", "Ensemble", "Vintage BBD", "Spatial", "String Ensemble" }; return n; }
const juce::StringArray& getDoublerDeviceNames()          { static const juce::StringArray n { "Classic ADT", "Tape ADT", "Detune" }; return n; }
const juce::StringArray& getRotarySpeakerDeviceNames()    { static const juce::StringArray n { "Dual Rotor", "Single Rotor" }; return n; }
const juce::StringArray& getTremoloDeviceNames()          { static const juce::StringArray n { "Classic", "Harmonic", "Optical", "Pattern" }; return n; }
// With a single model, 0 is the only index that has a name.
const juce::StringArray& getRingModDeviceNames()          { static const juce::StringArray n { "Ring Mod" }; return n; }
const juce::StringArray& getPitchShiftDeviceNames()       { static const juce::StringArray n { "Granular", "Phase Vocoder", "Varispeed", "Formant Preserving" }; return n; }
// Entries 1 to 4 carry the same names in the same order as the legacy "Plugin" positions in the
// slot normaliser, yet the two are separate values. normaliseCompressor derives its position from
// letter F and leaves the stored model number as it was.
const juce::StringArray& getCompressorDeviceNames()       { static const juce::StringArray n { "Digital / Modern", "VCA", "FET", "Opto", "Vari-Mu" }; return n; }
const juce::StringArray& getDistortionDeviceNames()       { static const juce::StringArray n { "Modern Waveshaper", "Tube Distortion", "Fuzz", "Rectifier", "Wavefolder" }; return n; }
const juce::StringArray& getFilterDeviceNames()           { static const juce::StringArray n { "State Variable", "Ladder", "OTA", "Sallen-Key", "Wah", "Auto Wah" }; return n; }
const juce::StringArray& getNoiseGateDeviceNames()        { static const juce::StringArray n { "Classic Gate", "Downward Expander", "Hysteresis Gate", "Frequency-Conscious Gate", "Transient Gate" }; return n; }
const juce::StringArray& getLimiterDeviceNames()          { static const juce::StringArray n { "Safety Limiter", "Lookahead Brickwall", "True Peak Limiter", "Soft Clip Limiter", "Maximizer" }; return n; }
const juce::StringArray& getVibratoDeviceNames()          { static const juce::StringArray n { "Classic", "Tape", "BBD", "Warped" }; return n; }
const juce::StringArray& getFrequencyShifterDeviceNames() { static const juce::StringArray n { "Classic", "Barberpole" }; return n; }
const juce::StringArray& getScannerDeviceNames()          { static const juce::StringArray n { "Scanner" }; return n; }
// Seven entries, so valid indices run from 0 to 6. List lengths differ between types, and an index
// kept from another type may lie past the end.
const juce::StringArray& getDopplerOrbitDeviceNames()     { static const juce::StringArray n { "Linear Pass", "Circular Orbit", "Elliptical Orbit", "Figure-8", "Stereo Flyby", "Random Orbit", "Extreme Doppler" }; return n; }
const juce::StringArray& getPhaseModulatorDeviceNames()   { static const juce::StringArray n { "Phase Modulator" }; return n; }
const juce::StringArray& getCombModulatorDeviceNames()    { static const juce::StringArray n { "Comb Modulator", "Tuned Resonator" }; return n; }
const juce::StringArray& getPitchHarmonyDeviceNames()     { static const juce::StringArray n { "Classic", "Diatonic", "Chord Aware", "Adaptive" }; return n; }
const juce::StringArray& getOctaverDeviceNames()          { static const juce::StringArray n { "Classic Divider", "Polyphonic", "Synth Octaver", "Vintage Tracker" }; return n; }
const juce::StringArray& getSaturationDeviceNames()       { static const juce::StringArray n { "Tape", "Tube Saturation", "Console", "Transformer" }; return n; }
const juce::StringArray& getAmpPreampDeviceNames()        { static const juce::StringArray n { "Clean Preamp", "Tube Preamp", "Solid-State Preamp", "Overdrive Amp" }; return n; }
const juce::StringArray& getExciterDeviceNames()          { static const juce::StringArray n { "Harmonic Exciter", "Presence Exciter", "Air Exciter" }; return n; }
const juce::StringArray& getPitchCorrectionDeviceNames()  { static const juce::StringArray n { "Natural", "Hard Tune", "Formant Safe", "Polyphonic Spectral" }; return n; }
const juce::StringArray& getCreativeDeviceNames()         { static const juce::StringArray n { "Evolving Resonator", "Feedback Matrix", "Spectral Animator", "Granular Motion", "Evolving Diffusion", "Frequency Shift Motion" }; return n; }
// clang-format on

} // namespace zarvo
