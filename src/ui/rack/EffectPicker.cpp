/*
 * Shows a grid of effect types in a call-out and reports the type or preset that was picked.
 * showEffectPickerCallout builds the panel and hands it to the box, and the panel's constructor
 * filters the types and wires a pair of buttons for each. A click on a type and a choice from a
 * preset menu end alike: the callback is copied, the box is told to close, then the copy runs. The
 * type buttons, menu buttons and types are parallel lists that share one index.
 */
#include "ui/rack/EffectPicker.h"

#include "effects/catalogue/EffectDefaults.h"
#include "effects/presets/FactoryPresetLists.h"

#include "ui/look/Fonts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace zarvo
{

namespace
{
constexpr int margin = 8;
constexpr int closeButtonSize = 22;
constexpr int gridGap = 6;
constexpr int buttonHeight = 30;
constexpr int menuButtonWidth = 24;
constexpr int columns = 3;
constexpr auto presetMenuTooltip = "Choose an effect preset";

constexpr float labelPadding = 8.0f;
constexpr float smallestLabelHeight = 9.0f;

// Adding 2 before dividing by three columns rounds the row count up, so the 2 must change along
// with the columns. Thirteen types give 15 / 3 = 5 rows and 5 * 36 + 42 = 222 pixels; 36 of the 42
// lie above the grid.
int panelHeightFor (int numTypes)
{
    return ((numTypes + 2) / columns) * EffectPickerPanel::rowHeight + 42;
}

// One text size for every type button, the buttons' own where it fits: the longer names
// ("FREQUENCY SHIFTER") would otherwise lose their end to an ellipsis.
void fitLabelHeight (const std::vector<std::unique_ptr<PresetActionButton>>& buttons, int buttonWidth)
{
    // Half the button height, 15, is the size used when every label fits.
    const auto natural = static_cast<float> (buttonHeight) / 2.0f;
    const auto room = static_cast<float> (buttonWidth) - labelPadding;
    auto height = natural;
    for (const auto& button : buttons)
    {
        const auto width = measureTextWidth (makeFont (natural, juce::Font::bold), button->getButtonText());
        // The second test matters when the button is narrower than the padding: room is then
        // negative, and an empty label of width 0 would otherwise lead to a division by zero.
        if (width > room && width > 0.0f)
            height = juce::jmin (height, natural * room / width);
    }
    // Rounds down to half a unit so that the text still fits. With 113 pixels of room, a label 150
    // wide at 15 needs 11.3 and gets 11. Below the smallest height the size stops shrinking, so a
    // very long label may still be cut.
    height = juce::jmax (smallestLabelHeight, std::floor (height * 2.0f) / 2.0f);
    for (const auto& button : buttons)
        button->fontHeight = height;
}
} // namespace

bool hasCuratedPresetsFilter (const juce::Component::SafePointer<juce::Component>& editor, InstrumentEffectType type)
{
    return editor != nullptr && hasCuratedEffectPresets (static_cast<int> (type));
}

EffectTypePredicate makeCuratedPresetsFilter (juce::Component& editor)
{
    // Holds a SafePointer instead of the reference, so a filter that outlives the editor answers
    // false.
    return [safeEditor = juce::Component::SafePointer<juce::Component> (&editor)] (InstrumentEffectType type)
    { return hasCuratedPresetsFilter (safeEditor, type); };
}

juce::PopupMenu makeEffectPresetMenu (InstrumentEffectType type)
{
    juce::PopupMenu menu;
    // Ids start at 1 because a popup menu reports 0 when it is closed without a choice. The result
    // handler subtracts the 1 again.
    int id = 1;
    for (const auto& preset : getCuratedFactoryPresets (type))
        menu.addItem (id++, preset.name, true, false);
    return menu;
}

juce::String getEffectPickerLabel (InstrumentEffectType type)
{
    const auto value = static_cast<int> (type);
    const auto name = type == InstrumentEffectType::RotarySpeaker ? juce::String ("Dual Rotary")
                                                                  : getEffectTypeNames()[value];
    return name.toUpperCase();
}

//==============================================================================
EffectPickerPanel::EffectPickerPanel (juce::Colour accent, EffectTypeCallback typePicked,
                                      const EffectTypePredicate& typeFilter, EffectPresetCallback presetPicked)
    : accentColour (accent), onTypePicked (std::move (typePicked)), onPresetPicked (std::move (presetPicked))
{
    closeButton = std::make_unique<MinimalCloseButton> (accentColour);
    closeButton->onClick = [this] { dismissCallout(); };
    addAndMakeVisible (*closeButton);

    // The index in the name list doubles as the enum value, so both must keep the same order.
    // Entry 0 is never offered.
    for (int value = 1; value < getEffectTypeNames().size(); ++value)
    {
        const auto type = static_cast<InstrumentEffectType> (value);
        if (typeFilter && ! typeFilter (type))
            continue;

        auto typeButton = std::make_unique<PresetActionButton> (getEffectPickerLabel (type), accentColour);
        typeButton->onClick = [this, type] { reportType (type); };

        auto menuButton = std::make_unique<MinimalMenuButton> (accentColour);
        menuButton->setTitle (presetMenuTooltip);
        menuButton->setTooltip (presetMenuTooltip);
        menuButton->setEnabled (onPresetPicked != nullptr);
        // The raw pointer stays valid after the move into the vector, since the button itself does
        // not move, and the button owns the callback that uses it.
        menuButton->onClick = [this, type, button = menuButton.get()] { showPresetMenu (type, *button); };

        addAndMakeVisible (*typeButton);
        addAndMakeVisible (*menuButton);
        // The three lists grow together, after the filter, so index i means the same type in each
        // of them.
        typeButtons.push_back (std::move (typeButton));
        presetMenuButtons.push_back (std::move (menuButton));
        types.push_back (type);
    }

    // Has to come last: setting the size runs resized(), which needs the close button and the
    // filled lists.
    setSize (panelWidth, panelHeightFor (static_cast<int> (typeButtons.size())));
}

EffectPickerPanel::~EffectPickerPanel()
{
    // The buttons go before the callbacks they were wired to.
    presetMenuButtons.clear();
    typeButtons.clear();
    closeButton.reset();
    onPresetPicked = nullptr;
    onTypePicked = nullptr;
}

void EffectPickerPanel::resized()
{
    const auto inner = getLocalBounds().reduced (margin);
    const auto innerWidth = juce::jmax (0, inner.getWidth());
    const auto innerHeight = juce::jmax (0, inner.getHeight());

    const auto closeWidth = juce::jmin (closeButtonSize, innerWidth);
    const auto closeHeight = juce::jmin (closeButtonSize, innerHeight);
    closeButton->setBounds (margin + innerWidth - closeWidth, margin, closeWidth, closeHeight);

    // At the usual size this is 8 + 22 + 6 = 36. In a very low panel the gap shrinks to the height
    // that is left.
    const auto top = margin + closeHeight + juce::jmin (gridGap, innerHeight - closeHeight);
    // A width of 470 leaves 454 inside the margins and 151 per column. The type button takes 121
    // of that, and the menu button starts at 123 and ends at 147, 4 short of the next column.
    const auto column = innerWidth / columns;
    for (size_t i = 0; i < typeButtons.size(); ++i)
    {
        const auto index = static_cast<int> (i);
        // Fills row by row: index 4 lands in the second column of the second row, at x 159 and y
        // 72 in a panel of the usual size.
        const auto x = (index % columns) * column + margin;
        const auto y = top + (index / columns) * rowHeight;
        typeButtons[i]->setBounds (x, y, column - 30, buttonHeight);
        presetMenuButtons[i]->setBounds (x + column - 28, y, menuButtonWidth, buttonHeight);
    }
    fitLabelHeight (typeButtons, column - 30);
}

void EffectPickerPanel::dismissCallout()
{
    if (auto* callout = findParentComponentOfClass<juce::CallOutBox>())
        callout->dismiss();
}

void EffectPickerPanel::reportType (InstrumentEffectType type)
{
    // The call-out deletes this panel once it has closed: the callback runs from a copy.
    const auto typePicked = onTypePicked;
    // From here on only the local copy and the type argument are used, no member of the panel.
    dismissCallout();
    if (typePicked)
        typePicked (type);
}

void EffectPickerPanel::showPresetMenu (InstrumentEffectType type, juce::Component& menuButton)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&menuButton);
    // An editor is found only when the call-out itself sits inside one. The menu then opens as its
    // child; otherwise it gets a desktop window of its own.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        options = options.withParentComponent (editor);

    // Returns at once, and the handler runs when the menu closes. Menu and handler each fetch the
    // list for the same type, and the ids match only while both have the same order.
    makeEffectPresetMenu (type).showMenuAsync (options, makePresetMenuResultHandler (type));
}

std::function<void (int)> EffectPickerPanel::makePresetMenuResultHandler (InstrumentEffectType type)
{
    return [panel = juce::Component::SafePointer<EffectPickerPanel> (this), presets = getCuratedFactoryPresets (type),
            type] (int result)
    {
        // The panel may be deleted while the menu is open, so it is tested before use. Result 0
        // means nothing was chosen.
        if (panel == nullptr || result <= 0 || result > static_cast<int> (presets.size()))
            return;

        const auto presetPicked = panel->onPresetPicked;
        panel->dismissCallout();
        // Result 3 picks presets[2]. The preset passed on belongs to the handler's own list, so a
        // callback that needs it later must copy it.
        if (presetPicked)
            presetPicked (type, presets[static_cast<size_t> (result - 1)]);
    };
}

//==============================================================================
juce::Component& findEffectPickerHost (juce::Component& anchor)
{
    if (auto* editor = anchor.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return *editor;
    return *anchor.getTopLevelComponent();
}

void showEffectPickerCallout (juce::Component& anchor, juce::Colour accent, EffectTypeCallback typePicked,
                              EffectTypePredicate typeFilter, EffectPresetCallback presetPicked)
{
    // The filter is passed without a move because the constructor only calls it and keeps no copy.
    auto panel = std::make_unique<EffectPickerPanel> (accent, std::move (typePicked), typeFilter,
                                                      std::move (presetPicked));
    auto& host = findEffectPickerHost (anchor);
    // The box is placed inside the host, so the anchor's bounds are converted to the host's
    // coordinates first.
    const auto area = host.getLocalArea (&anchor, anchor.getLocalBounds());
    juce::CallOutBox::launchAsynchronously (std::move (panel), area, &host);
}

} // namespace zarvo
