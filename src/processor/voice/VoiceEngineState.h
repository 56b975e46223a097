#pragma once

#include "parameters/ModulationRoutes.h"
#include "processor/voice/Decimator.h"
#include "processor/voice/EnvelopeGenerator.h"
#include "processor/voice/FilterSettings.h"
#include "processor/voice/NoiseSource.h"
#include "processor/voice/Oscillators.h"
#include "processor/voice/VoiceFilter.h"

#include <array>
#include <cstdint>
#include <limits>

namespace zarvo
{

constexpr int numVoiceSlots = 20;     // 16 playable slots, then 4 tail slots
constexpr int numPlayableVoices = 16;

// A voice's route values for one set of per-note source levels: everything the sample chain
// evaluates from the engine block's targets and route slots. The renderer holds them over
// a piece, during which the engine block does not change, and from piece to piece while
// what they are made from stays the same; they are evaluated again when the voice's
// pressure, slide or velocity moves.
struct VoiceRouteValues
{
    int heldSamples = 0;   // samples the renderer still promises an unchanged engine block
    bool current = false;  // evaluated within the present hold
    // The generation of the engine block's route inputs these were made from, when a
    // voice's piece made them; 0 when made anywhere else, which no piece trusts.
    std::uint32_t routeInputsGeneration = 0;
    double pressure = 0.0;
    double slide = 0.0;
    double velocity = 0.0;

    bool vibratoOn = false;
    bool bendUpOn = false;
    bool bendDownOn = false;
    bool panSpreadOn = false;
    double vibratoDepth = 0.0;
    double bendUpMultiplier = 1.0;
    double bendDownMultiplier = 1.0;
    double panSpread = 0.0;

    OscillatorSettings oscillator;  // all but the frequency, the rate and the noise value
    UnisonSettings unison;          // all but the random word and the time
    double noiseLevel = 0.0;
    int noiseColour = 0;
    double envelopeCurve = 0.0;
    double highPass = 0.0;          // in single precision
    VoiceFilterSettings filter;     // all but the released flag
    double pitchEnvelopeDecay = 0.001;
    double pitchEnvelopeAmount = 0.0;
};

// The renderer's promise that the engine block stays as it is for the voice's next
// `samples` samples, so route values need not be evaluated on every one of them.
inline void holdVoiceRouteValues (VoiceRouteValues& values, int samples) noexcept
{
    values.heldSamples = samples;
    values.current = false;
}

// What the voices' route values are made from in the engine block, as last seen: the
// targets, the route slots and the plain values the slots start from, byte for byte. The
// generation moves on whenever a piece finds the engine block differs in any byte, so
// route values made at the same generation are still what evaluating them again would
// give for the same per-note sources.
struct RouteInputSnapshot
{
    static constexpr int numPlainValues = 10;

    ModulatedTargets targets {};
    VoiceRouteSlots routeSlots {};
    std::array<float, numPlainValues> plainValues {};
    std::uint32_t generation = 0;  // 0: nothing seen yet
};

// One voice slot: the note fields and the signal state of its sound.
struct SynthVoice
{
    int noteNumber = -1;  // -1: the slot never played
    int channel = 1;
    double targetFrequency = 440.0;
    double currentFrequency = 440.0;
    double velocityGain = 1.0;
    double smoothedVelocityGain = 1.0;
    double pressure = 0.0;
    double pressureTarget = 0.0;
    double slide = 0.0;
    double slideTarget = 0.0;
    double noteBend = 0.0;
    double bendTarget = 0.0;
    bool bendLatch = true;
    std::uint32_t randomWord = 1;
    double samplesSinceStart = 0.0;
    double samplesSinceRelease = 0.0;
    bool released = false;
    bool active = false;
    double pan = 0.0;
    double pitchOrderPan = 0.0;

    // Pitch envelope: recomputed every 8 samples, ramped in between.
    double pitchEnvelopeValue = 1.0;
    double pitchEnvelopeStep = 0.0;
    int pitchEnvelopeCountdown = 0;
    bool pitchEnvelopeStarted = false;

    // The glide coefficient with the inputs it was made for; a time of -1 forces a new one.
    double glideCoefficient = 0.0;
    double glideCachedTime = -1.0;
    double glideCachedRate = 0.0;
    bool glideCachedOn = false;

    // The low cut: one-pole high-pass per side with a coefficient ramped over 32 samples.
    double highPassPreviousInLeft = 0.0;
    double highPassPreviousInRight = 0.0;
    double highPassPreviousOutLeft = 0.0;
    double highPassPreviousOutRight = 0.0;
    double highPassCoefficient = 0.0;
    double highPassStep = 0.0;
    int highPassCountdown = 0;
    double highPassTarget = 0.0;       // the coefficient for the value and rate below
    double highPassTargetFor = -1.0;
    double highPassTargetRate = 0.0;

    // The per-sample smoothing coefficients of the velocity gain (8 ms) and the pan
    // (25 ms), kept for the rate they were made for.
    double smoothingRate = 0.0;
    double velocitySmoothing = 0.0;
    double panSmoothing = 0.0;

    VoiceRouteValues routeValues;

    // 2^(note bend / 12) for the bend it was made for (0 gives exactly 1).
    double noteBendFor = 0.0;
    double noteBendMultiplier = 1.0;

    // Signal state of the sound source, the filter and the envelopes.
    OscillatorState oscillators;
    NoiseState noise;  // seeded once with the slot; a note start resets only its colouring
    DecimatorState decimator;
    EnvelopeGenerator ampEnvelope;
    EnvelopeGenerator filterEnvelope;
    VoiceFilter filter;
};

// Per-slot bookkeeping of the voice allocator, and the held-note list of the mono modes.
struct VoiceBookkeeping
{
    struct MonoHeldNote
    {
        int key = 0;
        int channel = 0;
        int velocity = 0;
    };

    static constexpr int maxMonoHeldNotes = 8;

    std::array<std::uint32_t, numVoiceSlots> voiceStartStamp {};
    std::array<float, numVoiceSlots> voiceLevel {};
    std::array<std::int32_t, numVoiceSlots> voiceFadeOut {};
    std::array<std::int32_t, numVoiceSlots> voiceFadeOutLength {};
    std::array<std::int32_t, numVoiceSlots> voiceFadeIn {};
    std::array<std::int32_t, numVoiceSlots> voiceFadeInLength {};
    std::uint32_t noteOnCounter = 0;
    std::uint32_t voiceRandomSeed = 1;
    double lastStartedFrequency = 440.0;
    std::array<MonoHeldNote, maxMonoHeldNotes> monoHeldNotes {};
    int monoHeldCount = 0;

    // What the note activity summary remembers from the previous block.
    std::uint32_t previousNoteOnCounter = 0;
    int previousHeldCount = 0;

    // The engine block's route inputs as the voices' pieces last saw them.
    RouteInputSnapshot routeInputs;

    // The voices' level-follower coefficient and the rate it was made for (NaN, which
    // equals no rate, before the first).
    double levelFollowRate = std::numeric_limits<double>::quiet_NaN();
    float levelFollow = 0.0f;

    // No slot has a note age, a level or a fade; the note counter starts again.
    void resetTables() noexcept
    {
        voiceStartStamp.fill (0);
        voiceLevel.fill (0.0f);
        voiceFadeOut.fill (-1);
        voiceFadeOutLength.fill (-1);
        voiceFadeIn.fill (-1);
        voiceFadeInLength.fill (-1);
        noteOnCounter = 0;
        previousNoteOnCounter = 0;
        previousHeldCount = 0;
    }
};

// The copy of the expression parameters last applied to the MPE zone layout. Its values
// before the first application are the parameters' layout defaults.
struct AppliedExpressionSettings
{
    int expressionMode = 1;
    int pitchBendRange = 2;
    int mpePitchBendRange = 48;
    int lowerMembers = 15;
    int upperMembers = 15;
    int slideController = 74;
    int slideMode = 1;
    double slideRange = 100.0;
    double tuneLock = 0.0;
    bool applied = false;  // the first block applies the parameters' values
};

} // namespace zarvo
