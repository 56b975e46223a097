#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace zarvo
{

// The lo-fi family: ten algorithms shared by the types "Bitcrusher", "Sample Rate
// Reduction", "Codec / Digital Degradation", "Noise / Media" and "Dropout / Damage".
// No control is smoothed, so a change acts on the next sample; every random source is a
// seeded xorshift32 generator that each reset restores, so noise and glitches repeat
// exactly after every sleep.

// Algorithm 1, "Sample & Hold".
struct SampleHoldState
{
    double sampleRate = 44100.0;
    float heldLeft = 0.0f, heldRight = 0.0f;
    std::int32_t countdownLeft = 0, countdownRight = 0;
    std::uint32_t generatorLeft = 0x24931a5bu, generatorRight = 0xb07e39c1u;
    float preFilterLeft = 0.0f, preFilterRight = 0.0f;
    float postFilterLeft = 0.0f, postFilterRight = 0.0f;
};

// Algorithm 2, "Clocked Resampler".
struct ClockedResamplerState
{
    double sampleRate = 44100.0;
    float preFilterLeft = 0.0f, preFilterRight = 0.0f;
    float currentLeft = 0.0f, currentRight = 0.0f;
    float previousLeft = 0.0f, previousRight = 0.0f;
    double phaseLeft = 0.0;
    double phaseRight = 0.37; // the right clock ticks apart from the left from the start
    double driftPhase = 0.0;
    float driftValue = 0.0f, driftTarget = 0.0f;
    std::uint32_t generator = 0x9152b7c3u;
};

// Algorithm 3, "Companded Codec".
struct CompandedCodecState
{
    double sampleRate = 44100.0;
    float bandLimitLeft = 0.0f, bandLimitRight = 0.0f;
    std::uint32_t generatorLeft = 0x82c13571u, generatorRight = 0x51b942ddu;

    // The control laws, recomputed only when a letter or the rate changes (the key starts
    // as NaN, so the first call computes).
    struct Laws
    {
        float keyB = std::numeric_limits<float>::quiet_NaN(), keyC = 0.0f, keyD = 0.0f, keyE = 0.0f, keyF = 0.0f;
        double keyRate = 0.0;
        float mu = 1.0f, logMu = 0.0f, drive = 1.0f, band = 0.0f, noise = 0.0f, gain = 1.0f;
    } laws;
};

struct CompanderQuantiser
{
    std::int32_t bits = 16;
    float mu = 1.0f;
    float drive = 1.0f;
};

// One channel of algorithm 4, "ADPCM-style Codec".
struct AdpcmChannel
{
    float estimate = 0.0f;
    float previousInput = 0.0f;
    float step = 0.02f;
};

struct AdpcmCodecState
{
    double sampleRate = 44100.0;
    AdpcmChannel left, right;
    float toneLeft = 0.0f, toneRight = 0.0f;
};

// Algorithm 5, "Low-Bitrate Codec".
struct LowBitrateCodecState
{
    double sampleRate = 44100.0;
    float lowBandLeft = 0.0f, lowBandRight = 0.0f;
    float smearLeft = 0.0f, smearRight = 0.0f;
    std::int32_t frameCountdown = 0; // the first sample after a reset opens a frame
    float frameScale = 0.25f;
};

// Algorithm 6, "Tape Noise".
struct TapeNoiseState
{
    double sampleRate = 44100.0;
    std::uint32_t generator1 = 0x7ac31e45u, generator2 = 0x3d612bc9u, generator3 = 0xc8129a73u;
    float noiseLowPassLeft = 0.0f, noiseLowPassRight = 0.0f;
    float hissLeft = 0.0f, hissRight = 0.0f;
    float rumble = 0.0f;
    double humPhase = 0.0;      // radians
    double movementPhase = 0.0; // radians
    float follower = 0.0f;
};

// Algorithm 7, "Vinyl / Crackle".
struct VinylCrackleState
{
    double sampleRate = 44100.0;
    std::uint32_t generatorLeft = 0x5da8c31fu, generatorRight = 0xe14572b9u;
    std::uint32_t popGenerator = 0x293c7a51u, rumbleGenerator = 0x81de36a7u;
    float rumble = 0.0f;
    float ageLeft = 0.0f, ageRight = 0.0f;
    float crackleLeft = 0.0f, crackleRight = 0.0f;
    float pop = 0.0f;
};

// Algorithm 8, "Tape Dropout".
struct TapeDropoutState
{
    double sampleRate = 44100.0;
    std::uint32_t generator = 0x314f7b29u;
    float dullingLeft = 0.0f, dullingRight = 0.0f;
    std::int32_t remaining = 0;
    std::int32_t length = 1;
    float depth = 0.0f;
    float dulling = 0.0f;
    float smoothedGain = 1.0f;
};

// Algorithm 9, "Glitch Hold": replays short captured segments of the input.
struct GlitchHoldState
{
    double sampleRate = 44100.0;
    std::vector<float> captureLeft, captureRight; // sized by prepareGlitchHoldState only
    // Each capture's mark: from here on it reads as silence (LongBufferVisitor::visitMarked).
    std::int32_t leftStaleFrom = 0, rightStaleFrom = 0;
    std::int32_t writePosition = 0;
    bool active = false;
    std::int32_t segmentStart = 0, segmentLength = 1, segmentPosition = 0;
    std::int32_t remaining = 0;
    std::int32_t clockCountdown = 1; // a clocked start fires on the first sample
    std::uint32_t generator = 0x6e2d1ac7u;
};

// Capture length for a rate: 0.6 s, at least 512 samples.
int glitchCaptureLength (double sampleRate) noexcept;
// Sizes both capture buffers for the rate (allocates; prepare path only), then resets.
void prepareGlitchHoldState (GlitchHoldState& state, double sampleRate);
// Zeroes the capture buffers in place at their prepared size and restores the start values;
// never allocates, so the sleep path may call it at any rate.
void resetGlitchHoldState (GlitchHoldState& state, double sampleRate) noexcept;

// One slot's lo-fi state: the algorithm word the engine writes from getLoFiAlgorithm and
// the nine algorithm states side by side, so switching Device continues the chosen
// algorithm from wherever it stopped.
struct LoFiFamilyState
{
    double sampleRate = 44100.0;
    int algorithm = 0;
    SampleHoldState sampleHold;
    ClockedResamplerState clockedResampler;
    CompandedCodecState compandedCodec;
    AdpcmCodecState adpcmCodec;
    LowBitrateCodecState lowBitrateCodec;
    TapeNoiseState tapeNoise;
    VinylCrackleState vinylCrackle;
    TapeDropoutState tapeDropout;
    GlitchHoldState glitchHold;

    // Sizes the Glitch Hold buffers (allocates; prepare path only), then resets.
    void prepare (double rate);
    // Start values and seeds; never allocates.
    void reset (double rate) noexcept;
    // Runs the algorithm in `algorithm` on one stereo sample in place; a word outside 0..9
    // leaves the sample unchanged.
    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

// The engine's name for the family state.
using LoFiState = LoFiFamilyState;

inline void resetLoFiState (LoFiState& state, double sampleRate) noexcept { state.reset (sampleRate); }
inline void prepareLoFiState (LoFiState& state, double sampleRate) { state.prepare (sampleRate); }
// The Glitch Hold capture, under its algorithm (9): no other algorithm writes it.
inline void listLoFiLongBuffers (LoFiState& state, LongBufferVisitor& visitor) noexcept
{
    constexpr std::uint32_t glitchHold = 1u << 9;
    visitor.visitMarked (glitchHold, state.glitchHold.captureLeft, state.glitchHold.leftStaleFrom);
    visitor.visitMarked (glitchHold, state.glitchHold.captureRight, state.glitchHold.rightStaleFrom);
}
inline void processLoFi (LoFiState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    state.processSample (left, right, p, mix, sampleRate);
}

// The algorithms, each on its own state; algorithm 0 keeps none.
void processDigitalCrusher (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept;
void processSampleAndHold (SampleHoldState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processClockedResampler (ClockedResamplerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processCompandedCodec (CompandedCodecState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processAdpcmCodec (AdpcmCodecState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processLowBitrateCodec (LowBitrateCodecState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processTapeNoise (TapeNoiseState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processVinylCrackle (VinylCrackleState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processTapeDropout (TapeDropoutState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processGlitchHold (GlitchHoldState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

// μ-law compression, a coarse quantiser and the matching expansion; the drive is not
// divided out, so a driven input comes back louder.
float companderQuantise (float x, const CompanderQuantiser& settings) noexcept;
// One sample of the adaptive-step predictive coder; adaptation, predictor and
// preEmphasis are 0..1.
float adpcmCodeSample (float x, AdpcmChannel& channel, int bits, float adaptation, float predictor, float preEmphasis) noexcept;
// Quantises x on a grid scaled to ±scale; anything beyond ±scale clips.
float quantiseScaled (float scale, float x, int bits) noexcept;
// Bit depths and frame length the codecs read from their letters.
int compandedCodecBits (const EffectSlotParameters& p) noexcept;
int adpcmCodecBits (const EffectSlotParameters& p) noexcept;
struct LowBitrateDepths
{
    int low, high;
};
LowBitrateDepths lowBitrateDepths (const EffectSlotParameters& p) noexcept;
int lowBitrateFrameLength (const EffectSlotParameters& p) noexcept;
// Starts a "Glitch Hold" repeat at the current write position.
void startGlitchSegment (GlitchHoldState& state, const EffectSlotParameters& p, double sampleRate) noexcept;

} // namespace zarvo
