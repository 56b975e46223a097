/*
 * Builds the controls of the editor's top band, wires their clicks, and lays them out in two
 * passes. buildHeader creates the widgets and adds them to the editor, while ownership stays in
 * the returned HeaderBar. placeControls then decides visibility and sets base positions, and
 * layoutHeader reads those positions back to compute the final ones around the two tab rows.
 * Because the second pass overwrites what it reads, the first has to run again before each new
 * layout. Two small helpers at the end turn an edited label into a preset name and a click into a
 * new power value.
 */
#include "ui/editor/HeaderBar.h"

#include "ui/assets/EditorAssets.h"
#include "ui/look/Fonts.h"

#include <cmath>

namespace zarvo
{
namespace
{
// Arrows and dice are squares of this side; with a pitch of 21, neighbours stand 3 units apart.
constexpr int arrowSide = 18;
constexpr int arrowPitch = 21;
constexpr int readOutHeight = 12;
constexpr float readOutFontHeight = 8.5f;
constexpr int labelsBeforeTabs = 7;

// The direction is -1 for a left arrow and 1 for a right one, set apart from the text. The
// callback is copied into the button, so the caller's function need not outlive this call. The
// editor gets only a plain reference; the returned pointer is the owner.
std::unique_ptr<PresetActionButton> makeArrow (juce::Component& editor, juce::Colour accent, const juce::String& text,
                                               int direction, const std::function<void()>& onClick)
{
    auto button = std::make_unique<PresetActionButton> (text, accent);
    button->arrowDirection = direction;
    button->onClick = onClick;
    editor.addAndMakeVisible (*button);
    return button;
}

// The first Label argument is the component name, left empty here; the second is the text shown.
std::unique_ptr<juce::Label> makeHeaderLabel (juce::Component& editor, const juce::String& text,
                                              juce::Justification justification, juce::Colour colour, float fontHeight)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (justification);
    label->setColour (juce::Label::textColourId, colour);
    label->setFont (makeFont (fontHeight, juce::Font::bold));
    editor.addAndMakeVisible (*label);
    return label;
}

std::unique_ptr<MinimalDiceButton> makeDice (juce::Component& editor, juce::Colour accent, const juce::String& tooltip,
                                             bool stacked, const std::function<void()>& onClick)
{
    auto dice = std::make_unique<MinimalDiceButton> (accent);
    dice->stacked = stacked;
    dice->setTooltip (tooltip);
    dice->onClick = onClick;
    editor.addAndMakeVisible (*dice);
    return dice;
}

// Takes a raw pointer so that optional controls, null when they were not built, can be placed
// without a test at each call.
void placeIfPresent (juce::Component* component, int x, int y, int width, int height)
{
    if (component != nullptr)
        component->setBounds (x, y, width, height);
}
} // namespace

HeaderBar buildHeader (juce::Component& editor, const AccentColours& accent, const juce::String& presetName,
                       const juce::String& versionText, HeaderCallbacks callbacks)
{
    using Slot = HeaderCallbacks;
    // Returns a reference into the by-value callbacks parameter, which lives until buildHeader
    // returns; each control copies the function it is given.
    const auto slot = [&callbacks] (int index) -> const std::function<void()>& { return callbacks.slots[static_cast<size_t> (index)]; };
    HeaderBar header;

    header.powerButton = std::make_unique<MinimalPowerButton> (accent.accent);
    header.powerButton->onClick = slot (Slot::power);
    header.powerButton->setIconImage (loadLogoImage());
    editor.addAndMakeVisible (*header.powerButton);

    header.presetNameLabel = std::make_unique<PresetNameLabel>();
    header.presetNameLabel->setComponentID ("presetNameLabel");
    // No notification, so that filling in the initial name is not reported to listeners as an edit
    // by the user.
    header.presetNameLabel->setText (presetName, juce::dontSendNotification);
    header.presetNameLabel->setJustificationType (juce::Justification::centredLeft);
    header.presetNameLabel->setColour (juce::Label::textColourId, accent.knobLight);
    header.presetNameLabel->setFont (makeFont (28.0f, juce::Font::bold));
    editor.addAndMakeVisible (*header.presetNameLabel);

    header.categoryLabel = makeHeaderLabel (editor, {}, juce::Justification::centredLeft, accent.knobDim, 15.0f);
    // Clicks pass through the label to whatever lies beneath it.
    header.categoryLabel->setInterceptsMouseClicks (false, false);

    if (slot (Slot::randomSound) != nullptr)
        header.randomSoundButton = makeDice (editor, accent.accent, "New random sound", false, slot (Slot::randomSound));

    header.previousPresetButton = makeArrow (editor, accent.accent, "<", -1, slot (Slot::previousPreset));
    header.previousPresetButton->setComponentID ("previousPresetButton");
    header.nextPresetButton = makeArrow (editor, accent.accent, ">", 1, slot (Slot::nextPreset));
    header.nextPresetButton->setComponentID ("nextPresetButton");

    // The category arrows come as a pair or not at all, and the library's dice only along with
    // them, because layoutHeader places all three only when both arrows exist.
    if (slot (Slot::previousCategory) != nullptr && slot (Slot::nextCategory) != nullptr)
    {
        // The library's dice shows a stack of dice.
        if (slot (Slot::randomPreset) != nullptr)
            header.randomPresetButton = makeDice (editor, accent.accent, "Random preset from the library", true,
                                                  slot (Slot::randomPreset));
        header.previousCategoryButton = makeArrow (editor, accent.accent, "<", -1, slot (Slot::previousCategory));
        header.previousCategoryButton->setTooltip ("Previous category");
        header.nextCategoryButton = makeArrow (editor, accent.accent, ">", 1, slot (Slot::nextCategory));
        header.nextCategoryButton->setTooltip ("Next category");
    }

    header.settingsButton = std::make_unique<MinimalSettingsButton> (accent.accent);
    header.settingsButton->onClick = slot (Slot::settings);
    editor.addAndMakeVisible (*header.settingsButton);

    header.cpuLabel = makeHeaderLabel (editor, "0%", juce::Justification::centred, getSynthPalette().primaryText, 10.0f);
    // The look-and-feel would otherwise fit the font to the label's height.
    header.cpuLabel->getProperties().set ("fixedFontSize", true);

    header.versionLabel = makeHeaderLabel (editor, versionText, juce::Justification::centred, accent.knobLight, 10.0f);

    // Added without being made visible; it stays hidden until something shows it.
    header.measurementStrip = std::make_unique<PresetMeasurementStrip>();
    editor.addChildComponent (*header.measurementStrip);
    return header;
}

// Sets the base heights and y positions that layoutHeader starts from, and the visibility it tests
// for the logo and read-outs. The width argument is not used. Without an image the logo button
// shows only in standalone; the version text needs the image, and the CPU read-out needs
// standalone and showCpu.
void HeaderBar::placeControls (int, bool standalone)
{
    const auto hasImage = powerButton != nullptr && powerButton->hasIconImage();
    const auto logoShown = standalone || hasImage;
    if (powerButton != nullptr)
        powerButton->setVisible (logoShown);
    if (versionLabel != nullptr)
        versionLabel->setVisible (logoShown && hasImage);
    if (cpuLabel != nullptr)
        cpuLabel->setVisible (showCpu && standalone);

    if (logoShown)
    {
        placeIfPresent (powerButton.get(), 14, 14, 28, 28);
        if (standalone)
            placeIfPresent (cpuLabel.get(), 14, 0, 28, 12);
    }

    // Only y and height are set here; layoutHeader takes the top of the first tab row from the
    // next-preset arrow's y.
    for (auto* button : { static_cast<juce::Component*> (settingsButton.get()), static_cast<juce::Component*> (previousPresetButton.get()),
                          static_cast<juce::Component*> (nextPresetButton.get()) })
        if (button != nullptr)
            button->setBounds (button->getX(), 13, button->getWidth(), 31);

    // With the logo shown, its 28 units from x = 14 end at 42, and the labels start 8 further on.
    const auto labelX = logoShown ? 50 : 14;
    if (presetNameLabel != nullptr)
        presetNameLabel->setBounds (labelX, 14, presetNameLabel->getWidth(), 28);
    if (categoryLabel != nullptr)
        categoryLabel->setBounds (labelX, 43, categoryLabel->getWidth(), 20);
}

void layoutHeader (HeaderBar& header, PageNavBar& pageBar, juce::Component* extraRow1Button,
                   juce::Component* extraRow2Button, int rightEdge)
{
    using Tab = PageNavBar::Member;
    // This has to be read before the arrow is moved below: it holds 13 after placeControls but 19
    // after a layout, which would push both tab rows down by 6.
    const auto row1Y = header.nextPresetButton != nullptr ? header.nextPresetButton->getY() : 13;
    const auto row1Left = layoutRightToLeft ({ pageBar[Tab::effectsTab], extraRow1Button, pageBar[Tab::modulationTab],
                                               pageBar[Tab::instrumentTab], pageBar[Tab::mainTab], pageBar[Tab::browseTab] },
                                             rightEdge, row1Y);
    const auto row2Left = layoutRightToLeft ({ pageBar[Tab::sequencerTab], pageBar[Tab::arpTab], extraRow2Button,
                                               pageBar[Tab::keyboardTab], header.settingsButton.get(), pageBar[Tab::helpTab] },
                                             rightEdge, row1Y + 35);

    auto* name = header.presetNameLabel.get();
    auto* category = header.categoryLabel.get();
    const auto nameY = name != nullptr ? name->getY() : 14;
    const auto nameHeight = name != nullptr ? name->getHeight() : 28;
    const auto categoryY = category != nullptr ? category->getY() : 43;
    const auto categoryHeight = category != nullptr ? category->getHeight() : 20;
    // Centres the arrows on each label's height: with the base values, 14 + (28 - 18) / 2 = 19 for
    // the name and 43 + (20 - 18) / 2 = 44 for the category.
    const auto vName = nameY + (nameHeight - arrowSide) / 2;
    const auto vCat = categoryY + (categoryHeight - arrowSide) / 2;
    const auto categoryRow = header.previousCategoryButton != nullptr && header.nextCategoryButton != nullptr;

    auto* logo = header.powerButton.get();
    auto a = name != nullptr ? name->getX() : 14;
    if (logo != nullptr && logo->isVisible() && logo->hasIconImage())
    {
        // The span from the top of the name row's arrows to the bottom of the category row's, or
        // one arrow's height without a category row. With both rows it is 44 - 19 + 18 = 43, so
        // the logo's side is 47 and its y is 19 - 2 = 17; from x = 14 it ends at 61 and the rows
        // start at 67.
        const auto b = (categoryRow ? vCat : vName) - vName + arrowSide;
        const auto side = juce::roundToInt (static_cast<float> (b) * 1.1f);
        logo->setBounds (logo->getX(), vName + (b - side) / 2, side, side);
        a = logo->getRight() + 6;
    }

    if (logo != nullptr && logo->isVisible())
    {
        // Puts the 12-unit read-outs 2 units above the logo, clamped at the top of the editor: a
        // logo at y = 17 gives 3, so they end at 15.
        const auto g = juce::jmax (0, logo->getY() - 14);
        const auto font = makeFont (readOutFontHeight, juce::Font::bold);
        auto textColour = juce::Colour();
        if (auto* version = header.versionLabel.get())
        {
            version->setFont (font);
            // The label is made exactly as wide as its measured text, so a border would leave too
            // little room for it.
            version->setBorderSize ({});
            version->setJustificationType (juce::Justification::bottomLeft);
            if (version->isVisible())
                version->setBounds (logo->getX() + 4, g,
                                    static_cast<int> (std::ceil (measureTextWidth (font, version->getText()))), readOutHeight);
            textColour = version->findColour (juce::Label::textColourId);
        }
        if (auto* cpu = header.cpuLabel.get())
        {
            cpu->setFont (font);
            // Without a version label textColour is still the default, fully transparent colour,
            // which would make the read-out invisible.
            if (header.versionLabel != nullptr)
                cpu->setColour (juce::Label::textColourId, textColour);
            cpu->setBorderSize ({});
            if (cpu->isVisible())
            {
                // Sized for the widest reading, so the label's bounds don't depend on the current
                // figure; right-justified, its last character stays in place as digits come and
                // go.
                const auto w = static_cast<int> (std::ceil (measureTextWidth (font, "100%")));
                cpu->setJustificationType (juce::Justification::bottomRight);
                cpu->setBounds (logo->getRight() - w - 4, g, w, readOutHeight);
            }
        }
    }

    // The name row advances x and leaves a alone, since the category row starts again from a.
    auto x = a;
    if (header.randomSoundButton != nullptr)
    {
        header.randomSoundButton->setBounds (a, vName, arrowSide, arrowSide);
        x = a + arrowPitch;
    }
    placeIfPresent (header.previousPresetButton.get(), x, vName, arrowSide, arrowSide);
    placeIfPresent (header.nextPresetButton.get(), x + arrowPitch, vName, arrowSide, arrowSide);
    // The two arrows take 39 units and 5 more separate them from the name. The width makes the
    // label end 7 units before the tabs, and is held at 0 when the tabs leave no room. The added 2
    // on y accumulates if placeControls has not reset it.
    if (name != nullptr)
        name->setBounds (x + 44, nameY + 2, juce::jmax (0, row1Left - x - 44 - labelsBeforeTabs), nameHeight);

    if (categoryRow)
    {
        if (header.randomPresetButton != nullptr)
        {
            header.randomPresetButton->setBounds (a, vCat, arrowSide, arrowSide);
            a += arrowPitch;
        }
        header.previousCategoryButton->setBounds (a, vCat, arrowSide, arrowSide);
        header.nextCategoryButton->setBounds (a + arrowPitch, vCat, arrowSide, arrowSide);
        // Together with the 2 taken off below, the category text starts 44 units after its first
        // arrow, as the name does.
        a += 46;
    }
    if (category != nullptr)
        category->setBounds (a - 2, categoryY + 2, juce::jmax (0, row2Left - a - 5), categoryHeight);
}

// Only the first separator counts: "Bass - Deep - Sub" gives "Deep - Sub". Trimming comes first,
// so "Bass - " becomes "Bass -", holds no separator and is returned like that. Empty text stays
// empty.
juce::String presetNameFromEditedText (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto separator = trimmed.indexOf (" - ");
    return separator < 0 ? trimmed : trimmed.substring (separator + 3).trim();
}

// Compares in the parameter's own units, not the normalised ones, then converts the result back.
// It only computes the value; the caller has to set it.
float toggledPowerValue (const juce::RangedAudioParameter& power)
{
    const auto current = power.convertFrom0to1 (power.getValue());
    return power.convertTo0to1 (current >= 0.5f ? 0.0f : 1.0f);
}

} // namespace zarvo
