#pragma once

#include "parameters/ModulationRoutes.h"
#include "processor/voice/EngineParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace zarvo
{

// One voice's note into one stereo sample: glide, pitch, per-voice route evaluation, the
// sound source, low cut, filter, envelopes, gain and pan. Audio thread only; everything
// runs in double precision on fields of the voice, without allocation or look-up.

// The per-sample view of one voice's per-note sources.
struct VoiceModulationFrame
{
    double pressure = 0.0;
    double slide = 0.0;
    double velocity = 0.0;
    bool released = false;
    double pitchMultiplier = 1.0;
};

// The per-voice evaluation of a slot: from-value to the full value by the largest routed
// per-note source.
inline double voiceRouteValue (const VoiceRouteSlot& slot, double value, const VoiceModulationFrame& frame) noexcept
{
    if (! slot.hasVoiceSource())
        return value;
    double m = 0.0;
    if (slot.pressure && frame.pressure > m)
        m = frame.pressure;
    if (slot.slide && frame.slide > m)
        m = frame.slide;
    if (slot.velocity && frame.velocity > m)
        m = frame.velocity;
    const double from = slot.fromValue;
    return from + (value - from) * m;
}

// A target's value for this voice: the block level raised by the routed per-note sources.
// Whole-number targets round (halves to even) and clamp to their range.
inline double evaluateVoiceTarget (const ModulatedTarget& target, const VoiceModulationFrame& frame) noexcept
{
    double level = target.level;
    if (target.pressure)
        level = std::max (level, frame.pressure);
    if (target.slide)
        level = std::max (level, frame.slide);
    if (target.velocity)
        level = std::max (level, frame.velocity);
    if (target.invert)
        level = 1.0 - level;
    level = std::clamp (level, 0.0, 1.0);
    const double from = target.minimumEnd;
    return from + (static_cast<double> (target.value) - from) * level;
}

int evaluateVoiceChoice (const ModulatedTarget& target, const VoiceModulationFrame& frame, int maximum) noexcept;

// A range slot's value for this voice; 0 when its feature is off.
inline double voiceRouteSlotValue (const VoiceRouteSlot& slot, const VoiceModulationFrame& frame) noexcept
{
    if (slot.hasVoiceSource())
        return voiceRouteValue (slot, slot.baseValue, frame);
    return slot.staticSwitch ? static_cast<double> (slot.baseValue) : 0.0;
}

// Moves the voice's pressure and slide one sample on and returns this sample's per-note
// sources with the vibrato and transpose pitch multiplier; updates the pan.
VoiceModulationFrame buildVoiceModulationFrame (const EngineParameters& engine, SynthVoice& voice, double time) noexcept;

// Renders one output sample of the voice and advances its whole signal state by one sample.
StereoSample renderVoiceSample (const EngineParameters& engine, SynthVoice& voice, double secondsSinceStart,
                                double sampleRate) noexcept;

// Brings the snapshot of what route values are made from up to date with the engine block
// and returns its generation; once per piece, before the voices render it.
std::uint32_t updateRouteInputs (RouteInputSnapshot& snapshot, const EngineParameters& engine) noexcept;

// Every value the chain takes from the engine block's targets and route slots, for the
// frame's per-note source levels.
void evaluateRouteValues (const EngineParameters& engine, const VoiceModulationFrame& frame, VoiceRouteValues& values) noexcept;

// A percentage as a share, limited to 0..1.
inline double percentToUnit (double value) noexcept
{
    return std::clamp (value * 0.01, 0.0, 1.0);
}

// Renders numSamples consecutive samples of the voice into out, sample j at the time
// (firstSample + j) / sampleRate: to the bit what as many renderVoiceSample calls give,
// for an engine block that stays as it is over them, with everything the samples share
// worked out once. Route values made at the same route-input generation (from
// updateRouteInputs) are kept while the voice's per-note sources stand still.
void renderVoicePiece (const EngineParameters& engine, SynthVoice& voice, double firstSample, double sampleRate,
                       std::uint32_t routeInputsGeneration, int numSamples, StereoSample* out) noexcept;

// Puts the voice's signal state at the start of a note; the note fields are already set.
void resetVoiceDsp (SynthVoice& voice) noexcept;

// The smoothed mod wheel (controller 1) and expression (controller 11).
struct ExpressionTracker
{
    float wheelTarget = 0.0f;
    float expressionTarget = 0.0f;
    float wheel = 0.0f;
    float expression = 0.0f;
};

void trackExpressionMessage (ExpressionTracker& tracker, const juce::MidiMessage& message) noexcept;

// One sample of smoothing.
inline void smoothExpression (ExpressionTracker& tracker) noexcept
{
    tracker.wheel += (tracker.wheelTarget - tracker.wheel) * 0.0015f;
    tracker.expression += (tracker.expressionTarget - tracker.expression) * 0.0015f;
}

} // namespace zarvo
