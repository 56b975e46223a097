#pragma once

#include "processor/voice/EngineParameters.h"

#include <cstdint>

namespace zarvo
{

// Where the voice chain hands a piece to the lanes: every voice of a group runs its own
// control (smoothers, pitch, envelopes, noise, coefficient ramps) and leaves what the sound
// needs per sample in its lane of a plan; the lanes then run the sound of all of them at
// once. Audio thread only.

constexpr int maxVoiceLanes = 8;  // four in the SSE2 and AVX2 widths, eight in AVX-512
constexpr int maxLanePieceSamples = 32;

// One value for each lane, in a row that loads as one vector.
struct alignas (64) LaneRow
{
    double lane[maxVoiceLanes];
};

// The steady filter's form in the lanes: which core, whether the drive and the resonance's
// feedback run, and which output it taps. Each form has its own kernel, in a table indexed
// by index().
struct LaneFilterForm
{
    bool on = false;       // the filter runs at all; the other fields only count where it does
    int slope = 0;         // filterSlope12 or filterSlope24
    bool driven = false;
    bool fedBack = false;  // the resonance is above 0
    int tap = 0;           // the mode's output, 0..3

    static constexpr int numForms = 32;

    // Slope, drive, feedback and tap, in that order of weight.
    constexpr int index() const noexcept { return slope << 4 | (driven ? 8 : 0) | (fedBack ? 4 : 0) | tap; }
    static constexpr LaneFilterForm ofIndex (int i) noexcept
    {
        return { true, (i >> 4) & 1, ((i >> 3) & 1) != 0, ((i >> 2) & 1) != 0, i & 3 };
    }

    constexpr bool operator== (const LaneFilterForm& other) const noexcept
    {
        return on == other.on && slope == other.slope && driven == other.driven && fedBack == other.fedBack && tap == other.tap;
    }
};

// What decides the form a piece's sound takes in the lanes: waves, unison count, which
// parts of the blend, the sub, edge, low cut and filter run. Voices whose pieces have the
// same form share a group; the kernels are chosen by it.
struct VoicePieceShape
{
    bool lanes = false;   // the piece can run in lanes at all; the form only counts where it can
    int osc1Wave = 0;     // 0..wavePulse
    int osc2Wave = 0;
    int unisonIndex = 0;  // 0..maxUnisonIndex
    bool sync = false;
    bool crossMod = false;
    int subMode = 0;      // 0 off, 1 sine, 2 square
    bool edge = false;
    bool highPass = false;
    LaneFilterForm filter;

    int unisonVoices() const noexcept { return 2 * unisonIndex + 1; }

    bool sameForm (const VoicePieceShape& other) const noexcept
    {
        return osc1Wave == other.osc1Wave && osc2Wave == other.osc2Wave && unisonIndex == other.unisonIndex
               && sync == other.sync && crossMod == other.crossMod && subMode == other.subMode && edge == other.edge
               && highPass == other.highPass && filter == other.filter;
    }
};

// A group's piece: each voice's control fills its lane.
struct VoiceLanePlan
{
    // Whether a lane's increment, gain, pan and filter rows hold one value over the piece,
    // given in their first row alone; for the whole group, once every lane is planned (a
    // group with one that moves has the others' first rows copied down).
    bool steadyRows[maxVoiceLanes] {};
    bool allRowsSteady = false;

    // Per sample.
    LaneRow increment[maxLanePieceSamples];    // the oscillators' phase step per sub-sample
    LaneRow noise[maxLanePieceSamples];        // the noise times its level; for a coloured lane the white value
    LaneRow highPass[maxLanePieceSamples];     // the low cut's coefficient
    LaneRow filterLeft[maxLanePieceSamples];   // the filter's tangent coefficients
    LaneRow filterRight[maxLanePieceSamples];
    LaneRow gain[maxLanePieceSamples];         // envelope, click guard, velocity and headroom
    LaneRow panLeft[maxLanePieceSamples];
    LaneRow panRight[maxLanePieceSamples];

    // Per piece.
    LaneRow pulseWidth, sync, crossMod, mix, width;  // as the oscillators' sub-sample context holds them
    LaneRow subLevel, subFactor, edge;
    LaneRow noiseLevel;                        // for the lanes the lanes colour
    int noiseColour[maxVoiceLanes] {};         // 0: the noise rows are final; pink or dark: the lanes colour them
    LaneRow resonance, drive;  // as the filter's request holds them, the resonance clamped
    LaneRow driveGain, driveNormaliser, inputFeedback, damping;
    UnisonSettings unison[maxVoiceLanes];  // all but the time
    int unisonIndex[maxVoiceLanes] {};
    double firstSample[maxVoiceLanes] {};
};

// Makes the voice's route values current for its next piece and tells whether and in which
// form the piece can run in lanes. Changes nothing else: the piece may still be rendered on
// its own (renderVoicePiece) after this.
VoicePieceShape prepareVoicePiece (const EngineParameters& engine, SynthVoice& voice, std::uint32_t routeInputsGeneration) noexcept;

// Runs the control of the voice's piece of numSamples samples, as renderVoicePiece would,
// and fills the voice's lane of the plan; the lanes then render its sound. Only for a piece
// that prepareVoicePiece found able to run in lanes, straight after it.
void planVoicePiece (const EngineParameters& engine, SynthVoice& voice, double firstSample, double sampleRate,
                     std::uint32_t routeInputsGeneration, int numSamples, VoiceLanePlan& plan, int lane) noexcept;

} // namespace zarvo
