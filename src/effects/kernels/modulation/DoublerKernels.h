#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace zarvo
{

// Classic ADT: two slowly wobbling taps spread either side of 8 ms.
struct ClassicDoublerState
{
    std::vector<float> leftRing, rightRing; // sized by prepare only
    std::int32_t leftStaleFrom = 0, rightStaleFrom = 0; // LongBufferVisitor::visitMarked
    std::int32_t writePosition = 0;
    double leftPhase = 0.0, rightPhase = 0.0; // radians
    double sampleRate = 44100.0;
};

// Tape ADT: wow and flutter on two delay lines, a darkening low-pass and soft saturation.
struct TapeDoublerState
{
    double sampleRate = 44100.0;
    double wowPhase = 0.0, flutterPhase = 1.2; // radians
    DelayLine left, right;
    float lowPassLeft = 0.0f, lowPassRight = 0.0f;
    // Derived values, keyed by their inputs.
    double coefficientRate = 0.0;
    CachedLaw tone, saturationNorm;
};

// Detune: a pair of cross-faded sweeping taps per channel, a few cents apart.
struct DetuneDoublerState
{
    double sampleRate = 44100.0;
    double leftTapPhase = 0.0, rightTapPhase = 0.5; // cycles
    double lfoPhase = 0.0; // radians
    std::vector<float> leftRing, rightRing; // sized by prepare only
    std::int32_t leftStaleFrom = 0, rightStaleFrom = 0; // LongBufferVisitor::visitMarked
    std::int32_t leftPosition = 0, rightPosition = 0;
};

// The three Doubler kernels live side by side and are reset together; letter C picks one
// per sample, and the chosen one continues from whatever its state held.
struct DoublerState
{
    ClassicDoublerState classic;
    TapeDoublerState tape;
    DetuneDoublerState detune;
};

// Never allocates: zeroes every ring and line at its current size and sets the start values.
void resetDoublerState (DoublerState& state, double sampleRate) noexcept;
void resetDetuneDoubler (DetuneDoublerState& state, double sampleRate) noexcept;
// Sizes the rings (50 ms, 90 ms + 16 samples, 160 ms) and lines (allocates; prepare path
// only), then resets.
void prepareDoublerState (DoublerState& state, double sampleRate);
// The rings and lines of all three kernels.
void listDoublerLongBuffers (DoublerState& state, LongBufferVisitor& visitor) noexcept;

// Uses the sample rate stored by the reset.
void processClassicDoubler (ClassicDoublerState& state, float& left, float& right, float a, float b, float mix) noexcept;
void processTapeDoubler (TapeDoublerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processDetuneDoubler (DetuneDoublerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

// Two taps half a cycle apart sweep the window at the rate that shifts the pitch by `cents`;
// their raised-cosine weights sum to 1. The current input must already be at `position`; ring
// samples from `heardTo` on read as silence.
float detuneTapPair (DetuneDoublerState& state, const std::vector<float>& ring, int position, double& tapPhase, double cents, double windowMs,
                     std::int32_t heardTo = std::numeric_limits<std::int32_t>::max()) noexcept;

// What the slot engine calls, by letter C.
inline void processDoublerClassicAdt (DoublerState& state, float& left, float& right, float a, float b, float mix) noexcept
{
    processClassicDoubler (state.classic, left, right, a, b, mix);
}

inline void processDoublerTapeAdt (DoublerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    processTapeDoubler (state.tape, left, right, p, mix, sampleRate);
}

inline void processDoublerDetune (DoublerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    processDetuneDoubler (state.detune, left, right, p, mix, sampleRate);
}

} // namespace zarvo
