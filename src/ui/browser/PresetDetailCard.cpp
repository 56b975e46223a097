/*
 * Builds the card's labels and icon buttons, passes clicks on to the owner's callbacks and shares
 * the card's width between name, origin text and icons. showPreset sets the texts and the button
 * states, then lays the card out again, because the name's width and the number of visible icons
 * both feed resized. getIconRow gives the constructor and the layout one common order. paint draws
 * only the panel behind these children.
 */
#include "ui/browser/PresetDetailCard.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{

namespace
{
constexpr int inset = 12;
constexpr int top = 6;
constexpr int iconSize = 15;
constexpr int iconPitch = 20;
// Width kept for the detail label before the name gets any; with less than this left beside the
// icons, the name's width drops to 0.
constexpr int minimumDetailWidth = 150;

// Calling an empty std::function throws, so an action the owner has not bound does nothing
// instead.
void callIfSet (const std::function<void()>& callback)
{
    if (callback != nullptr)
        callback();
}
} // namespace

// The buttons' default initialisers read accent, so it has to stay declared ahead of them in the
// class.
PresetDetailCard::PresetDetailCard (juce::uint32 accentArgb)
    : accent (accentArgb)
{
    const auto shades = makeShadeSet (accent);
    nameLabel.setColour (juce::Label::textColourId, shades.light);
    nameLabel.setFont (makeFont (18.0f, juce::Font::bold));
    detailLabel.setColour (juce::Label::textColourId, shades.base);
    detailLabel.setFont (makeFont (11.0f, juce::Font::bold));
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (detailLabel);

    exportButton.setTooltip ("Export user preset (XML)");
    favouriteButton.setTooltip ("Favourite");
    saveAsButton.setTooltip ("Save As...");
    editButton.setTooltip ("Edit user preset");
    deleteButton.setTooltip ("Delete preset...");

    for (auto* button : { &exportButton, &favouriteButton, &editButton, &deleteButton })
        button->plain = true;
    saveAsButton.plain = true;

    // Clicked, never typed at: the keys stay with the editor, which plays them. A button that
    // held them when its preset left the library (and the button with it) could hand them on
    // to the one button left, Save As, which the next Return opened.
    for (auto* button : getIconRow())
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }

    // The lambdas look the callback up at the click, not here, so the owner can bind or replace it
    // after construction.
    exportButton.onClick = [this] { callIfSet (onExport); };
    favouriteButton.onClick = [this] { callIfSet (onFavourite); };
    editButton.onClick = [this] { callIfSet (onEdit); };
    deleteButton.onClick = [this] { callIfSet (onDelete); };
    saveAsButton.onClick = [this] { callIfSet (onSaveAs); };
}

std::array<juce::Button*, 5> PresetDetailCard::getIconRow() noexcept
{
    return { &exportButton, &favouriteButton, &editButton, &deleteButton, &saveAsButton };
}

void PresetDetailCard::showPreset (const juce::String& name, const juce::String& category, const juce::String& bank,
                                   bool factory, bool favourite, bool listed)
{
    nameLabel.setText (name, juce::dontSendNotification);

    const auto origin = bank.isNotEmpty() ? bank : juce::String (factory ? "Factory" : "User");
    detailLabel.setText (listed ? category + "  /  " + origin : juce::String ("UNSAVED"), juce::dontSendNotification);

    // Edit and delete vanish and give up their places, while export is only disabled and keeps its
    // own: a factory preset shows three icons, a listed user preset five.
    const auto ownPreset = listed && ! factory;
    editButton.setVisible (ownPreset);
    deleteButton.setVisible (ownPreset);
    exportButton.setEnabled (ownPreset);

    favouriteButton.setEnabled (listed);
    favouriteButton.on = favourite;
    favouriteButton.repaint();

    // JUCE calls resized only when the size changes, but a new name or another set of visible
    // icons needs a new layout at the same size.
    resized();
}

void PresetDetailCard::resized()
{
    const auto width = juce::jmax (0, getWidth() - 2 * inset);
    const auto height = juce::jmax (0, getHeight() - 2 * top);

    auto shown = 0;
    for (auto* button : getIconRow())
        if (button->isVisible())
            ++shown;

    // For a card 400 wide with five icons, width is 376, the icons take 100 and the labels 276.
    // The name may then use up to 126; if its text needs 102, the detail label starts at 122 with
    // 166 pixels, and the icons start at 288.
    const auto iconsWidth = juce::jmin (width, iconPitch * shown);
    const auto labelsWidth = width - iconsWidth;

    const auto textWidth = juce::roundToInt (measureTextWidth (nameLabel.getFont(), nameLabel.getText())) + 12;
    const auto nameWidth = juce::jmin (textWidth, juce::jmax (0, labelsWidth - minimumDetailWidth), labelsWidth);
    nameLabel.setBounds (inset, top, nameWidth, height);

    const auto gap = juce::jmin (8, labelsWidth - nameWidth);
    detailLabel.setBounds (inset + nameWidth + gap, top, labelsWidth - nameWidth - gap, height);

    auto x = inset + labelsWidth;
    auto used = 0;
    const auto iconY = top + (height - iconSize) / 2;

    for (auto* button : getIconRow())
    {
        if (! button->isVisible())
            continue;

        // Icons that no longer fit the icon width are left without room.
        if (used + iconSize > iconsWidth)
        {
            // With an icon width of 62, icons at offsets 0, 20 and 40 fit, but one at 60 would end
            // at 75. used stops growing there, so the icons after it get empty bounds too.
            button->setBounds ({});
            continue;
        }

        button->setBounds (x, iconY, iconSize, iconSize);
        x += iconPitch;
        used += iconPitch;
    }
}

void PresetDetailCard::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    // The 1.3-pixel outline is centred on the panel's edge and reaches 0.65 outwards, so an inset
    // of 0.7 keeps it from being clipped.
    const auto panel = juce::Rectangle<float> (0.7f, 0.7f, juce::jmax (0.0f, area.getWidth() - 1.4f),
                                               juce::jmax (0.0f, area.getHeight() - 1.4f));

    g.setColour (getSynthPalette().panelBackground);
    g.fillRoundedRectangle (panel, 7.0f);
    g.setColour (makeShadeSet (accent).dark);
    g.drawRoundedRectangle (panel, 7.0f, 1.3f);
}

} // namespace zarvo
