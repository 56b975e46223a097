#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"

namespace zarvo
{

// The five Noise Gate models. Each stores the rate it is handed on every call; output is
// x × gain × trim × m + x × (1 − m) per channel.

struct ClassicGateState
{
    bool open = false;
    int holdCounter = 0;
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float gain = 0.0f;

    void reset (double rate) noexcept { *this = {}; sampleRate = rate; }
    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct DownwardExpanderState
{
    double sampleRate = 44100.0;
    float detector = 0.0f;
    float gain = 1.0f;

    void reset (double rate) noexcept { *this = {}; sampleRate = rate; }
    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct HysteresisGateState
{
    double sampleRate = 44100.0;
    float detector = 0.0f;
    float gain = 0.0f;
    bool open = false;
    int holdCounter = 0;

    void reset (double rate) noexcept { *this = {}; sampleRate = rate; }
    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct FrequencyConsciousGateState
{
    double sampleRate = 44100.0;
    float lowCut = 0.0f;
    float band = 0.0f;
    float envelope = 0.0f;
    float gain = 0.0f;
    bool open = false;
    int holdCounter = 0;

    void reset (double rate) noexcept { *this = {}; sampleRate = rate; }
    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct TransientGateState
{
    double sampleRate = 44100.0;
    float fast = 0.0f;
    float slow = 0.0f;
    float gain = 0.0f;
    bool open = false;
    int holdCounter = 0;

    void reset (double rate) noexcept { *this = {}; sampleRate = rate; }
    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct NoiseGateFamilyState
{
    double sampleRate = 44100.0;
    int model = 0; // 0..4, written by the engine
    ClassicGateState classic;
    DownwardExpanderState expander;
    HysteresisGateState hysteresis;
    FrequencyConsciousGateState frequencyConscious;
    TransientGateState transient;

    void reset (double rate) noexcept;
};

using NoiseGateState = NoiseGateFamilyState;

// Sleep and non-finite recovery; never allocates.
inline void resetNoiseGateState (NoiseGateState& state, double sampleRate) noexcept { state.reset (sampleRate); }
// No memory to size, so preparing is resetting.
inline void prepareNoiseGateState (NoiseGateState& state, double sampleRate) { state.reset (sampleRate); }

// Runs the kernel of state.model; a model above 4 runs the Transient Gate.
void processNoiseGate (NoiseGateState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept;

} // namespace zarvo
