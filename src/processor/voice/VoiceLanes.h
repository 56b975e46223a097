#pragma once

#include "dsp/SimdSupport.h"
#include "processor/voice/EngineParameters.h"

#include <cstdint>

namespace zarvo
{

// Renders the next piece of several voices, numSamples samples (at most 32) each from the
// voice's own samplesSinceStart, into outs[i] for voices[i]: to the bit what renderVoicePiece
// gives each of them, and leaving each voice as it would. Voices whose pieces take the same
// form run side by side, four at a time, one voice per vector lane, on the widest path this
// build and CPU run; the others run one by one. Returns how many ran in lanes. Audio thread
// only; no allocation.
int renderVoicePieces (const EngineParameters& engine, SynthVoice* const* voices, int count, double sampleRate,
                        std::uint32_t routeInputsGeneration, int numSamples, StereoSample* const* outs) noexcept;

// The same on a chosen path (the next narrower one where the build or CPU lacks it), so
// tests can hold the paths against each other.
int renderVoicePieces (const EngineParameters& engine, SynthVoice* const* voices, int count, double sampleRate,
                        std::uint32_t routeInputsGeneration, int numSamples, StereoSample* const* outs, SimdPath path) noexcept;

} // namespace zarvo
