/*
 * Shows a three-page guide that sets demo copies of the editor's controls beside explanatory text.
 * The constructor creates the demos once; after that setPage() stores the page and resized() hides
 * them all, clears the recorded rows and runs that page's layout, which shows and places what it
 * needs. The layouts also choose font heights by measuring with the same wrapping that paint()
 * draws with, so a text measured as fitting is drawn the same way. Demo callbacks change the
 * guide's own state and reach no parameter.
 */
#include "ui/help/HelpTutorialView.h"

#include "ui/editor/PageNavBar.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/KnobStyling.h"

#include <cmath>
#include <map>
#include <numeric>

namespace zarvo
{
namespace
{
constexpr int frameMargin = 16;

// Indexed by the page number, so the order has to match the branches in resized().
const char* const pageTitles[HelpTutorialView::numPages] = { "EASILY ASSIGN THE KNOBS", "BUTTONS, PINS AND DICE",
                                                             "EFFECTS" };

// The guide's texts are written with the touch words and pass through guideText, which swaps them
// where the click wording applies. A hyphen ends a word there, so "double-tap" becomes
// "double-click".
const char* const knobParagraph =
    "Drag to turn. Depending on the knob, tapping the dial either switches it off or on, or cycles through its "
    "available modes. Tap a badge to light it: while it is lit, its source moves the knob between the two numbers "
    "under the dial, from the first to the second. Tap a number to pick it, then drag it up or down, or "
    "double-tap it and type a new value.";

// One badge row of the first page: the code drawn inside the pill, the name beside it and the
// description, whose wrapped height decides how much room the row asks for.
struct BadgeText
{
    const char* badge;
    const char* name;
    const char* description;
};

// Drawn from top to bottom in this order. The layout takes the number of rows from the array
// itself, so an added entry makes the rows share the same height among more.
const BadgeText badgeTexts[] = {
    { "PRS", "Pressure", "Aftertouch, poly aftertouch or MPE pressure: pressing harder on a held key moves the knob." },
    { "SLD", "Slide", "Sliding your finger along an MPE key moves the knob." },
    { "WHL", "Wheel", "The mod wheel moves the knob." },
    { "EXP", "Expression", "An expression control moves the knob." },
    { "VEL", "Velocity", "How hard you strike each note moves the knob." },
    { "SWL", "Swell", "Each note sweeps the knob from the first number to the second." },
    { "LFO", "LFO", "The LFO moves the knob back and forth." },
    { "LRN", "MIDI Learn",
      "Double-tap, then turn a knob on your controller: the badge shows its CC, e.g. C14. Tap ... to cancel "
      "learning. Tap an assigned badge to switch it off and on." },
    { "INV", "Invert", "Shown once a badge is lit. Reverses the direction in which the badges move the knob." },
};

const char* const logoText = "Logo - tap to switch the sound off; tap again to switch it back on.";
const char* const settingsText = "Settings - MIDI and MPE input, audio.";
const char* const visualisationText = "Visualization - watch the sound react to your playing.";
// Same order as pinIcons in layoutTabPage: the two pins fill the left half, the two dice the right
// half. Text and icon are paired by index alone.
const char* const pinTexts[] = {
    "Pinning Effects keeps your effects when you change presets. Tap the pin to toggle it.",
    "Pinning Sequencer keeps Keyboard, Arp and Sequencer settings when you change presets.",
    "A new sound from random values.",
    "A random preset from the whole library.",
};
// Paired by index with the cases of the switch in layoutCardPage; the first four stand in the left
// column, the other three in the right.
const char* const cardTexts[] = {
    "Tap the effect name for the full list.",
    "Use the arrows or tap the preset name for the full list.",
    "Open or close the extra controls.",
    "Move the effect earlier or later in the chain.",
    "Insert an effect before or after this one.",
    "Remove the effect.",
    "Tap the Mix knob centre to switch the effect off or on.",
};

bool isAsciiLetter (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetter (c);
}

// A case-sensitive lookup of the whole word. Capitalised forms have entries of their own so that
// the capital survives, and a word that is not in the table, such as "tape", comes back unchanged.
juce::String clickWordFor (const juce::String& word)
{
    static const std::pair<const char*, const char*> words[] = {
        { "tap", "click" },         { "Tap", "Click" },         { "tapping", "clicking" }, { "Tapping", "Clicking" },
        { "tapped", "clicked" },    { "Tapped", "Clicked" },    { "taps", "clicks" },      { "Taps", "Clicks" },
    };
    for (const auto& [from, to] : words)
        if (word == from)
            return to;
    return word;
}

// Has to be applied before a text is measured, not just before it is drawn: "click" is longer than
// "tap" and can wrap differently.
juce::String guideText (const juce::String& text)
{
    return guideUsesClickWording() ? toClickWording (text) : text;
}

// The start value is set without notification, and the text box is taken away after the shared
// styling has run, so the demo shows the dial alone.
std::unique_ptr<juce::Slider> makeDemoKnob (const AccentColours& colours, double value)
{
    auto knob = std::make_unique<RangeArcKnob>();
    knob->setRange (0.0, 100.0, 1.0);
    knob->setValue (value, juce::dontSendNotification);
    styleKnobTextBox (*knob, colours);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    return knob;
}

// A knob cell like the editor's, on no parameter: turning the knob moves the badge's MAX.
KnobCell makeDemoKnobCell (juce::Component& parent, const AccentColours& colours, const juce::String& caption,
                           double value)
{
    KnobCell cell;
    cell.caption = createValueLabel (caption);
    parent.addAndMakeVisible (*cell.caption);
    cell.knob = makeDemoKnob (colours, value);
    parent.addAndMakeVisible (*cell.knob);

    cell.badge = std::make_unique<ThreeStateModButton>();
    auto& badge = *cell.badge;
    // The knob is handed over twice, as the slider and as the display that draws the modulation
    // range. The cast gives null for a knob that is not also such a display.
    badge.setKnob (cell.knob.get(), dynamic_cast<ModulationRangeDisplay*> (cell.knob.get()));
    badge.setAccentColour (colours.accent);
    badge.setSwellAvailable (true);
    badge.setLfoAvailable (true);
    // The badge works in fractions of the knob's travel, so a start value of 50 on the 0 to 100
    // knob gives a range of 0 to 0.5.
    badge.setModulationRange (0.0f, static_cast<float> (value / 100.0));
    badge.pushRangeToDisplay();
    parent.addAndMakeVisible (badge);

    // The callback captures the knob and the badge themselves, not the local cell, because the
    // cell is moved out on return while both objects stay where they are on the heap. The badge
    // has to live as long as the knob can still change.
    auto* knob = cell.knob.get();
    auto* badgePointer = cell.badge.get();
    knob->onValueChange = [knob, badgePointer]
    {
        // Keeps the lower end of the range and moves the upper one to the knob's position: turning
        // the knob to 70 gives a maximum of 0.7. The display and the badge are then refreshed by
        // hand.
        badgePointer->setModulationRange (badgePointer->minimumFraction,
                                          static_cast<float> (knob->valueToProportionOfLength (knob->getValue())));
        badgePointer->pushRangeToDisplay();
        badgePointer->repaint();
    };
    return cell;
}

// The badge rows' text height, from the height of their pills.
float badgeFontHeight (int pillHeight)
{
    // Seven tenths of the pill height within 9 to 13: a 10 high pill gives 7, raised to 9, and an
    // 18 high pill gives 12.6.
    return juce::jlimit (9.0f, 13.0f, static_cast<float> (pillHeight) * 0.7f);
}

// Centres a component of fixed size in the cell without shrinking it to fit. The layouts run after
// everything has been hidden, so this is also what shows the component again; an empty cell or
// size leaves it hidden.
void placeCentred (juce::Component* component, juce::Rectangle<int> cell, int width, int height)
{
    if (component == nullptr)
        return;
    const auto bounds = juce::Rectangle<int> (width, height).withCentre (cell.getCentre());
    component->setBounds (bounds);
    component->setVisible (! bounds.isEmpty() && ! cell.isEmpty());
}

void ignoreClicks (juce::Component& component)
{
    // Both flags are off, so neither the component nor its children take the mouse.
    component.setInterceptsMouseClicks (false, false);
}

// The menu runs asynchronously, so the callback may come after the caller is gone; the caller has
// to guard whatever it captures.
void showMenuOfNames (juce::Component& target, const juce::StringArray& names, int current,
                      std::function<void (int)> chosen)
{
    juce::PopupMenu menu;
    // Item ids start at 1 because a menu closed without a choice reports 0. The callback takes the
    // 1 off again to get back to the list index.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, i == current);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [chosen = std::move (chosen)] (int result)
                        {
                            if (result > 0 && chosen != nullptr)
                                chosen (result - 1);
                        });
}
} // namespace

//==============================================================================
juce::String toClickWording (const juce::String& text)
{
    // Copies the text piece by piece: a run of letters is looked up as one word and any other
    // character goes through as it is. "Tap a tape, double-tap" becomes "Click a tape,
    // double-click".
    juce::String result;
    auto position = text.getCharPointer();
    while (! position.isEmpty())
    {
        if (! isAsciiLetter (*position))
        {
            result += juce::String::charToString (position.getAndAdvance());
            continue;
        }
        const auto start = position;
        // The outer test has already found a letter at this position, so the run holds at least
        // one character and the outer loop moves forward on every pass.
        while (! position.isEmpty() && isAsciiLetter (*position))
            ++position;
        result += clickWordFor (juce::String (start, position));
    }
    return result;
}

// Settled when the program is built: iOS and Android keep the texts as written, other platforms
// get the click wording.
bool guideUsesClickWording() noexcept
{
   #if JUCE_IOS || JUCE_ANDROID
    return false;
   #else
    return true;
   #endif
}

// Maps a tab's page kind to its line on the second page. An unlisted kind gives an empty text, and
// layoutTabPage still shows that tab's icon, with nothing beside it.
juce::String helpTabKindText (int pageKind)
{
    switch (pageKind)
    {
        case 0: return "Browse - find and load presets.";
        case 1: return "Main - the controls you reach for first.";
        case 2: return "Instrument - the rest of the sound's controls.";
        case 3: return "Effects - the effect chain. Tap it again to switch all effects off or on.";
        case 4:
        case 13: return "Keyboard - play on screen.";
        case 5: return "Settings - MIDI and MPE input, audio.";
        case 6: return "Sample - the sample's own page.";
        case 7: return "Kit - the kit's own page.";
        // This editor's kind-8 tab is the Modulation page.
        case 8: return "Modulation - shape the oscillators, the filter and pitch envelopes and the stereo spread.";
        case 9: return "Routing - operator routing, if you wish to tweak more.";
        case 11: return "Arp - the arpeggiator.";
        case 12: return "Sequencer - the step sequencer.";
        case 14: return "Help - this guide.";
        default: return {};
    }
}

namespace
{
// The text wrapped at whole words into the width, lines one font height apart as
// drawFittedText spaces them, the first line's top at 0.
struct WrappedGuideText
{
    juce::GlyphArrangement glyphs;
    // From the top of the first line to the descent below the last one. An empty text still counts
    // as one line.
    float height = 0.0f;
    // The right edge of the furthest visible glyph, which tells guideTextFits whether a long word
    // runs past the box.
    float right = 0.0f;
};

WrappedGuideText wrapGuideText (const juce::String& text, float width, float fontHeight)
{
    const auto font = makeFont (fontHeight);
    WrappedGuideText wrapped;
    // The y given here is the first baseline, so passing the ascent puts the top of the first line
    // at 0, where drawGuideText expects it.
    wrapped.glyphs.addJustifiedText (font, text, 0.0f, font.getAscent(), width, juce::Justification::left);
    auto lastBaseline = font.getAscent();
    for (int i = 0; i < wrapped.glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = wrapped.glyphs.getGlyph (i);
        lastBaseline = juce::jmax (lastBaseline, glyph.getBaselineY());
        // Spaces are left out because one hanging at the end of a wrapped line may lie beyond the
        // width, and the text would then wrongly count as too wide.
        if (! glyph.isWhitespace())
            wrapped.right = juce::jmax (wrapped.right, glyph.getRight());
    }
    wrapped.height = lastBaseline + font.getDescent();
    return wrapped;
}

int guideTextHeight (const juce::String& text, int width, float fontHeight)
{
    // Rounded up, since a row cut to the whole number below would be a fraction lower than its
    // text.
    return static_cast<int> (std::ceil (wrapGuideText (text, static_cast<float> (width), fontHeight).height));
}

// Heights of at least the needed ones that add up to the total, the spare shared evenly (the
// first rows take the odd units); nothing when the needed ones do not fit.
std::vector<int> shareHeight (const std::vector<int>& needed, int total)
{
    // Example: needs of 20, 30 and 25 in a total of 80 leave 5 spare, so each row gains 1 and the
    // first two one more: 22, 32 and 26. The empty test also protects the divisions by the count
    // further down.
    const auto sum = std::accumulate (needed.begin(), needed.end(), 0);
    if (needed.empty() || sum > total)
        return {};
    const auto count = static_cast<int> (needed.size());
    const auto spare = total - sum;
    std::vector<int> heights;
    for (int i = 0; i < count; ++i)
        heights.push_back (needed[static_cast<size_t> (i)] + spare / count + (i < spare % count ? 1 : 0));
    return heights;
}
} // namespace

bool guideTextFits (const juce::String& text, juce::Rectangle<int> box, float fontHeight)
{
    // Both tests allow half a unit of slack, so tiny rounding differences in the glyph positions
    // do not force a smaller font.
    const auto width = static_cast<float> (box.getWidth());
    const auto wrapped = wrapGuideText (text, width, fontHeight);
    // A word longer than the box stands on a line of its own and runs past the box.
    return wrapped.height <= static_cast<float> (box.getHeight()) + 0.5f && wrapped.right <= width + 0.5f;
}

// Steps down by half a unit until the text fits or the smallest guide height is reached. The
// result at that limit may still not fit, so callers get a usable height rather than a promise. A
// request already at or below the limit comes back unchanged.
float fitGuideFontHeight (const juce::String& text, juce::Rectangle<int> box, float fontHeight)
{
    auto height = fontHeight;
    while (height > smallestGuideFontHeight && ! guideTextFits (text, box, height))
        height = juce::jmax (smallestGuideFontHeight, height - 0.5f);
    return height;
}

void drawGuideText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, float fontHeight,
                    juce::Justification justification)
{
    // Wraps again at the given height rather than taking a stored layout, so the caller has to
    // pass the box and height it measured with. The colour is whatever the caller last set on the
    // graphics context.
    const auto wrapped = wrapGuideText (text, static_cast<float> (box.getWidth()), fontHeight);
    // Only the vertical flag of the justification is read; lines start at the left of the box. A
    // 30 high text in a 40 high box moves down by 5, and a text higher than the box runs over
    // equally at both ends.
    const auto centred = justification.testFlags (juce::Justification::verticallyCentred);
    const auto top = static_cast<float> (box.getY())
                     + (centred ? (static_cast<float> (box.getHeight()) - wrapped.height) / 2.0f : 0.0f);
    wrapped.glyphs.draw (g, juce::AffineTransform::translation (static_cast<float> (box.getX()), top));
}

//==============================================================================
HelpEffectCard::HelpEffectCard (const AccentColours& accentColours)
    : colours (accentColours), group (makeEffectGroup())
{
    // Fills an effect group by hand with controls that have no parameters behind them, and then
    // leaves the placing and the outline to the group's own layout() and paintOutline().
    const auto colour = colours.accent;
    auto& g = *group;
    g.title = "Chorus";
    g.effectType = 5;
    g.expanded = true;

    g.titleLabel = std::make_unique<juce::Label>();
    g.titleLabel->setJustificationType (juce::Justification::centred);
    g.titleLabel->setFont (makeFont (8.0f, juce::Font::bold));
    g.titleLabel->setColour (juce::Label::textColourId, colour);
    addAndMakeVisible (*g.titleLabel);

    g.expandButton = std::make_unique<MinimalCaretButton> (false, colour);
    g.expandButton->discStyle = true;
    // The flag has to change before resized(), which lays the group out again from it and rebuilds
    // the card rectangles that paint() fills.
    g.expandButton->onClick = [this]
    {
        group->expanded = ! group->expanded;
        resized();
        repaint();
    };
    addAndMakeVisible (*g.expandButton);

    g.typeSelector = std::make_unique<EffectSelectorControl> (typeNames()[0], colour);
    g.typeSelector->onNameClicked = [this] { showSelectorMenu (false); };
    addAndMakeVisible (*g.typeSelector);

    g.presetSelector = std::make_unique<EffectSelectorControl> (presetNames()[0], colour);
    // Only the preset selector gets arrows to step with; the type selector is changed through its
    // menu.
    makeEffectSelectorArrows (*g.presetSelector);
    g.presetSelector->onPreviousClicked = [this] { stepPreset (-1); };
    g.presetSelector->onNextClicked = [this] { stepPreset (1); };
    g.presetSelector->onNameClicked = [this] { showSelectorMenu (true); };
    addAndMakeVisible (*g.presetSelector);

    g.card = std::make_unique<EffectSelectorCard> ("CHORUS", colour);
    addAndMakeVisible (*g.card);

    g.removeButton = std::make_unique<MinimalCloseButton> (colour);
    g.removeButton->discStyle = true;
    g.removeButton->onClick = [this] { toggleRemoved(); };
    addAndMakeVisible (*g.removeButton);

    g.caretUpButton = std::make_unique<MinimalCaretButton> (true, colour);
    g.caretDownButton = std::make_unique<MinimalCaretButton> (false, colour);
    g.insertAfterButton = std::make_unique<MinimalAddButton> (colour);
    g.insertBeforeButton = std::make_unique<MinimalAddButton> (colour);
    for (auto* button : std::initializer_list<juce::Button*> { g.caretUpButton.get(), g.caretDownButton.get(),
                                                              g.insertAfterButton.get(), g.insertBeforeButton.get() })
    {
        // Moving and inserting have nothing to act on with a single demo card, so these four
        // buttons just repaint it.
        button->onClick = [this] { repaint(); };
        addAndMakeVisible (*button);
    }
    for (auto* caret : { g.caretUpButton.get(), g.caretDownButton.get() })
        caret->discStyle = true;
    for (auto* insert : { g.insertAfterButton.get(), g.insertBeforeButton.get() })
        insert->discStyle = true;

    // The first cell has to stay first: the code below and toggleActive() reach it through
    // cells.front() as the one that switches the effect on and off.
    for (const auto* caption : { "CHORUS", "Rate", "Depth" })
    {
        auto cell = makeDemoKnobCell (*this, colours, caption, 50.0);
        cell.caption->setText (caption, juce::dontSendNotification);
        cell.caption->setColour (juce::Label::textColourId, juce::Colours::white);
        cell.caption->setMinimumHorizontalScale (0.72f);
        g.cells.push_back (std::move (cell));
    }
    auto& mix = *g.cells.front().badge;
    // A click on the dial reports through onKnobClicked, which flips the active flag and greys or
    // colours the whole card.
    mix.knobClickTogglesOn = true;
    mix.setModulationOn (true);
    mix.onKnobClicked = [this] { toggleActive(); };

    // Comes last because it walks the cells and all child components, which have to exist by then.
    recolour();
}

HelpEffectCard::~HelpEffectCard()
{
    // The badges' callbacks reach this card.
    for (auto& cell : group->cells)
        if (cell.badge != nullptr)
            cell.badge->onKnobClicked = nullptr;
}

// Built on first use and kept for the life of the program, so a returned reference stays valid.
// typeIndex counts into this list.
const juce::StringArray& HelpEffectCard::typeNames()
{
    static const juce::StringArray names { "CHORUS", "DELAY", "REVERB", "PHASER" };
    return names;
}

// stepPreset() wraps at a fixed four, so the number of names here and the numbers there have to
// change together.
const juce::StringArray& HelpEffectCard::presetNames()
{
    static const juce::StringArray names { "WIDE", "SUBTLE", "DEEP", "VINTAGE" };
    return names;
}

void HelpEffectCard::stepPreset (int direction)
{
    // Adding 3 or 5 before the remainder means one step back or forward without a negative
    // operand: from 0 back gives 3 % 4 = 3, from 3 forward gives 8 % 4 = 0.
    choosePreset (direction < 0 ? (presetIndex + 3) % 4 : (presetIndex + 5) % 4);
}

void HelpEffectCard::chooseType (int index)
{
    // Limits the index to the list and changes the name in the selector; the card's title and
    // captions stay as they were built.
    typeIndex = juce::jlimit (0, typeNames().size() - 1, index);
    group->typeSelector->setPresetName (typeNames()[typeIndex]);
}

void HelpEffectCard::choosePreset (int index)
{
    presetIndex = juce::jlimit (0, presetNames().size() - 1, index);
    group->presetSelector->setPresetName (presetNames()[presetIndex]);
}

void HelpEffectCard::toggleRemoved()
{
    // Nothing is deleted: the flag greys the card out, and a second click on the same button
    // brings it back. resized() has to run after the flag changes, because it keeps that button
    // visible while the card is removed.
    removed = ! removed;
    recolour();
    resized();
    repaint();
}

void HelpEffectCard::toggleActive()
{
    active = ! active;
    // The badge is set from the flag rather than flipped by itself, so the two cannot drift apart.
    if (auto* badge = group->cells.front().badge.get())
        badge->setModulationOn (active);
    recolour();
    repaint();
}

void HelpEffectCard::recolour()
{
    // Colour needs both conditions: a card that is switched off or removed is drawn in greys
    // throughout.
    const auto shown = active && ! removed;
    group->applyAccentColours (shown, colours);
    for (size_t i = 0; i < group->cells.size(); ++i)
    {
        auto& cell = group->cells[i];
        if (cell.knob != nullptr && cell.caption != nullptr)
            applyKnobColours (*cell.knob, *cell.caption, colours, shown);
        // Set after applyKnobColours, which is handed the caption too, so the white or grey chosen
        // here is the one that stays.
        if (cell.caption != nullptr)
            cell.caption->setColour (juce::Label::textColourId, shown ? juce::Colours::white : getGreyPalette()[2]);
        if (cell.badge != nullptr)
        {
            cell.badge->setAccentColour (shown ? colours.accent : getGreyPalette()[1]);
            cell.badge->repaint();
        }
    }
    for (auto* child : getChildren())
        child->repaint();
}

void HelpEffectCard::showSelectorMenu (bool presetList)
{
    auto* selector = presetList ? group->presetSelector.get() : group->typeSelector.get();
    const auto& names = presetList ? presetNames() : typeNames();
    // The choice arrives after this method has returned, and the card may be deleted while the
    // menu is open. The safe pointer then gives null and the choice is dropped.
    juce::Component::SafePointer<HelpEffectCard> safeThis (this);
    showMenuOfNames (*selector, names, presetList ? presetIndex : typeIndex, [safeThis, presetList] (int index)
    {
        if (auto* card = safeThis.getComponent())
            presetList ? card->choosePreset (index) : card->chooseType (index);
    });
}

void HelpEffectCard::resized()
{
    // The list is emptied first because the layout fills it anew; paint() reads it afterwards for
    // the card backgrounds.
    cards.clear();
    // The group starts 38 in from the left, and 76 off the width leaves the same margin on the
    // right. The floor of 114 matches the width of the knob demo.
    group->layout (38, 24, juce::jmax (getWidth() - 76, 114), cards);
    // Overrides whatever the layout decided for this button, because it is the way to bring a
    // removed card back.
    if (removed && group->removeButton != nullptr)
        group->removeButton->setVisible (true);
    // Done after the layout so that the buttons lie above the cells they may overlap, both in
    // drawing and for the mouse.
    group->bringButtonsToFront();
}

void HelpEffectCard::paint (juce::Graphics& g)
{
    g.setColour (getSynthPalette().insetBackground);
    for (const auto& card : cards)
        g.fillRoundedRectangle (card.toFloat(), 6.0f);
    // The seven greys fill the fields of AccentColours in their order of declaration, so a change
    // to that type has to be followed here.
    group->paintOutline (g, {}, active && ! removed ? colours : AccentColours { getGreyPalette()[1], getGreyPalette()[1],
                                                                               getGreyPalette()[0], getGreyPalette()[1],
                                                                               getGreyPalette()[1], getGreyPalette()[1],
                                                                               getGreyPalette()[0] });
}

//==============================================================================
HelpTutorialView::HelpTutorialView (const AccentColours& accentColours, std::vector<int> pageTabKinds)
    : colours (accentColours),
      tabKinds (std::move (pageTabKinds)),
      previousButton ("<", accentColours.accent),
      nextButton (">", accentColours.accent)
{
    const auto colour = colours.accent;
    // Neither button checks the range, since setPage() clamps the number it is given.
    previousButton.onClick = [this] { setPage (page - 1); };
    nextButton.onClick = [this] { setPage (page + 1); };
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);

    // Page 0.
    knobCell = makeDemoKnobCell (knobDemo, colours, "CUTOFF", 70.0);
    applyKnobColours (*knobCell.knob, *knobCell.caption, colours, true);
    auto& badge = *knobCell.badge;
    // Lights the demo the way the page explains it: the badge is on with pressure as its source,
    // and the range of 0.25 to 0.7 ends where the knob stands, at 70 of 100. pushRangeToDisplay()
    // then passes the range on to the dial.
    badge.setSwellAvailable (true);
    badge.setLfoAvailable (true);
    badge.setModulationOn (true);
    badge.pressureOn = true;
    badge.setModulationRange (0.25f, 0.7f);
    badge.pushRangeToDisplay();
    CardList demoCards;
    knobCell.setBoundsCompact (4, 10, demoCards);
    // Keeps the card rectangle in the demo's own unscaled coordinates for paint(), with a fixed
    // one to fall back on when the cell reports none.
    knobCard = demoCards.empty() ? juce::Rectangle<int> (0, 0, 114, 115) : demoCards.front();
    knobDemo.setSize (114, 119);
    addChildComponent (knobDemo);

    // Page 1.
    logoDemo = std::make_unique<MinimalPowerButton> (colour);
    // Reads the member, because the constructor's argument has been moved into it. layoutTabPage()
    // pairs the buttons with the kinds by index, so both lists must keep the same order and
    // length.
    for (auto kind : tabKinds)
        tabDemos.push_back (std::make_unique<PageNavButton> (kind, colour));
    settingsDemo = std::make_unique<MinimalSettingsButton> (colour);
    visualisationDemo = std::make_unique<ScopeFullscreenButton> (colour);
    effectsPinDemo = std::make_unique<PageNavButton> (PageNavKind::effects, colour);
    sequencerPinDemo = std::make_unique<PageNavButton> (PageNavKind::sequencer, colour);
    // Pins at the right of the face, as the page bar shows them: the face is as high as the
    // demo, the pin in the 15 extra units of its width.
    for (auto* pinned : { effectsPinDemo.get(), sequencerPinDemo.get() })
    {
        pinned->enableChevron();
        pinned->setChevronExpanded (true);
        pinned->chevronPlacement = 1;
    }
    soundDiceDemo = std::make_unique<MinimalDiceButton> (colour);
    presetDiceDemo = std::make_unique<MinimalDiceButton> (colour);
    presetDiceDemo->stacked = true;

    // These are pictures only and let the mouse through. The two dice are left out of the list and
    // stay clickable.
    std::vector<juce::Component*> inert { logoDemo.get(), settingsDemo.get(), visualisationDemo.get(),
                                          effectsPinDemo.get(), sequencerPinDemo.get() };
    for (auto& tab : tabDemos)
        inert.push_back (tab.get());
    for (auto* component : inert)
    {
        ignoreClicks (*component);
        // Added without being shown; the layout of the page they belong to makes them visible.
        addChildComponent (*component);
    }
    addChildComponent (*soundDiceDemo);
    addChildComponent (*presetDiceDemo);

    // Page 2.
    card = std::make_unique<HelpEffectCard> (colours);
    addChildComponent (*card);
    typeSelectorDemo = std::make_unique<EffectSelectorControl> ("CHORUS", colour);
    presetSelectorDemo = std::make_unique<EffectSelectorControl> ("WIDE", colour);
    makeEffectSelectorArrows (*presetSelectorDemo);
    addChildComponent (*typeSelectorDemo);
    addChildComponent (*presetSelectorDemo);
    // The first caret stands for opening the extra controls, the other two form the up and down
    // pair in the row about moving an effect.
    caretDemos[0] = std::make_unique<MinimalCaretButton> (false, colour);
    caretDemos[1] = std::make_unique<MinimalCaretButton> (true, colour);
    caretDemos[2] = std::make_unique<MinimalCaretButton> (false, colour);
    for (auto& caret : caretDemos)
    {
        caret->discStyle = true;
        addChildComponent (*caret);
    }
    for (auto& add : addDemos)
    {
        add = std::make_unique<MinimalAddButton> (colour);
        add->discStyle = true;
        addChildComponent (*add);
    }
    closeDemo = std::make_unique<MinimalCloseButton> (colour);
    closeDemo->discStyle = true;
    addChildComponent (*closeDemo);
    mixKnobDemo = std::make_unique<RangeArcKnob>();
    mixKnobDemo->setRange (0.0, 100.0, 1.0);
    mixKnobDemo->setValue (50.0, juce::dontSendNotification);
    styleKnobTextBox (*mixKnobDemo, colours);
    mixKnobDemo->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    addChildComponent (*mixKnobDemo);

    // Has to come last, because it runs the layout over the components made above.
    setPage (0);
}

HelpTutorialView::~HelpTutorialView() = default;

void HelpTutorialView::setPage (int n)
{
    // A number outside the pages stops at the first or last one. The page is stored before
    // resized(), which picks the layout from it.
    page = juce::jlimit (0, numPages - 1, n);
    previousButton.setEnabled (page > 0);
    nextButton.setEnabled (page < numPages - 1);
    previousButton.setAlpha (previousButton.isEnabled() ? 1.0f : 0.3f);
    nextButton.setAlpha (nextButton.isEnabled() ? 1.0f : 0.3f);
    resized();
    repaint();
}

void HelpTutorialView::showVisualisationDemo()
{
    // The extra row changes how many rows share the second page's height, so the whole layout has
    // to run again and not just a repaint.
    visualisationShown = true;
    resized();
    repaint();
}

void HelpTutorialView::setLogoImage (const juce::Image& image)
{
    logoDemo->setIconImage (image);
}

juce::Rectangle<int> HelpTutorialView::getInnerArea() const
{
    // A component smaller than both margins together gives a negative size here; getBodyArea()
    // limits its own height to 0 for that reason.
    return { frameMargin, frameMargin, getWidth() - 2 * frameMargin, getHeight() - 2 * frameMargin };
}

int HelpTutorialView::getTitleFontHeight() const
{
    // A twentieth of the inner height within 16 to 22, so an inner height of 400 gives 20.
    return juce::jlimit (16, 22, getInnerArea().getHeight() / 20);
}

int HelpTutorialView::getNavigationButtonSize() const
{
    return juce::jlimit (28, 42, getInnerArea().getHeight() / 12);
}

juce::Rectangle<int> HelpTutorialView::getBodyArea() const
{
    // The space between the title and the navigation buttons. With an inner height of 400 the top
    // is 16 + 20 + 12 = 48, the buttons are 33 high and start at 383, and the body is 383 - 8 - 48
    // = 327 high.
    const auto inner = getInnerArea();
    const auto top = frameMargin + getTitleFontHeight() + 12;
    const auto navigationTop = frameMargin + inner.getHeight() - getNavigationButtonSize();
    return { inner.getX(), top, inner.getWidth(), juce::jmax (0, navigationTop - 8 - top) };
}

int HelpTutorialView::getRowColumns() const
{
    // An inner width of 560 still gives one column, 561 gives two.
    return getInnerArea().getWidth() <= 560 ? 1 : 2;
}

juce::String HelpTutorialView::getParagraphText() const
{
    return guideText (knobParagraph);
}

void HelpTutorialView::hideAllDemos()
{
    // Works by exclusion: a new child that should stay visible on all pages has to be named here
    // beside the two buttons.
    for (auto* child : getChildren())
        if (child != &previousButton && child != &nextButton)
            child->setVisible (false);
}

void HelpTutorialView::addTextRow (juce::Rectangle<int> area, const juce::String& text, float fontHeight)
{
    // The text is converted before it is stored, so fitting and painting see the same words. The
    // requested and the final height start out equal, and fitTextRows() lowers the final one where
    // needed.
    textRows.push_back ({ area, guideText (text), fontHeight, fontHeight });
}

void HelpTutorialView::fitTextRows()
{
    // Each group of rows asked for at one height takes the smallest height any of them needs,
    // so the rows of a page keep one size.
    std::map<float, float> fitted;
    // Rows asked for at 15 that need 15, 13 and 14 all end up at 13. The exact match of float keys
    // works because the rows of a group are given the very same value.
    for (const auto& row : textRows)
    {
        const auto height = fitGuideFontHeight (row.text, row.area, row.requestedHeight);
        const auto found = fitted.find (row.requestedHeight);
        fitted[row.requestedHeight] = found == fitted.end() ? height : juce::jmin (found->second, height);
    }
    for (auto& row : textRows)
        row.fontHeight = fitted[row.requestedHeight];
}

void HelpTutorialView::resized()
{
    // Clearing comes first because the layouts append rows and show components without removing
    // anything; rows of the page before would otherwise be painted as well.
    hideAllDemos();
    textRows.clear();
    badgeRows.clear();
    paragraphArea = {};

    const auto inner = getInnerArea();
    const auto s = getNavigationButtonSize();
    const auto y = frameMargin + inner.getHeight() - s;
    // Leaves a gap of 24 + 56 = 80 between the buttons for the page number. Its middle lies 16
    // right of half the inner width, which is the centre of the whole view because the left margin
    // is 16.
    previousButton.setBounds (inner.getWidth() / 2 - s - 24, y, s, s);
    nextButton.setBounds (inner.getWidth() / 2 + 56, y, s, s);

    const auto body = getBodyArea();
    if (page == 0)
        layoutKnobPage (body);
    else if (page == 1)
        layoutTabPage (body);
    else
        layoutCardPage (body);
    // Runs after the layout, when all rows of the page are known. The knob page adds none of these
    // rows and fits its own texts.
    fitTextRows();
}

void HelpTutorialView::layoutKnobPage (juce::Rectangle<int> body)
{
    // A body of 327 gives a unit of 46 and a paragraph 54 high; its font starts from 46 / 4 = 11,
    // raised to 12, and shrinks from there if the text does not fit.
    const auto rowUnit = juce::jlimit (44, 64, body.getHeight() / 7);
    const auto paragraphHeight = juce::jmin (body.getHeight(), rowUnit + 8);
    paragraphArea = body.withHeight (paragraphHeight);
    paragraphFontHeight = fitGuideFontHeight (getParagraphText(), paragraphArea,
                                              static_cast<float> (juce::jlimit (12, 15, rowUnit / 4)));

    // The knob demo: 114 : 119, as large as the rest allows, at most a third of the width.
    const auto rest = body.withTrimmedTop (paragraphHeight);
    auto boxHeight = static_cast<float> (rest.getHeight());
    auto boxWidth = boxHeight * 114.0f / 119.0f;
    const auto widest = static_cast<float> (getInnerArea().getWidth()) / 3.0f;
    // Example: 273 units of height allow a width of 261.5, but an inner width of 600 limits it to
    // 200, so the height drops to 208.8 to keep the proportions.
    if (boxWidth > widest)
    {
        boxWidth = widest;
        boxHeight = boxWidth * 119.0f / 114.0f;
    }
    // The floor keeps the transform from collapsing to zero size when there is no room; the demo
    // is hidden below in that case.
    const auto scale = juce::jmax (0.01f, boxWidth / 114.0f);
    const auto boxY = static_cast<float> (rest.getY()) + (static_cast<float> (rest.getHeight()) - boxHeight) / 2.0f;
    // The demo keeps its design size at the origin, and the transform does both the scaling and
    // the placing. An offset in the bounds would be scaled along with it.
    knobDemo.setBounds (0, 0, 114, 119);
    knobDemo.setTransform (juce::AffineTransform::scale (scale).translated (static_cast<float> (body.getX()), boxY));
    knobDemo.setVisible (boxWidth >= 1.0f);

    // The nine badge rows right of the demo, each as high as its description needs, the rest of
    // the height shared evenly; the descriptions shrink only when even that cannot hold them.
    const auto left = body.getX() + juce::roundToInt (boxWidth) + 16;
    const juce::Rectangle<int> rowsArea (left, rest.getY(), juce::jmax (0, body.getRight() - left), rest.getHeight());
    const auto count = static_cast<int> (std::size (badgeTexts));
    // Leaves 6 units between pills where the limits allow: 273 / 9 = 30 per row would give 24, cut
    // to 18.
    const auto pillHeight = juce::jlimit (10, 18, rowsArea.getHeight() / count - 6);
    // The 44 is the 36 wide pill and a gap of 8. The name takes up to 84 of what is left, and the
    // description gets the remainder after another gap of 6.
    const auto nameWidth = juce::jmin (84, juce::jmax (0, rowsArea.getWidth() - 44));
    const auto descriptionWidth = juce::jmax (0, rowsArea.getWidth() - 44 - nameWidth - 6);

    auto descriptionHeight = badgeFontHeight (pillHeight);
    std::vector<int> heights;
    // Tries one font height for all descriptions, measures what every row needs and shrinks by
    // half a unit until the rows fit together. An empty result from shareHeight() means they do
    // not; the smallest guide height ends the loop either way.
    for (;;)
    {
        std::vector<int> needed;
        // A row asks for its wrapped description or the pill plus 4, whichever is higher, so pills
        // of neighbouring rows do not touch.
        for (const auto& text : badgeTexts)
            needed.push_back (juce::jmax (pillHeight + 4,
                                          guideTextHeight (guideText (text.description), descriptionWidth, descriptionHeight)));
        heights = shareHeight (needed, rowsArea.getHeight());
        if (! heights.empty() || descriptionHeight <= smallestGuideFontHeight)
            break;
        descriptionHeight = juce::jmax (smallestGuideFontHeight, descriptionHeight - 0.5f);
    }
    // When even the smallest font does not fit, the rows fall back to equal shares, so the loop
    // below still finds a height for every row.
    if (heights.empty())
        heights.assign (static_cast<size_t> (count), rowsArea.getHeight() / count);

    auto y = rowsArea.getY();
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<int> row (rowsArea.getX(), y, rowsArea.getWidth(), heights[static_cast<size_t> (i)]);
        y = row.getBottom();
        BadgeRow badgeRow;
        badgeRow.pill = juce::Rectangle<int> (36, pillHeight).withPosition (row.getX(), row.getCentreY() - pillHeight / 2);
        badgeRow.name = row.withTrimmedLeft (44).withWidth (nameWidth);
        badgeRow.description = row.withTrimmedLeft (44 + nameWidth + 6);
        badgeRow.badge = badgeTexts[i].badge;
        badgeRow.title = badgeTexts[i].name;
        badgeRow.text = guideText (badgeTexts[i].description);
        badgeRow.descriptionHeight = descriptionHeight;
        badgeRows.push_back (std::move (badgeRow));
    }
}

void HelpTutorialView::layoutTabPage (juce::Rectangle<int> body)
{
    struct Row
    {
        juce::Component* icon;
        juce::String text;
    };
    // The logo comes first, then the tabs in the order they were handed in, then settings. These
    // two fixed rows mean the list is not empty, which the remainder by perColumn further down
    // relies on.
    std::vector<Row> rows { { logoDemo.get(), logoText } };
    for (size_t i = 0; i < tabDemos.size(); ++i)
        rows.push_back ({ tabDemos[i].get(), helpTabKindText (tabKinds[i]) });
    rows.push_back ({ settingsDemo.get(), settingsText });
    if (visualisationShown)
        rows.push_back ({ visualisationDemo.get(), visualisationText });

    const auto columns = getRowColumns();
    const auto count = static_cast<int> (rows.size());
    // Rounds up, so the first column takes the extra row: 11 rows in two columns give 6 and 5.
    const auto perColumn = (count + columns - 1) / columns;
    // The rows share the upper 70 % of the body: 327 gives 228, and 6 rows get 38 each. That makes
    // the icon 34 and the text 15, since 0.45 * 38 = 17.1 is over the limit.
    const auto rowHeight = body.getHeight() * 70 / 100 / juce::jmax (1, perColumn);
    const auto icon = rowHeight < 22 ? 18 : juce::jlimit (18, 34, rowHeight - 4);
    const auto columnWidth = body.getWidth() / columns;
    const auto rowTextHeight = static_cast<float> (juce::jlimit (11.0, 15.0, 0.45 * rowHeight));

    for (int i = 0; i < count; ++i)
    {
        // Fills the first column from top to bottom before the second: with 6 per column, row 7
        // lands in column 1 at place 1.
        const auto column = i / juce::jmax (1, perColumn);
        const juce::Rectangle<int> row (body.getX() + column * columnWidth, body.getY() + (i % perColumn) * rowHeight,
                                        columnWidth, rowHeight);
        placeCentred (rows[(size_t) i].icon, row.withWidth (icon), icon, icon);
        const auto textLeft = row.getX() + icon + 10;
        addTextRow ({ textLeft, row.getY(), juce::jmax (0, row.getRight() - 4 - textLeft), rowHeight }, rows[(size_t) i].text,
                    rowTextHeight);
    }

    // The pins and the dice in the lowest 30 %.
    const auto lowTop = body.getY() + body.getHeight() * 70 / 100;
    // Taken as what is left rather than as 30 %, so no unit is lost to rounding: 327 - 228 = 99,
    // and each of the two rows gets 49.
    const auto lowHeight = body.getBottom() - lowTop;
    const auto pinRowHeight = lowHeight / 2;
    const auto pinIcon = pinRowHeight <= 21 ? 18 : juce::jlimit (18, 34, pinRowHeight - 4);
    const auto halfWidth = body.getWidth() / 2;
    const auto pinTextHeight = static_cast<float> (juce::jlimit (11.0, 15.0, 0.45 * pinRowHeight));
    juce::Component* pinIcons[] = { effectsPinDemo.get(), sequencerPinDemo.get(), soundDiceDemo.get(), presetDiceDemo.get() };
    for (int i = 0; i < 4; ++i)
    {
        // Places 0 and 1 go to the left half and 2 and 3 to the right; the remainder by 2 picks
        // the upper or lower row.
        const auto rightColumn = i >= 2;
        const juce::Rectangle<int> row (body.getX() + (rightColumn ? halfWidth : 0), lowTop + (i % 2) * pinRowHeight,
                                        halfWidth, pinRowHeight);
        // The pinned buttons are 15 wider than the dice, and their text starts 25 instead of 10
        // after the icon size, so the gap to the text is 10 in both halves.
        const auto width = rightColumn ? pinIcon : pinIcon + 15;
        placeCentred (pinIcons[i], row.withWidth (width), width, pinIcon);
        const auto textLeft = row.getX() + pinIcon + (rightColumn ? 10 : 25);
        addTextRow ({ textLeft, row.getY(), juce::jmax (0, row.getRight() - 4 - textLeft), pinRowHeight }, pinTexts[i],
                    pinTextHeight);
    }
}

void HelpTutorialView::layoutCardPage (juce::Rectangle<int> body)
{
    const auto inner = getInnerArea();
    // The card takes the upper 45 % of the body, 147 of 327, and is scaled by whichever of height
    // and width is tighter, so it stays inside both.
    const auto b = body.getHeight() * 45 / 100;
    const auto scale = juce::jmax (juce::jmin (static_cast<float> (b) / static_cast<float> (HelpEffectCard::designHeight),
                                               static_cast<float> (inner.getWidth()) / static_cast<float> (HelpEffectCard::designWidth)),
                                   0.01f);
    card->setBounds (0, 0, HelpEffectCard::designWidth, HelpEffectCard::designHeight);
    // Half the inner width plus the left margin of 16 is the horizontal centre of the whole view.
    const auto centreX = static_cast<float> (inner.getWidth()) / 2.0f + 16.0f;
    const auto centreY = static_cast<float> (body.getY()) + static_cast<float> (b) / 2.0f;
    // Scaling happens about the origin, so half the scaled size is taken off the centre to find
    // where the top left corner goes.
    card->setTransform (juce::AffineTransform::scale (scale).translated (
        centreX - scale * static_cast<float> (HelpEffectCard::designWidth) / 2.0f,
        centreY - scale * static_cast<float> (HelpEffectCard::designHeight) / 2.0f));
    card->setVisible (true);

    // The four text rows start 12 below the card area. With a body of 327 that leaves 327 - 159 =
    // 168, so 42 per row and a text height of 0.28 * 42 = 11.76.
    const auto gridTop = body.getY() + juce::jmin (body.getHeight(), b + 12);
    const auto rowHeight = juce::jmax (0, body.getBottom() - gridTop) / 4;
    const auto halfWidth = inner.getWidth() / 2;
    const auto iconWidth = juce::jmin (106, juce::jmax (halfWidth - 12, 0));
    const auto textHeight = static_cast<float> (juce::jlimit (11.0, 15.0, 0.28 * rowHeight));

    for (int i = 0; i < 7; ++i)
    {
        const auto column = i < 4 ? 0 : 1;
        const auto rowIndex = i < 4 ? i : i - 4;
        const juce::Rectangle<int> row (inner.getX() + column * halfWidth, gridTop + rowIndex * rowHeight, halfWidth,
                                        rowHeight);
        const auto iconCell = row.withWidth (iconWidth);
        // The cases follow the order of cardTexts, so the picture and the sentence of a row change
        // together.
        switch (i)
        {
            case 0: placeCentred (typeSelectorDemo.get(), iconCell, 96, 14); break;
            case 1: placeCentred (presetSelectorDemo.get(), iconCell, 96, 10); break;
            case 2: placeCentred (caretDemos[0].get(), iconCell, 14, 14); break;
            case 3:
                // Puts the pair on either side of the cell's middle. In a 106 wide cell the first
                // is centred in the part from 18 to 53 and the second in the part from 53 to 88.
                placeCentred (caretDemos[1].get(), iconCell.withTrimmedRight (iconCell.getWidth() / 2).withTrimmedLeft (iconCell.getWidth() / 4 - 8), 14, 14);
                placeCentred (caretDemos[2].get(), iconCell.withTrimmedLeft (iconCell.getWidth() / 2).withTrimmedRight (iconCell.getWidth() / 4 - 8), 14, 14);
                break;
            case 4:
                placeCentred (addDemos[0].get(), iconCell.withTrimmedRight (iconCell.getWidth() / 2).withTrimmedLeft (iconCell.getWidth() / 4 - 8), 14, 14);
                placeCentred (addDemos[1].get(), iconCell.withTrimmedLeft (iconCell.getWidth() / 2).withTrimmedRight (iconCell.getWidth() / 4 - 8), 14, 14);
                break;
            case 5: placeCentred (closeDemo.get(), iconCell, 14, 14); break;
            default: placeCentred (mixKnobDemo.get(), iconCell, 40, 40); break;
        }
        addTextRow (row.withTrimmedLeft (iconWidth), cardTexts[i], textHeight);
    }
}

void HelpTutorialView::paint (juce::Graphics& g)
{
    // Draws what the layouts recorded and computes no rows of its own, so a change of page or size
    // needs resized() before it shows.
    const auto& palette = getSynthPalette();
    const auto light = makeShadeSet (colours.accent).light;
    g.fillAll (palette.windowBackground);

    const auto inner = getInnerArea();
    const auto titleHeight = getTitleFontHeight();
    g.setColour (colours.accent);
    g.setFont (makeFont (static_cast<float> (titleHeight), juce::Font::bold));
    g.drawFittedText (pageTitles[page], { frameMargin, frameMargin, inner.getWidth(), titleHeight + 4 },
                      juce::Justification::centredLeft, 1);

    // The page indicator between the two buttons.
    g.setColour (colours.accent.withAlpha (static_cast<juce::uint8> (178)));
    g.setFont (makeFont (12.0f));
    // The union of both buttons spans the gap between them, which puts the centred text in its
    // middle.
    g.drawFittedText (juce::String (page + 1) + " / " + juce::String (numPages),
                      previousButton.getBounds().getUnion (nextButton.getBounds()), juce::Justification::centred, 1);

    if (page == 0)
    {
        g.setColour (light);
        drawGuideText (g, getParagraphText(), paragraphArea, paragraphFontHeight, juce::Justification::topLeft);

        // The background is skipped together with the demo when there was no room for it. The card
        // is recorded unscaled, so the demo's transform brings it to its place, and the demo is
        // painted on top as a child.
        if (knobDemo.isVisible())
        {
            g.setColour (palette.insetBackground);
            g.fillRoundedRectangle (knobCard.toFloat().transformedBy (knobDemo.getTransform()), 6.0f);
        }

        for (const auto& row : badgeRows)
        {
            // Derived from the pill again rather than stored, while the description uses the
            // height that layoutKnobPage() settled on.
            const auto fontHeight = badgeFontHeight (row.pill.getHeight());
            g.setColour (colours.accent);
            g.fillRoundedRectangle (row.pill.toFloat(), static_cast<float> (row.pill.getHeight()) / 2.0f);
            g.setColour (palette.buttonFace);
            g.setFont (makeFont (fontHeight, juce::Font::bold));
            g.drawFittedText (row.badge, row.pill, juce::Justification::centred, 1);
            g.setColour (light);
            g.setFont (makeFont (fontHeight + 1.0f, juce::Font::bold));
            g.drawFittedText (row.title, row.name, juce::Justification::centredLeft, 1);
            g.setColour (light.withMultipliedAlpha (0.85f));
            drawGuideText (g, row.text, row.description, row.descriptionHeight, juce::Justification::centredLeft);
        }
    }

    g.setColour (light);
    // Empty on the knob page, where the badge rows above carry the text.
    for (const auto& row : textRows)
        drawGuideText (g, row.text, row.area, row.fontHeight, juce::Justification::centredLeft);
}

//==============================================================================
std::unique_ptr<HelpTutorialView> makeHelpTutorialView (const AccentColours& colours,
                                                        const std::vector<PageNavButton*>& pageTabs)
{
    // Copies the kind of each tab and keeps no pointer to the buttons, so the view does not depend
    // on how long they live. Null entries are skipped and get no row.
    std::vector<int> kinds;
    for (const auto* tab : pageTabs)
        if (tab != nullptr)
            kinds.push_back (tab->pageKind);
    return std::make_unique<HelpTutorialView> (colours, std::move (kinds));
}

} // namespace zarvo
