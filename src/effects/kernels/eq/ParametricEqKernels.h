#pragma once

// The four parametric EQ algorithms: 0 "Minimum-Phase IIR", 1 "Linear-Phase FIR",
// 2 "Graphic EQ" and 3 "Dynamic Parametric". Each keeps its sample rate from the family
// reset and processes one stereo sample in place. Audio thread only; nothing here allocates.

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/eq/EqFilterDesigns.h"

namespace zarvo
{

// Four bells between a high-pass and a low-pass, each of the pair one or two Butterworth
// sections by its slope letter. Letters: A, B, E, G band gains; C, D, F, H band frequencies;
// I..L band Q; M, N high-pass frequency and slope; O, P low-pass frequency and slope.
struct MinPhaseEqState
{
    MinPhaseEqState() noexcept;

    double sampleRate = 44100.0;
    StereoBiquad bands[4];
    StereoBiquad highPass[2];
    StereoBiquad lowPass[2];
    float lastHpPercent = -1.0f;
    int lastHpStages = -1;
    float lastLpPercent = -1.0f;
    int lastLpStages = -1;
    // Percents of the last band design; −1 forces the next sample to design.
    float lastGain[4] { -1.0f, -1.0f, -1.0f, -1.0f };
    float lastFreq[4] { -1.0f, -1.0f, -1.0f, -1.0f };
    float lastQ[4] { -1.0f, -1.0f, -1.0f, -1.0f };
    // Smoothed percents; a reset keeps them so a slot waking from sleep sounds as before.
    float gain[4] { 50.0f, 50.0f, 50.0f, 50.0f };
    float freq[4] {};
    float q[4] { 50.0f, 50.0f, 50.0f, 50.0f };
    float hpPercent = 0.0f;
    float lpPercent = 100.0f;

    void reset (double newSampleRate) noexcept;
    void processSample (float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;
    void designBands() noexcept;

private:
    void designBand (int band, float gainPercent, float freqPercent, float qPercent) noexcept;
};

// A 257-tap symmetric FIR designed from the same controls as the minimum-phase EQ, with
// 128 samples of latency on wet and dry alike.
struct LinearPhaseEqState
{
    static constexpr int numTaps = 257;
    static constexpr int centreTap = 128;
    static constexpr int designInterval = 64;
    static constexpr int numBins = 257;

    LinearPhaseEqState() noexcept;

    double sampleRate = 44100.0;
    // Both channels' last 257 inputs as left/right pairs, newest first, each pair written
    // twice 257 pairs apart, so the convolution reads one contiguous forward run without a
    // modulo. Doubles hold the float inputs exactly and spare a conversion per tap.
    double history[2 * 2 * numTaps] {};
    double taps[numTaps] {};
    // Every tap twice, to multiply a left/right pair at once.
    double pairedTaps[2 * numTaps] {};
    float lastSettings[16] {};
    int writePos = 0;
    int blockCounter = designInterval - 1;
    // The taps are not those of lastSettings at this rate (a new state or another rate).
    bool forceDesign = true;
    // Set by a reset, which keeps the taps: the next look at the letters designs again unless
    // they are bit for bit those the taps were designed from. A fresh state designs from the
    // exact letters, so even a move within the tolerance must not keep the old taps.
    bool designOnAnyChange = false;
    // cos (2π m / 512), made once at construction and mirrored so cos (−x) = cos (x) exactly.
    double cosineTable[512] {};

    void reset (double newSampleRate) noexcept;
    void processSample (float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;
    // Designs the taps from the sixteen letters A..P.
    void designKernel (const float* letters) noexcept;
    // The wanted magnitude of bins 0..256 (0 Hz to half the rate in steps of rate / 512).
    void designMagnitudes (const float* letters, double* magnitude) const noexcept;
    // Taps from bin magnitudes: a Hann-windowed real, even response centred on tap 128.
    void synthesiseTaps (const double* magnitude) noexcept;

private:
    void pairTaps() noexcept;
};

// Ten fixed-frequency bells an octave apart, from 31.25 Hz. Letters: A..J band gains,
// K range, L Q behaviour, M output.
struct GraphicEqState
{
    static constexpr int numBands = 10;
    static constexpr int designInterval = 24;

    double sampleRate = 44100.0;
    StereoBiquad bands[numBands];
    float gain[numBands] { 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f };
    int blockCounter = designInterval - 1;

    void reset (double newSampleRate) noexcept;
    void processSample (float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;
    void designBands (const EffectSlotParameters& parameters) noexcept;
};

// Two bells whose gain follows the level in a band around each bell. Letters: A..D band 1
// and E..H band 2 (frequency, Q, threshold, range), I ratio, J attack, K release,
// L trigger (below 50: above the threshold), M output, N detector sensitivity.
struct DynamicEqState
{
    double sampleRate = 44100.0;
    StereoBiquad bands[2];
    float lowDetector[2] {};
    float highDetector[2] {};
    float envelope[2] {};
    float gainDb[2] {};

    // The band's law terms that only change when its letters or the rate change, kept so the
    // per-sample path skips their exponentials; the values are those the direct formulas give.
    struct BandCache
    {
        float freq = -1.0f, q = -1.0f;
        double rate = 0.0;
        double hz = 0.0, bellQ = 0.0, lowCoefficient = 0.0, highCoefficient = 0.0;
        EqCorner corner { 1.0, 0.0 };
    };
    struct TimeCache
    {
        float attackLetter = -1.0f, releaseLetter = -1.0f;
        double rate = 0.0;
        double attackSeconds = 0.0, releaseSeconds = 0.0;
        double attackEnvelope = 0.0, releaseEnvelope = 0.0, attackGain = 0.0, releaseGain = 0.0;
    };
    BandCache bandCache[2];
    TimeCache timeCache;

    void reset (double newSampleRate) noexcept;
    void processSample (float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;
    // Follows the band's detector level, moves its gain and redesigns its bell.
    void updateBand (int band, double input, float freqLetter, float qLetter, float thresholdLetter,
                     float rangeLetter, double ratio, bool below) noexcept;

private:
    const BandCache& bandTerms (int band, float freqLetter, float qLetter) noexcept;
    void updateTimes (float attackLetter, float releaseLetter) noexcept;
};

} // namespace zarvo
