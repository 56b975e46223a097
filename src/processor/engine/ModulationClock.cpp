/*
 * Turns a block's length in samples into movement of the LFO and the swell. Each call converts the
 * tempo to seconds per beat, moves both phases by the elapsed time, then pulls each level towards
 * a target taken from its new phase. The LFO phase wraps round, while the swell phase stops at 1.
 * Phases and levels live in the caller's clock state, so successive calls carry on from one
 * another.
 */
#include "processor/engine/ModulationClock.h"

#include "dsp/MathConstants.h"
#include "dsp/Rounding.h"
#include "parameters/ParameterCell.h"
#include "parameters/TempoAndLfoParameters.h"

#include <cmath>

namespace zarvo
{

const std::array<float, 14> lfoRateBeats { 1.0f / 6.0f, 0.25f, 0.375f, 1.0f / 3.0f, 0.5f, 0.75f, 2.0f / 3.0f,
                                           1.0f, 1.5f, 2.0f, 4.0f, 8.0f, 12.0f, 16.0f };

// The rate index is used on the table unchecked, so the table and the parameter's choices must
// stay equal in number.
static_assert (std::tuple_size<decltype (lfoRateBeats)>::value == numLfoRates);

namespace
{
constexpr double levelSmoothingSeconds = 0.054;
constexpr double minimumLfoPeriod = 0.001;
constexpr double minimumSwellSeconds = 0.04;

enum LfoWaveform
{
    lfoOff = 0,
    lfoSine = 1,
    lfoSaw = 2,
    lfoSquare = 3
};

double clampTempo (double bpm) noexcept
{
    return juce::jlimit (minimumTempoBpm, maximumTempoBpm, bpm);
}

// The sine starts mid-range: phase 0 gives 0.5 and phase 0.25 gives 1. An unknown waveform number
// also plays the sine.
float lfoTarget (int waveform, float phase) noexcept
{
    switch (waveform)
    {
        case lfoOff:    return 0.0f;
        case lfoSaw:    return phase;
        case lfoSquare: return phase < 0.5f ? 1.0f : 0.0f;
        default:        return static_cast<float> (0.5 + 0.5 * std::sin (MathConstants<double>::twoPi * phase));
    }
}

// Phases stay below 1 even where the float nearest to a fraction just under 1 is 1 itself.
float wrapPhase (double phase) noexcept
{
    const auto wrapped = static_cast<float> (phase - std::floor (phase));
    return wrapped < 1.0f ? wrapped : 0.0f;
}
} // namespace

double currentTempoBpm (juce::AudioPlayHead* playHead, const ModulationClockCells& cells) noexcept
{
    // A host may have no position, or a position without a tempo; either way the parameter below
    // decides.
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                return clampTempo (*bpm);

    return clampTempo (readCell (cells.standaloneTempoBpm, 120.0f));
}

void advanceModulationClock (const ModulationClockCells& cells,
                             double tempoBpm,
                             double sampleRate,
                             int numSamples,
                             ModulationClockState& clock) noexcept
{
    const auto dt = sampleRate > 0.0 ? juce::jmax (0, numSamples) / sampleRate : 0.0;
    // Share of the remaining distance covered in this call: 32 samples at 48 kHz give about 0.012.
    const auto k = dt > 0.0 ? static_cast<float> (1.0 - std::exp (-dt / levelSmoothingSeconds)) : 0.0f;
    const auto beatSeconds = 60.0 / clampTempo (tempoBpm);

    const auto rateIndex = lfoRateIndexForPercent (readCell (cells.lfoRatePercent, 100.0f));
    const auto period = juce::jmax (minimumLfoPeriod, beatSeconds * lfoRateBeats[static_cast<std::size_t> (rateIndex)]);
    clock.lfoPhase = wrapPhase (clock.lfoPhase + dt / period);

    const auto waveform = roundHalfEven (readCell (cells.lfoWaveform, static_cast<float> (lfoSine)));
    const auto lfoLevel = clock.lfoLevel.load();
    clock.lfoLevel.exchange (lfoLevel + (lfoTarget (waveform, clock.lfoPhase) - lfoLevel) * k);

    const auto bars = roundHalfEven (readCell (cells.swellBars, 1.0f));
    // The stored value counts from zero: 1 means two bars, so 4 seconds at 120 BPM.
    const auto swellSeconds = juce::jmax (minimumSwellSeconds, (bars + 1) * 4.0 * beatSeconds);
    // Holds at 1 once the swell is complete; nothing here starts it again.
    clock.swellPhase = static_cast<float> (juce::jmin (1.0, clock.swellPhase + dt / swellSeconds));

    const auto swellLevel = clock.swellLevel.load();
    clock.swellLevel.exchange (swellLevel + (clock.swellPhase - swellLevel) * k);
}

} // namespace zarvo
