#include "processor/SubtractiveProcessor.h"

#include "support/RenderFingerprint.h"
#include "support/WorstPatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <memory>
#include <string>

namespace zarvo
{
namespace
{
namespace processorFingerprintTest
{

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 375;  // 2 s

// The benchmarks' worst patch.
void worstPatch (SubtractiveProcessor& processor)
{
    ASSERT_TRUE (test::routeEverything (processor));
}

// Both oscillators on Pulse: holds the vector and plain forms of the pulse to the same bits.
void pulsePatch (SubtractiveProcessor& processor)
{
    for (const char* id : { "subtractiveOsc1Wave", "subtractiveOsc2Wave" })
        ASSERT_TRUE (test::setPlainParameter (processor, id, 4.0f)) << id;
}

// The built-in echo, phaser, flanger and reverb all on.
void builtInEffectsOn (SubtractiveProcessor& processor)
{
    for (const char* id : { "echoOn", "phaserOn", "flangerOn", "reverbOn" })
        ASSERT_TRUE (test::setPlainParameter (processor, id, 1.0f)) << id;
}

// A full rack: eight slots of different families after each other.
void fillRack (SubtractiveProcessor& processor)
{
    int slot = 0;
    for (int type : { 1, 5, 12, 11, 13, 2, 27, 44 })
    {
        int placed = -1;
        ASSERT_TRUE (processor.insertEffect (slot - 1, type, &placed)) << type;
        ++slot;
    }
}

// Sixteen notes held from the first block, as the benchmarks play them; with `moving`, bend,
// pressure and the wheel move and half the notes end half-way.
test::RenderFingerprint renderSixteenNotes (void (*setUp) (SubtractiveProcessor&), bool moving)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    if (setUp != nullptr)
        setUp (*processor);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    test::RenderFingerprint fingerprint;

    for (int block = 0; block < blocks; ++block)
    {
        midi.clear();
        if (block == 0)
            for (int i = 0; i < 16; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * i, static_cast<juce::uint8> (100)), i);
        if (moving)
        {
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (block * 97) % 4000), 17);
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, (block * 5) % 128), 100);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (block * 3) % 128), 200);
            if (block == blocks / 2)
                for (int i = 0; i < 8; ++i)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 40 + 4 * i), 3 * i);
        }

        buffer.clear();
        processor->processBlock (buffer, midi);
        fingerprint.add (buffer.getReadPointer (0), blockSize);
        fingerprint.add (buffer.getReadPointer (1), blockSize);
    }
    return fingerprint;
}

struct ProcessorRender
{
    const char* name;
    void (*setUp) (SubtractiveProcessor&);
    bool moving;
    std::uint64_t expected;  // what the render gave when this table was written
};

void PrintTo (const ProcessorRender& render, std::ostream* stream) { *stream << render.name; }

const ProcessorRender renders[] {
    { "default patch", nullptr, false, 0xbc15d08121525f80ull },
    { "worst patch", &worstPatch, false, 0xf9533dfd65879248ull },
    { "worst patch, moving", &worstPatch, true, 0xe62a23c8394d42c3ull },
    { "pulse patch", &pulsePatch, true, 0xe89939c016689246ull },
    { "built-in effects", &builtInEffectsOn, true, 0x7bf7e20cd61544b8ull },
    { "full rack", &fillRack, true, 0x3fcfe6fa5849ef4eull },
};

struct ProcessorFingerprint : testing::TestWithParam<ProcessorRender>
{
};

TEST_P (ProcessorFingerprint, RendersAsBefore)
{
    const auto& render = GetParam();
    const auto value = renderSixteenNotes (render.setUp, render.moving).value;
    test::reportFingerprint (render.name, value);
    EXPECT_EQ (test::fingerprintText (value), test::fingerprintText (render.expected));
}

INSTANTIATE_TEST_SUITE_P (BenchmarkPatches, ProcessorFingerprint, testing::ValuesIn (renders),
                          [] (const testing::TestParamInfo<ProcessorRender>& param)
                          {
                              auto name = juce::String (param.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });

} // namespace processorFingerprintTest
} // namespace
} // namespace zarvo
