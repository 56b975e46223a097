#pragma once

#include "effects/kernels/pitch/RealFrameTransform.h"

#include <array>
#include <complex>
#include <cstdint>

namespace zarvo
{

// Short-time Fourier pitch shifters for one channel. Both lag their input by exactly one
// frame and do all spectral work once per hop, on the sample that completes it. The
// transform, the rings and the per-frame scratch are members built by the constructor, so
// reset and pushSample never allocate; the frame scratch lives here rather than on the
// audio thread's stack.

// Frames of 512, hop 128: every bin moves by one ratio, with spectral smoothing, an
// optional formant correction, a transient phase reset and a phase lock.
class PhaseVocoder512
{
public:
    static constexpr int frameSize = 512;
    static constexpr int hopSize = 128;
    static constexpr int binCount = frameSize / 2 + 1;

    PhaseVocoder512();

    double sampleRate = 44100.0; // written by the owner before each reset; frames don't use it

    void reset() noexcept;

    // Shift in semitones; lock, smooth, transient reset and formant are held to 0..1, the
    // envelope width to 1..24 bins.
    float pushSample (float input, float semitones, float phaseLock, float spectralSmooth,
                      float transientReset, float formant, int envelopeWidth) noexcept;

    // For tests: the synthesis phase of a bin and whether the last frame was a transient.
    double synthesisPhase (int bin) const noexcept { return synthesisPhases[static_cast<std::size_t> (bin)]; }
    double analysisPhase (int bin) const noexcept { return previousPhases[static_cast<std::size_t> (bin)]; }
    bool lastFrameWasTransient() const noexcept { return lastTransient; }

private:
    void processFrame (float semitones, float phaseLock, float spectralSmooth, float transientReset,
                       float formant, int envelopeWidth) noexcept;

    RealFrameTransform<9> transform;
    std::array<float, frameSize> inputRing {}, outputRing {}, window {};
    std::array<double, binCount> previousPhases {}, synthesisPhases {};
    std::array<float, binCount> magnitudes {}, smoothedMagnitudes {}, envelope {};
    std::int32_t inputPosition = 0, outputPosition = 0, hopCounter = 0, fillCounter = 0;
    float runningMagnitude = 0.0f;
    bool lastTransient = false;

    // Per-frame scratch; the time frame is packed two samples to an element.
    std::array<std::complex<float>, frameSize / 2> timeFrame {};
    std::array<std::complex<float>, binCount> spectrum {};
    std::array<float, binCount> targetMagnitudes {}, targetWeights {};
    std::array<double, binCount> targetFrequencies {}, targetPhases {};
};

// Frames of 1024, hop 256: up to twelve spectral peaks per frame, each snapped to the
// nearest allowed note of a key and scale, and the bins around each peak moved by that
// peak's own ratio.
class PhaseVocoder1024
{
public:
    static constexpr int frameSize = 1024;
    static constexpr int hopSize = 256;
    static constexpr int binCount = frameSize / 2 + 1;
    static constexpr int maxRegions = 12;

    PhaseVocoder1024();

    double sampleRate = 44100.0; // written by the owner before each reset; turns peaks into Hz

    void reset() noexcept;

    // Key 0..11 and correction scale 0..4 of the scale helpers; strength, threshold, ratio
    // smoothing and transient sensitivity held to 0..1, region width to 2..48 bins.
    float pushSample (float input, int key, int correctionScale, float strength, float peakThreshold,
                      int regionWidth, float ratioSmoothing, float transientSensitivity) noexcept;

    // For tests: the smoothed ratio of a bin, and the regions of the last frame.
    double smoothedRatio (int bin) const noexcept { return smoothedRatios[static_cast<std::size_t> (bin)]; }
    int regionCount() const noexcept { return regionsInUse; }
    int regionBin (int index) const noexcept { return regions[static_cast<std::size_t> (index)].bin; }
    double regionRatio (int index) const noexcept { return regions[static_cast<std::size_t> (index)].ratio; }

private:
    struct Region
    {
        int bin = 0;
        float magnitude = 0.0f;
        double ratio = 1.0;
    };

    void processFrame (int key, int correctionScale, float strength, float peakThreshold, int regionWidth,
                       float ratioSmoothing, float transientSensitivity) noexcept;

    RealFrameTransform<10> transform;
    std::array<float, frameSize> inputRing {}, outputRing {}, window {};
    std::array<double, binCount> previousPhases {}, synthesisPhases {}, smoothedRatios {};
    std::int32_t inputPosition = 0, outputPosition = 0, hopCounter = 0, fillCounter = 0;
    float runningMagnitude = 0.0f;

    // Per-frame scratch; the time frame is packed two samples to an element.
    std::array<std::complex<float>, frameSize / 2> timeFrame {};
    std::array<std::complex<float>, binCount> spectrum {};
    std::array<float, binCount> magnitudes {}, targetMagnitudes {}, targetWeights {};
    std::array<double, binCount> trueBins {}, targetFrequencies {};
    std::array<Region, maxRegions> regions {};
    int regionsInUse = 0;
};

} // namespace zarvo
