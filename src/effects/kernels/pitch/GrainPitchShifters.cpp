#include "effects/kernels/pitch/GrainPitchShifters.h"

#include "dsp/MathConstants.h"
#include "dsp/SimdSupport.h"
#include "effects/catalogue/EffectMath.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{

double frac (double x) noexcept { return x - std::floor (x); }

// frac of a value that is nearly always within a cycle of [0, 1) (a phase plus a step): there
// x − floor(x) is x + 0, x − 1 or x + 1, which is what this returns without the floor.
double fracNearUnit (double x) noexcept
{
    if (x >= 0.0)
    {
        if (x < 1.0)
            return x + 0.0; // −0 becomes +0 as x − floor(x) makes it
        if (x < 2.0)
            return x - 1.0;
    }
    else if (x >= -1.0)
    {
        return x + 1.0;
    }
    return frac (x);
}

// Indices stay within a couple of ring lengths of the ring, so a few steps wrap them.
int wrapIndex (int index, int n) noexcept
{
    while (index < 0)
        index += n;
    while (index >= n)
        index -= n;
    return index;
}

#if ZARVO_SSE2
// The shifters' Catmull-Rom read of two channels side by side in double, left in the low
// lane, rounded to float as the scalar reads return it: the same operations per lane, so the
// same bits.
inline __m128d cubicSamplesPair (__m128d ym, __m128d y0, __m128d y1, __m128d y2, __m128d f) noexcept
{
    const __m128d half = _mm_set1_pd (0.5);
    const __m128d c3 = _mm_add_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (_mm_set1_pd (1.5), y0), _mm_mul_pd (half, ym)),
                                               _mm_mul_pd (_mm_set1_pd (1.5), y1)),
                                   _mm_mul_pd (half, y2));
    const __m128d c2 = _mm_sub_pd (_mm_add_pd (_mm_sub_pd (ym, _mm_mul_pd (_mm_set1_pd (2.5), y0)),
                                               _mm_mul_pd (_mm_set1_pd (2.0), y1)),
                                   _mm_mul_pd (half, y2));
    const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, ym));
    const __m128d y = _mm_add_pd (y0, _mm_mul_pd (f, _mm_add_pd (c1, _mm_mul_pd (f, _mm_add_pd (c2, _mm_mul_pd (f, c3))))));
    return _mm_cvtps_pd (_mm_cvtpd_ps (y));
}
#endif

// The four ring positions and the fraction of a Catmull-Rom read `position` samples before
// the newest sample (the anchor).
struct RingTap
{
    std::size_t newer, at, older, oldest;
    float fraction;

    RingTap (std::size_t length, std::int32_t anchor, double position) noexcept
    {
        const int n = static_cast<int> (length);
        const int whole = static_cast<int> (position);
        fraction = static_cast<float> (position - whole);
        int i0 = anchor - whole;
        if (i0 < 0 || i0 >= n) // grain reads need one step; other delays may need more
            i0 = wrapIndex (i0, n);
        const int im = i0 + 1 == n ? 0 : i0 + 1;
        const int i1 = i0 == 0 ? n - 1 : i0 - 1;
        const int i2 = i1 == 0 ? n - 1 : i1 - 1;
        newer = static_cast<std::size_t> (im);
        at = static_cast<std::size_t> (i0);
        older = static_cast<std::size_t> (i1);
        oldest = static_cast<std::size_t> (i2);
    }

    // Single precision like the rings themselves: a voice makes sixteen of these per channel.
    // Ring samples from `heardTo` on read as silence.
    float read (const std::vector<float>& ring, std::int32_t heardTo) const noexcept
    {
        if (heardTo < static_cast<std::int32_t> (ring.size()))
            return readValues (heardSample (ring, heardTo, static_cast<std::int32_t> (at)),
                               heardSample (ring, heardTo, static_cast<std::int32_t> (newer)),
                               heardSample (ring, heardTo, static_cast<std::int32_t> (older)),
                               heardSample (ring, heardTo, static_cast<std::int32_t> (oldest)));
        return readValues (ring[at], ring[newer], ring[older], ring[oldest]);
    }

    float readValues (float y0, float ym, float y1, float y2) const noexcept
    {
        const float f = fraction;
        return y0 + f * (0.5f * (y1 - ym)
                         + f * ((ym - 2.5f * y0 + 2.0f * y1 - 0.5f * y2)
                                + f * (1.5f * y0 - 0.5f * ym - 1.5f * y1 + 0.5f * y2)));
    }
};

// Four Hann grains a quarter cycle apart sum to 2, hence the 0.5. The grains' weights come
// from one sine/cosine pair: cos 2π(p + k/4) is ∓sin or −cos of 2πp. The right ring reads
// `rightOffset` of a cycle away from the left grain, with the left grain's weight.
void readFourGrains (const GrainRings& rings, double& phase, double windowSamples, double ratio,
                     double rightOffset, float& outLeft, float& outRight) noexcept
{
    const auto& left = rings.left;
    const auto& right = rings.right;
    const auto anchor = rings.writePosition;
    const auto heardTo = rings.heardTo();
    phase = frac (phase + (1.0 - ratio) / windowSamples);
    // One reduction and two short series instead of two library calls; the weights are rounded
    // to float, where the last-ulp differences of the double sine and cosine vanish.
    double s, c;
    sinCosRadians (MathConstants<double>::twoPi * phase, s, c);
    const float weights[4] { static_cast<float> (0.5 - 0.5 * c), static_cast<float> (0.5 + 0.5 * s),
                             static_cast<float> (0.5 + 0.5 * c), static_cast<float> (0.5 - 0.5 * s) };

    float sumLeft = 0.0f, sumRight = 0.0f;
    for (int g = 0; g < 4; ++g)
    {
        double p = phase + 0.25 * g; // phase is in [0, 1): one step is frac
        if (p >= 1.0)
            p -= 1.0;
        const RingTap tap (left.size(), anchor, p * windowSamples);
        sumLeft += weights[g] * tap.read (left, heardTo);
        if (rightOffset == 0.0)
            sumRight += weights[g] * tap.read (right, heardTo);
        else
            sumRight += weights[g] * RingTap (right.size(), anchor, frac (p + rightOffset) * windowSamples).read (right, heardTo);
    }
    outLeft = 0.5f * sumLeft;
    outRight = 0.5f * sumRight;
}

double cappedWindow (double windowMs, double rate, std::size_t ringLength) noexcept
{
    return std::min (windowMs * rate * 0.001, static_cast<double> (ringLength) - 4.0);
}

void advanceRing (std::int32_t& position, std::size_t length) noexcept
{
    if (++position >= static_cast<std::int32_t> (length))
        position = 0;
}

// Double-precision Catmull-Rom read of a delay line at the window position
// P = frac(q) × (W − 4) + 2, delay 1 being the newest sample. P is held to 1 .. N − 4 (as the
// line's own read does), so the neighbours wrap with one step and no division. The left and
// right lines of a shifter are pushed together, so one tap serves both.
struct LineTap
{
    int at = 0, newer = 0, older = 0, oldest = 0;
    double fraction = 0.0;
    bool valid = false;

    LineTap() = default;

    LineTap (const DelayLine& line, double q, double windowSamples) noexcept
    {
        const int n = static_cast<int> (line.samples.size());
        if (n >= 5) // unprepared lines read silence
            place (n, line.writePosition, frac (q), windowSamples - 4.0);
    }

    // For a position already brought into [0, 1] by wrapCycle: the same indices and fraction
    // as the q constructor, bit for bit, without its floor.
    static LineTap fromWrapped (const DelayLine& line, double wrapped, double windowSamples) noexcept
    {
        LineTap tap;
        const int n = static_cast<int> (line.samples.size());
        // A step into [−1, 0) can round up to exactly 1, which frac takes to 0.
        if (n >= 5)
            tap.place (n, line.writePosition, wrapped < 1.0 ? wrapped : wrapped - 1.0, windowSamples - 4.0);
        return tap;
    }

    // For a cycle position already in [0, 1) on lines of length n ≥ 5 whose next write is at
    // `writePosition`; span is the window less the four samples the read needs.
    static LineTap inCycle (int n, int writePosition, double cycle, double span) noexcept
    {
        LineTap tap;
        tap.place (n, writePosition, cycle, span);
        return tap;
    }

    float read (const DelayLine& line) const noexcept
    {
        if (! valid)
            return 0.0f;
        if (holdsStaleHistory (line.samples, line.staleFrom))
            return readValues (line.heard (at), line.heard (newer), line.heard (older), line.heard (oldest));
        return readSamples (line.samples.data());
    }

    float readSamples (const float* x) const noexcept { return readValues (x[at], x[newer], x[older], x[oldest]); }

    float readValues (double y0, double ym, double y1, double y2) const noexcept
    {
        const double f = fraction;
        return static_cast<float> (y0 + f * (0.5 * (y1 - ym)
                                             + f * ((ym - 2.5 * y0 + 2.0 * y1 - 0.5 * y2)
                                                    + f * (1.5 * y0 - 0.5 * ym - 1.5 * y1 + 0.5 * y2))));
    }

#if ZARVO_SSE2
    __m128d readPair (const DelayLine& leftLine, const DelayLine& rightLine) const noexcept
    {
        if (holdsStaleHistory (leftLine.samples, leftLine.staleFrom) || holdsStaleHistory (rightLine.samples, rightLine.staleFrom))
            return _mm_set_pd (read (rightLine), read (leftLine));
        return valid ? readPairSamples (leftLine.samples.data(), rightLine.samples.data()) : _mm_setzero_pd();
    }

    // readSamples() of two lines in step at once, left in the low lane: the same operations
    // per lane, so the same bits.
    __m128d readPairSamples (const float* l, const float* r) const noexcept
    {
        const __m128d y0 = _mm_set_pd (r[at], l[at]), ym = _mm_set_pd (r[newer], l[newer]);
        const __m128d y1 = _mm_set_pd (r[older], l[older]), y2 = _mm_set_pd (r[oldest], l[oldest]);
        return cubicSamplesPair (ym, y0, y1, y2, _mm_set1_pd (fraction));
    }
#endif

private:
    void place (int n, int writePosition, double cycle, double span) noexcept
    {
        valid = true;
        double position = cycle * span + 2.0;
        if (position > static_cast<double> (n - 4))
            position = static_cast<double> (n - 4);
        else if (! (position >= 1.0))
            position = 1.0;

        const int whole = static_cast<int> (position);
        fraction = position - whole;
        at = writePosition - whole;
        if (at < 0)
            at += n;
        newer = at + 1 == n ? 0 : at + 1;
        older = at == 0 ? n - 1 : at - 1;
        oldest = older == 0 ? n - 1 : older - 1;
    }
};

bool linesInStep (const DelayLine& a, const DelayLine& b) noexcept
{
    return a.samples.size() == b.samples.size() && a.writePosition == b.writePosition;
}

#if ZARVO_SSE2
// A line's four samples around `at` as [oldest, older, at, newer]: one load where they lie
// side by side (all but the three positions next to the line's ends) before the line's mark,
// else one by one with the neighbours stepping across the ends as LineTap's do and samples
// from the mark on heard as silence.
inline __m128 tapSamples (const float* x, int at, int n, int heardTo) noexcept
{
    if (at >= 2 && at + 1 < n && at + 1 < heardTo)
        return _mm_loadu_ps (x + at - 2);
    const auto heard = [x, heardTo] (int i) noexcept { return i < heardTo ? x[i] : 0.0f; };
    const int older = at == 0 ? n - 1 : at - 1;
    return _mm_set_ps (heard (at + 1 == n ? 0 : at + 1), heard (at), heard (older), heard (older == 0 ? n - 1 : older - 1));
}

// Two taps placed as LineTap places them, side by side: the lanes of `cycles` (each in
// [0, 1] as wrapCycle leaves it) become the base positions of a tap on the left line and one
// on the right line of lines of length n ≥ 5 in step, and their fractions.
struct TapPair
{
    int atLeft, atRight;
    __m128d fraction;
};

inline TapPair placeTapPair (__m128d cycles, __m128d span, __m128d top, __m128i length, __m128i writePosition) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    // A step into [−1, 0) can round up to exactly 1, which the tap reads as 0.
    cycles = _mm_sub_pd (cycles, _mm_and_pd (_mm_cmpge_pd (cycles, one), one));
    __m128d position = _mm_add_pd (_mm_mul_pd (cycles, span), _mm_set1_pd (2.0));
    const __m128d beyond = _mm_cmpgt_pd (position, top);
    position = _mm_or_pd (_mm_and_pd (beyond, top), _mm_andnot_pd (beyond, position));
    const __m128d inside = _mm_cmpge_pd (position, one); // NaN falls to 1
    position = _mm_or_pd (_mm_and_pd (inside, position), _mm_andnot_pd (inside, one));

    const __m128i whole = _mm_cvttpd_epi32 (position);
    __m128i at = _mm_sub_epi32 (writePosition, whole);
    at = _mm_add_epi32 (at, _mm_and_si128 (_mm_cmplt_epi32 (at, _mm_setzero_si128()), length));
    return { _mm_cvtsi128_si32 (at), _mm_cvtsi128_si32 (_mm_shuffle_epi32 (at, 1)),
             _mm_sub_pd (position, _mm_cvtepi32_pd (whole)) };
}

// LineTap::readSamples() of both taps of a pair at once, the left line's in the low lane: the
// same operations per lane, so the same bits, each rounded to float as readSamples() returns it.
inline __m128d readTapPair (const DelayLine& leftLine, const DelayLine& rightLine, const TapPair& tap, int n) noexcept
{
    const __m128 ql = tapSamples (leftLine.samples.data(), tap.atLeft, n, leftLine.staleFrom);
    const __m128 qr = tapSamples (rightLine.samples.data(), tap.atRight, n, rightLine.staleFrom);
    const __m128 low = _mm_unpacklo_ps (ql, qr), high = _mm_unpackhi_ps (ql, qr);
    const __m128d y2 = _mm_cvtps_pd (low), y1 = _mm_cvtps_pd (_mm_movehl_ps (low, low));
    const __m128d y0 = _mm_cvtps_pd (high), ym = _mm_cvtps_pd (_mm_movehl_ps (high, high));
    return cubicSamplesPair (ym, y0, y1, y2, tap.fraction);
}

// readFourGrains for lines of one length n whose right grains read where the left ones do,
// with the four grains side by side in the lanes of one register per channel: the same
// operations per grain and the grains summed in the same order, so the same bits. Returns
// false, leaving everything as it was, where a grain's position would need more than one
// wrap (only a phase far outside its cycle gets there); the caller then takes readFourGrains.
bool readFourGrainsSideBySide (const GrainRings& rings, double& phase, double windowSamples, double ratio,
                               float& outLeft, float& outRight) noexcept
{
    const int n = static_cast<int> (rings.left.size());
    const auto anchor = rings.writePosition;
    const auto heardTo = rings.heardTo();
    const double newPhase = fracNearUnit (phase + (1.0 - ratio) / windowSamples);
    double s, c;
    sinCosRadians (MathConstants<double>::twoPi * newPhase, s, c);
    const __m128 weights = _mm_set_ps (static_cast<float> (0.5 - 0.5 * s), static_cast<float> (0.5 + 0.5 * c),
                                       static_cast<float> (0.5 + 0.5 * s), static_cast<float> (0.5 - 0.5 * c));

    // Grain g sits a quarter cycle per g on, wrapped by one step as the phase is in [0, 1).
    const __m128d one = _mm_set1_pd (1.0), w = _mm_set1_pd (windowSamples), p = _mm_set1_pd (newPhase);
    __m128d early = _mm_add_pd (p, _mm_set_pd (0.25, 0.0)), late = _mm_add_pd (p, _mm_set_pd (0.75, 0.5));
    early = _mm_sub_pd (early, _mm_and_pd (_mm_cmpge_pd (early, one), one));
    late = _mm_sub_pd (late, _mm_and_pd (_mm_cmpge_pd (late, one), one));
    const __m128d earlyPosition = _mm_mul_pd (early, w), latePosition = _mm_mul_pd (late, w);
    const __m128i earlyWhole = _mm_cvttpd_epi32 (earlyPosition), lateWhole = _mm_cvttpd_epi32 (latePosition);
    const __m128 fraction = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (earlyPosition, _mm_cvtepi32_pd (earlyWhole))),
                                           _mm_cvtpd_ps (_mm_sub_pd (latePosition, _mm_cvtepi32_pd (lateWhole))));
    __m128i at = _mm_sub_epi32 (_mm_set1_epi32 (anchor), _mm_unpacklo_epi64 (earlyWhole, lateWhole));
    at = _mm_add_epi32 (at, _mm_and_si128 (_mm_cmplt_epi32 (at, _mm_setzero_si128()), _mm_set1_epi32 (n)));
    const __m128i outside = _mm_or_si128 (_mm_cmplt_epi32 (at, _mm_setzero_si128()), _mm_cmpgt_epi32 (at, _mm_set1_epi32 (n - 1)));
    if (_mm_movemask_epi8 (outside) != 0)
        return false;
    alignas (16) std::int32_t base[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (base), at);
    phase = newPhase;

    // Catmull-Rom of the four grains of one ring, single precision as RingTap::read.
    const auto readGrains = [&] (const float* ring)
    {
        __m128 y2 = tapSamples (ring, base[0], n, heardTo), y1 = tapSamples (ring, base[1], n, heardTo);
        __m128 y0 = tapSamples (ring, base[2], n, heardTo), ym = tapSamples (ring, base[3], n, heardTo);
        _MM_TRANSPOSE4_PS (y2, y1, y0, ym); // now one register per neighbour, one lane per grain
        const __m128 f = fraction, half = _mm_set1_ps (0.5f);
        const __m128 c3 = _mm_add_ps (_mm_sub_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (1.5f), y0), _mm_mul_ps (half, ym)),
                                                  _mm_mul_ps (_mm_set1_ps (1.5f), y1)),
                                      _mm_mul_ps (half, y2));
        const __m128 c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (ym, _mm_mul_ps (_mm_set1_ps (2.5f), y0)),
                                                  _mm_mul_ps (_mm_set1_ps (2.0f), y1)),
                                      _mm_mul_ps (half, y2));
        const __m128 c1 = _mm_mul_ps (half, _mm_sub_ps (y1, ym));
        return _mm_mul_ps (weights, _mm_add_ps (y0, _mm_mul_ps (f, _mm_add_ps (c1, _mm_mul_ps (f, _mm_add_ps (c2, _mm_mul_ps (f, c3)))))));
    };
    const __m128 l = readGrains (rings.left.data()), r = readGrains (rings.right.data());
    // Grain by grain into both sums at once: lanes 0 and 1 carry left and right.
    const __m128 first = _mm_unpacklo_ps (l, r), second = _mm_unpackhi_ps (l, r);
    __m128 sum = _mm_add_ps (_mm_setzero_ps(), first);
    sum = _mm_add_ps (sum, _mm_movehl_ps (first, first));
    sum = _mm_add_ps (sum, second);
    sum = _mm_add_ps (sum, _mm_movehl_ps (second, second));
    sum = _mm_mul_ps (_mm_set1_ps (0.5f), sum);
    outLeft = _mm_cvtss_f32 (sum);
    outRight = _mm_cvtss_f32 (_mm_shuffle_ps (sum, sum, 1));
    return true;
}
#endif

} // namespace

double ShiftRatioCache::ratioFor (float semitones) noexcept
{
    if (semitones == shifts[0])
        return ratios[0];
    if (semitones == shifts[1])
        return ratios[1];
    const int slot = next;
    next = 1 - next;
    shifts[slot] = semitones;
    ratios[slot] = std::pow (2.0, static_cast<double> (semitones) / 12.0);
    return ratios[slot];
}

int granularRingLength (double rate) noexcept { return std::max (1, static_cast<int> (0.16 * rate)); }
int harmonyRingLength (double rate) noexcept { return std::max (1, static_cast<int> (0.18 * rate)); }
int varispeedLineLength (double rate) noexcept { return std::max (256, 16 + static_cast<int> (0.5 * rate)); }
int octaveShifterLineLength (double rate) noexcept { return std::max (256, 16 + static_cast<int> (0.35 * rate)); }

//==============================================================================
void GrainRings::setSize (std::size_t length)
{
    left.assign (length, 0.0f);
    right.assign (length, 0.0f);
    zero();
}

void GrainRings::zero() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    writePosition = 0;
    leftStaleFrom = static_cast<std::int32_t> (left.size());
    rightStaleFrom = static_cast<std::int32_t> (right.size());
}

void GrainRings::write (float inLeft, float inRight) noexcept
{
    if (left.empty())
        return;
    writeMarked (left, leftStaleFrom, writePosition, inLeft);
    writeMarked (right, rightStaleFrom, writePosition, inRight);
}

void GrainRings::listAsLongBuffers (LongBufferVisitor& visitor, std::uint32_t records) noexcept
{
    visitor.visitMarked (records, left, leftStaleFrom);
    visitor.visitMarked (records, right, rightStaleFrom);
}

//==============================================================================
void GranularShiftState::prepare (double rate)
{
    sampleRate = rate;
    setSize (static_cast<std::size_t> (granularRingLength (rate)));
    clear();
}

void GranularShiftState::clear() noexcept
{
    zero();
    upPhase = 0.0;
    downPhase = 0.5;
}

void GranularShiftState::advance() noexcept { advanceRing (writePosition, left.size()); }

void GranularShiftState::addVoicePair (float& sumLeft, float& sumRight, int& count, float upperShift,
                                       float lowerShift, double windowMs) noexcept
{
#if ZARVO_SSE2
    const double w = cappedWindow (windowMs, sampleRate, left.size());
    const float shifts[2] { upperShift, lowerShift };
    double* const phases[2] { &upPhase, &downPhase };
    for (int v = 0; v < 2; ++v)
    {
        if (! (std::abs (shifts[v]) >= 0.05f) || ! (w > 4.0))
            continue;
        float voiceLeft = 0.0f, voiceRight = 0.0f;
        const double ratio = ratios.ratioFor (shifts[v]);
        if (! readFourGrainsSideBySide (*this, *phases[v], w, ratio, voiceLeft, voiceRight))
            readFourGrains (*this, *phases[v], w, ratio, 0.0, voiceLeft, voiceRight);
        sumLeft += voiceLeft;
        sumRight += voiceRight;
        ++count;
    }
#else
    addVoice (sumLeft, sumRight, count, upperShift, upPhase, windowMs);
    addVoice (sumLeft, sumRight, count, lowerShift, downPhase, windowMs);
#endif
}

void GranularShiftState::addVoice (float& sumLeft, float& sumRight, int& count, float shiftSemitones,
                                   double& phase, double windowMs) noexcept
{
    if (! (std::abs (shiftSemitones) >= 0.05f))
        return;
    const double w = cappedWindow (windowMs, sampleRate, left.size());
    if (! (w > 4.0))
        return;

    float voiceLeft = 0.0f, voiceRight = 0.0f;
    readFourGrains (*this, phase, w, ratios.ratioFor (shiftSemitones), 0.0, voiceLeft, voiceRight);
    sumLeft += voiceLeft;
    sumRight += voiceRight;
    ++count;
}

//==============================================================================
void HarmonyVoiceState::prepare (double rate)
{
    sampleRate = rate;
    setSize (static_cast<std::size_t> (harmonyRingLength (rate)));
    clear();
}

void HarmonyVoiceState::clear() noexcept
{
    zero();
    phase1 = 0.0;
    phase2 = 0.5;
}

void HarmonyVoiceState::readShifted (float shiftSemitones, double& phase, double windowMs,
                                     float& outLeft, float& outRight) noexcept
{
    const double w = cappedWindow (windowMs, sampleRate, left.size());
    // A window of a few samples only occurs at absurd rates; it would make the phase step
    // non-finite, so it reads like an unshifted voice instead.
    if (std::abs (shiftSemitones) < 0.001f || ! (w > 4.0))
    {
        outLeft = readDelayed (left, 1.0);
        outRight = readDelayed (right, 1.0);
        return;
    }
    readFourGrains (*this, phase, w, ratios.ratioFor (shiftSemitones), 0.0, outLeft, outRight);
}

float HarmonyVoiceState::readDelayed (const std::vector<float>& ring, double delaySamples) const noexcept
{
    if (ring.empty())
        return 0.0f;
    // Held inside the ring so a stray delay can neither alias nor overflow the index.
    const double longest = std::max (0.0, static_cast<double> (ring.size()) - 4.0);
    const double delay = delaySamples >= 0.0 ? std::min (delaySamples, longest) : 0.0;
    return RingTap (ring.size(), writePosition, delay).read (ring, heardTo());
}

//==============================================================================
void CorrectionShifterState::prepare (double rate)
{
    sampleRate = rate;
    setSize (static_cast<std::size_t> (harmonyRingLength (rate)));
    clear();
}

void CorrectionShifterState::clear() noexcept
{
    zero();
    phase = 0.0;
}

void CorrectionShifterState::process (float inLeft, float inRight, float shiftSemitones, float windowLetter,
                                      float skewLetter, float& outLeft, float& outRight) noexcept
{
    outLeft = inLeft;
    outRight = inRight;
    if (left.empty())
        return;

    write (inLeft, inRight);

    const double windowMs = static_cast<double> (clampPercent (windowLetter)) + 20.0;
    const double w = cappedWindow (windowMs, sampleRate, left.size());
    if (std::abs (shiftSemitones) >= 0.001f && w > 4.0)
    {
        const double skew = (static_cast<double> (clampPercent (skewLetter)) * 0.01 - 0.5) * 0.08;
        readFourGrains (*this, phase, w, ratios.ratioFor (shiftSemitones), skew, outLeft, outRight);
    }
    advanceRing (writePosition, left.size());
}

//==============================================================================
namespace
{

// x − floor(x) for the varispeed phases, which sit within a cycle of [0, 1): one compare and
// one exact step (Sterbenz) give the floor's bits without its dozen SSE2 instructions.
double wrapCycle (double x) noexcept
{
    if (x >= 0.0 && x < 1.0)
        return x + 0.0; // as x − 0 would, −0 comes back as +0
    if (x >= 1.0 && x < 2.0)
        return x - 1.0;
    if (x >= -1.0 && x < 0.0)
        return x + 1.0;
    return frac (x);
}

} // namespace

void VarispeedShiftState::prepare (double rate)
{
    sampleRate = rate;
    left.setSize (varispeedLineLength (rate), rate);
    right.setSize (varispeedLineLength (rate), rate);
    clear();
}

void VarispeedShiftState::clear() noexcept
{
    upPhase = 0.0;
    downPhase = 0.5;
    wowPhase = 0.0;
    left.clear();
    right.clear();
    toneLeft = 0.0f;
    toneRight = 0.0f;
}

void VarispeedShiftState::addVoicePair (float upperShift, float lowerShift, double windowMs, double rateFactor,
                                        double skew, double crossfadeExponent,
                                        float& sumLeft, float& sumRight, int& count) noexcept
{
#if ZARVO_SSE2
    const int n = static_cast<int> (left.samples.size());
    if (n >= 5 && linesInStep (left, right))
    {
        setCrossfadeExponent (crossfadeExponent);
        const double w = windowMs * sampleRate * 0.001;
        const __m128d span = _mm_set1_pd (w - 4.0), top = _mm_set1_pd (static_cast<double> (n - 4));
        const __m128i length = _mm_set1_epi32 (n), writePosition = _mm_set1_epi32 (left.writePosition);
        const bool active[2] { std::abs (upperShift) >= 0.05f, std::abs (lowerShift) >= 0.05f };
        double* const phases[2] { &upPhase, &downPhase };
        const double offsets[2] { skew, -skew };
        // Both voices' phase steps from one division, each lane as its own division gives it.
        const double upperNumerator = active[0] ? 1.0 - ratios.ratioFor (upperShift) * rateFactor : 0.0;
        const double lowerNumerator = active[1] ? 1.0 - ratios.ratioFor (lowerShift) * rateFactor : 0.0;
        alignas (16) double steps[2];
        _mm_store_pd (steps, _mm_div_pd (_mm_set_pd (lowerNumerator, upperNumerator), _mm_set1_pd (w)));
        for (int v = 0; v < 2; ++v)
        {
            if (! active[v])
                continue;
            double& phase = *phases[v];
            phase = wrapCycle (phase + steps[v]);
            const double t = crossfadeWeightAt (phase);
            const double other = wrapCycle (phase + 0.5);
            // Lanes: the left line's tap, then the right line's, `offset` of a cycle away.
            const double offset = offsets[v];
            const __m128d near = offset == 0.0 ? _mm_set1_pd (phase) : _mm_set_pd (wrapCycle (phase + offset), phase);
            const __m128d far = offset == 0.0 ? _mm_set1_pd (other) : _mm_set_pd (wrapCycle (other + offset), other);
            const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (t), readTapPair (left, right, placeTapPair (near, span, top, length, writePosition), n)),
                                          _mm_mul_pd (_mm_set1_pd (1.0 - t), readTapPair (left, right, placeTapPair (far, span, top, length, writePosition), n)));
            const __m128 out = _mm_cvtpd_ps (y);
            sumLeft += _mm_cvtss_f32 (out);
            sumRight += _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
            ++count;
        }
        return;
    }
#endif
    addVoice (upperShift, upPhase, windowMs, rateFactor, skew, crossfadeExponent, sumLeft, sumRight, count);
    addVoice (lowerShift, downPhase, windowMs, rateFactor, -skew, crossfadeExponent, sumLeft, sumRight, count);
}

void VarispeedShiftState::addVoice (float shiftSemitones, double& phase, double windowMs, double rateFactor,
                                    double rightPhaseOffset, double crossfadeExponent,
                                    float& sumLeft, float& sumRight, int& count) noexcept
{
    if (! (std::abs (shiftSemitones) >= 0.05f))
        return;

    const double w = windowMs * sampleRate * 0.001;
    phase = wrapCycle (phase + (1.0 - ratios.ratioFor (shiftSemitones) * rateFactor) / w);
    const double t = crossfadeWeight (phase, crossfadeExponent);
    const double other = wrapCycle (phase + 0.5);

    const auto a = LineTap::fromWrapped (left, phase, w), b = LineTap::fromWrapped (left, other, w);
    sumLeft += static_cast<float> (t * a.read (left) + (1.0 - t) * b.read (left));
    if (rightPhaseOffset == 0.0 && linesInStep (left, right))
    {
        sumRight += static_cast<float> (t * a.read (right) + (1.0 - t) * b.read (right));
    }
    else
    {
        const auto ra = LineTap::fromWrapped (right, wrapCycle (phase + rightPhaseOffset), w);
        const auto rb = LineTap::fromWrapped (right, wrapCycle (other + rightPhaseOffset), w);
        sumRight += static_cast<float> (t * ra.read (right) + (1.0 - t) * rb.read (right));
    }
    ++count;
}

void VarispeedShiftState::setCrossfadeExponent (double exponent) noexcept
{
    if (exponent == crossfadeShapeExponent)
        return;
    crossfadeShapeExponent = exponent;
    for (int j = 0; j <= crossfadeSteps; ++j)
    {
        const double h = 0.5 - 0.5 * std::cos (MathConstants<double>::pi * static_cast<double> (j) / crossfadeSteps);
        // h^e as 2^(e log2 h): h = 0 gives 0 (log2 0 is −inf).
        crossfadeShape[static_cast<std::size_t> (j)] = static_cast<float> (std::exp2 (exponent * std::log2 (std::clamp (h, 0.0, 1.0))));
    }
    crossfadeShape[crossfadeSteps + 1] = crossfadeShape[crossfadeSteps];
}

double VarispeedShiftState::crossfadeWeight (double phase, double exponent) noexcept
{
    setCrossfadeExponent (exponent);
    return crossfadeWeightAt (phase);
}

float VarispeedShiftState::readTap (const DelayLine& line, double fraction, double windowSamples) noexcept
{
    return LineTap (line, fraction, windowSamples).read (line);
}

//==============================================================================
void OctaveShifterVoice::prepare (double rate)
{
    sampleRate = rate;
    left.setSize (octaveShifterLineLength (rate), rate);
    right.setSize (octaveShifterLineLength (rate), rate);
    phase = 0.0;
}

void OctaveShifterVoice::clear() noexcept
{
    left.clear();
    right.clear();
    phase = 0.0;
}

void OctaveShifterVoice::process (float inLeft, float inRight, float shiftSemitones, float windowLetter,
                                  float& outLeft, float& outRight) noexcept
{
    left.push (inLeft);
    right.push (inRight);

    const double windowMs = static_cast<double> (clampPercent (windowLetter)) * 0.01 * 165.0 + 35.0;
    const double w = windowMs * sampleRate * 0.001;
    phase = frac (phase + (1.0 - ratios.ratioFor (shiftSemitones)) / w);
    double sine, cosine; // three voices per sample: the inlined pair rather than the library
    sinCosRadians (MathConstants<double>::twoPi * phase, sine, cosine);
    const double h = 0.5 - 0.5 * cosine;
    const double other = frac (phase + 0.5);
    const LineTap a (left, phase, w), b (left, other, w);
#if ZARVO_SSE2
    if (linesInStep (left, right))
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (h), a.readPair (left, right)),
                                      _mm_mul_pd (_mm_set1_pd (1.0 - h), b.readPair (left, right)));
        const __m128 out = _mm_cvtpd_ps (y);
        outLeft = _mm_cvtss_f32 (out);
        outRight = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
        return;
    }
#endif
    outLeft = static_cast<float> (h * a.read (left) + (1.0 - h) * b.read (left));
    if (linesInStep (left, right))
        outRight = static_cast<float> (h * a.read (right) + (1.0 - h) * b.read (right));
    else
        outRight = static_cast<float> (h * readTap (right, phase, w) + (1.0 - h) * readTap (right, other, w));
}

float OctaveShifterVoice::readTap (const DelayLine& line, double fraction, double windowSamples) noexcept
{
    return VarispeedShiftState::readTap (line, fraction, windowSamples);
}

namespace
{
bool voicesInStep (OctaveShifterVoice* const* voices, int count) noexcept
{
    const auto& first = *voices[0];
    if (first.left.samples.size() < 5)
        return false;
    for (int v = 0; v < count; ++v)
    {
        const auto& voice = *voices[v];
        if (! (voice.sampleRate == first.sampleRate) || ! linesInStep (voice.left, first.left)
            || ! linesInStep (voice.right, first.left))
            return false;
    }
    return true;
}
} // namespace

void processOctaveShifterVoices (OctaveShifterVoice* const* voices, const float* shiftSemitones, int count,
                                 float inLeft, float inRight, float windowLetter,
                                 float* outLeft, float* outRight) noexcept
{
    if (count <= 0)
        return;
    if (! voicesInStep (voices, count))
    {
        for (int v = 0; v < count; ++v)
            voices[v]->process (inLeft, inRight, shiftSemitones[v], windowLetter, outLeft[v], outRight[v]);
        return;
    }

    const int n = static_cast<int> (voices[0]->left.samples.size());
    const int writePosition = voices[0]->left.writePosition;
    const int nextWrite = writePosition + 1 >= n ? 0 : writePosition + 1;
    const double windowMs = static_cast<double> (clampPercent (windowLetter)) * 0.01 * 165.0 + 35.0;
    const double w = windowMs * voices[0]->sampleRate * 0.001;
    const double span = w - 4.0;

    for (int v = 0; v < count; ++v)
    {
        auto& voice = *voices[v];
        writeMarked (voice.left.samples, voice.left.staleFrom, writePosition, inLeft);
        writeMarked (voice.right.samples, voice.right.staleFrom, writePosition, inRight);
        voice.left.writePosition = nextWrite;
        voice.right.writePosition = nextWrite;

        const double phase = fracNearUnit (voice.phase + (1.0 - voice.ratios.ratioFor (shiftSemitones[v])) / w);
        voice.phase = phase;
        const double h = 0.5 - 0.5 * cosRadians (MathConstants<double>::twoPi * phase);
        // frac may round a tiny negative phase up to 1, which the tap reads as 0.
        const auto a = LineTap::inCycle (n, nextWrite, phase < 1.0 ? phase : phase - 1.0, span);
        const auto b = LineTap::inCycle (n, nextWrite, fracNearUnit (phase + 0.5), span);
#if ZARVO_SSE2
        const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (h), a.readPair (voice.left, voice.right)),
                                      _mm_mul_pd (_mm_set1_pd (1.0 - h), b.readPair (voice.left, voice.right)));
        const __m128 out = _mm_cvtpd_ps (y);
        outLeft[v] = _mm_cvtss_f32 (out);
        outRight[v] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
#else
        outLeft[v] = static_cast<float> (h * a.read (voice.left) + (1.0 - h) * b.read (voice.left));
        outRight[v] = static_cast<float> (h * a.read (voice.right) + (1.0 - h) * b.read (voice.right));
#endif
    }
}

//==============================================================================
float onePoleLowPassFeedback (float cornerHz, double sampleRate) noexcept
{
    const auto top = static_cast<float> (0.45 * sampleRate);
    float corner = cornerHz;
    if (corner > top)
        corner = top;
    else if (corner < 20.0f)
        corner = 20.0f;
    return std::exp (-MathConstants<float>::twoPi * corner / static_cast<float> (sampleRate));
}

float onePoleLowPass (float& state, float input, float cornerHz, double sampleRate) noexcept
{
    return onePoleLowPassWith (state, input, onePoleLowPassFeedback (cornerHz, sampleRate));
}

} // namespace zarvo
