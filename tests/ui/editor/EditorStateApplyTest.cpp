// A host's restore and a preset load while the editor is open: the controls bound to the
// switches and choices follow what the apply set, and none of them writes it back.

#include "ui/editor/EditorTestSupport.h"

#include "parameters/ParameterTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{

TEST (EditorStateApply, SwitchesAndChoicesTakeTheAppliedValueExactlyWithTheEditorOpen)
{
    EditorRig rig;
    auto& processor = *rig.processor;
    rig.open();
    SwitchPositionCheck check (processor);

    const auto settle = []
    {
        deliverPendingMessages();
        deliverPendingParameterValues();
    };

    for (const auto high : { true, false })
    {
        SCOPED_TRACE (high ? "on and last choices" : "off and first choices");
        check.setExactPositions (high);
        settle();
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto preset = processor.copyCombinedState().createXml();

        check.moveBetweenPositions();
        settle();
        check.expectExactAfter ([&]
        {
            processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            settle();
        });

        check.moveBetweenPositions();
        settle();
        check.expectExactAfter ([&]
        {
            EXPECT_EQ (processor.loadPresetStateWithMessage (*preset), "");
            settle();
        });
    }
}

} // namespace
} // namespace zarvo::test
