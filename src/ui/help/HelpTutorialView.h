#pragma once

#include "ui/cells/EffectGroup.h"
#include "ui/cells/KnobCell.h"
#include "ui/look/Palettes.h"
#include "ui/rack/EffectSelectorControl.h"
#include "ui/visualisation/VisualisationButtons.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/RangeArcKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace zarvo
{

// The guide's texts are written for touch. On a mouse-driven system every whole word "tap"
// (and its forms) reads "click"; longer words that merely begin with "tap" stay.
juce::String toClickWording (const juce::String& text);

// Whether the guide speaks of clicks rather than taps on this platform.
bool guideUsesClickWording() noexcept;

// The guide's line for a page tab of the given kind; empty for kinds without a line.
juce::String helpTabKindText (int pageKind);

// How the guide shows its explanations: wrapped at whole words, never cut or squeezed. The
// font shrinks from the height asked for, in half steps, until the wrapped text fits the box;
// at the smallest height it is drawn as it comes.
constexpr float smallestGuideFontHeight = 8.0f;
bool guideTextFits (const juce::String& text, juce::Rectangle<int> box, float fontHeight);
float fitGuideFontHeight (const juce::String& text, juce::Rectangle<int> box, float fontHeight);
void drawGuideText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, float fontHeight,
                    juce::Justification justification);

// The guide's third page: a Chorus card that looks and reacts like a rack card but is bound
// to no parameter. Laid out at its design size; the guide scales it. Message thread only.
class HelpEffectCard : public juce::Component
{
public:
    static constexpr int designWidth = 418;
    static constexpr int designHeight = 151;

    explicit HelpEffectCard (const AccentColours& colours);
    ~HelpEffectCard() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The demo selectors' fixed lists.
    static const juce::StringArray& typeNames();
    static const juce::StringArray& presetNames();

    // The preset selector's arrows: cyclic over the four names.
    void stepPreset (int direction);
    void chooseType (int index);
    void choosePreset (int index);
    void toggleRemoved();
    void toggleActive();

    bool isRemoved() const noexcept { return removed; }
    bool isActive() const noexcept { return active; }
    int getTypeIndex() const noexcept { return typeIndex; }
    int getPresetIndex() const noexcept { return presetIndex; }

    AccentColours colours;
    std::unique_ptr<EffectGroup> group;
    CardList cards;

private:
    void recolour();
    void showSelectorMenu (bool presetList);

    bool removed = false;
    bool active = true;
    int typeIndex = 0;
    int presetIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpEffectCard)
};

// The three-page guide shown over the page area: knobs and their badges, the page tabs and
// header buttons, and an effect card, each explained beside a live copy of the control.
// Nothing here changes the sound. Message thread only.
class HelpTutorialView : public juce::Component
{
public:
    static constexpr int numPages = 3;

    HelpTutorialView (const AccentColours& colours, std::vector<int> pageTabKinds);
    ~HelpTutorialView() override;

    // Clamped to the three pages; lays out and repaints.
    void setPage (int n);
    int getPage() const noexcept { return page; }

    // The standalone program's visualisation exists: page 1 gains its row.
    void showVisualisationDemo();
    bool hasVisualisationDemo() const noexcept { return visualisationShown; }

    void setLogoImage (const juce::Image& image);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Frame geometry, from the current size.
    juce::Rectangle<int> getInnerArea() const;
    int getTitleFontHeight() const;
    int getNavigationButtonSize() const;
    juce::Rectangle<int> getBodyArea() const;
    // Page 1's row columns: one up to an inner width of 560, else two.
    int getRowColumns() const;

    // A text the guide draws beside a demo, after the word replacement. Rows asked for at one
    // height share the height they all fit at.
    struct TextRow
    {
        juce::Rectangle<int> area;
        juce::String text;
        float requestedHeight = 12.0f;
        float fontHeight = 12.0f;
    };
    // A badge row of page 0; the descriptions share one fitted height.
    struct BadgeRow
    {
        juce::Rectangle<int> pill, name, description;
        juce::String badge, title, text;
        float descriptionHeight = 12.0f;
    };

    const std::vector<TextRow>& getTextRows() const noexcept { return textRows; }
    const std::vector<BadgeRow>& getBadgeRows() const noexcept { return badgeRows; }
    juce::String getParagraphText() const;
    juce::Rectangle<int> getParagraphArea() const noexcept { return paragraphArea; }
    float getParagraphFontHeight() const noexcept { return paragraphFontHeight; }

    AccentColours colours;
    std::vector<int> tabKinds;

    PresetActionButton previousButton, nextButton;

    // Page 0: a knob cell on its card, drawn into a box scaled from 114 x 119.
    juce::Component knobDemo;
    KnobCell knobCell;
    juce::Rectangle<int> knobCard;

    // Page 1.
    std::unique_ptr<MinimalPowerButton> logoDemo;
    std::vector<std::unique_ptr<PageNavButton>> tabDemos;
    std::unique_ptr<MinimalSettingsButton> settingsDemo;
    std::unique_ptr<ScopeFullscreenButton> visualisationDemo;
    std::unique_ptr<PageNavButton> effectsPinDemo, sequencerPinDemo;
    std::unique_ptr<MinimalDiceButton> soundDiceDemo, presetDiceDemo;

    // Page 2.
    std::unique_ptr<HelpEffectCard> card;
    std::unique_ptr<EffectSelectorControl> typeSelectorDemo, presetSelectorDemo;
    std::array<std::unique_ptr<MinimalCaretButton>, 3> caretDemos;
    std::array<std::unique_ptr<MinimalAddButton>, 2> addDemos;
    std::unique_ptr<MinimalCloseButton> closeDemo;
    std::unique_ptr<RangeArcKnob> mixKnobDemo;

private:
    void hideAllDemos();
    void layoutKnobPage (juce::Rectangle<int> body);
    void layoutTabPage (juce::Rectangle<int> body);
    void layoutCardPage (juce::Rectangle<int> body);
    void addTextRow (juce::Rectangle<int> area, const juce::String& text, float fontHeight);
    void fitTextRows();

    int page = 0;
    bool visualisationShown = false;
    juce::Rectangle<int> paragraphArea;
    float paragraphFontHeight = 12.0f;
    std::vector<TextRow> textRows;
    std::vector<BadgeRow> badgeRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpTutorialView)
};

// The editor's guide: its accent colours and the kinds of the page-bar tabs that exist, in
// the bar's order.
std::unique_ptr<HelpTutorialView> makeHelpTutorialView (const AccentColours& colours,
                                                        const std::vector<PageNavButton*>& pageTabs);

} // namespace zarvo
