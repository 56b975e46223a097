/*
 * Times the arpeggiator's run call by itself, with no processBlock call around it. The patch is
 * written straight into the processor's raw parameter values, sixteen keys are handed to the
 * arpeggiator, and the timed loop then refills one MIDI buffer again and again.
 */
#include "processor/SubtractiveProcessor.h"
#include "processor/SynthEngineAccess.h"
#include "processor/engine/SubtractiveSynthTraits.h"

#include <benchmark/benchmark.h>

namespace arpeggiatorBench
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The generator alone, once per block: Pattern mode at its fastest rate with 16 held notes
// and long overlapping pattern notes.
void ArpeggiatorPatternBlock (benchmark::State& state)
{
    zarvo::SubtractiveProcessor processor;
    auto& synth = zarvo::SynthEngineAccess::of (processor);
    processor.findRawParameterValue ("arpOn")->store (1.0f);
    processor.findRawParameterValue ("arpMode")->store (8.0f);
    processor.findRawParameterValue ("arpRatePercent")->store (0.0f);
    processor.findRawParameterValue ("arpPatternLength")->store (32.0f);
    for (int i = 0; i < 32; ++i)
    {
        // Steps 0 to 15 get notes 1 to 16, and step 16 wraps back to 1, so the 32 steps run
        // through the sixteen values twice.
        processor.findRawParameterValue ("arpStep" + juce::String (i) + "Note")->store (static_cast<float> (i % 16 + 1));
        processor.findRawParameterValue ("arpStep" + juce::String (i) + "Length")->store (2.0f);
    }

    auto& arp = synth.arpeggiator;
    for (int key = 48; key < 64; ++key)
        arp.addHeldNote (key, 100);

    juce::MidiBuffer midi;
    // Reserved before timing starts, so that growing the buffer does not count towards the first
    // blocks.
    midi.ensureSize (1 << 16);
    for (auto _ : state)
    {
        // Without this, events would pile up from one iteration to the next.
        midi.clear();
        arp.run (300.0, blockSize, sampleRate, midi);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
    }
}

} // namespace

BENCHMARK (ArpeggiatorPatternBlock);
} // namespace arpeggiatorBench
