// The arpeggiator's and the sequencer's panels built and torn down on the message thread, as
// the editor is opened and closed, while a host restores states that change every step those
// panels listen to. No notification may reach a view that is being destroyed. Run by the
// ThreadSanitizer stage, where a call into a half-destroyed view is reported outright.

#include "processor/SubtractiveProcessor.h"
#include "ui/cells/PolledChange.h"
#include "ui/cells/PolledParameterAttachment.h"
#include "ui/panels/ArpPanel.h"
#include "ui/panels/PatternParameters.h"
#include "ui/panels/SequencerPanel.h"

#include "parameters/ParameterTestSupport.h"
#include "support/ScopedSettingsFolder.h"
#include "support/Watchdog.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zarvo
{
namespace
{
namespace patternPanelThreadsTest
{

using Clock = std::chrono::steady_clock;
using test::setPlain;

// A state in which every arpeggiator and sequencer step differs from the other variant's.
juce::MemoryBlock makePatternState (SubtractiveProcessor& processor, int variant)
{
    for (int step = 0; step < 32; ++step)
    {
        const auto shifted = step + variant;
        setPlain (processor, makeStepParameterId ("arpStep", step, "Note"), (float) (1 + shifted % 16));
        setPlain (processor, makeStepParameterId ("arpStep", step, "Velocity"), (float) (40 + 30 * variant + step));
        setPlain (processor, makeStepParameterId ("arpStep", step, "Length"), variant == 0 ? 0.5f : 1.5f);
        setPlain (processor, makeStepParameterId ("arpStep", step, "Octave"), (float) (variant == 0 ? -1 : 1));
        setPlain (processor, makeStepParameterId ("seqStep", step, "Enabled"), (float) ((shifted + 1) % 2));
        setPlain (processor, makeStepParameterId ("seqStep", step, "Offset"), (float) (shifted % 12));
        setPlain (processor, makeStepParameterId ("seqStep", step, "Octave"), (float) (variant == 0 ? 1 : -1));
        setPlain (processor, makeStepParameterId ("seqStep", step, "Velocity"), (float) (50 + 30 * variant + step));
        setPlain (processor, makeStepParameterId ("seqStep", step, "Length"), variant == 0 ? 0.25f : 1.75f);
    }
    setPlain (processor, "arpPatternLength", variant == 0 ? 8.0f : 32.0f);
    setPlain (processor, "seqLength", variant == 0 ? 12.0f : 32.0f);
    setPlain (processor, variant == 0 ? "arpOn" : "seqOn", 1.0f);

    return test::saveState (processor);
}

TEST (PatternPanelThreads, PanelsBuiltAndTornDownWhileAHostRestoresTheirSteps)
{
    const test::ScopedSettingsFolder settings;
    SubtractiveProcessor processor;
    const juce::MemoryBlock states[] { makePatternState (processor, 0), makePatternState (processor, 1) };
    const AccentColours accents;

    const test::Watchdog watchdog ("tearing down pattern panels while a host restores states", std::chrono::seconds (120));
    std::atomic<bool> stopping { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! stopping.load(); ++i)
        {
            const auto& state = states[i % 2];
            test::restoreState (processor, state);
            restores.fetch_add (1);
        }
    });

    int panels = 0;
    for (const auto end = Clock::now() + std::chrono::seconds (3); Clock::now() < end || restores.load() < 4; ++panels)
    {
        {
            ArpPanel<SubtractiveProcessor> arp (processor, accents);
            SequencerPanel<SubtractiveProcessor> sequencer (processor, accents);
            arp.setBounds (0, 0, 1000, 260);
            sequencer.setBounds (0, 0, 1000, 400);
            deliverPolledChanges();
            deliverPendingParameterValues();
        }
        test::deliverPendingMessages();
    }

    stopping.store (true);
    host.join();

    EXPECT_GT (panels, 4);
}

} // namespace patternPanelThreadsTest
} // namespace
} // namespace zarvo
