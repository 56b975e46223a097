#include "effects/catalogue/EffectVariantCaptions.h"

namespace zarvo
{

namespace
{
// Rows leave their trailing empty captions out; the missing entries are null.
using CaptionText = const char*;

// clang-format off
// G, H, I, by model
constexpr CaptionText delayCaptions[][3] = {
    {}, // Classic
    { "Age", "Wow/Flutter", "Head Spread" }, // Tape
    { "Color", "Clock", "Compander" }, // BBD
    { "Pattern", "Stereo Spread", "Tap Density" }, // MultiTap
    { "Diffusion", "Smear", "Decorrelation" }, // Diffusion
    { "Window", "Smear", "Stereo Offset" }, // Reverse
    { "Pitch", "Pitch Mix", "Pitch Spread" }, // Pitch
    { "Grain Size", "Scatter", "Grain Motion" }, // Granular
};

// H, I, J, by algorithm
constexpr CaptionText phaserCaptions[][3] = {
    {}, // Classic
    { "Stage Spread", "Skew", "Resonance Color" }, // 4-Stage
    { "Stage Spread", "Skew", "Resonance Color" }, // 6-Stage
    { "Stage Spread", "Skew", "Resonance Color" }, // 12-Stage
    { "Asymmetry", "Throb", "Vintage Color" }, // Vibe
    { "Direction", "Density", "Range" }, // Barberpole
    { "Formant Spread", "Asymmetry", "Cross Motion" }, // Formant
    { "Drift Depth", "Drift Speed", "Independence" }, // Drift
};

// I, J, K, by algorithm
constexpr CaptionText flangerCaptions[][3] = {
    {}, // Classic
    { "Polarity", "Zero Range", "Stereo Skew" }, // Through Zero
    { "Age", "Wow", "Flutter" }, // Tape
    { "Rate Offset", "Tap Spread", "Cross Blend" }, // Dual
    { "Direction", "Density", "Range" }, // Barberpole
    { "Tap Spread", "Phase Spread", "Tap Weight" }, // MultiTap
    { "Drift Depth", "Drift Speed", "Independence" }, // Drift
};

// C, D, E, F, G, H, by model
constexpr CaptionText chorusCaptions[][6] = {
    { "Base Dly", "Stereo", "Wet Tone", "", "", "Shape" }, // Classic
    { "Voices", "Base Dly", "St Spread", "Vc Spread", "Rate Spr", "Shape" }, // Ensemble
    { "Base Dly", "Stereo", "Color", "Drive", "Asymmetry", "Shape" }, // Vintage BBD
    { "Base Dly", "Spread", "Crossfeed", "Tone" }, // Spatial
    { "Base Dly", "Stereo", "Clock Spr", "Tap Spread" }, // String Ensemble
};

// D, E, F, by algorithm
constexpr CaptionText doublerCaptions[][3] = {
    {}, // Classic ADT
    { "Voice Separation", "Drift Difference", "Independence" }, // Dual Drift
    { "Age", "Wow", "Flutter" }, // Tape ADT
    { "Base Cents", "Window", "Stereo Asymmetry" }, // Detune
    { "Voice Gap", "Rate Spread", "Stereo Width" }, // Triple
    { "Ensemble Width", "Rate Spread", "Voice Scatter" }, // Ensemble
    { "Drift Depth", "Drift Speed", "Independence" }, // Random Drift
};

// D, E, F, by algorithm
constexpr CaptionText rotarySpeakerCaptions[][3] = {
    {}, // Classic Dual Rotor
    { "Inertia", "Doppler", "Direction" }, // Single Rotor
    { "Cabinet Color", "Mic Distance", "Drive" }, // Vintage Cabinet
    { "Mic Spread", "Haas Width", "Crossfeed" }, // Wide Stereo
    { "Doppler Amount", "Horn/Drum Contrast", "Inertia" }, // Doppler Heavy
    { "Slow Floor", "Heavy Inertia", "Horn/Drum Ratio" }, // Slow Chorale
    { "Orbit Warp", "Band Separation", "Counter Rotation" }, // Experimental Rotor
};

// G to P, by model
constexpr CaptionText tremoloCaptions[][10] = {
    {}, // Classic
    { "Crossover", "Harmonic Contrast", "Band Balance" }, // Harmonic
    { "Rise Lag", "Fall Lag", "Response Curve" }, // Optical
    { "Swing", "Smooth", "Step 1", "Step 2", "Step 3", "Step 4", "Step 5", "Step 6", "Step 7", "Step 8" }, // Pattern
};

// G, H, I, by algorithm
constexpr CaptionText ringModCaptions[][3] = {
    {}, // Classic
    { "Fine Tune", "Glide", "Fallback Reference" }, // Tuned / Ratio
    { "Carrier Detune", "Crossfeed", "Stereo Independence" }, // Stereo
    { "Feedback", "Feedback Tone", "Cross Feedback" }, // Feedback
    { "Cutoff", "Resonance", "Filter Mode" }, // Filtered
    { "Input Rectification", "Carrier Rectification", "Rectify Mode" }, // Rectified
    { "Random Depth", "Random Speed", "LFO Depth" }, // Random Carrier
};

// C, D, E, G, H, I, by model
constexpr CaptionText pitchShiftCaptions[][6] = {
    { "Window" }, // Granular
    { "Phase Lock", "Spectral Smooth", "Transient Reset", "Output Trim" }, // Phase Vocoder
    { "Buffer", "Tape Color", "Wow", "Stereo Skew", "Crossfade", "Output Trim" }, // Varispeed
    { "Formant", "Envelope Width", "Phase Lock", "Transient Reset", "Spectral Smooth", "Output Trim" }, // Formant Preserving
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText compressorCaptions[][8] = {
    { "Sustain", "Level", "Attack", "Release", "Knee" }, // Digital / Modern
    { "Threshold", "Ratio", "Attack", "Release", "Knee", "Detector", "SC HPF", "Makeup" }, // VCA
    { "Input", "Ratio", "Attack", "Release", "Character", "Detector Drive", "Program Release", "Output" }, // FET
    { "Threshold", "Compression", "Attack", "Release", "Cell Memory", "Softness", "Detector", "Makeup" }, // Opto
    { "Threshold", "Compression", "Attack", "Release", "Tube Drive", "Knee Softness", "Program", "Output" }, // Vari-Mu
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText distortionCaptions[][8] = {
    { "Drive", "Tone", "Out Comp", "Bias", "Character" }, // Modern Waveshaper
    { "Drive", "Tone", "Out Comp", "Bias", "Tube Character", "Sag", "Even Harmonics", "Output Trim" }, // Tube Distortion
    { "Drive", "Tone", "Out Comp", "Bias", "Fuzz Character", "Gate", "Texture", "Output Trim" }, // Fuzz
    { "Drive", "Tone", "Out Comp", "Bias", "Mode", "Rectify Amount", "Asymmetry", "Output Trim" }, // Rectifier
    { "Fold Amount", "Tone", "Out Comp", "Bias", "Symmetry", "Fold Depth", "Fold Softness", "Output Trim" }, // Wavefolder
};

// A to I, by model
constexpr CaptionText filterCaptions[][9] = {
    { "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }, // State Variable
    { "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }, // Ladder
    { "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }, // OTA
    { "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }, // Sallen-Key
    { "Position", "Resonance", "Range", "Drive", "Character" }, // Wah
    { "Base", "Resonance", "Sweep Range", "Drive", "Direction", "Sensitivity", "Attack", "Release", "Character" }, // Auto Wah
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText noiseGateCaptions[][8] = {
    { "Threshold", "Release", "Hold", "Hysteresis", "Range" }, // Classic Gate
    { "Threshold", "Ratio", "Attack", "Release", "Range", "Knee", "Detector Smooth", "Output Trim" }, // Downward Expander
    { "Threshold", "Hysteresis", "Attack", "Hold", "Release", "Range", "Detector Smooth", "Output Trim" }, // Hysteresis Gate
    { "Threshold", "Release", "Detector HPF", "Detector LPF", "Range", "Hold", "Hysteresis", "Output Trim" }, // Frequency-Conscious Gate
    { "Sensitivity", "Attack", "Hold", "Release", "Range", "Transient Emphasis", "Retrigger", "Output Trim" }, // Transient Gate
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText limiterCaptions[][8] = {
    { "Ceiling", "Input Gain" }, // Safety Limiter
    { "Ceiling", "Input Gain", "Lookahead", "Release", "Stereo Link", "Soft Knee", "Detector Hold", "Output Trim" }, // Lookahead Brickwall
    { "Ceiling", "Input Gain", "Lookahead", "Release", "Stereo Link", "Oversampling", "Detector Hold", "Output Trim" }, // True Peak Limiter
    { "Ceiling", "Input Gain", "Compression", "Release", "Clip Softness", "Clip Amount", "Stereo Link", "Output Trim" }, // Soft Clip Limiter
    { "Ceiling", "Loudness / Drive", "Target Density", "Release", "Punch", "Loudness Speed", "Stereo Link", "Output Trim" }, // Maximizer
};

// G, H, I, by algorithm
constexpr CaptionText vibratoCaptions[][3] = {
    { "Stereo Phase" }, // Classic
    { "Age", "Wow", "Flutter" }, // Tape
    { "Clock Steps", "Darkness", "Clock Noise" }, // BBD
    { "Voice Phase", "Rate Spread", "Voice Balance" }, // Dual
    { "Smoothness", "Periodic Blend", "Stereo Independence" }, // Random Drift
    { "Stereo Phase", "Rate Spread", "Crossfeed" }, // Wide Stereo
    { "Warp", "Rate Mod", "Stereo Chaos" }, // Extreme / Warped
};

// G, H, I, by algorithm
constexpr CaptionText frequencyShifterCaptions[][3] = {
    { "Output Trim" }, // Classic
    { "Opposition", "Extra Stereo Hz", "Crossfeed" }, // Stereo Opposed
    { "Feedback", "Feedback Tone", "Cross Feedback" }, // Feedback
    { "Second Shift Ratio", "Voice Balance", "Stereo Cross" }, // Dual Shift
    { "Direction", "Sweep Range", "Sweep Speed" }, // Barberpole
    { "Mod Depth", "Mod Rate", "Stereo Phase" }, // Modulated
    { "Drift Depth", "Drift Speed", "Stereo Independence" }, // Random Drift
};

// G, H, I, by algorithm
constexpr CaptionText scannerCaptions[][3] = {
    { "Tap Density", "Scan Shape", "Stereo Phase" }, // Scanner Vibrato
    { "Head Separation", "Direct Amount", "Stereo Offset" }, // Scanner Chorus
    { "Head Count", "Head Spread", "Rotation Skew" }, // Multi-Tap Scanner
    { "Stereo Phase", "Rate Difference", "Width / Crossfeed" }, // Stereo Scanner
    { "Vibrato / Chorus", "Scanner Inertia", "Stereo Spread" }, // Slow Organ Scanner
    { "Trajectory Warp", "Fast Range", "Stereo Skew" }, // Fast Scanner
};

// G, H, I, by model
constexpr CaptionText dopplerOrbitCaptions[][3] = {
    { "Direction", "Pass Width", "Distance Falloff" }, // Linear Pass
    { "Orbit Radius", "Perspective", "Direction" }, // Circular Orbit
    { "X Radius", "Y Radius", "Rotation / Skew" }, // Elliptical Orbit
    { "Width", "Depth", "Twist" }, // Figure-8
    { "Separation", "Crossing Offset", "Opposed Direction" }, // Stereo Flyby
    { "Orbit Range", "Smoothness", "Stereo Bias" }, // Random Orbit
    { "Warp", "Delay Scale", "Near Acceleration" }, // Extreme Doppler
};

// G, H, I, by algorithm
constexpr CaptionText phaseModulatorCaptions[][3] = {
    { "Offset Angle", "Shape Amount", "Output Trim" }, // Slow Phase Mod
    { "Frequency Fine", "Carrier Bend", "Output Trim" }, // Audio-Rate PM
    { "Rate Difference", "Depth Difference", "Crossfeed" }, // Stereo PM
    { "Feedback", "Feedback Tone", "Cross Feedback" }, // Feedback PM
    { "Stage Count", "Stage Spread", "Stage Depth Falloff" }, // Multi-Stage PM
    { "Smoothness", "Bias Angle", "Periodic Blend" }, // Random PM
};

// G, H, I, by algorithm
constexpr CaptionText combModulatorCaptions[][3] = {
    { "Wet Polarity", "Output Level", "Delay Smoothing" }, // Classic Comb
    { "Resonance Boost", "Input Drive", "Safety / Softness" }, // Resonant Comb
    { "Delay Spread", "Feedback Opposition", "Crossfeed" }, // Stereo Comb
    { "Second Delay Ratio", "Voice Balance", "Cross Mod / Spread" }, // Dual Comb
    { "Fine Tune", "Glide", "Excitation Drive" }, // Tuned Comb
    { "Mod Depth", "Mod Rate", "Mod Shape" }, // Modulated Resonator
    { "Drift Depth", "Drift Speed", "Smoothness" }, // Drift Comb
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText pitchHarmonyCaptions[][8] = {
    { "Voice 1 Interval", "Voice 2 Interval", "Voice 2 Level", "Grain Window", "Stereo Spread", "Voice 1 Level", "Fine Detune", "Output Trim" }, // Classic
    { "Key", "Scale", "Voice 1 Steps", "Voice 2 Steps", "Voice 2 Level", "Grain Window", "Stereo Spread", "Output Trim" }, // Diatonic
    { "Root", "Chord Type", "Voice 1 Target", "Voice 2 Target", "Voice 2 Level", "Grain Window", "Stereo Spread", "Output Trim" }, // Chord Aware
    { "Key", "Scale", "Direction", "Stability", "Second Voice", "Grain Window", "Stereo Spread", "Output Trim" }, // Adaptive
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText octaverCaptions[][8] = {
    { "Sub -1 Level", "Sub -2 Level", "Tracking Filter", "Tone", "Drive", "Gate", "Envelope Smooth", "Output Trim" }, // Classic Divider
    { "Sub -1 Level", "Up +1 Level", "Sub -2 Level", "Window", "Stereo Width", "Dry Reinforcement", "Tone", "Output Trim" }, // Polyphonic
    { "Sub -1 Level", "Sub -2 Level", "Up +1 Level", "Wave", "Glide", "Stereo Spread", "Tone", "Output Trim" }, // Synth Octaver
    { "Sub Level", "Second Sub Level", "Tracking Filter", "Tracker Lag", "Instability", "Wave Blend", "Gate", "Output Trim" }, // Vintage Tracker
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText saturationCaptions[][8] = {
    { "Drive", "Tone", "Bias", "Compression", "Memory", "Head Bump", "Output Comp", "Output Trim" }, // Tape
    { "Drive", "Tone", "Bias", "Even Harmonics", "Sag", "Stage Blend", "Output Comp", "Output Trim" }, // Tube Saturation
    { "Drive", "Tone", "Crosstalk", "Stage Count", "Character", "Stereo Link", "Output Comp", "Output Trim" }, // Console
    { "Drive", "Tone", "Core Saturation", "Hysteresis", "LF Flux", "Air Loss", "Output Comp", "Output Trim" }, // Transformer
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText ampPreampCaptions[][8] = {
    { "Input Gain", "Tone", "Headroom", "Presence", "Low Cut", "Stereo Link", "Output Comp", "Output" }, // Clean Preamp
    { "Input Gain", "Tone", "Bias", "Tube Drive", "Sag", "Stage Blend", "Output Comp", "Output" }, // Tube Preamp
    { "Input Gain", "Tone", "Headroom", "Slew", "Edge", "Low Cut", "Output Comp", "Output" }, // Solid-State Preamp
    { "Gain", "Tone", "Preamp Drive", "Power Drive", "Sag", "Presence", "Output Comp", "Output" }, // Overdrive Amp
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText exciterCaptions[][8] = {
    { "Amount", "Frequency", "Drive", "Even/Odd", "Tone", "Stereo", "Output Trim", "Harmonic Mix" }, // Harmonic Exciter
    { "Amount", "Center", "Width", "Drive", "Dynamic", "Stereo", "Output Trim", "Edge" }, // Presence Exciter
    { "Amount", "Frequency", "Harmonics", "Softness", "Width", "De-Ess Balance", "Output Trim", "Sparkle" }, // Air Exciter
};

// A, B, C, D, E, G, H, I, by model
constexpr CaptionText pitchCorrectionCaptions[][8] = {
    { "Key", "Scale", "Strength", "Speed", "Tolerance", "Pitch Window", "Stereo Skew", "Output" }, // Natural
    { "Key", "Scale", "Strength", "Speed", "Tolerance", "Pitch Window", "Stereo Skew", "Output" }, // Hard Tune
    { "Key", "Scale", "Strength", "Speed", "Formant", "Envelope Width", "Phase Lock", "Output" }, // Formant Safe
    { "Key", "Scale", "Strength", "Peak Threshold", "Region Width", "Ratio Smoothing", "Transient", "Output" }, // Polyphonic Spectral
};

// A to I, by model
constexpr CaptionText creativeCaptions[][9] = {
    { "Tune", "Decay", "Damping", "Harmonic Spread", "Stereo", "Evolution Amount", "Evolution Time", "Note Track", "Press" }, // Evolving Resonator
    { "Time", "Feedback", "Damping", "Matrix Skew", "Stereo Spread", "Motion Amount", "Motion Speed", "Event", "Cross" }, // Feedback Matrix
    { "Center", "Spread", "Resonance", "Tilt", "Motion Amount", "Motion Speed", "Stereo", "Press", "Focus" }, // Spectral Animator
    { "Delay", "Grain Size", "Scatter", "Pitch Motion", "Density", "Feedback", "Motion Amount", "Motion Speed", "Stereo" }, // Granular Motion
    { "Diffusion", "Size", "Feedback", "Damping", "Width", "Evolution Amount", "Evolution Time", "Event Bloom", "Output" }, // Evolving Diffusion
    { "Shift Center", "Range", "Motion Amount", "Motion Speed", "Stereo Opposition", "Feedback", "Press", "Event Jump", "Damping" }, // Frequency Shift Motion
};

// A to P, by EQ algorithm
constexpr CaptionText eqCaptions[][16] = {
    { "Low", "High", "Band 1 Freq", "Band 2 Freq", "Band 3 Gain", "Band 3 Freq", "Band 4 Gain", "Band 4 Freq", "Band 1 Q", "Band 2 Q", "Band 3 Q", "Band 4 Q", "HP Freq", "HP Slope", "LP Freq", "LP Slope" }, // Minimum-Phase IIR
    { "Low", "High", "Band 1 Freq", "Band 2 Freq", "Band 3 Gain", "Band 3 Freq", "Band 4 Gain", "Band 4 Freq", "Band 1 Q", "Band 2 Q", "Band 3 Q", "Band 4 Q", "HP Freq", "HP Slope", "LP Freq", "LP Slope" }, // Linear-Phase FIR
    { "31 Hz", "62 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz", "16 kHz", "Range", "Q Behavior", "Output" }, // Graphic EQ
    { "Band 1 Freq", "Band 1 Q", "Band 1 Threshold", "Band 1 Range", "Band 2 Freq", "Band 2 Q", "Band 2 Threshold", "Band 2 Range", "Ratio", "Attack", "Release", "Trigger", "Output", "Detector Sensitivity" }, // Dynamic Parametric
    { "Low Boost", "Low Attenuation", "Low Frequency", "High Boost", "High Frequency", "High Bandwidth", "High Attenuation", "High Atten Frequency", "Drive", "Output" }, // Passive Program EQ
    { "Low Gain", "Low Frequency", "High Gain", "High Frequency", "Mid Gain", "Mid Pivot", "Shelf Slope", "Drive", "Output" }, // Baxandall
    { "Tilt", "Pivot", "Slope", "Depth", "Drive", "Output" }, // Tilt EQ
    { "Bass", "Mid", "Treble", "Low Crossover", "High Crossover", "Interaction", "Drive", "Output", "Mid Shift" }, // Interactive Tone Stack
};

// A to P, by lo-fi algorithm
constexpr CaptionText loFiCaptions[][16] = {
    { "Bit Depth" }, // Digital Crusher
    { "Reduction", "Stereo Offset", "Jitter", "Pre Filter", "Post Filter", "Output" }, // Sample & Hold
    { "Reduction", "Interpolation", "Drift", "Jitter", "Pre Filter", "Output", "Stereo Offset" }, // Clocked Resampler
    { "Degradation", "Companding", "Drive", "Bandwidth", "Noise", "Output", "Stereo Link" }, // Companded Codec
    { "Bit Depth", "Adaptation", "Predictor", "Pre-Emphasis", "Tone", "Output", "Stereo Link" }, // ADPCM-style Codec
    { "Degradation", "Frame Size", "High Loss", "Mono Collapse", "Smear", "Output", "Crossover", "Pump" }, // Low-Bitrate Codec
    { "Hiss", "Hum", "Rumble", "Color", "Movement", "Output", "Stereo", "Follow" }, // Tape Noise
    { "Surface", "Crackle", "Pops", "Rumble", "Dust", "Output", "Stereo", "Age" }, // Vinyl / Crackle
    { "Density", "Depth", "Duration", "Dulling", "Recovery", "Output", "Stereo Link", "Irregularity" }, // Tape Dropout
    { "Density", "Length", "Repeats", "Reverse", "Jitter", "Output", "Stereo Swap", "Trigger Mode" }, // Glitch Hold
};

// A to P, by utility algorithm. Each caption names what its letter does in the kernel;
// a letter the kernel does not read has none.
constexpr CaptionText utilityCaptions[][16] = {
    { "Width", "Bass Mono" }, // M/S Width
    { "Amount", "Delay", "Side", "Crossfeed", "Bass Mono", "Output" }, // Haas Width
    { "Amount", "Frequency", "Stages", "Spread", "Bass Mono", "Output" }, // All-Pass Decorrelator
    { "Low Width", "Mid Width", "High Width", "Low Crossover", "High Crossover", "Output" }, // Multiband Width
    { "Gain", "Fine", "Left Trim", "Right Trim", "Smoothing", "Output" }, // Gain Utility
    { "Mode", "Balance", "Mono Level", "Output" }, // Channel Utility
    { "Polarity", "Output" }, // Polarity Utility
    { "Delay Side", "Delay", "Fractional", "Output" }, // Time Alignment
    { "Frequency", "Channels", "Stages", "Output" }, // All-Pass Phase
    { "Reference", "Sensitivity", "Smoothing" }, // Pitch Tuner
    { "Window", "Hold" }, // Level Meter
    { "Window", "Smoothing" }, // Stereo / Correlation Meter
    { "Smoothing", "Range" }, // Spectrum Analyzer
};
// clang-format on

template <size_t R, size_t N>
VariantCaptions<N> captionsAt (const CaptionText (&rows)[R][N], int index)
{
    VariantCaptions<N> captions;
    if (index < 0 || index >= static_cast<int> (R))
        return captions;
    for (size_t i = 0; i < N; ++i)
        if (rows[index][i] != nullptr)
            captions[i] = rows[index][i];
    return captions;
}
} // namespace

// clang-format off
VariantCaptions<3> getDelayVariantControlNames (int model) { return captionsAt (delayCaptions, model); }
VariantCaptions<3> getPhaserVariantControlNames (int algorithm) { return captionsAt (phaserCaptions, algorithm); }
VariantCaptions<3> getFlangerVariantControlNames (int algorithm) { return captionsAt (flangerCaptions, algorithm); }
VariantCaptions<6> getChorusVariantControlNames (int model) { return captionsAt (chorusCaptions, model); }
VariantCaptions<3> getDoublerVariantControlNames (int algorithm) { return captionsAt (doublerCaptions, algorithm); }
VariantCaptions<3> getRotarySpeakerVariantControlNames (int algorithm) { return captionsAt (rotarySpeakerCaptions, algorithm); }
VariantCaptions<10> getTremoloVariantControlNames (int model) { return captionsAt (tremoloCaptions, model); }
VariantCaptions<3> getRingModVariantControlNames (int algorithm) { return captionsAt (ringModCaptions, algorithm); }
VariantCaptions<6> getPitchShiftVariantControlNames (int model) { return captionsAt (pitchShiftCaptions, model); }
VariantCaptions<8> getCompressorVariantControlNames (int model) { return captionsAt (compressorCaptions, model); }
VariantCaptions<8> getDistortionVariantControlNames (int model) { return captionsAt (distortionCaptions, model); }
VariantCaptions<9> getFilterVariantControlNames (int model) { return captionsAt (filterCaptions, model); }
VariantCaptions<8> getNoiseGateVariantControlNames (int model) { return captionsAt (noiseGateCaptions, model); }
VariantCaptions<8> getLimiterVariantControlNames (int model) { return captionsAt (limiterCaptions, model); }
VariantCaptions<3> getVibratoVariantControlNames (int algorithm) { return captionsAt (vibratoCaptions, algorithm); }
VariantCaptions<3> getFrequencyShifterVariantControlNames (int algorithm) { return captionsAt (frequencyShifterCaptions, algorithm); }
VariantCaptions<3> getScannerVariantControlNames (int algorithm) { return captionsAt (scannerCaptions, algorithm); }
VariantCaptions<3> getDopplerOrbitVariantControlNames (int model) { return captionsAt (dopplerOrbitCaptions, model); }
VariantCaptions<3> getPhaseModulatorVariantControlNames (int algorithm) { return captionsAt (phaseModulatorCaptions, algorithm); }
VariantCaptions<3> getCombModulatorVariantControlNames (int algorithm) { return captionsAt (combModulatorCaptions, algorithm); }
VariantCaptions<8> getPitchHarmonyVariantControlNames (int model) { return captionsAt (pitchHarmonyCaptions, model); }
VariantCaptions<8> getOctaverVariantControlNames (int model) { return captionsAt (octaverCaptions, model); }
VariantCaptions<8> getSaturationVariantControlNames (int model) { return captionsAt (saturationCaptions, model); }
VariantCaptions<8> getAmpPreampVariantControlNames (int model) { return captionsAt (ampPreampCaptions, model); }
VariantCaptions<8> getExciterVariantControlNames (int model) { return captionsAt (exciterCaptions, model); }
VariantCaptions<8> getPitchCorrectionVariantControlNames (int model) { return captionsAt (pitchCorrectionCaptions, model); }
VariantCaptions<9> getCreativeVariantControlNames (int model) { return captionsAt (creativeCaptions, model); }
VariantCaptions<16> getEqVariantControlNames (int algorithm) { return captionsAt (eqCaptions, algorithm); }
VariantCaptions<16> getLoFiVariantControlNames (int algorithm) { return captionsAt (loFiCaptions, algorithm); }
VariantCaptions<16> getUtilityVariantControlNames (int algorithm) { return captionsAt (utilityCaptions, algorithm); }
// clang-format on

} // namespace zarvo
