#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/pitch/GrainPitchShifters.h"

#include <cstdint>
#include <limits>

namespace zarvo
{

// Tones one and two octaves below (and in two models one above) the input, four ways: a
// flip-flop divider, three two-tap shifters, oscillators at the last started note, and a
// zero-crossing period tracker driving sub oscillators.

struct ClassicDividerState
{
    double sampleRate = 44100.0;
    float trackingState = 0.0f, toneState = 0.0f, envelope = 0.0f;
    bool previousSign = false, flipFlop1 = false, flipFlop2 = false;
};

struct PolyphonicOctaverState
{
    OctaveShifterVoice down1; // −12 semitones
    OctaveShifterVoice up1;   // +12
    OctaveShifterVoice down2; // −24
    float toneLeft = 0.0f, toneRight = 0.0f;
    // Tone coefficient for the letter H and rate it was computed from (derived values only).
    float toneLetter = std::numeric_limits<float>::quiet_NaN();
    double toneRate = std::numeric_limits<double>::quiet_NaN();
    float toneFeedback = 0.0f;
};

struct SynthOctaverState
{
    double sampleRate = 44100.0;
    double phaseDown1 = 0.0, phaseDown2 = 0.0, phaseUp1 = 0.0; // radians
    float glidedHz = 0.0f, envelope = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;
};

struct VintageTrackerState
{
    static constexpr std::uint32_t seed = 0x5C21A7D3u;
    static constexpr float startHz = 110.0f;

    double sampleRate = 44100.0;
    float trackingState = 0.0f;
    std::int32_t crossingCounter = 0; // samples since the last counted crossing
    bool previousSign = false;
    float detectedHz = startHz, laggedHz = startHz;
    double phaseDown1 = 0.0, phaseDown2 = 0.0;
    float envelope = 0.0f;
    std::uint32_t random = seed;
    double driftClock = 0.0;
    float smoothedDrift = 0.0f, driftTarget = 0.0f;
    // Coefficients for the letters C and D and the rate they were formed at (derived values
    // only).
    float trackingLetter = std::numeric_limits<float>::quiet_NaN();
    float lagLetter = std::numeric_limits<float>::quiet_NaN();
    double coefficientRate = std::numeric_limits<double>::quiet_NaN();
    float trackingFeedback = 0.0f, lagCoefficient = 0.0f, driftCoefficient = 0.0f, envelopeCoefficient = 0.0f;
};

struct OctaverState
{
    int model = 0; // 0 Classic Divider, 1 Polyphonic, 2 Synth Octaver, 3 Vintage Tracker; written by the engine
    ClassicDividerState classicDivider;
    PolyphonicOctaverState polyphonic;
    SynthOctaverState synthOctaver;
    VintageTrackerState vintageTracker;
};

// Puts every model back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
void resetOctaverState (OctaverState& state, double sampleRate) noexcept;
// Sizes the Polyphonic lines for the rate (allocates; prepare path only), then resets.
void prepareOctaverState (OctaverState& state, double sampleRate);
// The Polyphonic model's lines.
void listOctaverLongBuffers (OctaverState& state, LongBufferVisitor& visitor) noexcept;

// Shape 1 triangle, 2 square, 3 saw, any other sine; phase in radians.
float octaverWave (int shape, double phase) noexcept;

void processClassicDivider (ClassicDividerState& state, float& left, float& right,
                            const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processPolyphonicOctaver (PolyphonicOctaverState& state, float& left, float& right,
                               const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processSynthOctaver (SynthOctaverState& state, float& left, float& right,
                          const EffectSlotParameters& p, float mix, double sampleRate, float lastNoteHz) noexcept;
void processVintageTracker (VintageTrackerState& state, float& left, float& right,
                            const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

// Models 0, 1 and 3, by state.model.
void processOctaver (OctaverState& state, float& left, float& right, const EffectSlotParameters& p,
                     float mix, double sampleRate) noexcept;
// Model 2.
void processSynthOctaver (OctaverState& state, float& left, float& right, const EffectSlotParameters& p,
                          float mix, double sampleRate, float lastNoteHz) noexcept;

} // namespace zarvo
