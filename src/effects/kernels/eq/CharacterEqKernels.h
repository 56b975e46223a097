#pragma once

// The four colouring EQ algorithms: 4 "Passive Program EQ", 5 "Baxandall", 6 "Tilt EQ" and
// 7 "Interactive Tone Stack". Each starts with a tanh drive stage whose level the output
// gain gives back in part. Audio thread only; nothing here allocates.

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/eq/EqFilterDesigns.h"

namespace zarvo
{

// Low shelf boost and a cut shelf just above it, a high bell and a high shelf cut.
// Letters: A low boost, B low attenuation, C low frequency, D high boost, E high frequency,
// F high bandwidth, G high attenuation, H high attenuation frequency, I drive, J output.
struct ProgramEqState
{
    static constexpr int designInterval = 24;

    double sampleRate = 44100.0;
    StereoBiquad lowBoost, lowCut, highBoost, highCut;
    float lastSettings[8] { -999.0f, -999.0f, -999.0f, -999.0f, -999.0f, -999.0f, -999.0f, -999.0f };
    int blockCounter = designInterval - 1;
    bool forceDesign = true;

    void reset (double newSampleRate) noexcept;
    void processSample (float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;
    void designBands (const EffectSlotParameters& parameters) noexcept;
};

// Bass and treble shelves around a mid bell. Letters: A low gain, B low frequency, C high
// gain, D high frequency, E mid gain, F mid pivot, G shelf slope, H drive, I output.
struct BaxandallEqState
{
    static constexpr int designInterval = 24;

    double sampleRate = 44100.0;
    StereoBiquad lowShelf, midPeak, highShelf;
    float lastSettings[7] { -999.0f, -999.0f, -999.0f, -999.0f, -999.0f, -999.0f, -999.0f };
    int blockCounter = designInterval - 1;

    void reset (double newSampleRate) noexcept;
    void processSample (float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;
    void designBands (const EffectSlotParameters& parameters) noexcept;
};

// Lows down and highs up (or the reverse) around a pivot. Letters: A tilt, B pivot,
// C slope, D depth, E drive, F output.
struct TiltEqState
{
    double sampleRate = 44100.0;
    float lp1L = 0.0f, lp1R = 0.0f, lp2L = 0.0f, lp2R = 0.0f;

    // The per-sample laws' results for the letters and rate they were made from, so a
    // steady setting skips their exponentials; the values are those the laws give.
    struct Terms
    {
        float letters[6] {};
        double rate = 0.0;
        double coefficient = 0.0, lowGain = 1.0, highGain = 1.0, slope = 0.0;
        double driveDb = 0.0, driveGain = 1.0, outputGain = 1.0;
    };
    Terms terms;

    void reset (double newSampleRate) noexcept;
    void processSample (float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;
};

// Bass, mid and treble split by two one-poles, with corrections between the three gains.
// Letters: A bass, B mid, C treble, D low crossover, E high crossover, F interaction,
// G drive, H output, I mid shift.
struct ToneStackState
{
    double sampleRate = 44100.0;
    float lowL = 0.0f, lowR = 0.0f;
    float highL = 0.0f, highR = 0.0f;

    // As the tilt EQ's: the laws' results for the letters and rate they were made from.
    struct Terms
    {
        float letters[9] {};
        double rate = 0.0;
        double lowCoefficient = 0.0, highCoefficient = 0.0;
        double bassGain = 1.0, midGain = 1.0, trebleGain = 1.0;
        double driveGain = 1.0, outputGain = 1.0;
    };
    Terms terms;

    void reset (double newSampleRate) noexcept;
    void processSample (float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;
};

// The effective bass, mid and treble dB of the tone stack after interaction k (0..1):
// each correction uses the ones already made, in the order bass, mid, treble.
struct ToneStackGains
{
    double bassDb, midDb, trebleDb;
};
ToneStackGains interactToneStackGains (double bassDb, double midDb, double trebleDb, double k) noexcept;

} // namespace zarvo
