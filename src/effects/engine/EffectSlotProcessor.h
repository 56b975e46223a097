#pragma once

#include "effects/engine/EffectKernelTypes.h"

#include "effects/kernels/delay/DelayKernel.h"
#include "effects/kernels/reverb/ReverbKernels.h"
#include "effects/kernels/modulation/PhaserKernel.h"
#include "effects/kernels/modulation/FlangerKernel.h"
#include "effects/kernels/modulation/ChorusKernel.h"
#include "effects/kernels/modulation/DoublerKernels.h"
#include "effects/kernels/modulation/RotarySpeakerKernel.h"
#include "effects/kernels/modulation/TremoloKernel.h"
#include "effects/kernels/modulation/RingModKernel.h"
#include "effects/kernels/modulation/VibratoKernels.h"
#include "effects/kernels/modulation/FrequencyShifterKernels.h"
#include "effects/kernels/modulation/PhaseModulatorKernel.h"
#include "effects/kernels/modulation/CombModulatorKernels.h"
#include "effects/kernels/spatial/ScannerKernel.h"
#include "effects/kernels/spatial/DopplerOrbitKernels.h"
#include "effects/kernels/spatial/PannerKernel.h"
#include "effects/kernels/pitch/PitchShiftKernel.h"
#include "effects/kernels/pitch/PitchHarmonyKernels.h"
#include "effects/kernels/pitch/OctaverKernels.h"
#include "effects/kernels/pitch/PitchCorrectionKernels.h"
#include "effects/kernels/dynamics/CompressorKernel.h"
#include "effects/kernels/dynamics/NoiseGateKernels.h"
#include "effects/kernels/dynamics/LimiterKernels.h"
#include "effects/kernels/drive/DistortionKernels.h"
#include "effects/kernels/drive/SaturationKernels.h"
#include "effects/kernels/drive/AmpPreampKernels.h"
#include "effects/kernels/drive/ExciterKernels.h"
#include "effects/kernels/filter/FilterKernels.h"
#include "effects/kernels/eq/EqKernels.h"
#include "effects/kernels/lofi/LoFiKernels.h"
#include "effects/kernels/utility/UtilityKernels.h"
#include "effects/kernels/creative/CreativeKernels.h"

#include <cstdint>

namespace zarvo
{

// One state per effect family, side by side, so a change of type or model never
// allocates: the next sample runs another kernel on its own, already prepared, state.
struct EffectFamilyStates
{
    DelayState delay;
    ReverbState reverb;
    PhaserState phaser;
    FlangerState flanger;
    ChorusState chorus;
    DoublerState doubler;
    RotarySpeakerState rotarySpeaker;
    TremoloState tremolo;
    RingModState ringMod;
    PitchShiftState pitchShift;
    CompressorState compressor;
    DistortionState distortion;
    FilterState filter;
    EqState eq;
    NoiseGateState noiseGate;
    LimiterState limiter;
    LoFiState loFi;
    UtilityState utility;
    VibratoState vibrato;
    FrequencyShifterState frequencyShifter;
    ScannerState scanner;
    DopplerOrbitState dopplerOrbit;
    PhaseModulatorState phaseModulator;
    CombModulatorState combModulator;
    PitchHarmonyState pitchHarmony;
    OctaverState octaver;
    SaturationState saturation;
    AmpPreampState ampPreamp;
    ExciterState exciter;
    PannerState panner;
    PitchCorrectionState pitchCorrection;
    CreativeState creative;
};

// The per-slot engine: mix smoothing, bypass, silence counting and sleep, and the dispatch
// to the kernel of the record's type and model. The processor owns eight.
class EffectSlotProcessor
{
public:
    EffectSlotProcessor() = default;

    // Sizes every family's buffers for the rate and resets the slot. Allocates: call from
    // the processor's prepareToPlay only.
    void prepare (double sampleRate);

    // What the slot does when it falls asleep, also used after a non-finite kernel output:
    // smoothed mix, counter and flag to 0 and the family states back to their start values
    // at the sizes of the last prepare. Never allocates.
    void reset (double sampleRate) noexcept;

    // One stereo sample in place. Audio thread only.
    void processSample (const EffectSlotParameters& parameters, float& left, float& right,
                        double sampleRate, float tempoBpm, float lastNoteHz,
                        const NoteActivityInfo& noteActivity) noexcept;

    float getSmoothedMix() const noexcept { return smoothedMix; }
    bool isAsleep() const noexcept { return asleep; }
    std::int32_t getSilenceCounter() const noexcept { return silenceCounter; }
    const EffectFamilyStates& getFamilyStates() const noexcept { return families; }

    // Seconds of quiet input (and output) after which a slot of this type sleeps.
    static float getTailSeconds (InstrumentEffectType type) noexcept;

    // The mix the smoothing heads for: 0 to 1.
    static float getMixTarget (const EffectSlotParameters& parameters) noexcept;

    // The Delay kernel's time in seconds: synced division or 20 to 1000 ms.
    static double getDelaySeconds (const EffectSlotParameters& parameters, float tempoBpm) noexcept;

    // Cutoff in Hz of the low cut on the Reverb's wet signal: 20 to 600 Hz from letter I.
    static float getReverbLowCutHz (const EffectSlotParameters& parameters) noexcept;

    // Bit of the family that serves a type in the prepare and dirty masks (0 for none).
    static int getFamilyBit (InstrumentEffectType type) noexcept;

private:
    void resetFamilies (double sampleRate, std::uint64_t mask) noexcept;
    void dispatch (const EffectSlotParameters& parameters, float& left, float& right,
                   double sampleRate, float tempoBpm, float lastNoteHz,
                   const NoteActivityInfo& noteActivity) noexcept;
    bool usesInputOnlySilenceRule (InstrumentEffectType type) const noexcept;

    // Bit n guards the reset of family n; nothing clears a bit, so every prepare resets all.
    std::uint64_t prepareMask = ~std::uint64_t { 0 };
    // Families that ran since their last reset; a sleep resets only these.
    std::uint64_t dirtyMask = ~std::uint64_t { 0 };
    double lastResetRate = 0.0;

    EffectFamilyStates families;

    float smoothedMix = 0.0f;
    float mixCoefficient = 0.0f;
    double coefficientRate = 0.0;
    std::int32_t silenceCounter = 0;
    bool asleep = false;
};

} // namespace zarvo
