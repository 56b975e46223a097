#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/drive/ShaperBlocks.h"

#include <array>
#include <limits>

namespace zarvo
{

// One trapezoidal state-variable section; the integrators are kept in double so very low
// cutoffs at high rates do not drift.
struct MorphingSvfSection
{
    double ic1 = 0.0;
    double ic2 = 0.0;
};

// Coefficients of the per-sample laws that depend only on the rate or on one letter, kept
// with the inputs they were computed from; a miss recomputes them the same way, so the
// output never depends on what the cache holds.
struct FilterCoefficientCache
{
    double rate = std::numeric_limits<double>::quiet_NaN();
    float slow = 0.0f, modeGlide = 0.0f; // 20 ms and 15 ms glides
    float envelopeLetterI = std::numeric_limits<float>::quiet_NaN(), envelopeScale = 0.0f;
    float attackLetter = std::numeric_limits<float>::quiet_NaN(), attack = 0.0f;
    float releaseLetter = std::numeric_limits<float>::quiet_NaN(), release = 0.0f;
    double followerRate = std::numeric_limits<double>::quiet_NaN();
};

struct StateVariableFilterState
{
    std::array<MorphingSvfSection, 4> sections {}; // left 1, right 1, left 2, right 2
    float cutoff = 70.0f;
    float resonance = 25.0f;
    float mode = 0.0f;
    float envelope = 0.0f;
    double sampleRate = 44100.0;
    OversampledShaperStage driveFrame; // four-times drive: two one-poles per channel, previous inputs
    FilterCoefficientCache cache;
};

// Ladder and OTA share one layout: four poles per channel.
struct PoleFilterState
{
    double sampleRate = 44100.0;
    std::array<float, 4> left {};
    std::array<float, 4> right {};
    // The OTA's saturated poles from the end of its last sample (left/right pairs of poles
    // 4, 1, 2, 3) and the pole values they belong to: the next sample starts from the same
    // tanh values unless the poles were changed in between.
    std::array<float, 8> poleTanh {}, poleTanhOf {};
    float cutoff = 70.0f;
    float resonance = 25.0f;
    float mode = 0.0f;
    float envelope = 0.0f;
    FilterCoefficientCache cache;
};

// Per channel: pole 1, pole 2, pole 1 again, pole 2 as the feedback tap, pole 3, pole 4,
// pole 3 again, pole 4 as the second feedback tap.
struct SallenKeyFilterState
{
    double sampleRate = 44100.0;
    std::array<float, 8> left {};
    std::array<float, 8> right {};
    float cutoff = 70.0f;
    float resonance = 25.0f;
    float mode = 0.0f;
    float envelope = 0.0f;
    FilterCoefficientCache cache;
};

// The band filter's coefficients for one centre, resonance and rate (shared by both channels).
struct WahBandCoefficients
{
    double k = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
};

// Values of the wah laws kept with the inputs they were computed from (NaN: none yet); a
// miss recomputes them the same way, so the output never depends on what the cache holds.
struct WahLawCache
{
    double rate = std::numeric_limits<double>::quiet_NaN();
    float smooth12 = 0.0f, smooth18 = 0.0f, smooth20 = 0.0f; // glide coefficients for the rate
    float centreFrom[2] { std::numeric_limits<float>::quiet_NaN(), 0.0f }; // pedal or base inputs
    float centre = 0.0f;                                                     // their law's value
    float bandCentre = std::numeric_limits<float>::quiet_NaN(), bandResonance = 0.0f;
    double bandRate = 0.0;
    WahBandCoefficients band;
    float levelLetter = std::numeric_limits<float>::quiet_NaN(), levelScale = 0.0f; // Auto Wah F
    float attackTime = std::numeric_limits<float>::quiet_NaN(), attack = 0.0f;
    float releaseTime = std::numeric_limits<float>::quiet_NaN(), release = 0.0f;
    double timeRate = std::numeric_limits<double>::quiet_NaN();
};

struct WahFilterState
{
    double sampleRate = 44100.0;
    MorphingSvfSection left, right;
    float position = 50.0f;
    float resonance = 58.0f;
    float range = 55.0f;
    float character = 55.0f;
    WahLawCache cache;
};

struct AutoWahFilterState
{
    double sampleRate = 44100.0;
    MorphingSvfSection left, right;
    float envelope = 0.0f;
    float base = 38.0f;
    float resonance = 62.0f;
    float sweepRange = 55.0f;
    float character = 58.0f;
    WahLawCache cache;
};

struct WahBandOutput
{
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
};

struct FilterState
{
    int model = 0; // 0..5, written by the engine
    StateVariableFilterState stateVariable;
    PoleFilterState ladder;
    PoleFilterState ota;
    SallenKeyFilterState sallenKey;
    WahFilterState wah;
    AutoWahFilterState autoWah;

    void reset (double sampleRate) noexcept;
};

using FilterEffectState = FilterState;

// 20 Hz · 1000^(p/100), held to 20 Hz .. 0.49 fs.
float filterCutoffHz (float cutoffPercent, double sampleRate) noexcept;
// Mode 0 low-pass, 1 band-pass, 2 high-pass, blended linearly in between.
float morphFilterModes (float lp, float bp, float hp, float mode) noexcept;
// Peak follower on the dry pair; returns the envelope held to 0..1 (the stored one is not).
float followFilterEnvelope (float& envelope, float left, float right, const EffectSlotParameters& p,
                            double sampleRate) noexcept;
float modulatedCutoffPercent (float basePercent, float envelope, float amountPercent) noexcept;
float applyFilterDrive (float x, float drivePercent) noexcept;
// The OTA's saturation: tanh to within an ulp of the correctly rounded value (mostly exact),
// on a short dependency chain.
float otaTanh (float x) noexcept;
float tickMorphingSvf (MorphingSvfSection& section, float x, double a1, double a2, double a3, double k,
                       float mode) noexcept;

// Band filter of the wah models: centre held to 20 Hz .. max(0.45 fs, 40 Hz), Q 0.7 .. 8.
WahBandOutput tickWahBandFilter (MorphingSvfSection& section, float x, float centreHz, float resonancePercent,
                                 double sampleRate) noexcept;
// Voicing after the band filter: character blends towards a brighter, louder band; a soft
// saturation normalised so a full-scale band stays near full scale.
float voiceWah (float low, float band, float resonancePercent, float characterPercent) noexcept;
// Pedal centre: exponential sweep from 420..280 Hz up to 1.8..3.2 kHz as range rises.
float wahCentreHz (float positionPercent, float rangePercent) noexcept;
// Envelope-swept centre: base 260 Hz .. 1.8 kHz moved up (E ≥ 50) or down by up to 3.25
// octaves, held to 180 Hz .. min(4.2 kHz, 0.4 fs).
float autoWahCentreHz (float basePercent, float sweepRangePercent, float envelope, float directionPercent,
                       double sampleRate) noexcept;

void processStateVariableFilter (StateVariableFilterState&, float& left, float& right, const EffectSlotParameters&,
                                  float mix, double sampleRate) noexcept;
void processLadderFilter (PoleFilterState&, float& left, float& right, const EffectSlotParameters&, float mix,
                          double sampleRate) noexcept;
void processOtaFilter (PoleFilterState&, float& left, float& right, const EffectSlotParameters&, float mix,
                       double sampleRate) noexcept;
void processSallenKeyFilter (SallenKeyFilterState&, float& left, float& right, const EffectSlotParameters&,
                             float mix, double sampleRate) noexcept;
void processWah (WahFilterState&, float& left, float& right, const EffectSlotParameters&, float mix,
                 double sampleRate) noexcept;
void processAutoWah (AutoWahFilterState&, float& left, float& right, const EffectSlotParameters&, float mix,
                     double sampleRate) noexcept;

// Puts the state back to its start values in place; never allocates (the sleep path calls it).
inline void resetFilterState (FilterState& state, double sampleRate) noexcept { state.reset (sampleRate); }
// Nothing to size: the state is all fixed arrays.
inline void prepareFilterState (FilterState& state, double sampleRate) { resetFilterState (state, sampleRate); }

// Runs the kernel of state.model.
void processFilter (FilterState&, float& left, float& right, const EffectSlotParameters&, float mix,
                    double sampleRate) noexcept;

} // namespace zarvo
