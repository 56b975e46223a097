#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace zarvo
{

// One kernel for every Chorus model. The record arrives after the Chorus layout rule of the
// normaliser; letter I (the legacy algorithm) is never read.
struct ChorusState
{
    std::vector<float> leftRing, rightRing; // sized by prepare only
    std::int32_t writePosition = 0;
    std::array<double, 6> voicePhases {}; // radians
    double sampleRate = 44100.0;
    float smoothA = 50.0f, smoothB = 50.0f, smoothC = 50.0f, smoothD = 40.0f, smoothE = 70.0f, smoothF = 50.0f, smoothG = 20.0f;
    CachedLaw smoothing, rate, stereoCos, stereoSin; // derived values, keyed by their inputs
    // Per-voice constants of the current voice count (0: none yet): phase offset 2π i / n,
    // signed rate-spread weight ±(0.7 i / n + 0.3) and delay-spread weight i / n − 0.5.
    int layoutVoices = 0;
    std::array<double, 6> voiceAngle {}, voiceRateWeight {}, voiceSpreadWeight {};
    double voiceRoot = 1.0; // √ of the current voice count
    // The voice count of the last smoothed C, and the crossfade gains of the last mix: both
    // settle with their controls, so the laws run only while those glide.
    float voiceCountLetter = std::numeric_limits<float>::quiet_NaN();
    int voiceCount = 2;
    float blendMix = std::numeric_limits<float>::quiet_NaN(), blendWet = 0.0f, blendDry = 1.0f;
};

// Rings and phases to 0 and the start values the controls glide from; never allocates.
void resetChorus (ChorusState& state) noexcept;
void resetChorusState (ChorusState& state, double sampleRate) noexcept;
// Sizes both rings to 60 ms (allocates; prepare path only), then resets.
void prepareChorusState (ChorusState& state, double sampleRate);
// Both rings.
void listChorusLongBuffers (ChorusState& state, LongBufferVisitor& visitor) noexcept;

// Voices 2 to 6 from the smoothed letter C (ties to even).
int chorusVoiceCount (float smoothedC) noexcept;

void processChorus (ChorusState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

} // namespace zarvo
