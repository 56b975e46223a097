#pragma once

// Small operations shared by the modulation, spatial, drive, lo-fi and creative kernels:
// control laws, LFO phases and shapes, modulated delay reads, the Hilbert transformer and
// the noise generator. Everything here is audio-thread safe and allocation free.

#include "dsp/MathConstants.h"
#include "effects/catalogue/EffectMath.h"
#include "effects/catalogue/EffectSlotParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace zarvo
{


// A letter read as 0..1: clamped to 0..100 first (NaN reads as 0), then × 0.01 in single
// precision, which some laws depend on bit for bit.
inline float letterFraction (float letter) noexcept
{
    return clampPercent (letter) * 0.01f;
}

// Phase wraps: "once" subtracts a single cycle when the phase passes 2π (enough for any
// sensible rate), "fully" brings any value back into [0, 2π).
inline void wrapPhaseOnce (double& phase) noexcept
{
    if (phase > MathConstants<double>::twoPi)
        phase -= MathConstants<double>::twoPi;
}

inline void wrapPhaseFully (double& phase) noexcept
{
    if (! std::isfinite (phase)) // would never leave the loops below
        phase = 0.0;
    while (phase >= MathConstants<double>::twoPi)
        phase -= MathConstants<double>::twoPi;
    while (phase < 0.0)
        phase += MathConstants<double>::twoPi;
}

// Keeps only the fractional part of a phase counted in cycles.
inline double wrapCycles (double phase) noexcept
{
    return phase - std::floor (phase);
}

// One-pole coefficients, single precision as the kernels' laws are stated:
// time constant form k = 1 − exp(−1 / (τ × fs)), cutoff form a = 1 − exp(−2π fc / fs).
inline float timeConstantCoefficient (float seconds, double sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (seconds * static_cast<float> (sampleRate)));
}

inline float cutoffCoefficient (float hz, double sampleRate) noexcept
{
    return 1.0f - std::exp (-MathConstants<float>::twoPi * hz / static_cast<float> (sampleRate));
}

// A value derived from one input by an expensive law (pow, exp), recomputed only when the
// input changes. Starts empty, so the first call always computes.
struct CachedLaw
{
    template <typename Law>
    double get (double x, Law&& law) noexcept
    {
        if (! (x == input))
        {
            input = x;
            value = law (x);
        }
        return value;
    }

    double input = std::numeric_limits<double>::quiet_NaN();
    double value = 0.0;
};

// The pieces of sinCosRadians below: the reduction to a quarter turn and the two series.
// sinRadians and cosRadians use them alone, summing only the series the quadrant needs, so
// each equals sinCosRadians bit for bit at about half its cost. Slowly turning phases stay in
// one quadrant for many samples, so the choice of series is a well-predicted branch.
struct QuarterTurnReduction
{
    double r, z;
    int quadrant; // 0..3
};

inline QuarterTurnReduction reduceQuarterTurns (double x) noexcept
{
    const double shift = 6755399441055744.0;
    const double quadrant = (x * 0.6366197723675814 + shift) - shift;
    const double r = (x - quadrant * 1.5707963267341256) - quadrant * 6.077100506506192e-11;
    return { r, r * r, static_cast<int> (static_cast<long long> (quadrant) & 3) };
}

inline double quarterTurnSine (double r, double z) noexcept
{
    double ps = -1.0 / 1307674368000.0;
    ps = ps * z + 1.0 / 6227020800.0;
    ps = ps * z - 1.0 / 39916800.0;
    ps = ps * z + 1.0 / 362880.0;
    ps = ps * z - 1.0 / 5040.0;
    ps = ps * z + 1.0 / 120.0;
    ps = ps * z - 1.0 / 6.0;
    return r + r * z * ps;
}

inline double quarterTurnCosine (double z) noexcept
{
    double pc = 1.0 / 20922789888000.0;
    pc = pc * z - 1.0 / 87178291200.0;
    pc = pc * z + 1.0 / 479001600.0;
    pc = pc * z - 1.0 / 3628800.0;
    pc = pc * z + 1.0 / 40320.0;
    pc = pc * z - 1.0 / 720.0;
    pc = pc * z + 1.0 / 24.0;
    return (1.0 - 0.5 * z) + z * z * pc;
}

// Sine and cosine of one angle for LFOs that need many of them per sample: the angle is
// brought to within ±π/4 of a multiple of π/2 (π/2 split in two parts, so the reduction is
// exact to far below an ulp for the angles LFOs use) and both series are summed to the term
// that falls below double precision there. Within an ulp or two of std::sin and std::cos;
// angles beyond ±1e9 or not finite take the library's path.
inline void sinCosRadians (double x, double& sine, double& cosine) noexcept
{
    if (! (std::abs (x) < 1.0e9))
    {
        sine = std::sin (x);
        cosine = std::cos (x);
        return;
    }
    const auto q = reduceQuarterTurns (x);
    const double s = quarterTurnSine (q.r, q.z);
    const double c = quarterTurnCosine (q.z);
    switch (q.quadrant)
    {
        case 0:  sine = s;  cosine = c;  break;
        case 1:  sine = c;  cosine = -s; break;
        case 2:  sine = -s; cosine = -c; break;
        default: sine = -c; cosine = s;  break;
    }
}

inline double sinRadians (double x) noexcept
{
    if (! (std::abs (x) < 1.0e9))
        return std::sin (x);
    const auto t = reduceQuarterTurns (x);
    const double v = (t.quadrant & 1) != 0 ? quarterTurnCosine (t.z) : quarterTurnSine (t.r, t.z);
    return (t.quadrant & 2) != 0 ? -v : v;
}

inline double cosRadians (double x) noexcept
{
    if (! (std::abs (x) < 1.0e9))
        return std::cos (x);
    const auto t = reduceQuarterTurns (x);
    const double v = (t.quadrant & 1) != 0 ? quarterTurnSine (t.r, t.z) : quarterTurnCosine (t.z);
    return ((t.quadrant + 1) & 2) != 0 ? -v : v;
}

// Smoothed copies of a kernel's letters, listed as pairs of the state's field and the
// record's letter: glide moves each one one-pole step of k towards its letter (a sample's
// worth of smoothing), adopt sets each to its letter outright.
template <typename State, std::size_t N>
struct GlidingLetters
{
    std::array<std::pair<float State::*, float EffectSlotParameters::*>, N> pairs;

    void glide (State& state, const EffectSlotParameters& p, float k) const noexcept
    {
        for (const auto& [smoothed, letter] : pairs)
            state.*smoothed += k * (p.*letter - state.*smoothed);
    }

    void adopt (State& state, const EffectSlotParameters& p) const noexcept
    {
        for (const auto& [smoothed, letter] : pairs)
            state.*smoothed = p.*letter;
    }
};

// The LFO rate of a tempo-syncable kernel. Synced, the rate letter picks a division by
// rounding halves away from zero (not the ties-to-even rule of the division knobs, which
// it disagrees with at 15, 25, 45, 65 and 85); free, lowHz × (highHz / lowHz)^rate.
double syncableRateHz (float ratePercent, bool synced, float tempoBpm, double lowHz, double highHz) noexcept;

// syncableRateHz as a kernel runs it per sample: the free law through the kernel's cache, so
// its pow runs only when the rate letter moves.
inline double cachedSyncableRateHz (CachedLaw& freeRate, float ratePercent, bool synced, float tempoBpm, double lowHz,
                                    double highHz) noexcept
{
    if (synced)
        return syncableRateHz (ratePercent, true, tempoBpm, lowHz, highHz);
    return freeRate.get (static_cast<double> (ratePercent), [lowHz, highHz] (double a)
                         { return syncableRateHz (static_cast<float> (a), false, 0.0f, lowHz, highHz); });
}

// Division index 1..11 that a synced rate letter selects.
int syncableRateDivisionIndex (float ratePercent) noexcept;

// LFO shape sets; the phase is in radians, the index is clamped into each set's range.
int vibratoShapeIndex (float percent) noexcept;
float vibratoShape (int index, double phase) noexcept;
float tremoloShape (int index, double phase) noexcept;
float pannerShape (int index, double phase) noexcept;
float phaseModShape (int index, double phase) noexcept;
// Carrier in cycles; an index above 2 gives silence.
float ringCarrierWave (int index, double cycles) noexcept;

// The ring indices of a four-point read whose base is `whole` samples behind `position`: the
// base is wrapped once, its neighbours then step across the ends one at a time.
struct RingCubicIndices
{
    int base, newer, older, oldest;
};

inline RingCubicIndices ringCubicIndices (int length, int position, int whole) noexcept
{
    int j = position - whole;
    while (j < 0)
        j += length;
    while (j >= length)
        j -= length;
    const int olderIndex = j == 0 ? length - 1 : j - 1;
    return { j, j + 1 == length ? 0 : j + 1, olderIndex, olderIndex == 0 ? length - 1 : olderIndex - 1 };
}

// Four-point Catmull-Rom read of a ring `d` samples behind `position` (0 ≤ d ≤ length − 3,
// not checked): buffer[position − i] and buffer[position − i − 1] are interpolated, their
// neighbours complete the four. T is the precision the caller's law asks for.
// Ring samples from `heardTo` on are stale history and read as silence (a marked buffer, see
// LongBufferVisitor::visitMarked).
template <typename T>
T readRingCubic (const float* buffer, int length, int position, T d, int heardTo = std::numeric_limits<int>::max()) noexcept
{
    const T whole = std::trunc (d);
    const T f = d - whole;

    const auto at = ringCubicIndices (length, position, static_cast<int> (whole));
    const auto sample = [buffer, heardTo, stale = heardTo < length] (int index) noexcept
    {
        return static_cast<T> (stale && index >= heardTo ? 0.0f : buffer[index]);
    };
    const auto p0 = sample (at.base);
    const auto newer = sample (at.newer);
    const auto p1 = sample (at.older);
    const auto p2 = sample (at.oldest);

    const T a3 = T (1.5) * p0 - T (0.5) * newer - T (1.5) * p1 + T (0.5) * p2;
    const T a2 = newer - T (2.5) * p0 + T (2) * p1 - T (0.5) * p2;
    const T a1 = T (0.5) * p1 - T (0.5) * newer;
    return ((a3 * f + a2) * f + a1) * f + p0;
}

// Four-point Catmull-Rom read of a modulation ring before the current input is written at
// `position`: returns the input of `ms` milliseconds ago. The delay is held to
// 1 .. length − 3 samples; a read under one sample would wrap onto the oldest sample.
inline double readModTapMs (const float* buffer, int length, int position, double ms, double sampleRate,
                            int heardTo = std::numeric_limits<int>::max()) noexcept
{
    if (length <= 0)
        return 0.0;

    double d = ms * 0.001 * sampleRate;
    if (d > static_cast<double> (length - 3))
        d = static_cast<double> (length - 3);
    if (! (d >= 1.0))
        d = 1.0;

    return readRingCubic (buffer, length, position, d, heardTo);
}

// Advances the write position shared by the rings of one kernel.
inline void advanceRingPosition (std::int32_t& position, std::int32_t length) noexcept
{
    if (++position >= length)
        position = 0;
}

// 31-tap windowed FIR Hilbert transformer: the quadrature output lags the in-phase output
// (the input delayed by 15 samples) by 90 degrees; its gain falls off below about 2 kHz
// at 44.1 kHz, so low frequencies are shifted incompletely.
class FirHilbertTransformer
{
public:
    static constexpr int numTaps = 31;
    static constexpr int centreTap = 15;

    struct Output
    {
        float inPhase;
        float quadrature;
    };

    FirHilbertTransformer() noexcept;

    Output process (float x) noexcept;
    // Zeroes the history; the taps stay.
    void clear() noexcept;
    // Shifts the phase of every frequency by `angle` radians.
    float phaseRotate (float x, double angle) noexcept;

    const std::array<float, numTaps>& getTaps() const noexcept { return taps; }

private:
    std::array<float, numTaps> history {};
    std::array<float, numTaps> taps {};
    std::int32_t index = 0;
};

// Single-sideband shift of an (in-phase, quadrature) pair; a positive shift moves the
// spectrum up. Uses the phase before advancing it, then wraps it into [0, 2π).
float shiftQuadrature (float inPhase, float quadrature, double& phase, double shiftHz, double sampleRate) noexcept;

// Noise generator step. A non-zero seed never reaches 0.
inline std::uint32_t xorshift32 (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The generator's new state as 0..1.
inline float xorshiftUnit (std::uint32_t& state) noexcept
{
    return static_cast<float> (static_cast<double> (xorshift32 (state)) / 4294967295.0);
}

} // namespace zarvo
