/*
 * Shifts pitch by short-time Fourier analysis and resynthesis, one sample in and one sample out.
 * Each pushSample call swaps a sample through a pair of rings that advance in step. When a hop
 * completes, processFrame windows the input ring, transforms it, and measures each bin's true
 * frequency from its phase change since the previous frame. It then moves the magnitudes to new
 * bins, advances a separate set of synthesis phases and adds the inverse transform back into the
 * output ring. Previous phases, synthesis phases and the running magnitude carry over between
 * frames, so samples must arrive in order and a break in the stream calls for reset.
 */
#include "effects/kernels/pitch/PhaseVocoders.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/SpectralMath.h"
#include "effects/kernels/pitch/ScaleFunctions.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{


// The window applied twice at a hop of a quarter frame sums to about 3/2.
constexpr float overlapGain = 2.0f / 3.0f;

template <std::size_t N>
void fillSymmetricHann (std::array<float, N>& window) noexcept
{
    // Dividing by N - 1 puts a zero at both ends, so a frame fades in and out fully and its cut
    // edges make no click.
    for (std::size_t n = 0; n < N; ++n)
    {
        const double turn = MathConstants<double>::twoPi * static_cast<double> (n) / static_cast<double> (N - 1);
        window[n] = static_cast<float> (0.5 - 0.5 * std::cos (turn));
    }
}

// The expected bin advance makes d reach hundreds of radians in the top bins; whole turns
// come off in one step, the loops only settle the last rounding at ±π.
// std::round without the library call for the turn counts here (well below 2^51): the
// shifter rounds to nearest even, then a tie goes away from zero.
double roundHalfAway (double x) noexcept
{
    // Written as a negation so that NaN also takes the library path, along with values too large
    // for the shifter.
    if (! (std::abs (x) < 2251799813685248.0))
        return std::round (x);
    // This is 1.5 times 2^52, where neighbouring doubles lie exactly 1 apart, so adding it rounds
    // the fraction of x away and subtracting it leaves a whole number. It depends on the compiler
    // keeping both operations; relaxed floating-point modes may fold them into nothing.
    constexpr double shifter = 6755399441055744.0;
    double r = (x + shifter) - shifter;
    const double below = x - r;
    // At 2.5 the shifter gives 2 and below is 0.5, so r becomes 3; at 3.5 it gives 4 and below is
    // -0.5, which with a positive x needs no change.
    if (below == 0.5 && x > 0.0)
        r += 1.0;
    else if (below == -0.5 && x < 0.0)
        r -= 1.0;
    return r;
}

// Returns the same angle within -π to π, both ends included: 7.0 is 1.11 turns, so one turn comes
// off and 0.717 is left. NaN fails every comparison and comes straight back, and an infinite d
// turns into NaN at the subtraction, so the loops still end.
double wrapToPi (double d) noexcept
{
    if (d > MathConstants<double>::pi || d < -MathConstants<double>::pi)
        d -= MathConstants<double>::twoPi * roundHalfAway (d / MathConstants<double>::twoPi);
    while (d > MathConstants<double>::pi)
        d -= MathConstants<double>::twoPi;
    while (d < -MathConstants<double>::pi)
        d += MathConstants<double>::twoPi;
    return d;
}

// Synthesis phases grow by up to a quarter turn per bin and hop; unwrapped they would pass
// a million radians within seconds, where the float handed to cos/sin has no fraction left.
double keepPhaseBounded (double phase) noexcept
{
    // Whole turns don't change the cosine or sine, so dropping them is inaudible; the result lies
    // between -π and π, for example 7.0 becomes 0.717.
    return phase - MathConstants<double>::twoPi * std::floor (phase / MathConstants<double>::twoPi + 0.5);
}

// Nearest integer, halves away from zero (bins and ratios are never negative).
long nearestBin (double x) noexcept { return static_cast<long> (std::floor (x + 0.5)); }

// Steps 1 to 6 of every call, shared by both vocoders: returns true when a frame is due.
template <int N, int H>
bool advanceRings (std::array<float, N>& inputRing, std::array<float, N>& outputRing,
                   std::int32_t& inputPosition, std::int32_t& outputPosition,
                   std::int32_t& hopCounter, std::int32_t& fillCounter, float input, float& out) noexcept
{
    // The cell is read and then zeroed, because overlapAdd only adds: one lap later the same cell
    // must start empty for the tail of a newer frame.
    out = outputRing[static_cast<std::size_t> (outputPosition)];
    outputRing[static_cast<std::size_t> (outputPosition)] = 0.0f;
    inputRing[static_cast<std::size_t> (inputPosition)] = input;
    // Both positions have moved on before any frame is processed. The input position then points
    // at the oldest sample, and the output position at the cell the next call reads, which gives
    // the lag of one frame.
    inputPosition = (inputPosition + 1) % N;
    outputPosition = (outputPosition + 1) % N;
    ++hopCounter;
    // The fill counter stops at N and holds back the first frame until the ring is full. With N =
    // 512 and H = 128, frames fall on calls 512, 640, 768 and so on, and the first 512 calls after
    // a reset return zero.
    if (fillCounter < N)
        ++fillCounter;
    if (fillCounter >= N && hopCounter >= H)
    {
        hopCounter = 0;
        return true;
    }
    return false;
}

// The analysis frame, oldest sample first, packed two samples to an element for the real
// transform.
template <std::size_t N>
void packWindowedFrame (const std::array<float, N>& ring, const std::array<float, N>& window, std::int32_t start,
                        std::array<std::complex<float>, N / 2>& packed) noexcept
{
    // Masking replaces the modulo and works only because N is a power of two: with N = 512 and
    // start 510, the third sample comes from (510 + 2) & 511 = 0.
    constexpr std::size_t mask = N - 1;
    const auto s = static_cast<std::size_t> (start);
    for (std::size_t n = 0; n < N / 2; ++n)
        packed[n] = { ring[(s + 2 * n) & mask] * window[2 * n], ring[(s + 2 * n + 1) & mask] * window[2 * n + 1] };
}

// Magnitudes of every bin, bit for bit the library's complex absolute without a hypotf call.
template <std::size_t B>
void binMagnitudes (const std::array<std::complex<float>, B>& spectrum, std::array<float, B>& magnitudes) noexcept
{
    for (std::size_t k = 0; k < B; ++k)
        magnitudes[k] = binMagnitude (spectrum[k].real(), spectrum[k].imag());
}

// The analysis phase of a bin: within 2e-15 rad of the library's atan2, without the call.
double binPhase (std::complex<float> bin) noexcept
{
    return fastAtan2 (static_cast<double> (bin.imag()), static_cast<double> (bin.real()));
}

// Unpacks two samples per element and windows them a second time, which hides the jumps that
// changed phases leave at the frame edges. The frame covers the whole ring from start: its first
// three quarters land on tails of earlier frames, its last quarter on the cells cleared during the
// past hop.
template <std::size_t N>
void overlapAdd (const std::array<std::complex<float>, N / 2>& frame, const std::array<float, N>& window,
                 std::int32_t start, std::array<float, N>& ring) noexcept
{
    constexpr std::size_t mask = N - 1;
    const auto s = static_cast<std::size_t> (start);
    for (std::size_t n = 0; n < N / 2; ++n)
    {
        ring[(s + 2 * n) & mask] += frame[n].real() * window[2 * n] * overlapGain;
        ring[(s + 2 * n + 1) & mask] += frame[n].imag() * window[2 * n + 1] * overlapGain;
    }
}

} // namespace

//==============================================================================
PhaseVocoder512::PhaseVocoder512()
{
    // The window is filled once here; reset leaves it alone, so it can run at any time without
    // computing cosines.
    fillSymmetricHann (window);
    reset();
}

// Returns the vocoder to its state before the first sample, keeping sampleRate and the window. The
// target arrays need no clearing here since processFrame refills them. A running magnitude of zero
// also keeps the first frame from counting as a transient.
void PhaseVocoder512::reset() noexcept
{
    inputRing.fill (0.0f);
    outputRing.fill (0.0f);
    previousPhases.fill (0.0);
    synthesisPhases.fill (0.0);
    magnitudes.fill (0.0f);
    smoothedMagnitudes.fill (0.0f);
    envelope.fill (1.0f);
    inputPosition = outputPosition = hopCounter = fillCounter = 0;
    runningMagnitude = 0.0f;
    lastTransient = false;
}

// The returned sample was finished by earlier frames; a frame computed in this call is first heard
// on the next one. Settings are read only on the call that completes a hop, so changes in between
// have no effect until then. The semitones are passed on without a limit.
float PhaseVocoder512::pushSample (float input, float semitones, float phaseLock, float spectralSmooth,
                                   float transientReset, float formant, int envelopeWidth) noexcept
{
    float out = 0.0f;
    if (advanceRings<frameSize, hopSize> (inputRing, outputRing, inputPosition, outputPosition,
                                          hopCounter, fillCounter, input, out))
        processFrame (semitones, std::clamp (phaseLock, 0.0f, 1.0f), std::clamp (spectralSmooth, 0.0f, 1.0f),
                      std::clamp (transientReset, 0.0f, 1.0f), std::clamp (formant, 0.0f, 1.0f),
                      std::clamp (envelopeWidth, 1, 24));
    return out;
}

void PhaseVocoder512::processFrame (float semitones, float phaseLock, float spectralSmooth, float transientReset,
                                    float formant, int envelopeWidth) noexcept
{
    constexpr int last = binCount - 1;
    const double ratio = std::pow (2.0, static_cast<double> (semitones) / 12.0);
    // The phase a bin's centre frequency gains per hop, for each bin of index: 2π · 128 / 512 =
    // π/2, so bin 10 is expected to turn by 5π.
    const double hopAdvance = MathConstants<double>::twoPi * hopSize / frameSize;

    packWindowedFrame (inputRing, window, inputPosition, timeFrame);
    transform.forward (timeFrame.data(), spectrum.data());
    binMagnitudes (spectrum, magnitudes);

    float total = 0.0f;
    for (int k = 0; k < binCount; ++k)
        total += magnitudes[static_cast<std::size_t> (k)];

    // Clamping the index repeats the edge bin, so the weights 1, 1, 2, 1, 1 still add up to the
    // divisor 6; at k = 0, bin 0 counts four times.
    const auto magnitudeAt = [this] (int k) { return magnitudes[static_cast<std::size_t> (std::clamp (k, 0, binCount - 1))]; };
    for (int k = 0; k < binCount; ++k)
    {
        const float neighbourhood = magnitudeAt (k - 2) + magnitudeAt (k - 1) + 2.0f * magnitudeAt (k)
                                    + magnitudeAt (k + 1) + magnitudeAt (k + 2);
        // Reads the raw magnitudes and writes to a second array, so no neighbour is smoothed
        // twice.
        smoothedMagnitudes[static_cast<std::size_t> (k)] = spectralSmooth * neighbourhood / 6.0f
                                                          + (1.0f - spectralSmooth) * magnitudeAt (k);
    }

    // Only the formant correction reads the envelope; a running sum over the window keeps
    // wide envelopes as cheap as narrow ones.
    if (formant > 0.001f)
    {
        // Starts as the sum for bin 0, which has no bins below it.
        double sum = 0.0;
        for (int i = 0; i <= std::min (envelopeWidth, last); ++i)
            sum += smoothedMagnitudes[static_cast<std::size_t> (i)];
        for (int j = 0; j < binCount; ++j)
        {
            // The divisor is the number of bins really inside the window, so the envelope doesn't
            // sag at the edges: with a width of 3, bin 0 averages 4 bins and bin 10 averages 7.
            const int low = std::max (j - envelopeWidth, 0), high = std::min (j + envelopeWidth, last);
            envelope[static_cast<std::size_t> (j)] = static_cast<float> (sum / static_cast<double> (high - low + 1));
            // Slides the sum to the window of j + 1: the bin entering at the top is added, the one
            // leaving at the bottom removed, each only if it exists.
            if (j + envelopeWidth + 1 <= last)
                sum += smoothedMagnitudes[static_cast<std::size_t> (j + envelopeWidth + 1)];
            if (j - envelopeWidth >= 0)
                sum -= smoothedMagnitudes[static_cast<std::size_t> (j - envelopeWidth)];
        }
    }

    // A transient is a frame much louder than the running average: at a setting of 0.6 the total
    // must exceed it 1.15 + 1.85 · 0.4 = 1.89 times, at 1 only 1.15 times. The test has to come
    // before the update below, or a loud frame would raise its own threshold.
    const bool transient = transientReset > 0.001f && runningMagnitude > 0.0f
                           && total > runningMagnitude * (1.15f + 1.85f * (1.0f - transientReset));
    runningMagnitude = 0.75f * runningMagnitude + 0.25f * total;
    lastTransient = transient;

    targetMagnitudes.fill (0.0f);
    targetWeights.fill (0.0f);
    targetFrequencies.fill (0.0);
    targetPhases.fill (0.0);

    for (int k = 0; k < binCount; ++k)
    {
        const auto ks = static_cast<std::size_t> (k);
        const double phase = binPhase (spectrum[ks]);
        double d = phase - previousPhases[ks];
        // Stored before the range check further down, so that bins shifted off the top still have
        // a correct previous phase in the next frame.
        previousPhases[ks] = phase;
        d = wrapToPi (d - static_cast<double> (k) * hopAdvance);
        // What is left of the phase change beyond the expected advance tells how far the partial
        // sits from the bin centre. For bin 10 a remainder of π/4 gives 10 + 0.5 = 10.5; since d
        // stays within ±π, the reach is two bins either way.
        const double trueBin = static_cast<double> (k) + d / hopAdvance;

        // Several sources can share a target and some targets get none: at ratio 0.5, bins 9 and
        // 10 both go to 5, while at ratio 2 the odd targets stay empty and bins above 128 are
        // dropped.
        const long b = nearestBin (static_cast<double> (k) * ratio);
        if (b < 0 || b > last)
            continue;
        const auto bs = static_cast<std::size_t> (b);

        float m = smoothedMagnitudes[ks];
        // Trades the envelope level at the source for the one at the destination, so the spectral
        // shape stays put while the partials move. With levels 2 at the source and 1 at the
        // target, a formant of 1 halves the magnitude and 0.5 scales it by 0.707. The floors
        // prevent division by zero in silence.
        if (formant > 0.001f)
            m *= std::pow (std::max (envelope[bs], 1.0e-6f) / std::max (envelope[ks], 1.0e-6f), formant);

        targetMagnitudes[bs] += m;
        targetWeights[bs] += m;
        // Frequencies are summed weighted by magnitude and divided by the weights later, so the
        // strongest source dominates. The phase can't be averaged that way; the highest source bin
        // wins.
        targetFrequencies[bs] += trueBin * ratio * static_cast<double> (m);
        targetPhases[bs] = phase;
    }

    // The spectrum now becomes the output, so the analysis values must go first: targets skipped
    // below as too quiet would otherwise leak the unshifted input.
    std::fill (spectrum.begin(), spectrum.end(), std::complex<float> {});
    for (int b = 0; b < binCount; ++b)
    {
        const auto bs = static_cast<std::size_t> (b);
        if (! (targetMagnitudes[bs] > 1.0e-8f))
            continue;

        // On a transient the synthesis phases restart from the analysis phases, which lines the
        // partials up again and keeps the attack sharp. Otherwise each phase continues from the
        // last frame by its mean frequency times the hop advance.
        if (transient)
            synthesisPhases[bs] = targetPhases[bs];
        else
            synthesisPhases[bs] = keepPhaseBounded (synthesisPhases[bs]
                                                    + targetFrequencies[bs] / std::max (static_cast<double> (targetWeights[bs]), 1.0e-8) * hopAdvance);

        // A lock of 0 uses the accumulated phase alone and 1 the analysis phase alone. The blend
        // isn't written back, so the accumulation goes on unaffected by the lock.
        const auto phi = static_cast<float> ((1.0 - static_cast<double> (phaseLock)) * synthesisPhases[bs]
                                             + static_cast<double> (phaseLock) * targetPhases[bs]);
        spectrum[bs] = { targetMagnitudes[bs] * std::cos (phi), targetMagnitudes[bs] * std::sin (phi) };
    }

    transform.inverse (spectrum.data(), timeFrame.data());
    overlapAdd (timeFrame, window, outputPosition, outputRing);
}

//==============================================================================
PhaseVocoder1024::PhaseVocoder1024()
{
    fillSymmetricHann (window);
    reset();
}

// Ratios of 1 mean no shift, so correction glides in from the unshifted sound. Old regions stay in
// their array but are out of use once the count is zero.
void PhaseVocoder1024::reset() noexcept
{
    inputRing.fill (0.0f);
    outputRing.fill (0.0f);
    previousPhases.fill (0.0);
    synthesisPhases.fill (0.0);
    smoothedRatios.fill (1.0);
    inputPosition = outputPosition = hopCounter = fillCounter = 0;
    runningMagnitude = 0.0f;
    regionsInUse = 0;
}

float PhaseVocoder1024::pushSample (float input, int key, int correctionScale, float strength, float peakThreshold,
                                    int regionWidth, float ratioSmoothing, float transientSensitivity) noexcept
{
    float out = 0.0f;
    if (advanceRings<frameSize, hopSize> (inputRing, outputRing, inputPosition, outputPosition,
                                          hopCounter, fillCounter, input, out))
        processFrame (std::clamp (key, 0, 11), std::clamp (correctionScale, 0, 4), std::clamp (strength, 0.0f, 1.0f),
                      std::clamp (peakThreshold, 0.0f, 1.0f), std::clamp (regionWidth, 2, 48),
                      std::clamp (ratioSmoothing, 0.0f, 1.0f), std::clamp (transientSensitivity, 0.0f, 1.0f));
    return out;
}

void PhaseVocoder1024::processFrame (int key, int correctionScale, float strength, float peakThreshold, int regionWidth,
                                     float ratioSmoothing, float transientSensitivity) noexcept
{
    constexpr int last = binCount - 1;
    const double hopAdvance = MathConstants<double>::twoPi * hopSize / frameSize;

    packWindowedFrame (inputRing, window, inputPosition, timeFrame);
    transform.forward (timeFrame.data(), spectrum.data());
    binMagnitudes (spectrum, magnitudes);

    float peak = 0.0f, total = 0.0f;
    for (int k = 0; k < binCount; ++k)
    {
        const auto ks = static_cast<std::size_t> (k);
        peak = std::max (peak, magnitudes[ks]);
        total += magnitudes[ks];

        const double phase = binPhase (spectrum[ks]);
        const double d = wrapToPi (phase - previousPhases[ks] - static_cast<double> (k) * hopAdvance);
        previousPhases[ks] = phase;
        trueBins[ks] = static_cast<double> (k) + d / hopAdvance;
    }

    // Between 2 and 32 percent of the frame's strongest bin, so peak picking follows the level of
    // the signal.
    const float threshold = (0.02f + 0.3f * peakThreshold) * peak;
    regionsInUse = 0;
    for (int k = 2; k <= frameSize / 2 - 3; ++k)
    {
        const auto ks = static_cast<std::size_t> (k);
        const float m = magnitudes[ks];
        // Strict on the left and loose on the right, so a plateau of equal bins yields one peak,
        // at its first bin. In silence the threshold is zero, and the strict side is what rejects
        // the empty bins.
        if (! (m >= threshold && magnitudes[ks - 1] < m && magnitudes[ks + 1] <= m))
            continue;

        // The measured frequency of a low bin can fall to zero, where the logarithm below would
        // fail; 20 Hz is the floor.
        const double f = std::max (sampleRate * trueBins[ks] / frameSize, 20.0);
        const double note = std::log2 (f / 440.0) * 12.0 + 69.0;
        const double target = nearestAllowedNote (note, key, correctionScale);
        // Strength is an exponent, so it scales the correction evenly in semitones. At 44100 Hz a
        // true bin of 10.3 is 443.6 Hz, or note 69.14; with 69 as target the ratio is 0.992 at
        // full strength and 0.996 at half.
        const double ratio = std::pow (440.0 * std::pow (2.0, (target - 69.0) / 12.0) / f, static_cast<double> (strength));

        if (regionsInUse < maxRegions)
        {
            regions[static_cast<std::size_t> (regionsInUse++)] = { k, m, ratio };
            continue;
        }
        // With the table full, a new peak replaces the weakest entry only if it is stronger, so
        // the loudest peaks survive wherever they lie in the spectrum. From then on the entries
        // may be out of bin order.
        std::size_t smallest = 0;
        for (std::size_t i = 1; i < regions.size(); ++i)
            if (regions[i].magnitude < regions[smallest].magnitude)
                smallest = i;
        if (m > regions[smallest].magnitude)
            regions[smallest] = { k, m, ratio };
    }

    const bool transient = transientSensitivity > 0.001f && runningMagnitude > 0.0f
                           && total > runningMagnitude * (1.18f + 1.8f * (1.0f - transientSensitivity));
    runningMagnitude = 0.75f * runningMagnitude + 0.25f * total;

    targetMagnitudes.fill (0.0f);
    targetWeights.fill (0.0f);
    targetFrequencies.fill (0.0);
    // The share of the old ratio kept per frame, 0.08 to 0.93, so even full smoothing lets 7
    // percent of the new ratio through.
    const double a = 0.08 + 0.85 * static_cast<double> (ratioSmoothing);

    for (int j = 0; j < binCount; ++j)
    {
        const auto js = static_cast<std::size_t> (j);
        // Bins out of reach of any peak head back to no shift, and so does the whole spectrum on a
        // transient. Unlike in the other vocoder, a transient leaves the synthesis phases alone.
        double r = 1.0;
        if (! transient)
        {
            int nearest = regionWidth + 1;
            for (int i = 0; i < regionsInUse; ++i)
            {
                const int distance = std::abs (j - regions[static_cast<std::size_t> (i)].bin);
                // The closest peak wins and a tie goes to the earlier table entry; a distance
                // equal to the region width still counts.
                if (distance <= regionWidth && distance < nearest)
                {
                    nearest = distance;
                    r = regions[static_cast<std::size_t> (i)].ratio;
                }
            }
        }
        // Smoothed per source bin across frames, so a bin changing regions glides to its new
        // ratio: with a = 0.505, a step from 1 to 1.06 reaches 1.0297 in the first frame.
        smoothedRatios[js] = a * smoothedRatios[js] + (1.0 - a) * r;

        const long b = nearestBin (static_cast<double> (j) * smoothedRatios[js]);
        if (b < 0 || b > last)
            continue;
        const auto bs = static_cast<std::size_t> (b);
        targetMagnitudes[bs] += magnitudes[js];
        targetWeights[bs] += magnitudes[js];
        targetFrequencies[bs] += trueBins[js] * smoothedRatios[js] * static_cast<double> (magnitudes[js]);
    }

    std::fill (spectrum.begin(), spectrum.end(), std::complex<float> {});
    for (int b = 0; b < binCount; ++b)
    {
        const auto bs = static_cast<std::size_t> (b);
        if (! (targetMagnitudes[bs] > 1.0e-8f))
            continue;
        // Quiet targets skipped above keep their old phase and resume from it when they sound
        // again.
        synthesisPhases[bs] = keepPhaseBounded (synthesisPhases[bs]
                                                + targetFrequencies[bs] / std::max (static_cast<double> (targetWeights[bs]), 1.0e-8) * hopAdvance);
        const auto phi = static_cast<float> (synthesisPhases[bs]);
        spectrum[bs] = { targetMagnitudes[bs] * std::cos (phi), targetMagnitudes[bs] * std::sin (phi) };
    }

    transform.inverse (spectrum.data(), timeFrame.data());
    overlapAdd (timeFrame, window, outputPosition, outputRing);
}

} // namespace zarvo
