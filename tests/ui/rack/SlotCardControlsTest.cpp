// A slot card's type selector, expand and info buttons, the rack's answer to the effects switch
// and the browser list's scroll to the current preset, on a headless editor.

#include "effects/catalogue/EffectTypes.h"
#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/FactoryPresetLists.h"
#include "ui/look/Palettes.h"

#include "ui/SnapshotComparison.h"
#include "ui/rack/SlotRackFixture.h"

namespace zarvo
{
namespace
{
using Type = InstrumentEffectType;

class SlotCardControls : public test::SlotRackFixture
{
protected:
    void SetUp() override
    {
        SlotRackFixture::SetUp();
        editor->currentPage = EditorPage::effects;
    }

    // Eight expanded cards: the page is taller than its view and scrolled part of the way.
    void scrolledFullRack()
    {
        setSlots ({ Type::PitchShift, Type::Delay, Type::Chorus, Type::Tremolo, Type::Filter, Type::Compressor,
                    Type::Flanger, Type::Phaser });
        for (auto& group : editor->effectGroups)
            group->expanded = true;
        editor->resized();
        editor->pageViewport.setViewPosition (0, 300);
        ASSERT_EQ (editor->pageViewport.getViewPositionY(), 300) << "the page must scroll for this test";
    }

    static void click (juce::Component& component)
    {
        test::click (component, component.getLocalBounds().getCentre().toFloat());
        test::deliverPendingMessages();
    }
};

// A picked type replaces the slot's effect with its defaults and keeps the page where it was;
// a refused one changes nothing and rebuilds nothing.
TEST_F (SlotCardControls, PickedTypeReplacesTheSlot)
{
    scrolledFullRack();
    setPlain ("effectSlot1MixModeOn", 0.0f);

    editor->setSlotEffectType (0, static_cast<int> (Type::Chorus));
    EXPECT_EQ (editor->pageViewport.getViewPositionY(), 300);
    test::deliverPendingMessages();
    EXPECT_EQ (editor->pageViewport.getViewPositionY(), 300);

    EXPECT_EQ (card (0).effectType, static_cast<int> (Type::Chorus));
    EXPECT_EQ (card (0).typeSelector->text, "CHORUS");
    const auto defaults = getEffectParameterDefaults (static_cast<int> (Type::Chorus));
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
    {
        const auto id = "effectSlot1" + juce::String::charToString ((juce::juce_wchar) ('A' + letter));
        EXPECT_NEAR (plain (id), defaults[(size_t) letter], 0.01f) << id;
    }

    struct Refused
    {
        int slot, type;
    };
    for (const auto& row : { Refused { 0, 0 }, Refused { 0, numEffectTypeValues }, Refused { 0, -3 },
                             Refused { 8, static_cast<int> (Type::Delay) }, Refused { -1, static_cast<int> (Type::Delay) } })
    {
        const auto before = slotValues (0);
        const auto* shown = &card (0);
        editor->setSlotEffectType (row.slot, row.type);
        test::deliverPendingMessages();
        EXPECT_EQ (slotValues (0), before) << row.slot << ", " << row.type;
        EXPECT_EQ (&card (0), shown) << "rebuilt for " << row.slot << ", " << row.type;
    }
}

// A preset picked with a type: the type's defaults, then the preset; the on switch and the
// modulation companions keep their values.
TEST_F (SlotCardControls, PickedPresetLandsOnTheNewType)
{
    setSlots ({ Type::Delay, Type::PitchShift });
    setPlain ("effectSlot2MixModeOn", 0.0f);
    setPlain ("effectSlot2MixModeLfo", 1.0f);
    setPlain ("effectSlot2AModeMin", 25.0f);
    setPlain ("effectSlot2BModeOn", 0.0f);

    const auto presets = getCuratedFactoryPresets (Type::Chorus);
    ASSERT_GE (presets.size(), 2u);
    const auto before = slotValues (1);
    editor->applyPickedFactoryPreset (1, Type::Chorus, presets[1]);
    test::deliverPendingMessages();

    EXPECT_EQ (card (1).effectType, static_cast<int> (Type::Chorus));
    EXPECT_EQ (card (1).presetIndex, 1);
    const auto completed = completeFactoryPreset (static_cast<int> (Type::Chorus), presets[1]);
    for (const auto& value : completed.values)
        EXPECT_NEAR (plain ("effectSlot2" + value.key), value.value, 0.01f) << value.key;

    const auto after = slotValues (1);
    for (const auto& [id, value] : before)
    {
        const auto suffix = id.fromFirstOccurrenceOf ("effectSlot2", false, false);
        if (suffix.contains ("Mode"))
        {
            EXPECT_EQ (after.at (id), value) << id;
        }
    }
    EXPECT_FLOAT_EQ (plain ("effectSlot2MixModeOn"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("effectSlot2MixModeLfo"), 1.0f);
    EXPECT_FLOAT_EQ (plain ("effectSlot2AModeMin"), 25.0f);

    const auto refusedBefore = slotValues (0);
    editor->applyPickedFactoryPreset (0, Type::None, presets[0]);
    EXPECT_EQ (slotValues (0), refusedBefore);
}

// The expand button flips its own card and lays the page out; the info button names the card
// and its category.
TEST_F (SlotCardControls, ExpandAndInfoButtons)
{
    setSlots ({ Type::Delay, Type::Chorus, Type::Reverb });

    const auto chorusHeight = [this] { return card (1).cells.back().knob->isVisible(); };
    EXPECT_FALSE (card (1).expanded);
    EXPECT_FALSE (chorusHeight()) << "a collapsed card shows its Mix cell only";
    click (*card (1).expandButton);
    EXPECT_TRUE (card (1).expanded);
    EXPECT_FALSE (card (0).expanded);
    EXPECT_TRUE (chorusHeight()) << "the page was laid out again";
    click (*card (1).expandButton);
    EXPECT_FALSE (card (1).expanded);
    EXPECT_FALSE (chorusHeight());

    // The info button shows on expanded cards.
    for (auto& group : editor->effectGroups)
        group->expanded = true;
    editor->resized();
    const auto tail = juce::String (" effect. Mix (and A/B, if shown) shape it directly; less common parameters live "
                                    "behind this slot's gear/edit control.");
    struct Row
    {
        int slot;
        juce::String title, category;
    };
    const Row rows[] { { 0, "Delay", "Time" }, { 1, "Chorus", getEffectCategory (static_cast<int> (Type::Chorus)) },
                       { 2, card (2).title, getEffectCategory (static_cast<int> (Type::Reverb)) } };
    for (const auto& row : rows)
    {
        editor->activeToast.reset();
        click (*card (row.slot).infoButton);
        ASSERT_NE (editor->activeToast, nullptr) << row.slot;
        EXPECT_EQ (editor->activeToast->getTitle(), row.title);
        EXPECT_EQ (editor->activeToast->getMessage(), row.category + tail);
    }
    EXPECT_TRUE (card (2).title.endsWith (" Reverb")) << "a Reverb card is titled after its model";
}

// The effects switch lights the Effects tab, shows the keep-effects state on its pin and
// colours every card; the tab is repainted only when one of them changes.
TEST_F (SlotCardControls, EffectsSwitchLightsTabAndCards)
{
    setSlots ({ Type::Delay, Type::Chorus, Type::GraphicEQ });
    auto& tab = *editor->pageBar[PageNavBar::effectsTab];
    auto* enabled = processor().getParameterTree().getParameter ("effectsEnabled");
    ASSERT_NE (enabled, nullptr);
    const auto grey = juce::Colour (getGreyPalette()[1]);

    struct Row
    {
        bool on, keep;
    };
    for (const auto& row : { Row { false, false }, Row { true, true }, Row { false, true }, Row { true, false } })
    {
        SCOPED_TRACE (juce::String (row.on ? "on" : "off") + (row.keep ? ", keep" : ""));
        // The keep switch flips from the pin; the pin is then left stale, as another editor
        // of the same processor would leave it.
        if (processor().isKeepEffectsEnabled() != row.keep)
            tab.onChevronClick();
        ASSERT_EQ (processor().isKeepEffectsEnabled(), row.keep);
        tab.chevronExpanded = ! row.keep;

        enabled->setValueNotifyingHost (row.on ? 1.0f : 0.0f);
        EXPECT_EQ (tab.lit, row.on);
        EXPECT_EQ (tab.chevronExpanded, row.keep);
        for (auto& group : editor->effectGroups)
        {
            EXPECT_EQ (group->card->colour, row.on ? editor->accent.accent : grey) << group->slotIndex;
            EXPECT_EQ (group->cells[0].knob->findColour (juce::Slider::thumbColourId),
                       row.on ? editor->accent.knobBase : grey) << group->slotIndex;
        }

        auto& repaints = test::RepaintCounter::attachTo (tab);
        editor->applyEffectsEnabled (row.on ? 1.0f : 0.0f);
        EXPECT_EQ (repaints.count, 0) << "nothing changed";
        editor->applyEffectsEnabled (row.on ? 0.0f : 1.0f);
        EXPECT_GT (repaints.count, 0);
        tab.setCachedComponentImage (nullptr);
        editor->applyEffectsEnabled (row.on ? 1.0f : 0.0f);
    }
}

// The browser list scrolls the current preset's card whole into view and back to the left
// edge, only when it is not whole in view already.
TEST_F (SlotCardControls, PresetListScrollsToTheCurrentCard)
{
    auto& view = editor->browserListViewport;
    auto& content = editor->browserListContent;
    editor->presetButtons.clear();
    for (int i = 0; i < 3; ++i)
    {
        editor->presetButtons.push_back (std::make_unique<PresetActionButton> ("Preset " + juce::String (i), editor->accent.accent));
        content.addAndMakeVisible (*editor->presetButtons.back());
    }

    struct Row
    {
        int top, height, viewY, visibleHeight;
        juce::Point<int> expected;
    };
    const Row rows[] {
        { 100, 20, 300, 200, { 0, 100 } },  // above the view: its top at the view's top
        { 300, 20, 300, 200, { 30, 300 } }, // top edge on the view's top: whole, stays
        { 480, 20, 300, 200, { 30, 300 } }, // bottom edge on the view's bottom: whole, stays
        { 490, 20, 300, 200, { 0, 310 } },  // partly below: its bottom at the view's bottom
        { 900, 20, 300, 200, { 0, 720 } },  // far below
        { 250, 100, 300, 200, { 0, 250 } }, // straddling the top
        { 200, 300, 300, 200, { 0, 200 } }, // taller than the view, starting above it
        { 350, 300, 300, 200, { 0, 450 } }, // taller than the view, starting inside it
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.top) + " + " + juce::String (row.height) + " in " + juce::String (row.viewY) + " + "
                      + juce::String (row.visibleHeight));
        view.setScrollBarsShown (false, false);
        view.setBounds (0, 0, 200, row.visibleHeight);
        content.setSize (400, 2000);
        for (auto& button : editor->presetButtons)
            button->on = false;
        // The second card is the current one; the first, not current, lies above the view.
        editor->presetButtons[0]->setBounds (0, 0, 100, 20);
        editor->presetButtons[1]->setBounds (0, row.top, 100, row.height);
        editor->presetButtons[1]->on = true;
        editor->presetButtons[2]->setBounds (0, 1500, 100, 20);
        editor->presetButtons[2]->on = true;
        view.setViewPosition (30, row.viewY);
        ASSERT_EQ (view.getViewPosition(), juce::Point<int> (30, row.viewY));

        editor->scrollPresetListToCurrent();
        EXPECT_EQ (view.getViewPosition(), row.expected);
    }

    // No current card: the list stays.
    for (auto& button : editor->presetButtons)
        button->on = false;
    view.setViewPosition (30, 300);
    editor->scrollPresetListToCurrent();
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (30, 300));
}

// A collapsed Reverb card after a ">" click, with the Effects tab under it: in the accent
// colours, and greyed by the effects switch.
TEST_F (SlotCardControls, Pictures)
{
    auto& content = editor->contentComponent;
    setSlots ({ Type::Reverb });
    auto* enabled = processor().getParameterTree().getParameter ("effectsEnabled");
    card (0).presetSelector->nextButton->setBounds (300, 300, 14, 14);
    click (*card (0).presetSelector->nextButton);
    ASSERT_EQ (card (0).presetIndex, 0);
    EXPECT_TRUE (card (0).presetSelector->text.startsWith ("HALL / "));

    for (auto* child : content.getChildren())
        child->setVisible (false);
    card (0).setVisible (true);

    for (const auto on : { true, false })
    {
        enabled->setValueNotifyingHost (on ? 1.0f : 0.0f);
        CardList cards;
        const auto bottom = layoutEffectGroups (editor->effectGroups, 40, 698, cards);
        content.setSize (726, bottom + 40);
        ASSERT_EQ (cards.size(), 1u);
        const auto area = cards.front().expanded (24).getIntersection (content.getLocalBounds());
        const auto cardImage = content.createComponentSnapshot (area, true, 1.0f);

        auto& tab = *editor->pageBar[PageNavBar::effectsTab];
        const auto tabImage = tab.createComponentSnapshot (tab.getLocalBounds(), true, 1.0f);

        auto image = test::makeCanvas (juce::jmax (cardImage.getWidth(), tabImage.getWidth()),
                                       cardImage.getHeight() + tabImage.getHeight() + 8);
        {
            juce::Graphics g (image);
            g.fillAll (getSynthPalette().windowBackground);
            g.drawImageAt (cardImage, 0, 0);
            g.drawImageAt (tabImage, 8, cardImage.getHeight() + 4);
        }

        const auto name = juce::String (on ? "slot-card-preset-on" : "slot-card-preset-effects-off");
        test::keepSnapshot (image, name);
        EXPECT_TRUE (test::matchesReference (image, "ui/rack/reference/" + name)) << name;
    }
}

} // namespace
} // namespace zarvo
