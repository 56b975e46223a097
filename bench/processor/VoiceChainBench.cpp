#include "BenchSupport.h"

#include "parameters/SubtractiveEngineParameters.h"
#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace voiceChainBench
{
namespace
{

using namespace zarvo;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerIteration = 1875;  // 10 s of audio

void setParameter (juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

void setParameter (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.getParameterTree().getParameter (id))
        setParameter (*parameter, value);
}

// Everything on and every sound route per voice, through the parameters as a player would
// set them (the block update rewrites the engine from them): seven-voice unison on both saws,
// sub and pink noise, 24 dB filter with drive and resonance, low cut, sync and cross
// modulation; the level, effect, arpeggiator and sequencer routes stay as they are.
void routeEverything (SubtractiveProcessor& processor)
{
    static const char* const notSound[] { "effectSlot", "instrumentLevel", "volume", "echo", "phaser",
                                          "flanger", "reverb", "arp", "seq" };
    const auto isSoundRoute = [] (const juce::String& id)
    {
        for (const char* prefix : notSound)
            if (id.startsWith (prefix))
                return false;
        return true;
    };
    for (auto* parameters : { &processor.getParameterTree(), &processor.getInternalParameterTree() })
        for (auto* p : parameters->processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                const auto id = ranged->getParameterID();
                for (const char* suffix : { "ModeOn", "ModeAt", "ModeSlide", "ModeVelocity" })
                    if (id.endsWith (suffix) && isSoundRoute (id))
                        setParameter (*ranged, 1.0f);
            }

    using namespace engineIds;
    setParameter (processor, subtractiveUnisonVoices, 3.0f); // 7 voices
    setParameter (processor, subtractiveUnisonDetune, 30.0f);
    setParameter (processor, subtractiveOsc1Wave, 2.0f); // Saw
    setParameter (processor, subtractiveOsc2Wave, 2.0f);
    setParameter (processor, subtractiveSubLevel, 30.0f);
    setParameter (processor, subtractiveNoiseLevel, 30.0f);
    setParameter (processor, subtractiveNoiseColour, 1.0f); // Pink
    setParameter (processor, subtractiveFilterSlope, 1.0f); // 24 dB
    setParameter (processor, drive, 60.0f);
    setParameter (processor, edge, 50.0f);
    setParameter (processor, filterCutoff, 40.0f);
    setParameter (processor, filterResonance, 50.0f);
    setParameter (processor, highPass, 20.0f);
    setParameter (processor, engineIds::sync, 50.0f);
    setParameter (processor, crossMod, 30.0f);
}

void renderSixteenVoices (benchmark::State& state, bool worstCase)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    if (worstCase)
        routeEverything (*processor);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * i, static_cast<juce::uint8> (100)), i);
    buffer.clear();
    processor->processBlock (buffer, midi);
    midi.clear();

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
    const double cpu = zarvo::bench::threadCpuSeconds() - start;
    zarvo::bench::reportRealtimeFactor (state, blocksPerIteration * blockSize, sampleRate, cpu);
}

void SixteenVoicesDefaultPatch (benchmark::State& state) { renderSixteenVoices (state, false); }
void SixteenVoicesWorstPatch (benchmark::State& state) { renderSixteenVoices (state, true); }

} // namespace

BENCHMARK (SixteenVoicesDefaultPatch)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (SixteenVoicesWorstPatch)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace voiceChainBench
