// The Effects tab and the add-effect picker's choices on a real editor over a real processor,
// off screen: the tab's callback is run as the page bar runs it, the picker's choices through
// the editor's own selection callbacks.

#include "effects/presets/FactoryPresetLists.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/rack/EffectPicker.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
using Type = InstrumentEffectType;

// Every value change and gesture edge of one parameter, in order.
class ParameterRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    // Recording starts here, so a test fills in its starting state first and sees only later
    // changes. The parameter is held by reference: declare the recorder after the rig, as the
    // tests do, so it is destroyed first and can still unregister.
    explicit ParameterRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterRecorder() override { parameter.removeListener (this); }

    // Kept as plain text so a whole press can be compared as one joined string, order included.
    juce::StringArray events;

private:
    // The listener gets the normalised value. One decimal turns the switch's ends into "value 0.0"
    // and "value 1.0", the spelling the expected strings use.
    void parameterValueChanged (int, float value) override { events.add ("value " + juce::String (value, 1)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
};

void pressEffectsTab (SubtractiveEditor& editor)
{
    // Runs the callback directly, without a mouse event, so hit testing plays no part and the
    // checks can follow at once.
    editor.pageBar[PageNavBar::effectsTab]->onClick();
}

TEST (EffectsTab, FirstPressShowsThePageLaterPressesSwitchTheRackAsOneGesture)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto* enabled = rig.processor->getParameterTree().getParameter ("effectsEnabled");
    ASSERT_NE (enabled, nullptr);
    // The expected values below alternate from this start: on, then 0 after the first switching
    // press, then 1.
    ASSERT_EQ (enabled->getValue(), 1.0f);
    ParameterRecorder recorder (*enabled);

    // Overlays and the settings button's face from an earlier page.
    editor.shortcutListVisible = true;
    editor.noticesShown = true;
    editor.header.settingsButton->active = true;
    editor.browsePage.setVisible (true);

    pressEffectsTab (editor);
    EXPECT_EQ (editor.currentPage, EditorPage::effects);
    EXPECT_FALSE (editor.shortcutListVisible || editor.noticesShown || editor.helpVisible);
    EXPECT_FALSE (editor.header.settingsButton->active);
    EXPECT_TRUE (editor.pageBar[PageNavBar::effectsTab]->selected);
    EXPECT_FALSE (editor.pageBar[PageNavBar::mainTab]->selected);
    EXPECT_TRUE (editor.pageViewport.isVisible());
    EXPECT_FALSE (editor.browsePage.isVisible());
    EXPECT_FALSE (editor.settingsViewport.isVisible());
    // Even writing the same value again or opening an empty gesture would leave an entry here.
    EXPECT_TRUE (recorder.events.isEmpty()) << "opening the page leaves the effects alone";
    EXPECT_EQ (enabled->getValue(), 1.0f);

    // The string pins the order as well as the value: one begin before the change and one end
    // after it, so a host sees each press as a single gesture.
    const struct { float after; const char* events; } presses[] = {
        { 0.0f, "begin, value 0.0, end" },
        { 1.0f, "begin, value 1.0, end" },
    };
    for (const auto& press : presses)
    {
        // Without this the second press would be compared with the events of both.
        recorder.events.clear();
        pressEffectsTab (editor);
        EXPECT_EQ (enabled->getValue(), press.after);
        EXPECT_EQ (recorder.events.joinIntoString (", "), press.events);
        EXPECT_EQ (editor.currentPage, EditorPage::effects);
        // The tab's lit face follows the switch.
        EXPECT_EQ (editor.pageBar[PageNavBar::effectsTab]->lit, press.after >= 0.5f);
        EXPECT_EQ (editor.effectsPowerButton->getToggleState(), press.after >= 0.5f);
    }
}

TEST (EffectsTab, PressUnderTheTutorialUncoversThePageWithoutSwitching)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto* enabled = rig.processor->getParameterTree().getParameter ("effectsEnabled");
    ParameterRecorder recorder (*enabled);

    // The page is opened directly, not by a press, so the tab's page is already current. A further
    // press would switch the rack if the tutorial were not lying over it.
    editor.showPage (EditorPage::effects);
    editor.openHelpTutorial();
    ASSERT_TRUE (editor.helpVisible);

    pressEffectsTab (editor);
    EXPECT_FALSE (editor.helpVisible);
    EXPECT_EQ (editor.currentPage, EditorPage::effects);
    EXPECT_TRUE (editor.pageBar[PageNavBar::effectsTab]->selected);
    EXPECT_TRUE (recorder.events.isEmpty());
    EXPECT_EQ (enabled->getValue(), 1.0f);
}

//==============================================================================
class PickedEffect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = &rig.open();
        editor->showPage (EditorPage::effects);
    }

    // A rack rebuild posts the removal of the old cards: it runs before the program ends.
    void TearDown() override
    {
        // The editor goes first and its posted work runs next, while the rig's processor still
        // exists: members are destroyed only after TearDown returns. A test may already have
        // closed the editor, so this can be a second close.
        rig.close();
        deliverPendingMessages();
    }

    // Fills the rack from slot 0 and leaves the slots past the list empty. A None in the list
    // makes a gap: { Chorus, None, Phaser } uses slots 0 and 2. The list may hold at most eight
    // types.
    void setSlots (std::initializer_list<Type> types)
    {
        // All eight are cleared first because the cases of one test share a rig, and a shorter
        // list would otherwise keep types from the case before.
        for (int slot = 0; slot < 8; ++slot)
        {
            // Parameter names count slots from 1 while the code counts from 0, so slot 0 is
            // "effectSlot1Type".
            auto* parameter = rig.processor->findParameter ("effectSlot" + juce::String (slot + 1) + "Type");
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
        }
        int slot = 0;
        for (auto type : types)
        {
            if (type != Type::None)
                rig.processor->setEffectType (slot, static_cast<int> (type));
            ++slot;
        }
        // Brings the cards in line with the slots just written, so a later check of them starts
        // from this chain.
        editor->rebuildEffectRack();
        editor->resized();
    }

    // Reads the types from the processor and drops only the empty slots at the end. An inner gap
    // stays as 0, so slots 1 and 3 would read { chorus, 0, phaser } and a match with a gapless
    // list proves the gap was closed.
    std::vector<int> chain() const
    {
        std::vector<int> types;
        for (int slot = 0; slot < 8; ++slot)
            types.push_back (rig.processor->getEffectSlotType (slot));
        // The empty test must come first: with no effects at all, the loop removes all eight
        // entries and back() would have nothing to read.
        while (! types.empty() && types.back() == 0)
            types.pop_back();
        return types;
    }

    // Nothing is trimmed here, so a surplus or missing card makes the comparison with the chain
    // fail.
    std::vector<int> cards() const
    {
        std::vector<int> types;
        for (const auto& group : editor->effectGroups)
            types.push_back (group->effectType);
        return types;
    }

    EditorRig rig;
    // Points into the rig and is dead once the rig closes or reopens the editor.
    SubtractiveEditor* editor = nullptr;
};

TEST_F (PickedEffect, GoesAfterTheLastUsedSlotAndIsSelected)
{
    using T = Type;
    const auto delay = static_cast<int> (T::Delay), reverb = static_cast<int> (T::Reverb),
               chorus = static_cast<int> (T::Chorus), phaser = static_cast<int> (T::Phaser);
    // With Chorus and Phaser in slots 1 and 3, the chain closes up and Delay lands at index 2. A
    // lone Chorus in slot 8 moves to index 0 and leaves room for Reverb at 1, so a used last slot
    // alone does not mean a full rack.
    const struct
    {
        const char* name;
        // The list's backing array lives as long as this table, so use the rows in place; a copy
        // of the list would not keep it alive.
        std::initializer_list<Type> before;
        Type picked;
        std::vector<int> after;
        int selected;  // -1: the selection stays as it was
    } cases[] = {
        { "empty rack", {}, T::Reverb, { reverb }, 0 },
        { "slots 1 and 3", { T::Chorus, T::None, T::Phaser }, T::Delay, { chorus, phaser, delay }, 2 },
        { "last slot only", { T::None, T::None, T::None, T::None, T::None, T::None, T::None, T::Chorus }, T::Reverb,
          { chorus, reverb }, 1 },
        { "full rack", { T::Chorus, T::Chorus, T::Chorus, T::Chorus, T::Chorus, T::Chorus, T::Chorus, T::Chorus },
          T::Delay, std::vector<int> (8, chorus), -1 },
        { "type None", { T::Chorus }, T::None, { chorus }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setSlots (c.before);
        // No case expects 5 as a new selection, so finding 5 afterwards means the insert left it
        // alone.
        editor->selectedEffectSlot = 5;
        editor->activeToast.reset();

        SubtractivePagedEditor::insertPickedEffect (SubtractivePagedEditor::SafeEditor (editor), c.picked);
        EXPECT_EQ (chain(), c.after);
        EXPECT_EQ (editor->selectedEffectSlot, c.selected < 0 ? 5 : c.selected);
        EXPECT_EQ (cards(), c.after) << "the rack shows the new chain";
        EXPECT_EQ (editor->activeToast, nullptr) << "a refused insert says nothing";
    }
}

TEST_F (PickedEffect, PresetIsWrittenIntoTheNewSlot)
{
    const auto presets = getCuratedFactoryPresets (Type::Delay);
    ASSERT_GE (presets.size(), 2u);
    // Index 1 rather than 0, so that the index found on the card at the end cannot be a mere
    // default of zero.
    const auto& preset = presets[1];
    // Chorus starts at index 1 and closes up to 0, which puts the new Delay at index 1, the slot
    // named "effectSlot2".
    setSlots ({ Type::None, Type::Chorus });

    SubtractivePagedEditor::insertPickedEffectWithPreset (SubtractivePagedEditor::SafeEditor (editor), Type::Delay,
                                                          preset);
    EXPECT_EQ (chain(), (std::vector<int> { static_cast<int> (Type::Chorus), static_cast<int> (Type::Delay) }));
    EXPECT_EQ (editor->selectedEffectSlot, 1);
    for (const auto& value : preset.values)
    {
        auto* parameter = rig.processor->findParameter ("effectSlot2" + value.key);
        ASSERT_NE (parameter, nullptr) << value.key;
        // The preset's value takes the same trip through the parameter's range as the stored one,
        // so snapping or clamping by the range is not counted as a difference.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()),
                     parameter->convertFrom0to1 (parameter->convertTo0to1 (value.value)), 1.0e-3f)
            << value.key;
    }
    ASSERT_EQ (editor->findEffectGroup (1) != nullptr, true);
    EXPECT_EQ (editor->findEffectGroup (1)->presetIndex, 1) << "the rack recognises the preset it shows";
}

TEST_F (PickedEffect, ChoicesArrivingAfterTheEditorClosedDoNothing)
{
    setSlots ({ Type::Chorus });
    // Both pointers are taken while the editor lives, as a pending choice would hold them. They
    // turn null when the component is deleted.
    const SubtractivePagedEditor::SafeEditor gone (editor);
    const juce::Component::SafePointer<juce::Component> goneComponent (editor);
    rig.close();
    ASSERT_EQ (gone.getComponent(), nullptr);

    SubtractivePagedEditor::insertPickedEffect (gone, Type::Delay);
    SubtractivePagedEditor::insertPickedEffectWithPreset (gone, Type::Delay, getCuratedFactoryPresets (Type::Delay)[0]);
    // The processor outlives its editor, so the chain can still be read and must be unchanged.
    EXPECT_EQ (chain(), (std::vector<int> { static_cast<int> (Type::Chorus) }));
    EXPECT_FALSE (hasCuratedPresetsFilter (goneComponent, Type::Delay)) << "the filter offers nothing once the editor is gone";
}

} // namespace
} // namespace zarvo::test
