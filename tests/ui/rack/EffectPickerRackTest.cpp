#include "effects/presets/FactoryPresetLists.h"
#include "processor/EffectSlotOperations.h"
#include "ui/rack/EffectPicker.h"
#include "ui/rack/RackBuilderSupport.h"
#include "ui/rack/SlotNaming.h"

#include "ui/UiTestSupport.h"
#include "ui/editor/EditorWindowFixture.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
using Type = InstrumentEffectType;

// The picker as the rack opens it: the editor's cards, their add buttons and type selectors,
// clicked through the mouse; the picker's own buttons likewise. On screen, as the call-out
// takes the keyboard focus when it opens.
class RackPicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! test::displayAvailableOrSkip())
            GTEST_SKIP() << "no display";
        window = std::make_unique<test::EditorWindow> (false);
        ASSERT_TRUE (window->showing);
        editor = &window->editor();
        editor->currentPage = EditorPage::effects;
        editor->resized();
    }
    void TearDown() override
    {
        if (window != nullptr && window->rig.editor != nullptr)
            for (auto* box : callouts())
                box->dismiss();
        test::deliverPendingMessages();
        window.reset();
        test::deliverPendingMessages();
    }

    SubtractiveProcessor& processor() { return *window->rig.processor; }

    void setSlots (std::initializer_list<Type> types)
    {
        for (int slot = 0; slot < numRackSlots; ++slot)
            setPlainValueNotifyingHost (processor().findParameter (makeEffectSlotId (slot) + "Type"), 0.0f);
        int slot = 0;
        for (auto type : types)
            processor().setEffectType (slot++, static_cast<int> (type));
        editor->rebuildEffectRack();
        editor->resized();
        test::deliverPendingMessages();
    }

    std::vector<int> cardTypes()
    {
        std::vector<int> types;
        for (auto& group : editor->effectGroups)
            types.push_back (group->effectType);
        return types;
    }

    std::vector<juce::CallOutBox*> callouts()
    {
        std::vector<juce::CallOutBox*> boxes;
        for (auto* child : editor->getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                boxes.push_back (box);
        return boxes;
    }

    // The one open picker; fails the test when there is not exactly one.
    EffectPickerPanel& picker()
    {
        const auto boxes = callouts();
        if (boxes.size() != 1)
            throw std::runtime_error ("expected one open picker, found " + std::to_string (boxes.size()));
        for (auto* child : boxes.front()->getChildren())
            if (auto* panel = dynamic_cast<EffectPickerPanel*> (child))
                return *panel;
        throw std::runtime_error ("the call-out holds no picker");
    }

    static void click (juce::Component& component)
    {
        test::click (component, component.getLocalBounds().getCentre().toFloat());
    }

    std::unique_ptr<test::EditorWindow> window;
    SubtractiveEditor* editor = nullptr;
};

// The add buttons open the curated picker in the editor's accent; a type lands next to the
// card, the picker closes and the rack shows the new card.
TEST_F (RackPicker, AddButtonsInsertNextToTheirCard)
{
    const auto delay = static_cast<int> (Type::Delay), chorus = static_cast<int> (Type::Chorus),
               flanger = static_cast<int> (Type::Flanger), phaser = static_cast<int> (Type::Phaser);
    setSlots ({ Type::Delay, Type::Chorus });

    // A spot of its own, so a kept snapshot shows the arrow at the button.
    editor->effectGroups[0]->insertBeforeButton->setBounds (300, 300, 14, 14);
    click (*editor->effectGroups[0]->insertBeforeButton);
    {
        auto& panel = picker();
        EXPECT_EQ (panel.getTypes().size(), 13u);
        EXPECT_EQ (panel.accentColour, editor->accent.accent);
        for (auto& button : panel.presetMenuButtons)
            EXPECT_TRUE (button->isEnabled());
        test::keepSnapshot (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "rack-picker-open");
        click (*panel.typeButtons[2]); // PHASER
    }
    test::deliverPendingMessages();
    EXPECT_TRUE (callouts().empty());
    EXPECT_EQ (cardTypes(), (std::vector<int> { phaser, delay, chorus }));

    // After the last card, with a quick preset: the new Flanger carries it.
    click (*editor->effectGroups.back()->insertAfterButton);
    const auto presets = getCuratedFactoryPresets (Type::Flanger);
    ASSERT_GE (presets.size(), 2u);
    picker().makePresetMenuResultHandler (Type::Flanger) (2);
    test::deliverPendingMessages();
    EXPECT_TRUE (callouts().empty());
    ASSERT_EQ (cardTypes(), (std::vector<int> { phaser, delay, chorus, flanger }));
    const auto& card = *editor->effectGroups.back();
    EXPECT_EQ (card.slotIndex, 3);
    EXPECT_EQ (card.presetIndex, 1) << "the card recognises the preset it was given";
}

// The type selector replaces the slot's own effect and keeps the rest of the chain.
TEST_F (RackPicker, TypeSelectorReplacesTheSlot)
{
    setSlots ({ Type::Delay, Type::Chorus, Type::Reverb });
    click (*editor->effectGroups[1]->typeSelector);
    auto& panel = picker();
    EXPECT_EQ (panel.getTypes().size(), 13u);
    click (*panel.typeButtons[panel.typeButtons.size() - 1]); // GRAPHIC EQ
    test::deliverPendingMessages();
    EXPECT_TRUE (callouts().empty());
    EXPECT_EQ (cardTypes(), (std::vector<int> { static_cast<int> (Type::Delay), static_cast<int> (Type::GraphicEQ),
                                                static_cast<int> (Type::Reverb) }));

    // A quick preset from the same selector: the slot takes the type, then the preset.
    click (*editor->effectGroups[1]->typeSelector);
    picker().makePresetMenuResultHandler (Type::Flanger) (2);
    test::deliverPendingMessages();
    EXPECT_TRUE (callouts().empty());
    EXPECT_EQ (editor->effectGroups[1]->effectType, static_cast<int> (Type::Flanger));
    EXPECT_EQ (editor->effectGroups[1]->presetIndex, 1) << "the card recognises the preset it was given";
}

// Closing the editor with the picker open takes the picker with it; a pick that still arrives
// (a preset menu outliving both) changes nothing.
TEST_F (RackPicker, ClosedEditorEndsThePickSilently)
{
    setSlots ({ Type::Delay });
    click (*editor->effectGroups[0]->insertAfterButton);
    auto handler = picker().makePresetMenuResultHandler (Type::Chorus);
    window->window->clearContentComponent();
    window->rig.close();
    test::deliverPendingMessages();
    handler (1);
    EXPECT_EQ (processor().getEffectSlotType (1), 0);
}

} // namespace
} // namespace zarvo
