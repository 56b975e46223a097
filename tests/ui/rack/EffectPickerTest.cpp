#include "effects/catalogue/EffectDefaults.h"
#include "effects/presets/FactoryPresetLists.h"
#include "ui/assets/EditorAssets.h"
#include "ui/rack/EffectPicker.h"

#include "support/DisplayCheck.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeProcessor.h"
#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
namespace effectPickerTest
{
using Type = InstrumentEffectType;

const juce::Colour accent { 0xff3fa7d6 };

bool curated (Type type) { return hasCuratedEffectPresets (static_cast<int> (type)); }

juce::StringArray labelsOf (const EffectPickerPanel& panel)
{
    juce::StringArray labels;
    for (const auto& button : panel.typeButtons)
        labels.add (button->getButtonText());
    return labels;
}

void clickCentre (juce::Component& component)
{
    test::click (component, component.getLocalBounds().getCentre().toFloat());
}

// A plug-in editor to host call-outs, as the synthesizer's editor does.
struct HostEditor : juce::AudioProcessorEditor
{
    explicit HostEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (1200, 1000); }
};

juce::AudioProcessorValueTreeState::ParameterLayout oneParameter()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> ("x", "x", 0.0f, 1.0f, 0.0f));
    return layout;
}

// The call-out boxes among a component's children.
std::vector<juce::CallOutBox*> calloutsIn (juce::Component& host)
{
    std::vector<juce::CallOutBox*> boxes;
    for (auto* child : host.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            boxes.push_back (box);
    return boxes;
}

EffectPickerPanel* panelIn (juce::CallOutBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* panel = dynamic_cast<EffectPickerPanel*> (child))
            return panel;
    return nullptr;
}

// Puts a component on the display, as the call-out takes the keyboard focus when it opens.
bool showOnScreen (juce::Component& component)
{
    component.setVisible (true);
    component.addToDesktop (0);
    return test::runMessageLoopUntil ([&component] { return component.isShowing(); });
}

// A picker in a real call-out box on a window: the copy-then-dismiss order is seen from inside
// the callbacks by letting the box finish closing there.
class PickerInCallout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! test::displayAvailableOrSkip())
            GTEST_SKIP() << "no display";
    }

    void TearDown() override
    {
        // A failed case may leave its box open.
        if (host != nullptr)
            for (auto* box : calloutsIn (*host))
                box->dismiss();
        test::deliverPendingMessages();
        host.reset();
        test::deliverPendingMessages();
    }

    EffectPickerPanel& open (EffectTypeCallback typePicked, EffectPresetCallback presetPicked)
    {
        host = std::make_unique<juce::Component>();
        host->setSize (1000, 800);
        anchor.setBounds (400, 300, 20, 20);
        host->addAndMakeVisible (anchor);
        if (! showOnScreen (*host))
            throw std::runtime_error ("the host did not show");
        showEffectPickerCallout (anchor, accent, std::move (typePicked), curated, std::move (presetPicked));
        const auto boxes = calloutsIn (*host);
        EXPECT_EQ (boxes.size(), 1u);
        auto* panel = boxes.empty() ? nullptr : panelIn (*boxes.front());
        if (panel == nullptr)
            throw std::runtime_error ("no picker opened");
        safePanel = panel;
        return *panel;
    }

    bool closedNow()
    {
        test::deliverPendingMessages();
        return safePanel == nullptr && calloutsIn (*host).empty();
    }

    std::unique_ptr<juce::Component> host;
    juce::Component anchor;
    juce::Component::SafePointer<EffectPickerPanel> safePanel;
};

//==============================================================================
// The grid as each kind of opener gets it: labels in type order, the height from the number
// of rows, the fixed rectangles and whether the preset menus can open.
TEST (EffectPickerPanel, GridFollowsTheFilterAndPresetCallback)
{
    const auto nothing = [] (Type) { return false; };
    const juce::StringArray curatedLabels { "DELAY",      "REVERB",     "PHASER",     "FLANGER",           "CHORUS",
                                            "DUAL ROTARY", "TREMOLO",   "RING MOD",   "COMPRESSOR",        "BITCRUSHER",
                                            "FREQUENCY SHIFTER", "DOPPLER ORBIT", "GRAPHIC EQ" };
    struct Case
    {
        const char* name;
        EffectTypePredicate filter;
        bool presetCallback;
        int buttons;
        int height;
    };
    const Case cases[] {
        { "curated with presets", curated, true, 13, 222 },
        { "curated without presets", curated, false, 13, 222 },
        { "every type", nullptr, true, 46, 618 },
        { "filter refusing all", nothing, true, 0, 42 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EffectPresetCallback presetPicked;
        if (c.presetCallback)
            presetPicked = [] (Type, const EffectFactoryPreset&) {};
        EffectPickerPanel panel (accent, [] (Type) {}, c.filter, presetPicked);

        ASSERT_EQ ((int) panel.typeButtons.size(), c.buttons);
        ASSERT_EQ (panel.presetMenuButtons.size(), panel.typeButtons.size());
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 470, c.height));
        EXPECT_EQ (panel.closeButton->getBounds(), juce::Rectangle<int> (440, 8, 22, 22));
        EXPECT_TRUE (panel.closeButton->isVisible());
        EXPECT_EQ (panel.closeButton->accentColour, accent);

        for (int i = 0; i < c.buttons; ++i)
        {
            auto& typeButton = *panel.typeButtons[(size_t) i];
            auto& menuButton = *panel.presetMenuButtons[(size_t) i];
            const auto x = (i % 3) * 151 + 8;
            const auto y = 36 + (i / 3) * 36;
            EXPECT_EQ (typeButton.getBounds(), juce::Rectangle<int> (x, y, 121, 30)) << i;
            EXPECT_EQ (menuButton.getBounds(), juce::Rectangle<int> (x + 123, y, 24, 30)) << i;
            EXPECT_EQ (typeButton.accentColour, accent);
            EXPECT_EQ (menuButton.accentColour, accent);
            EXPECT_EQ (menuButton.getTooltip(), "Choose an effect preset");
            EXPECT_EQ (menuButton.isEnabled(), c.presetCallback) << i;
            EXPECT_TRUE (typeButton.isVisible() && menuButton.isVisible());
        }
    }

    EffectPickerPanel curatedPanel (accent, [] (Type) {}, curated, nullptr);
    EXPECT_EQ (labelsOf (curatedPanel), curatedLabels);

    // Unfiltered: every type 1..46 by its full name, only the rotary speaker renamed.
    EffectPickerPanel all (accent, [] (Type) {}, nullptr, nullptr);
    const auto labels = labelsOf (all);
    EXPECT_EQ (labels[0], "DELAY");
    EXPECT_EQ (labels[6], "DUAL ROTARY");
    EXPECT_EQ (labels[22], getEffectTypeNames()[23].toUpperCase());
    EXPECT_EQ (labels[23], getEffectTypeNames()[24].toUpperCase());
    EXPECT_EQ (labels[45], getEffectTypeNames()[46].toUpperCase());
}

// The filter is asked during construction only, and the callbacks die with the panel: nothing
// the opener captured (its editor pointer) outlives the call-out.
TEST (EffectPickerPanel, KeepsNoFilterAndReleasesItsCallbacks)
{
    auto token = std::make_shared<int> (0);
    int asked = 0;
    {
        EffectPickerPanel panel (
            accent, [token] (Type) {},
            [token, &asked] (Type type)
            {
                ++asked;
                return curated (type);
            },
            [token] (Type, const EffectFactoryPreset&) {});
        EXPECT_EQ (asked, 46);
        EXPECT_EQ (token.use_count(), 3); // the two callbacks; the filter's copy is gone
    }
    EXPECT_EQ (token.use_count(), 1);
}

//==============================================================================
TEST_F (PickerInCallout, TypeClickClosesTheCalloutBeforeReporting)
{
    std::vector<Type> picked;
    bool closedFirst = false;
    auto& panel = open (
        [this, &picked, &closedFirst] (Type type)
        {
            closedFirst = closedNow();
            picked.push_back (type);
        },
        [] (Type, const EffectFactoryPreset&) {});

    // Through the mouse, as the user clicks: the sixth button is the rotary speaker.
    clickCentre (*panel.typeButtons[5]);
    EXPECT_EQ (picked, std::vector<Type> { Type::RotarySpeaker });
    EXPECT_TRUE (closedFirst);
}

TEST_F (PickerInCallout, CloseButtonOnlyCloses)
{
    int reports = 0;
    auto& panel = open ([&reports] (Type) { ++reports; }, [&reports] (Type, const EffectFactoryPreset&) { ++reports; });
    clickCentre (*panel.closeButton);
    EXPECT_TRUE (closedNow());
    EXPECT_EQ (reports, 0);

    // Outside a call-out there is nothing to close.
    EffectPickerPanel loose (accent, [] (Type) {}, curated, nullptr);
    juce::Component parent;
    parent.addAndMakeVisible (loose);
    loose.dismissCallout();
    test::deliverPendingMessages();
    EXPECT_EQ (loose.getParentComponent(), &parent);
}

// A menu result reports the chosen entry of the type's quick list after the box has closed;
// a dismissed menu, a result past the list or one arriving after the panel died does nothing.
TEST_F (PickerInCallout, PresetMenuResults)
{
    std::vector<std::pair<Type, EffectFactoryPreset>> picked;
    bool closedFirst = false;
    auto& panel = open ([] (Type) { FAIL() << "a preset is not a type pick"; },
                        [this, &picked, &closedFirst] (Type type, const EffectFactoryPreset& preset)
                        {
                            closedFirst = closedNow();
                            picked.emplace_back (type, preset);
                        });

    const auto chorusPresets = getCuratedFactoryPresets (Type::Chorus);
    ASSERT_GE (chorusPresets.size(), 2u);
    const auto handler = panel.makePresetMenuResultHandler (Type::Chorus);
    for (const auto ignored : { 0, -1, static_cast<int> (chorusPresets.size()) + 1 })
    {
        handler (ignored);
        test::deliverPendingMessages();
        EXPECT_NE (safePanel, nullptr) << ignored;
    }
    EXPECT_TRUE (picked.empty());

    handler (2);
    ASSERT_EQ (picked.size(), 1u);
    EXPECT_EQ (picked[0].first, Type::Chorus);
    EXPECT_EQ (picked[0].second, chorusPresets[1]);
    EXPECT_TRUE (closedFirst);

    // The panel has gone: a late result is dropped.
    handler (1);
    EXPECT_EQ (picked.size(), 1u);
}

// A type's menu lists its quick presets by name, ids from 1, enabled and unticked.
TEST (EffectPickerPanel, PresetMenuListsTheTypesQuickPresets)
{
    for (const auto type : { Type::Reverb, Type::Chorus, Type::GraphicEQ })
    {
        const auto presets = getCuratedFactoryPresets (type);
        ASSERT_FALSE (presets.empty());
        const auto menu = makeEffectPresetMenu (type);
        juce::PopupMenu::MenuItemIterator items (menu);
        size_t i = 0;
        while (items.next())
        {
            const auto& item = items.getItem();
            ASSERT_LT (i, presets.size());
            EXPECT_EQ (item.itemID, (int) i + 1);
            EXPECT_EQ (item.text, presets[i].name);
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
            ++i;
        }
        EXPECT_EQ (i, presets.size());
    }
    EXPECT_TRUE (getCuratedFactoryPresets (Type::Reverb)[0].name.startsWith ("Hall / "));
}

//==============================================================================
// The box is hosted by the plug-in editor around the anchor, else by the anchor's top-level
// component, and points at the anchor in the host's coordinates.
TEST (EffectPickerCallout, HostAndArrowFollowTheAnchor)
{
    if (! test::displayAvailableOrSkip())
        GTEST_SKIP() << "no display";
    test::ParameterTreeProcessor processor (oneParameter());
    juce::Component window;
    window.setSize (1400, 1100);
    HostEditor editor (processor);
    window.addAndMakeVisible (editor);
    editor.setTopLeftPosition (50, 40);
    juce::Component page;
    page.setBounds (100, 200, 900, 700);
    editor.addAndMakeVisible (page);
    juce::Component anchor;
    anchor.setBounds (400, 300, 20, 20);
    page.addAndMakeVisible (anchor);

    EXPECT_EQ (&findEffectPickerHost (anchor), &editor);

    juce::Component plainRoot, plainChild, loose;
    plainRoot.addAndMakeVisible (plainChild);
    plainChild.addAndMakeVisible (loose);
    EXPECT_EQ (&findEffectPickerHost (loose), &plainRoot);
    juce::Component alone;
    EXPECT_EQ (&findEffectPickerHost (alone), &alone);

    ASSERT_TRUE (showOnScreen (window));
    showEffectPickerCallout (anchor, accent, [] (Type) {}, curated, nullptr);
    const auto boxes = calloutsIn (editor);
    ASSERT_EQ (boxes.size(), 1u);
    ASSERT_NE (panelIn (*boxes[0]), nullptr);
    EXPECT_EQ (panelIn (*boxes[0])->typeButtons.size(), 13u);
    EXPECT_TRUE (calloutsIn (window).empty());

    // The anchor sits at (500, 500) in the editor: the box lies beside it, not at the origin.
    const juce::Rectangle<int> anchorInEditor (500, 500, 20, 20);
    // The box lies beside it, centred on it along that side.
    const auto box = boxes[0]->getBounds();
    EXPECT_TRUE (box.expanded (4).intersects (anchorInEditor)) << box.toString();
    EXPECT_TRUE (std::abs (box.getCentreX() - 510) <= 2 || std::abs (box.getCentreY() - 510) <= 2) << box.toString();

    boxes[0]->dismiss();
    test::deliverPendingMessages();
    EXPECT_TRUE (calloutsIn (editor).empty());
}

// The 13-type grid as it is drawn.
TEST (EffectPickerPanel, LooksAsItShould)
{
    installEditorTypeface();
    EffectPickerPanel panel (accent, [] (Type) {}, curated, [] (Type, const EffectFactoryPreset&) {});
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    test::keepSnapshot (image, "effect-picker");
    EXPECT_TRUE (test::matchesReference (image, "ui/rack/reference/effect-picker"));
}

} // namespace effectPickerTest
} // namespace
} // namespace zarvo
