#include "effects/catalogue/EffectTypes.h"

namespace zarvo
{

const juce::StringArray& getEffectTypeNames()
{
    static const juce::StringArray names {
        "None", "Delay", "Reverb", "Phaser", "Flanger", "Chorus", "Doubler", "Rotary Speaker",
        "Tremolo", "Ring Mod", "Pitch Shift", "Compressor", "Distortion", "Filter", "Parametric EQ",
        "Noise Gate", "Limiter", "Bitcrusher", "Stereo Width", "Vibrato", "Frequency Shifter",
        "Scanner", "Doppler Orbit", "Phase Modulator", "Comb Modulator", "Pitch Harmony", "Octaver",
        "Saturation", "Amp / Preamp", "Exciter", "Graphic EQ", "Dynamic EQ", "Program / Shelving EQ",
        "Tilt EQ", "Tone Stack", "Sample Rate Reduction", "Codec / Digital Degradation",
        "Noise / Media", "Dropout / Damage", "Gain / Trim", "Stereo / Mono", "Phase / Polarity",
        "Tuner", "Metering", "Panner", "Pitch Correction", "Creative"
    };
    jassert (names.size() == numEffectTypeValues);
    return names;
}

} // namespace zarvo
