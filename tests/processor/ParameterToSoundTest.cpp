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

// A held note through the whole processor: what a player hears when a knob moves.
struct HeardNote
{
    double rmsWhileHeld = 0.0;
    double rmsAfterRelease = 0.0;
};

HeardNote playNote (const char* id, float value)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    if (id != nullptr)
    {
        auto* parameter = processor->parameters.getParameter (id);
        EXPECT_NE (parameter, nullptr) << id;
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    constexpr int rate = 48000;
    const auto midi = test::MidiBuilder().noteOn (1, 48, 100, 0).noteOff (1, 48, rate / 2).build();
    test::RenderOptions options;
    options.guardAllocations = false;
    const auto out = test::render (*processor, rate * 2, midi, options);

    auto rms = [&] (int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += static_cast<double> (out.getSample (0, i)) * out.getSample (0, i);
        return std::sqrt (sum / (to - from));
    };
    // Held: after the attack; after release: once the amp release (2 s default is long, so
    // take a late window) has had time, where only the echo's repeats differ.
    return { rms (rate / 8, rate / 2), rms (rate * 3 / 2, rate * 2) };
}

TEST (ParameterToSound, KnobsChangeWhatIsHeard)
{
    const auto reference = playNote (nullptr, 0.0f);
    ASSERT_GT (reference.rmsWhileHeld, 1.0e-3);

    // The main volume at −12 dB: a quarter of the amplitude.
    const auto quieter = playNote ("volumeDb", -12.0f);
    EXPECT_NEAR (quieter.rmsWhileHeld / reference.rmsWhileHeld, std::pow (10.0, -12.0 / 20.0), 0.02);

    // The filter nearly closed takes most of a saw's energy away.
    const auto darker = playNote ("filterCutoff", 0.0f);
    EXPECT_LT (darker.rmsWhileHeld, 0.5 * reference.rmsWhileHeld) << darker.rmsWhileHeld / reference.rmsWhileHeld;
}

} // namespace
} // namespace zarvo
