#include "processor/voice/VoiceFilter.h"

#include "dsp/FastTanh.h"
#include "dsp/Inlining.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarvo
{
namespace
{
constexpr double ladderFeedback = 4.15;
constexpr double svfDamping = 1.92;
constexpr double svfFeedback = 1.6;
constexpr double crossfadeSeconds = 0.01;

template <typename T>
inline T selectOutput (int mode, T lowPass, T bandPass, T highPass) noexcept
{
    if (mode <= filterLowPass)
        return lowPass;
    if (mode == filterBandPass)
        return bandPass;
    if (mode == filterHighPass)
        return highPass;
    return lowPass + highPass;
}

// The input saturation: gain n = 1 + 8 q and its normaliser tanh(n); gain 0 means no drive.
struct DriveShape
{
    double gain = 0.0;
    double normaliser = 1.0;
};

inline DriveShape driveShape (double drive) noexcept
{
    const double q = drive * 0.01;
    if (! (q > 0.0))
        return {};
    const double n = 1.0 + 8.0 * std::min (q, 1.0);
    return { n, fastTanh (n) };
}

// Worked out before the state is touched, so that only the state recursion itself stays
// on the sample-to-sample dependency chain.
inline FilterCoreCoefficients coreCoefficients (double g, double r, int slope) noexcept
{
    FilterCoreCoefficients c;
    c.slope = slope;
    c.g = g;
    c.resonance = r;
    if (slope == filterSlope24)
    {
        c.stageGain = g / (1.0 + g);
        c.inputFeedback = ladderFeedback * r;
    }
    else
    {
        c.damping = 2.0 - svfDamping * r;
        c.svfScale = 1.0 / ((c.damping + g) * g + 1.0);
        c.inputFeedback = svfFeedback * r;
    }
    return c;
}

// What one core needs per sample, for one side (double) or both sides at once (DoublePair);
// the damping and the input feedback follow from the resonance alone, which both sides share.
template <typename T>
struct CoreInputs
{
    int slope = filterSlope12;
    T g;
    T stageGain;
    T svfScale;
    double damping = 0.0;
    double inputFeedback = 0.0;
};

inline CoreInputs<double> coreInputs (const FilterCoreCoefficients& c) noexcept
{
    return { c.slope, c.g, c.stageGain, c.svfScale, c.damping, c.inputFeedback };
}

inline CoreInputs<DoublePair> coreInputs (const FilterCoreCoefficients& left, const FilterCoreCoefficients& right) noexcept
{
    return { left.slope, { left.g, right.g }, { left.stageGain, right.stageGain }, { left.svfScale, right.svfScale },
             left.damping, left.inputFeedback };
}

// One sample of a core on its four integrator states; written once for a single side and
// for both sides together, so the stereo pair gives the single side's bits.
template <typename T>
inline T runCore (T x, const CoreInputs<T>& c, const DriveShape& drive, int mode, T& s0, T& s1, T& s2, T& s3) noexcept
{
    if (drive.gain > 0.0)
        x = fastTanhLowLatency (drive.gain * x) / drive.normaliser;

    if (c.slope == filterSlope24)
    {
        const T G = c.stageGain;
        // Without resonance the feedback term is exactly zero; leaving it out takes the
        // saturated state off the input's path, which shortens the per-sample chain.
        const T feedback = fastTanhLowLatency (s3);
        // The input saturates twice; both in one step keeps the chain short.
        const T u = fastTanhOfTanh (c.inputFeedback != 0.0 ? x - c.inputFeedback * feedback : x);

        T v = (u - fastTanhLowLatency (s0)) * G;
        const T y1 = v + s0;
        s0 = y1 + v;

        v = (fastTanhLowLatency (y1) - fastTanhLowLatency (s1)) * G;
        const T y2 = v + s1;
        s1 = y2 + v;

        v = (fastTanhLowLatency (y2) - fastTanhLowLatency (s2)) * G;
        const T y3 = v + s2;
        s2 = y3 + v;

        v = (fastTanhLowLatency (y3) - feedback) * G;
        const T y4 = v + s3;
        s3 = y4 + v;

        return selectOutput (mode, y4, y2 - y4, x - 4.0 * y1 + 6.0 * y2 - 4.0 * y3 + y4);
    }

    s2 = 0.0;
    s3 = 0.0;

    const T g = c.g;
    const T u = fastTanhLowLatency (c.inputFeedback != 0.0 ? x - c.inputFeedback * fastTanhLowLatency (s0) : x);
    const T band = ((u - s1) * g + s0) * c.svfScale;
    s0 = 2.0 * band - s0;
    const T low = band * g + s1;
    s1 = 2.0 * low - s1;
    const T high = u - c.damping * band - low;

    return selectOutput (mode, low, band, high);
}

inline double runCore (double x, const FilterCoreCoefficients& c, const DriveShape& drive, int mode, FilterCoreState& s) noexcept
{
    return runCore (x, coreInputs (c), drive, mode, s.s0, s.s1, s.s2, s.s3);
}

inline CoreInputs<DoublePair> coreInputs (const FilterCorePairCoefficients& c) noexcept
{
    return { c.slope, c.g, c.gain, c.gain, c.damping, c.inputFeedback };
}

// Both sides of a stereo pair of cores for one sample.
template <int slope>
inline DoublePair runPairCores (DoublePair x, const CoreInputs<DoublePair>& inputs, const DriveShape& drive, int mode,
                                FilterCorePairState& state) noexcept
{
    auto c = inputs;
    c.slope = slope;
    return runCore (x, c, drive, mode, state.s0, state.s1, state.s2, state.s3);
}

// One function per slope, kept out of line, so the voice filter's bookkeeping and each
// core get the registers to themselves.
template <int slope>
ZARVO_NO_INLINE
DoublePair runCoresWithSlope (DoublePair x, const CoreInputs<DoublePair>& inputs, const DriveShape& drive, int mode,
                              FilterCorePairState& state) noexcept
{
    return runPairCores<slope> (x, inputs, drive, mode, state);
}

// The steady filter's current cores with their held coefficients and drive, read in place.
template <int slope>
ZARVO_FORCE_INLINE DoublePair steadyCores (DoublePair x, VoiceFilter& filter, int mode) noexcept
{
    const auto& held = filter.currentCores;
    const CoreInputs<DoublePair> inputs { slope, held.g, held.gain, held.gain, held.damping, held.inputFeedback };
    return runPairCores<slope> (x, inputs, DriveShape { filter.driveGain, filter.driveNormaliser }, mode, filter.current);
}

// Any input, including saturator inputs beyond the polynomial's range.
template <int slope>
ZARVO_NO_INLINE
DoublePair runSteadyCores (DoublePair x, VoiceFilter& filter) noexcept
{
    return steadyCores<slope> (x, filter, filter.currentMode);
}

inline bool beyondPolynomial (DoublePair x) noexcept
{
    return fastTanhRare (! fastTanhCovers (x));
}

// Each ladder stage's output is its state plus (tanh(in) - tanh(state)) G, with |tanh| <= 1
// and 0 <= G <= 1 (G = g / (1 + g) for g >= 0; other values take the general form): below
// this bound on every state, every stage's output stays below 4 + 2 = 6, well inside the
// polynomial's range.
constexpr double ladderStatesBound = 4.0;

// Whether both sides of all four pairs lie below `limit` in magnitude (NaN does not).
inline bool allBelow (DoublePair a, DoublePair b, DoublePair c, DoublePair d, double limit) noexcept
{
#if ZARVO_SSE2
    const __m128d signBit = _mm_load_pd (fastTanhPairConstants.signBit);
    const __m128d bound = _mm_set1_pd (limit);
    const auto below = [signBit, bound] (DoublePair x) { return _mm_cmplt_pd (_mm_andnot_pd (signBit, x.v), bound); };
    const __m128d all = _mm_and_pd (_mm_and_pd (below (a), below (b)), _mm_and_pd (below (c), below (d)));
    return ! fastTanhRare (_mm_movemask_pd (all) != 3);
#else
    const auto below = [limit] (DoublePair x) { return std::abs (x.left()) < limit && std::abs (x.right()) < limit; };
    return below (a) && below (b) && below (c) && below (d);
#endif
}

// The saturators of the common path, in the standard encoding or in AVX2's (its 256-bit
// form takes fewer instructions; the cores are bound by their count more than by the
// saturators' latency on the recursion, as measured on the ladder).
struct StandardSaturators
{
    static DoublePair tanh (DoublePair x) noexcept { return fastTanhInRange (x); }
    static DoublePair tanhOfTanh (DoublePair x) noexcept { return fastTanhOfTanhInRange (x); }
    static bool allBelow (DoublePair a, DoublePair b, DoublePair c, DoublePair d, double limit) noexcept
    {
        return zarvo::allBelow (a, b, c, d, limit);
    }
};

#if ZARVO_AVX2
struct Avx2Saturators
{
    ZARVO_AVX2_FUNCTION static DoublePair tanh (DoublePair x) noexcept { return fastTanhInRangeAvx2 (x); }
    ZARVO_AVX2_FUNCTION static DoublePair tanhOfTanh (DoublePair x) noexcept { return fastTanhOfTanhInRangeAvx2 (x); }

    // The same test in the AVX2 function's own encoding: the plain one is not taken inline
    // there, and its call would make the ladder spill its registers around it.
    ZARVO_AVX2_FUNCTION static bool allBelow (DoublePair a, DoublePair b, DoublePair c, DoublePair d, double limit) noexcept
    {
        const __m128d signBit = _mm_load_pd (fastTanhPairConstants.signBit);
        const __m128d bound = _mm_set1_pd (limit);
        const __m128d all = _mm_and_pd (_mm_and_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, a.v), bound),
                                                    _mm_cmplt_pd (_mm_andnot_pd (signBit, b.v), bound)),
                                         _mm_and_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, c.v), bound),
                                                     _mm_cmplt_pd (_mm_andnot_pd (signBit, d.v), bound)));
        return ! fastTanhRare (_mm_movemask_pd (all) != 3);
    }
};
#endif

// The same cores for the common case: every saturator's input is checked before any state
// is written, and one beyond the polynomial's range hands the whole sample to
// runSteadyCores, which gives the same bits. The common path then makes no call and keeps
// everything in registers. The 12 dB core's s2 and s3 stay 0 here: the steady filter
// follows a run of the same core, which zeroed them.
//
// One form for each slope and for whether the input is driven and fed back, so that the form
// in use tests neither per sample (the held drive and resonance choose it).
//
// The output tap is a template argument too (0 to 3, as selectOutput reads the mode): the
// form then neither reads the mode nor tests it per sample.
template <int slope, bool driven, bool fedBack, int tap, typename Saturators>
ZARVO_FORCE_INLINE DoublePair fastSteadyCores (DoublePair in, VoiceFilter& filter) noexcept
{
    const auto& held = filter.currentCores;
    auto& state = filter.current;

    DoublePair x = in;
    if constexpr (driven)
    {
        const DoublePair scaled = filter.driveGain * x;
        if (beyondPolynomial (scaled))
            return runSteadyCores<slope> (in, filter);
        x = Saturators::tanh (scaled) / filter.driveNormaliser;
    }

    if constexpr (slope == filterSlope24)
    {
        const DoublePair s0 = state.s0;
        const DoublePair s1 = state.s1;
        const DoublePair s2 = state.s2;
        const DoublePair s3 = state.s3;
        // States below 4 keep every stage's output below 8 (see ladderStatesBound), so only
        // the states and the input need the range test.
        if (! Saturators::allBelow (s0, s1, s2, s3, ladderStatesBound))
            return runSteadyCores<slope> (in, filter);

        const DoublePair G = held.gain;
        const DoublePair feedback = Saturators::tanh (s3);
        const DoublePair input = fedBack ? x - held.inputFeedback * feedback : x;
        if (beyondPolynomial (input))
            return runSteadyCores<slope> (in, filter);
        const DoublePair u = Saturators::tanhOfTanh (input);

        DoublePair v = (u - Saturators::tanh (s0)) * G;
        const DoublePair y1 = v + s0;
        const DoublePair n0 = y1 + v;

        v = (Saturators::tanh (y1) - Saturators::tanh (s1)) * G;
        const DoublePair y2 = v + s1;
        const DoublePair n1 = y2 + v;

        v = (Saturators::tanh (y2) - Saturators::tanh (s2)) * G;
        const DoublePair y3 = v + s2;
        const DoublePair n2 = y3 + v;

        v = (Saturators::tanh (y3) - feedback) * G;
        const DoublePair y4 = v + s3;
        state.s0 = n0;
        state.s1 = n1;
        state.s2 = n2;
        state.s3 = y4 + v;

        return selectOutput (tap, y4, y2 - y4, x - 4.0 * y1 + 6.0 * y2 - 4.0 * y3 + y4);
    }
    else
    {
        const DoublePair s0 = state.s0;
        const DoublePair s1 = state.s1;
        DoublePair input = x;
        if constexpr (fedBack)
        {
            if (beyondPolynomial (s0))
                return runSteadyCores<slope> (in, filter);
            input = x - held.inputFeedback * Saturators::tanh (s0);
        }
        if (beyondPolynomial (input))
            return runSteadyCores<slope> (in, filter);
        const DoublePair u = Saturators::tanh (input);

        const DoublePair g = held.g;
        const DoublePair band = ((u - s1) * g + s0) * held.gain;
        state.s0 = 2.0 * band - s0;
        const DoublePair low = band * g + s1;
        state.s1 = 2.0 * low - s1;
        const DoublePair high = u - held.damping * band - low;

        return selectOutput (tap, low, band, high);
    }
}

template <int slope, bool driven, bool fedBack, int tap>
ZARVO_NO_INLINE
DoublePair runFastSteadyCores (DoublePair in, VoiceFilter& filter) noexcept
{
    return fastSteadyCores<slope, driven, fedBack, tap, StandardSaturators> (in, filter);
}

inline DoublePair runCores (DoublePair x, const CoreInputs<DoublePair>& inputs, const DriveShape& drive, int mode,
                            FilterCorePairState& state) noexcept
{
    if (inputs.slope == filterSlope24)
        return runCoresWithSlope<filterSlope24> (x, inputs, drive, mode, state);
    return runCoresWithSlope<filterSlope12> (x, inputs, drive, mode, state);
}

// The current cores' coefficients for both sides, made again only when a tangent, the
// resonance or the slope moved; the same values coreCoefficients gives each side.
inline const FilterCorePairCoefficients& heldCoefficients (FilterCorePairCoefficients& held, double gL, double gR, double r,
                                                           int slope) noexcept
{
    if (held.made && held.slope == slope && held.leftG == gL && held.rightG == gR && held.resonance == r)
        return held;

    held.made = true;
    held.slope = slope;
    held.resonance = r;
    held.leftG = gL;
    held.rightG = gR;
    held.g = DoublePair { gL, gR };
    if (slope == filterSlope24)
    {
        held.gain = held.g / (1.0 + held.g);
        held.damping = 0.0;
        held.inputFeedback = ladderFeedback * r;
    }
    else
    {
        held.damping = 2.0 - svfDamping * r;
        held.gain = 1.0 / ((held.damping + held.g) * held.g + 1.0);
        held.inputFeedback = svfFeedback * r;
    }
    return held;
}

inline DriveShape heldDriveShape (VoiceFilter& filter, double drive) noexcept
{
    if (drive != filter.driveFor)
    {
        const auto newShape = driveShape (drive);
        filter.driveFor = drive;
        filter.driveGain = newShape.gain;
        filter.driveNormaliser = newShape.normaliser;
    }
    return { filter.driveGain, filter.driveNormaliser };
}

#if ZARVO_AVX2
// The same cores in the three-operand encoding where the CPU has it: the same operations in
// the same order (no fused multiply-add), so the same bits, with fewer register copies.
// Flattened: every saturator inline, even the ladder's six.
template <int slope, bool driven, bool fedBack, int tap>
ZARVO_AVX2_FUNCTION
ZARVO_NO_INLINE
__attribute__ ((flatten))
DoublePair runFastSteadyCoresAvx2 (DoublePair in, VoiceFilter& filter) noexcept
{
    return fastSteadyCores<slope, driven, fedBack, tap, Avx2Saturators> (in, filter);
}
#endif

// Every steady form, indexed by slope, drive, feedback and output tap, in that order of weight.
template <template <int, bool, bool, int> class Form>
struct SteadyFormTable
{
    template <int... i>
    static constexpr std::array<SteadyFilterCores, sizeof... (i)> make (std::integer_sequence<int, i...>) noexcept
    {
        return { Form<(i >> 4) & 1, ((i >> 3) & 1) != 0, ((i >> 2) & 1) != 0, i & 3>::function... };
    }
};

template <int slope, bool driven, bool fedBack, int tap>
struct StandardSteadyForm
{
    static constexpr SteadyFilterCores function = runFastSteadyCores<slope, driven, fedBack, tap>;
};

constexpr auto steadyForms = SteadyFormTable<StandardSteadyForm>::make (std::make_integer_sequence<int, 32> {});

#if ZARVO_AVX2
template <int slope, bool driven, bool fedBack, int tap>
struct Avx2SteadyForm
{
    static constexpr SteadyFilterCores function = runFastSteadyCoresAvx2<slope, driven, fedBack, tap>;
};

constexpr auto steadyFormsAvx2 = SteadyFormTable<Avx2SteadyForm>::make (std::make_integer_sequence<int, 32> {});
#endif

// The steady cores' form for the held drive and resonance, on the given path.
SteadyFilterCores steadyCoresFor (const VoiceFilter& filter, int slope, [[maybe_unused]] SimdPath path) noexcept
{
    // A ladder stage gain outside 0 to 1 (a coefficient set by hand beyond any cut-off) would
    // void the fast forms' bound on the stage outputs: the general form then runs.
    if (slope == filterSlope24)
    {
        const auto& gain = filter.currentCores.gain;
        if (! (gain.left() >= 0.0 && gain.left() <= 1.0 && gain.right() >= 0.0 && gain.right() <= 1.0))
            return runSteadyCores<filterSlope24>;
    }

    const bool driven = filter.driveGain > 0.0;
    const bool fedBack = filter.currentCores.inputFeedback != 0.0;
    const int tap = std::clamp (filter.currentMode, 0, 3);
    const int form = (slope == filterSlope24 ? 16 : 0) + (driven ? 8 : 0) + (fedBack ? 4 : 0) + tap;
#if ZARVO_AVX2
    if (path == SimdPath::avx2 && avx2Available)
        return steadyFormsAvx2[form];
#endif
    return steadyForms[form];
}

// A mode or slope change, or a crossfade still running: the old setting keeps sounding in
// the previous cores while the new one fades in. Out of line: it is rare.
ZARVO_NO_INLINE
DoublePair processChangingFilter (DoublePair in, VoiceFilter& filter, double r, double drive, int mode, int slope,
                                  double sampleRate) noexcept
{
    if (filter.currentMode == -1)
    {
        filter.currentMode = mode;
        filter.currentSlope = slope;
    }

    if (filter.crossfade >= 1.0 && (mode != filter.currentMode || slope != filter.currentSlope))
    {
        filter.previousMode = filter.currentMode;
        filter.previousSlope = filter.currentSlope;
        filter.previous = filter.current;

        // A new slope is a different circuit: it starts from rest. A new mode is another
        // tap of the same circuit and carries on from its state.
        if (slope != filter.currentSlope)
            filter.current = {};

        filter.crossfade = 0.0;
        filter.currentMode = mode;
        filter.currentSlope = slope;
    }

    const double gL = filter.leftCoefficient;
    const double gR = filter.rightCoefficient;
    const auto shape = heldDriveShape (filter, drive);

    auto out = runCores (in, coreInputs (heldCoefficients (filter.currentCores, gL, gR, r, filter.currentSlope)), shape,
                         filter.currentMode, filter.current);

    if (filter.crossfade < 1.0)
    {
        const auto old = runCores (in, coreInputs (coreCoefficients (gL, r, filter.previousSlope), coreCoefficients (gR, r, filter.previousSlope)),
                                   shape, filter.previousMode, filter.previous);
        out = old + (out - old) * filter.crossfade;
        filter.crossfade = std::min (1.0, filter.crossfade + 1.0 / (crossfadeSeconds * sampleRate));
    }
    return out;
}
} // namespace

SteadyFilterTerms steadyFilterTerms (VoiceFilter& filter, double resonance, double drive, int slope) noexcept
{
    const double r = std::clamp (resonance, 0.0, 1.0);
    const auto shape = heldDriveShape (filter, drive);
    SteadyFilterTerms terms;
    terms.driveGain = shape.gain;
    terms.driveNormaliser = shape.normaliser;
    if (slope == filterSlope24)
    {
        terms.inputFeedback = ladderFeedback * r;
    }
    else
    {
        terms.damping = 2.0 - svfDamping * r;
        terms.inputFeedback = svfFeedback * r;
    }
    return terms;
}

double processFilterCore (double x, double g, double resonance, double drive, int mode, int slope,
                          FilterCoreState& s) noexcept
{
    const double r = std::clamp (resonance, 0.0, 1.0);
    return runCore (x, coreCoefficients (g, r, slope), driveShape (drive), mode, s);
}

void processVoiceFilter (double& left, double& right, VoiceFilter& filter, double resonance, double drive,
                         int mode, int slope, double sampleRate) noexcept
{
    const auto out = processVoiceFilter (DoublePair { left, right }, filter, resonance, drive, mode, slope, sampleRate);
    left = out.left();
    right = out.right();
}

DoublePair processVoiceFilter (DoublePair in, VoiceFilter& filter, double resonance, double drive, int mode, int slope,
                               double sampleRate, SimdPath path) noexcept
{
    const double r = std::clamp (resonance, 0.0, 1.0);
    DoublePair out;
    if (mode != filter.currentMode || slope != filter.currentSlope || filter.crossfade < 1.0 || filter.currentMode == -1)
    {
        out = processChangingFilter (in, filter, r, drive, mode, slope, sampleRate);
    }
    else
    {
        // Steady: one setting, no crossfade.
        heldDriveShape (filter, drive);
        heldCoefficients (filter.currentCores, filter.leftCoefficient, filter.rightCoefficient, r, slope);
        out = steadyCoresFor (filter, slope, path) (in, filter);
    }

    // Settled on what was asked: until the request or a coefficient changes, the held
    // coefficients and drive stand and the next samples go straight to the cores.
    if (filter.crossfade >= 1.0 && filter.currentMode == mode && filter.currentSlope == slope)
    {
        filter.steadyMode = mode;
        filter.steadySlope = slope;
        filter.steadyResonance = resonance;
        filter.steadyDrive = drive;
        filter.steadyCores = steadyCoresFor (filter, slope, path);
    }
    else
    {
        filter.leaveSteady();
    }
    return out;
}

} // namespace zarvo
