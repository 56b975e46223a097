#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"

#include "effects/kernels/creative/CreativeKernels.h"
#include "effects/kernels/delay/DelayKernel.h"
#include "effects/kernels/drive/AmpPreampKernels.h"
#include "effects/kernels/drive/DistortionKernels.h"
#include "effects/kernels/drive/ExciterKernels.h"
#include "effects/kernels/drive/SaturationKernels.h"
#include "effects/kernels/dynamics/CompressorKernel.h"
#include "effects/kernels/dynamics/LimiterKernels.h"
#include "effects/kernels/dynamics/NoiseGateKernels.h"
#include "effects/kernels/eq/EqKernels.h"
#include "effects/kernels/filter/FilterKernels.h"
#include "effects/kernels/lofi/LoFiKernels.h"
#include "effects/kernels/modulation/ChorusKernel.h"
#include "effects/kernels/modulation/CombModulatorKernels.h"
#include "effects/kernels/modulation/DoublerKernels.h"
#include "effects/kernels/modulation/FlangerKernel.h"
#include "effects/kernels/modulation/FrequencyShifterKernels.h"
#include "effects/kernels/modulation/PhaseModulatorKernel.h"
#include "effects/kernels/modulation/PhaserKernel.h"
#include "effects/kernels/modulation/RingModKernel.h"
#include "effects/kernels/modulation/RotarySpeakerKernel.h"
#include "effects/kernels/modulation/TremoloKernel.h"
#include "effects/kernels/modulation/VibratoKernels.h"
#include "effects/kernels/pitch/OctaverKernels.h"
#include "effects/kernels/pitch/PitchCorrectionKernels.h"
#include "effects/kernels/pitch/PitchHarmonyKernels.h"
#include "effects/kernels/pitch/PitchShiftKernel.h"
#include "effects/kernels/reverb/ReverbKernels.h"
#include "effects/kernels/spatial/DopplerOrbitKernels.h"
#include "effects/kernels/spatial/PannerKernel.h"
#include "effects/kernels/spatial/ScannerKernel.h"
#include "effects/kernels/utility/UtilityKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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

// The effect families, each named by its bit in the slot's prepare, dirty and clearing masks:
// the number of the family's first type, except the utility family's, which sits on 39 (its
// first type is 18). A family of several types (EQ, lo-fi, utility) shares one state.
enum class EffectFamily : int
{
    none = 0,
    delay = 1,
    reverb = 2,
    phaser = 3,
    flanger = 4,
    chorus = 5,
    doubler = 6,
    rotarySpeaker = 7,
    tremolo = 8,
    ringMod = 9,
    pitchShift = 10,
    compressor = 11,
    distortion = 12,
    filter = 13,
    eq = 14,
    noiseGate = 15,
    limiter = 16,
    loFi = 17,
    vibrato = 19,
    frequencyShifter = 20,
    scanner = 21,
    dopplerOrbit = 22,
    phaseModulator = 23,
    combModulator = 24,
    pitchHarmony = 25,
    octaver = 26,
    saturation = 27,
    ampPreamp = 28,
    exciter = 29,
    utility = 39,
    panner = 44,
    pitchCorrection = 45,
    creative = 46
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
    // at the sizes of the last prepare. Never allocates. The families' long buffers are left
    // to be zeroed a slice per processBlock call (see clearSamplesPerSample); what a family's
    // kernels find not yet zeroed when they next run reads as silence behind the marks of the
    // marked buffers and is zeroed at once in the others, so no stale tail can sound.
    void reset (double sampleRate) noexcept;

    // For callers that hand over one record per block: the record and rate that every
    // processSample call passes until the next beginBlock. A slot found asleep with its mix
    // at rest then tests nothing but the input per sample. Passing another record or rate
    // before the next beginBlock is not allowed; callers that never call it lose nothing.
    void beginBlock (const EffectSlotParameters& parameters, double sampleRate) noexcept
    {
        blockQuietLimit = restsOnQuietInput (parameters, sampleRate) ? quietPairLimit + 1 : 0;
    }

    // One stereo sample in place. Audio thread only. The bypassed and asleep paths stay
    // inline: eight slots run this per output sample, most of them idle.
    void processSample (const EffectSlotParameters& parameters, float& left, float& right,
                        double sampleRate, float tempoBpm, float lastNoteHz,
                        const NoteActivityInfo& noteActivity) noexcept
    {
        // Asleep on silence with the mix at rest and the record and rate as last time: none of
        // the steps below could change anything. Once the block's record was found at rest,
        // one compare of the input bits decides.
        if (quietPairBits (left, right) < blockQuietLimit)
            return;
        // Both tests always run: no branch between them on the per-sample path.
        if ((static_cast<int> (isQuietPair (left, right)) & static_cast<int> (restsOnQuietInput (parameters, sampleRate))) != 0)
            return;
        blockQuietLimit = 0; // whatever follows may wake the slot or move its mix

        if (! std::isfinite (left))
            left = 0.0f;
        if (! std::isfinite (right))
            right = 0.0f;

        advanceMix (getMixTarget (parameters), sampleRate);
        restingType = parameters.type;
        restingMix = quietNaN; // set again below once the slot is known to sleep on
        if (smoothedMix <= silenceThreshold || parameters.type == InstrumentEffectType::None)
            return;
        if (! (asleep && ! isAudible (left, right)))
        {
            // By value, so a caller's samples stay in registers on the paths that never get here.
            const auto out = processAwake (parameters, left, right, sampleRate, tempoBpm, lastNoteHz, noteActivity);
            left = out.left;
            right = out.right;
        }
        if (asleep && mixSettled)
            restingMix = parameters.mix;
    }

    // A block of stereo samples in place, as processSample would leave them one by one, with
    // the first sample's note activity apart. Audio thread only. A slot asleep with its mix
    // at rest skips its quiet stretches in one scan, and one bypassed at rest passes the
    // block with only its non-finite samples zeroed, so an idle slot costs next to nothing.
    // Returns whether every sample it leaves is known to be finite (the bypass ran);
    // `inputFinite` tells it that of the block it is given, and the bypass then has nothing
    // to zero, as after a slot before it that returned true.
    bool processBlock (const EffectSlotParameters& parameters, float* left, float* right, int numSamples,
                       double sampleRate, float tempoBpm, float lastNoteHz,
                       const NoteActivityInfo& firstSampleActivity,
                       const NoteActivityInfo& laterSampleActivity, bool inputFinite = false) noexcept;

    float getSmoothedMix() const noexcept { return smoothedMix; }
    bool isAsleep() const noexcept { return asleep; }
    std::int32_t getSilenceCounter() const noexcept { return silenceCounter; }
    const EffectFamilyStates& getFamilyStates() const noexcept { return families; }

    // Seconds of quiet input (and output) after which a slot of this type sleeps.
    static float getTailSeconds (InstrumentEffectType type) noexcept;

    // The mix the smoothing heads for: 0 to 1.
    static float getMixTarget (const EffectSlotParameters& parameters) noexcept
    {
        if (parameters.type == InstrumentEffectType::None)
            return 0.0f;
        // The Parametric EQ runs at full strength whenever it is on; its bands set the amount.
        if (parameters.type == InstrumentEffectType::ParametricEQ)
            return parameters.mix > 0.0f ? 1.0f : 0.0f;
        const float target = parameters.mix * 0.01f;
        return target > 0.0f ? std::min (target, 1.0f) : 0.0f; // NaN reads as off
    }

    // The Delay kernel's time in seconds: synced division or 20 to 1000 ms.
    static double getDelaySeconds (const EffectSlotParameters& parameters, float tempoBpm) noexcept;

    // Cutoff in Hz of the low cut on the Reverb's wet signal: 20 to 600 Hz from letter I.
    static float getReverbLowCutHz (const EffectSlotParameters& parameters) noexcept;

    // The family that serves a type (none outside 1 to 46), and its bit in the masks.
    static EffectFamily getFamily (InstrumentEffectType type) noexcept;
    static int getFamilyBit (InstrumentEffectType type) noexcept { return static_cast<int> (getFamily (type)); }

    // Long-buffer samples a processBlock call zeroes per sample of its block while a reset
    // has left some: a small share of an active block's work, so that falling asleep costs no
    // more than an ordinary block, and enough to clear the longest (the Delay's 6.5 s of stereo
    // memory) in about a fifth of a second at any rate.
    static constexpr int clearSamplesPerSample = 64;

    // Whether a reset has left long buffers of the type's family not yet zeroed (marked ones
    // may be, while the family's kernels run and read them as silence).
    bool hasLongBuffersToZero (InstrumentEffectType type) const noexcept
    {
        return (unclearedMask & (std::uint64_t { 1 } << getFamilyBit (type))) != 0;
    }

private:
    static constexpr float silenceThreshold = 0.00001f;

    static bool isAudible (float left, float right) noexcept
    {
        return std::abs (left) > silenceThreshold || std::abs (right) > silenceThreshold;
    }

    // Both samples finite and at most the threshold in magnitude, from their bits: for
    // non-negative floats the integer order is the float order, and NaN and infinity sort
    // above every finite value. Or-ing the two can only refuse a quiet pair, never pass a loud
    // one, so a rare refusal just takes the long way.
    static std::uint32_t quietPairBits (float left, float right) noexcept
    {
        std::uint32_t leftBits, rightBits;
        std::memcpy (&leftBits, &left, sizeof (float));
        std::memcpy (&rightBits, &right, sizeof (float));
        return (leftBits | rightBits) << 1;
    }

    // The threshold's bits without the sign, shifted as quietPairBits shifts (0x6e4f8b58).
    static constexpr std::uint32_t quietPairLimit = 0x3727c5acu << 1;

    static bool isQuietPair (float left, float right) noexcept
    {
        return quietPairBits (left, right) <= quietPairLimit;
    }

    // Quiet input would pass unchanged and leave every state as it is: asleep with the mix at
    // rest, and the record and rate as when the slot came to rest.
    bool restsOnQuietInput (const EffectSlotParameters& parameters, double sampleRate) const noexcept
    {
        return (parameters.mix == restingMix) & (parameters.type == restingType) & isSameRate (sampleRate);
    }

    // Finite input would pass unchanged: the mix has settled at its target, at or below the
    // silence threshold or on type None, at the same rate.
    bool passesFiniteInput (const EffectSlotParameters& parameters, double sampleRate) const noexcept
    {
        return isSameRate (sampleRate) && mixSettled && getMixTarget (parameters) == settledTarget
               && (smoothedMix <= silenceThreshold || parameters.type == InstrumentEffectType::None);
    }

    // Equal bits are an equal rate; the rare equal rate with other bits (0 and −0) just takes
    // the long way. Cheaper than a floating-point compare on the sleeping path.
    bool isSameRate (double sampleRate) const noexcept
    {
        std::uint64_t rateBits, coefficientRateBits;
        std::memcpy (&rateBits, &sampleRate, sizeof (double));
        std::memcpy (&coefficientRateBits, &coefficientRate, sizeof (double));
        return rateBits == coefficientRateBits;
    }

    static constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();

    // The 20 ms one-pole towards the target. Once a step no longer changes the value, later
    // steps towards the same target at the same coefficient cannot either, so they are
    // skipped: that keeps an idle slot free of a serial float dependency per sample.
    void advanceMix (float target, double sampleRate) noexcept
    {
        if (std::abs (sampleRate - coefficientRate) > 2.220446049250313e-16)
        {
            coefficientRate = sampleRate;
            mixCoefficient = 1.0f - std::exp (-1.0f / static_cast<float> (sampleRate * 0.02));
            mixSettled = false;
        }
        if (mixSettled && target == settledTarget)
            return;
        const float previous = smoothedMix;
        smoothedMix += (target - smoothedMix) * mixCoefficient;
        mixSettled = smoothedMix == previous;
        settledTarget = target;
    }

    struct StereoSample
    {
        float left, right;
    };

    StereoSample processAwake (const EffectSlotParameters& parameters, float left, float right,
                               double sampleRate, float tempoBpm, float lastNoteHz,
                               const NoteActivityInfo& noteActivity) noexcept;
    bool processBlockSamples (const EffectSlotParameters& parameters, float* left, float* right, int numSamples,
                              double sampleRate, float tempoBpm, float lastNoteHz,
                              const NoteActivityInfo& firstSampleActivity,
                              const NoteActivityInfo& laterSampleActivity, bool inputFinite) noexcept;
    void resetFamilies (double sampleRate, std::uint64_t mask) noexcept;
    void clearLongBuffers (std::size_t budget) noexcept;
    void finishClearing (int familyBit) noexcept;
    // Notes the model whose kernel runs, in a family that lists its long buffers by model,
    // so that a sleep zeroes only the buffers of the models that ran.
    void markRecord (int familyBit, int model) noexcept { dirtyRecords[static_cast<std::size_t> (familyBit)] |= 1u << model; }
    // The same for an algorithm word, which outside 0..31 runs no kernel and marks nothing.
    void markAlgorithm (int familyBit, int algorithm) noexcept
    {
        if (algorithm >= 0 && algorithm < 32)
            markRecord (familyBit, algorithm);
    }
    void dispatch (const EffectSlotParameters& parameters, float& left, float& right,
                   double sampleRate, float tempoBpm, float lastNoteHz,
                   const NoteActivityInfo& noteActivity) noexcept;
    bool usesInputOnlySilenceRule (InstrumentEffectType type) const noexcept;

    // Bit n guards the reset of family n; nothing clears a bit, so every prepare resets all.
    std::uint64_t prepareMask = ~std::uint64_t { 0 };
    // Families that ran since their last reset; a sleep resets only these.
    std::uint64_t dirtyMask = ~std::uint64_t { 0 };
    double lastResetRate = 0.0;
    // Per family bit, the models marked since its last reset (0: every record counts as run).
    std::array<std::uint32_t, 64> dirtyRecords {};
    // Families whose long buffers a reset left holding sound, and per family bit the records
    // whose buffers do. A family leaves this mask only when all of them are zero, which
    // happens before any of its kernels runs again.
    std::uint64_t unclearedMask = 0;
    std::array<std::uint32_t, 64> unclearedRecords {};
    // Families of the uncleared mask whose kernels ran since: only their marked buffers are
    // left to zero, behind the marks.
    std::uint64_t ranSinceReset = 0;
    // Where the slice zeroing stands: family bit (0 for none), buffer in the family's list
    // and sample within it.
    struct ClearPosition
    {
        int family = 0;
        int buffer = 0;
        std::size_t sample = 0;
    } clearPosition;

    EffectFamilyStates families;

    float smoothedMix = 0.0f;
    float mixCoefficient = 0.0f;
    double coefficientRate = 0.0;
    std::int32_t silenceCounter = 0;
    bool asleep = false;
    bool mixSettled = false;
    float settledTarget = 0.0f;
    // The record's mix while asleep with the mix at rest, else NaN (never equal): what the
    // quiet test compares against.
    float restingMix = quietNaN;
    InstrumentEffectType restingType = InstrumentEffectType::None;
    // quietPairLimit + 1 from beginBlock while the block's record finds the slot at rest, so
    // quiet input passes the per-sample test; 0, which no input passes, after every long path
    // and every reset.
    std::uint32_t blockQuietLimit = 0;
};

} // namespace zarvo
