#include "processor/SubtractiveProcessor.h"

#include "support/MidiBuilder.h"
#include "support/RenderHelper.h"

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

} // namespace
} // namespace zarvo
