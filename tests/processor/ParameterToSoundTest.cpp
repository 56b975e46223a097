#include "processor/SubtractiveProcessor.h"

#include "support/MidiBuilder.h"
#include "support/RenderHelper.h"
#include "support/WorstPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zarvo
{
namespace
{

// A held note through the whole processor, what a player hears when a knob moves: the
// level of its held part, after the attack.
double playNote (const char* id, float value)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    if (id != nullptr)
    {
        auto* parameter = processor->getParameterTree().getParameter (id);
        EXPECT_NE (parameter, nullptr) << id;
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    constexpr int rate = 48000;
    const auto midi = test::MidiBuilder().noteOn (1, 48, 100, 0).noteOff (1, 48, rate / 2).build();
    test::RenderOptions options;
    options.guardAllocations = false;
    const auto out = test::render (*processor, rate / 2, midi, options);

    auto rms = [&] (int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += static_cast<double> (out.getSample (0, i)) * out.getSample (0, i);
        return std::sqrt (sum / (to - from));
    };
    return rms (rate / 8, rate / 2);
}

TEST (ParameterToSound, KnobsChangeWhatIsHeard)
{
    const auto reference = playNote (nullptr, 0.0f);
    ASSERT_GT (reference, 1.0e-3);

    // The main volume at −12 dB: a quarter of the amplitude.
    const auto quieter = playNote ("volumeDb", -12.0f);
    EXPECT_NEAR (quieter / reference, std::pow (10.0, -12.0 / 20.0), 0.02);

    // The filter closed takes most of a saw's energy away.
    const auto darker = playNote ("filterCutoff", 0.0f);
    EXPECT_LT (darker, 0.5 * reference) << darker / reference;
}

// Both oscillators on Pulse at the default width, a C major chord held: a pulse that kept its
// mean (2q − 1 per oscillator) put a DC step at every note-on and note-off. The filter is
// switched off: its input saturation turns any wave whose peaks are unequal (a zero-mean pulse
// as much as one made of two saws) into a little DC of its own.
TEST (ParameterToSound, PulseChordHasNoDc)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    for (const char* id : { "subtractiveOsc1Wave", "subtractiveOsc2Wave" })
        ASSERT_TRUE (test::setPlainParameter (*processor, id, 4.0f)) << id; // "Pulse"
    ASSERT_TRUE (test::setPlainParameter (*processor, "filterCutoffModeOn", 0.0f));
    constexpr int rate = 48000;
    const auto midi = test::MidiBuilder().noteOn (1, 60, 100, 0).noteOn (1, 64, 100, 0).noteOn (1, 67, 100, 0).build();
    test::RenderOptions options;
    options.guardAllocations = false;
    const auto out = test::render (*processor, 2 * rate, midi, options);

    for (int channel = 0; channel < 2; ++channel)
    {
        double sum = 0.0, squares = 0.0;
        for (int i = rate / 2; i < 2 * rate; ++i)
        {
            sum += out.getSample (channel, i);
            squares += static_cast<double> (out.getSample (channel, i)) * out.getSample (channel, i);
        }
        const double count = 1.5 * rate;
        EXPECT_GT (std::sqrt (squares / count), 0.1) << "channel " << channel << " sounds";
        EXPECT_LT (std::abs (sum / count), std::pow (10.0, -60.0 / 20.0)) << "channel " << channel;
    }
}

} // namespace
} // namespace zarvo
