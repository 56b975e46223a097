#pragma once

#include "effects/kernels/common/DelayLine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace zarvo
{

// Time-domain pitch shifters: read taps that drift through recent input, cross-faded so the
// jump where a tap wraps is never heard. Every prepare allocates (prepare path only); clear
// and the process/read members are audio-thread safe and never allocate.

// The ratio 2^(s / 12) of the last two shifts asked for: a pure cache (every state holds
// one; resets may leave it), so steady shifts cost no pow per sample.
struct ShiftRatioCache
{
    float shifts[2] { 0.0f, 0.0f };
    double ratios[2] { 1.0, 1.0 };
    int next = 0;

    double ratioFor (float semitones) noexcept;
};

// The two rings of a grain shifter, written in step from the write position a reset leaves
// at 0, each with its mark (LongBufferVisitor::visitMarked). What lies before a mark was
// written since the reset or zeroed, and a write moves both marks past it, so everything from
// the lower mark on reads as silence in both rings.
struct GrainRings
{
    std::vector<float> left, right;
    std::int32_t writePosition = 0;
    std::int32_t leftStaleFrom = 0, rightStaleFrom = 0;

    void setSize (std::size_t length); // allocates: prepare path only
    // Zeroes both rings; the write position goes back to 0.
    void zero() noexcept;
    // Writes the input at the write position (without advancing it).
    void write (float inLeft, float inRight) noexcept;
    void listAsLongBuffers (LongBufferVisitor& visitor, std::uint32_t records) noexcept;
    // Ring samples from here on read as silence.
    std::int32_t heardTo() const noexcept { return std::min (leftStaleFrom, rightStaleFrom); }
};

// Four Hann-weighted grains a quarter cycle apart over a ring of 0.16 s; the caller writes
// the input, adds its voices, then advances.
struct GranularShiftState : GrainRings
{
    double upPhase = 0.0;
    double downPhase = 0.5;
    double sampleRate = 44100.0;
    ShiftRatioCache ratios;

    void prepare (double rate);
    void clear() noexcept;

    void advance() noexcept;

    // Adds 0.5 × the four grains of both channels to the sums and counts the voice; shifts
    // under 0.05 semitones are skipped and not counted.
    void addVoice (float& sumLeft, float& sumRight, int& count, float shiftSemitones,
                   double& phase, double windowMs) noexcept;
    // addVoice for the upper voice on upPhase, then the lower one on downPhase, bit for bit,
    // with each voice's four grains read side by side.
    void addVoicePair (float& sumLeft, float& sumRight, int& count, float upperShift, float lowerShift,
                       double windowMs) noexcept;
};

// Two four-grain voices over shared 0.18 s rings, for the harmony kernels.
struct HarmonyVoiceState : GrainRings
{
    double sampleRate = 44100.0;
    double phase1 = 0.0;
    double phase2 = 0.5;
    ShiftRatioCache ratios;
    // Each voice's stereo placement gains, kept while its angle stays the same.
    float placementAngle[2] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    float placementCos[2] {};
    float placementSin[2] {};

    void prepare (double rate); // sizes the rings, then clears
    void clear() noexcept;

    // The caller has written the current input (write). Shifts under 0.001
    // semitones return the previous input sample.
    void readShifted (float shiftSemitones, double& phase, double windowMs,
                      float& outLeft, float& outRight) noexcept;
    // One of the rings read `delaySamples` before the newest sample (delay 1 is the previous
    // input); the delay is held to 0 .. N − 4.
    float readDelayed (const std::vector<float>& ring, double delaySamples) const noexcept;
};

// One four-grain voice whose right channel may read a little ahead or behind (skew), for
// the correction kernels.
struct CorrectionShifterState : GrainRings
{
    double sampleRate = 44100.0;
    double phase = 0.0;
    ShiftRatioCache ratios;

    void prepare (double rate); // sizes the rings, then clears
    void clear() noexcept;

    // Writes the input, reads, advances. Window letter: 20..120 ms; skew letter 50 reads
    // both channels at the same positions. Shifts under 0.001 semitones pass the input.
    void process (float inLeft, float inRight, float shiftSemitones, float windowLetter,
                  float skewLetter, float& outLeft, float& outRight) noexcept;
};

// Two taps half a cycle apart over 0.5 s delay lines, with a rate factor (wow) and a
// shaped crossfade, plus the tone-filter memories of its kernel.
struct VarispeedShiftState
{
    double sampleRate = 44100.0;
    double upPhase = 0.0;
    double downPhase = 0.5;
    double wowPhase = 0.0;
    // The rate factor worked out ahead for the wow phase and depth the next sample is expected
    // to bring: a pure cache, used only where both match.
    struct WowFactor
    {
        double phase = std::numeric_limits<double>::quiet_NaN();
        double octaves = 0.0;
        double factor = 1.0;
    } wowAhead;
    DelayLine left, right;
    float toneLeft = 0.0f, toneRight = 0.0f;
    ShiftRatioCache ratios;
    // The crossfade weight h^e over the first half of a window cycle (the second half
    // mirrors it) for the exponent it was built for: a pure cache, rebuilt in place only
    // when the exponent changes, so a steady exponent costs no sine or power per sample.
    static constexpr int crossfadeSteps = 1024;
    std::array<float, crossfadeSteps + 2> crossfadeShape {}; // float: the processor lives on callers' stacks
    double crossfadeShapeExponent = std::numeric_limits<double>::quiet_NaN();

    void prepare (double rate); // sizes the lines, then clears
    void clear() noexcept;

    // h^e with h = 0.5 − 0.5 cos 2π phase, phase in [0, 1): linear between the cached
    // points, within 3e-5 of the exact weight.
    double crossfadeWeight (double phase, double exponent) noexcept;
    // The same in two steps, for callers that weigh several phases with one exponent.
    void setCrossfadeExponent (double exponent) noexcept;
    double crossfadeWeightAt (double phase) const noexcept
    {
        double u = phase <= 0.5 ? phase : 1.0 - phase; // h is symmetric about half a cycle
        if (! (u >= 0.0 && u <= 0.5))
            u = 0.0;
        const double x = u * (2.0 * crossfadeSteps);
        const int i = static_cast<int> (x);
        const double f = x - static_cast<double> (i);
        const double a = static_cast<double> (crossfadeShape[static_cast<std::size_t> (i)]);
        const double b = static_cast<double> (crossfadeShape[static_cast<std::size_t> (i + 1)]);
        return a + f * (b - a);
    }

    // The caller has pushed the input into both lines. Shifts under 0.05 semitones are
    // skipped and not counted.
    void addVoice (float shiftSemitones, double& phase, double windowMs, double rateFactor,
                   double rightPhaseOffset, double crossfadeExponent,
                   float& sumLeft, float& sumRight, int& count) noexcept;

    // Both voices of one sample, the upper voice's right taps `skew` of a cycle later and the
    // lower voice's as much earlier: what addVoice gives for the upper voice then the lower
    // one, bit for bit, with the two channels' taps read side by side.
    void addVoicePair (float upperShift, float lowerShift, double windowMs, double rateFactor, double skew,
                       double crossfadeExponent, float& sumLeft, float& sumRight, int& count) noexcept;

    static float readTap (const DelayLine& line, double fraction, double windowSamples) noexcept;
};

// Two-tap voice over 0.35 s lines for the polyphonic octaver: writes before reading, never
// skips.
struct OctaveShifterVoice
{
    double sampleRate = 44100.0;
    double phase = 0.0;
    DelayLine left, right;
    ShiftRatioCache ratios;

    void prepare (double rate); // stores the rate, sizes and clears the lines, phase 0
    void clear() noexcept;

    // Window letter: 35..200 ms.
    void process (float inLeft, float inRight, float shiftSemitones, float windowLetter,
                  float& outLeft, float& outRight) noexcept;

    static float readTap (const DelayLine& line, double fraction, double windowSamples) noexcept;
};

// Several octave voices fed the same input, in one pass: each voice's outputs are what its
// own process() gives, bit for bit, while the window, the write position and the tap
// arithmetic are worked out once. Voices whose lines or rates differ take process().
void processOctaveShifterVoices (OctaveShifterVoice* const* voices, const float* shiftSemitones, int count,
                                 float inLeft, float inRight, float windowLetter,
                                 float* outLeft, float* outRight) noexcept;

// One-pole low-pass as the pitch kernels' tone filter: the corner is held to 20 Hz ..
// 0.45 fs and a = exp(−2π f / fs) in single precision; returns the new state.
float onePoleLowPass (float& state, float input, float cornerHz, double sampleRate) noexcept;
// The same filter split for callers that hold the corner: a = exp(−2π f / fs) for the
// limited corner, then one step with a given a.
float onePoleLowPassFeedback (float cornerHz, double sampleRate) noexcept;
inline float onePoleLowPassWith (float& state, float input, float a) noexcept
{
    state += (1.0f - a) * (input - state);
    return state;
}

// Ring and line lengths for a rate (what the prepares allocate).
int granularRingLength (double rate) noexcept;
int harmonyRingLength (double rate) noexcept; // also the correction rings
int varispeedLineLength (double rate) noexcept;
int octaveShifterLineLength (double rate) noexcept;

} // namespace zarvo
