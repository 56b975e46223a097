/*
 * Drives a paged help guide and its demo effect card directly, with no window open, and compares
 * the outcome with fixed expectations. The guide tests each build their own guide through
 * makeGuide, so no page or demo state carries over between them; page 0 holds the knob, page 1 the
 * tab list and page 2 the card. Text is read through the rows of the page being shown, layout
 * through component bounds, and painting through a snapshot. Buttons clicked with triggerClick act
 * only once the message queue has run, so those checks first deliver pending messages, while
 * direct calls are checked at once.
 */
#include "ui/UiTestSupport.h"
#include "ui/editor/PageNavBar.h"
#include "ui/help/HelpTutorialView.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

// The editor's tabs in the page bar's order.
const std::vector<int> editorTabKinds { PageNavKind::browse,   PageNavKind::main, PageNavKind::instrument,
                                        PageNavKind::modulation, PageNavKind::effects, PageNavKind::keyboard,
                                        PageNavKind::arp,      PageNavKind::sequencer, PageNavKind::help };

// The size must be set before anything is measured: JUCE calls resized() from setSize, and a new
// component starts out empty. The default 726 by 520 leaves an inner area of 694 by 488 after the
// margin of 16 on each side.
std::unique_ptr<HelpTutorialView> makeGuide (int width = 726, int height = 520)
{
    auto guide = std::make_unique<HelpTutorialView> (AccentColours {}, editorTabKinds);
    guide->setSize (width, height);
    return guide;
}

// Returns a copy of the texts, so it has to be called again after a page change or after
// showVisualisationDemo.
juce::StringArray textsOf (const HelpTutorialView& guide)
{
    juce::StringArray texts;
    for (const auto& row : guide.getTextRows())
        texts.add (row.text);
    return texts;
}

TEST (ClickWording, ReplacesWholeWordsOnly)
{
    // The pairs fix three rules. Only "tap", "taps", "tapped" and "tapping" as whole words change,
    // so "tape" and "untap" stay. A capital first letter is carried over, but other mixtures such
    // as "TAP" and "tAp" are left alone. Punctuation ends a word, so both words in "(tap)tap." are
    // replaced.
    const std::pair<const char*, const char*> cases[] = {
        { "tap", "click" },
        { "Tap the pin.", "Click the pin." },
        { "tapping the dial", "clicking the dial" },
        { "Tapping", "Clicking" },
        { "tapped", "clicked" },
        { "Tapped twice", "Clicked twice" },
        { "two taps", "two clicks" },
        { "Taps", "Clicks" },
        { "Double-tap, then", "Double-click, then" },
        { "tape tapestry taper", "tape tapestry taper" },
        { "TAP tAp", "TAP tAp" },
        { "untap retap", "untap retap" },
        { "(tap)tap.", "(click)click." },
        { "", "" },
        { "no such word", "no such word" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ (toClickWording (input), juce::String (expected)) << input;
}

TEST (HelpTutorialView, PagesClampAndDisableTheirEndButtons)
{
    auto guide = makeGuide();
    struct Case
    {
        int requested, page;
        bool previousEnabled, nextEnabled;
    };
    // Requests outside 0 to 2 are clamped, not ignored or wrapped: -1 gives page 0 and 5 gives
    // page 2. The middle page is the only one with both buttons enabled.
    for (const auto& c : { Case { -1, 0, false, true }, Case { 0, 0, false, true }, Case { 1, 1, true, true },
                           Case { 2, 2, true, false }, Case { 5, 2, true, false } })
    {
        guide->setPage (c.requested);
        EXPECT_EQ (guide->getPage(), c.page) << c.requested;
        EXPECT_EQ (guide->previousButton.isEnabled(), c.previousEnabled) << c.requested;
        EXPECT_EQ (guide->nextButton.isEnabled(), c.nextEnabled) << c.requested;
        // JUCE keeps a component's alpha in eight bits, so 0.3 comes back as about 0.298 or 0.302;
        // the tolerance covers that rounding.
        EXPECT_NEAR (guide->previousButton.getAlpha(), c.previousEnabled ? 1.0f : 0.3f, 0.005f);
        EXPECT_NEAR (guide->nextButton.getAlpha(), c.nextEnabled ? 1.0f : 0.3f, 0.005f);
    }

    guide->setPage (1);
    // triggerClick only posts the click, so without delivering the messages the page would still
    // be 1 at the check.
    guide->nextButton.triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (guide->getPage(), 2);
    guide->previousButton.triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (guide->getPage(), 1);
}

TEST (HelpTutorialView, FrameGeometryFollowsTheInnerHeight)
{
    struct Case
    {
        int width, height, titleHeight, buttonSide;
    };
    // Inner heights 568, 268 and 348: clamped high, clamped low and in between.
    for (const auto& c : { Case { 800, 600, 22, 42 }, Case { 400, 300, 16, 28 }, Case { 700, 380, 17, 29 } })
    {
        auto guide = makeGuide (c.width, c.height);
        // The frame has a margin of 16 on every side, hence 32 off both width and height.
        const auto innerWidth = c.width - 32;
        const auto innerHeight = c.height - 32;
        EXPECT_EQ (guide->getInnerArea(), juce::Rectangle<int> (16, 16, innerWidth, innerHeight));
        EXPECT_EQ (guide->getTitleFontHeight(), c.titleHeight);
        const auto s = c.buttonSide;
        // Both offsets include the left margin of 16, so the buttons sit symmetrically, 40 pixels
        // either side of the view's centre. For 800 by 600 the centre is at 400: the previous
        // button spans 318 to 360 and the next one starts at 440, both with their top at 16 + 568
        // - 42 = 542.
        EXPECT_EQ (guide->previousButton.getBounds(),
                   juce::Rectangle<int> (innerWidth / 2 - s - 24, 16 + innerHeight - s, s, s));
        EXPECT_EQ (guide->nextButton.getBounds(), juce::Rectangle<int> (innerWidth / 2 + 56, 16 + innerHeight - s, s, s));
        // The body fills what the title and buttons leave, with gaps of 12 below the title and 8
        // above the buttons. For 800 by 600 it runs from 50 to 534.
        const auto body = guide->getBodyArea();
        EXPECT_EQ (body.getY(), 16 + c.titleHeight + 12);
        EXPECT_EQ (body.getBottom(), 16 + innerHeight - s - 8);
    }
}

TEST (HelpTutorialView, KnobPageShowsTheDemoAndTheBadgeRows)
{
    // No setPage here: the knob page is what a new guide shows.
    auto guide = makeGuide();
    auto& knob = *guide->knobCell.knob;
    auto& badge = *guide->knobCell.badge;
    EXPECT_EQ (guide->knobCell.caption->getText(), "CUTOFF");
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 100.0);
    EXPECT_EQ (knob.getInterval(), 1.0);
    EXPECT_EQ (knob.getValue(), 70.0);
    EXPECT_TRUE (badge.modulationOn);
    EXPECT_TRUE (badge.pressureOn);
    EXPECT_FLOAT_EQ (badge.minimumFraction, 0.25f);
    // The badge's upper end is the knob's value as a fraction of its range, so 70 of 100 gives
    // 0.7.
    EXPECT_FLOAT_EQ (badge.maximumFraction, 0.7f);

    // The synchronous notification reaches the badge before setValue returns, so no messages need
    // delivering. Turning the knob moves only the upper end, to 0.4; the lower end keeps its 0.25.
    knob.setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (badge.maximumFraction, 0.4f);
    EXPECT_FLOAT_EQ (badge.minimumFraction, 0.25f);

    EXPECT_TRUE (guide->getParagraphText().startsWith (
        "Drag to turn. Depending on the knob, clicking the dial either switches it off or on, or cycles through its "
        "available modes."));
    EXPECT_TRUE (guide->knobDemo.isVisible());
    EXPECT_FALSE (guide->card->isVisible());

    const auto& rows = guide->getBadgeRows();
    // The loop below indexes the expected table by row, so a different row count has to end the
    // test here.
    ASSERT_EQ (rows.size(), 9u);
    const char* expected[][2] = { { "PRS", "Pressure" }, { "SLD", "Slide" },    { "WHL", "Wheel" },
                                  { "EXP", "Expression" }, { "VEL", "Velocity" }, { "SWL", "Swell" },
                                  { "LFO", "LFO" },        { "LRN", "MIDI Learn" }, { "INV", "Invert" } };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].badge, expected[i][0]);
        EXPECT_EQ (rows[i].title, expected[i][1]);
    }
    // Row 7 is MIDI Learn. Its text must already be in click wording, with "Double-click" and
    // "Click".
    EXPECT_TRUE (rows[7].text.startsWith ("Double-click, then turn a knob on your controller"));
    EXPECT_TRUE (rows[7].text.contains ("Click an assigned badge"));
}

TEST (HelpTutorialView, TabPageListsTheEditorsTabsAndTheVisualisationOnlyWhenPresent)
{
    auto guide = makeGuide();
    guide->setPage (1);
    auto texts = textsOf (*guide);
    const char* starts[] = { "Logo - click", "Browse - ", "Main - ", "Instrument - ", "Modulation - ", "Effects - ",
                             "Keyboard - ", "Arp - ", "Sequencer - ", "Help - ", "Settings - " };
    // The first eleven rows are the logo, the nine tabs in the order of editorTabKinds, and the
    // settings. Later indices need no check of their own, because juce::StringArray returns an
    // empty string when out of range and the comparison then simply fails.
    ASSERT_GE (texts.size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE (texts[i].startsWith (starts[i])) << texts[i];
    // Joining the rows lets one search cover them all, wherever the row might stand.
    EXPECT_FALSE (texts.joinIntoString ("|").contains ("Visualization"));
    EXPECT_FALSE (guide->visualisationDemo->isVisible());
    // The pins and the dice follow.
    EXPECT_TRUE (texts[11].startsWith ("Pinning Effects"));
    EXPECT_TRUE (texts[14].startsWith ("A random preset"));

    // The visualisation row goes in at index 11, right after the settings, and pushes the pin and
    // dice rows down. The rows change on the page already showing, without another setPage.
    guide->showVisualisationDemo();
    texts = textsOf (*guide);
    EXPECT_TRUE (texts[11].startsWith ("Visualization - "));
    EXPECT_TRUE (guide->visualisationDemo->isVisible());
    EXPECT_FALSE (guide->knobDemo.isVisible());
}

TEST (HelpTutorialView, TabPageSwitchesToTwoColumnsAbove560)
{
    // The boundary is exclusive: an inner width of exactly 560 still has one column and 561 has
    // two. Adding 32 for the margins makes the guides 592 and 593 wide.
    for (const auto& [innerWidth, columns] : { std::pair { 560, 1 }, std::pair { 561, 2 } })
    {
        auto guide = makeGuide (innerWidth + 32, 520);
        guide->setPage (1);
        EXPECT_EQ (guide->getRowColumns(), columns);
        // The last tab row (help) lies in the second column only with two.
        const auto helpLeft = guide->tabDemos.back()->getX();
        // Integer division gives 16 + 280 = 296 as the dividing position for both widths, so only
        // the column count can move the help row across it.
        EXPECT_EQ (helpLeft >= 16 + innerWidth / 2, columns == 2) << innerWidth;
    }
}

TEST (HelpEffectCard, SelectorsCycleAndTheCardReacts)
{
    HelpEffectCard card (AccentColours {});
    card.setSize (HelpEffectCard::designWidth, HelpEffectCard::designHeight);
    auto& group = *card.group;
    EXPECT_EQ (group.title, "Chorus");
    EXPECT_EQ (group.effectType, 5);
    ASSERT_EQ (group.cells.size(), 3u);
    EXPECT_EQ (group.cells[1].caption->getText(), "Rate");
    EXPECT_EQ (group.presetSelector->text, "WIDE");

    struct Step
    {
        int direction;
        const char* shown;
    };
    // The steps go two back from "WIDE" and then three forward, so they pass the starting preset
    // and check the one after it as well.
    for (const auto& step : { Step { -1, "VINTAGE" }, Step { -1, "DEEP" }, Step { 1, "VINTAGE" }, Step { 1, "WIDE" },
                              Step { 1, "SUBTLE" } })
    {
        (step.direction < 0 ? group.presetSelector->previousButton : group.presetSelector->nextButton)->triggerClick();
        test::deliverPendingMessages();
        EXPECT_EQ (group.presetSelector->text, step.shown);
    }
    card.chooseType (2);
    EXPECT_EQ (group.typeSelector->text, "REVERB");

    // The remove button greys the card and stays visible; again, and it is back.
    const auto accent = AccentColours {}.accent;
    // Removing is a toggle, not a deletion: the group and its buttons stay alive, which is what
    // allows the same button to be clicked again to bring the card back.
    group.removeButton->triggerClick();
    test::deliverPendingMessages();
    EXPECT_TRUE (card.isRemoved());
    EXPECT_NE (group.typeSelector->colour, accent);
    EXPECT_TRUE (group.removeButton->isVisible());
    group.removeButton->triggerClick();
    test::deliverPendingMessages();
    EXPECT_FALSE (card.isRemoved());
    EXPECT_EQ (group.typeSelector->colour, accent);

    // A click on the mix knob's centre switches the group off and on, mirrored in its badge.
    auto& mixBadge = *group.cells.front().badge;
    // The click goes to the badge at the centre of its knob area, not to the knob itself. Off
    // greys the selector as removal does, so isActive and isRemoved are what tell the two states
    // apart.
    const auto centre = mixBadge.getKnobArea().getCentre();
    test::click (mixBadge, centre);
    EXPECT_FALSE (card.isActive());
    EXPECT_FALSE (mixBadge.modulationOn);
    EXPECT_NE (group.typeSelector->colour, accent);
    test::click (mixBadge, centre);
    EXPECT_TRUE (card.isActive());
    EXPECT_TRUE (mixBadge.modulationOn);
    EXPECT_EQ (group.typeSelector->colour, accent);
}

TEST (HelpTutorialView, CardPageScalesTheCardIntoTheBody)
{
    auto guide = makeGuide (726, 520);
    guide->setPage (2);
    const auto body = guide->getBodyArea();
    // The card gets 45 percent of the body's height, and the smaller of the two ratios is used so
    // that it keeps its proportions. At this size height decides: even the full inner height of
    // 488 would give only 219 / 151, about 1.45, while the width allows 694 / 418, about 1.66.
    const auto b = body.getHeight() * 45 / 100;
    const auto scale = juce::jmin (static_cast<float> (b) / 151.0f, static_cast<float> (guide->getInnerArea().getWidth()) / 418.0f);
    const auto shown = guide->card->getBoundsInParent().toFloat();
    // The shown bounds are whole pixels after scaling, so each may be off by up to one.
    EXPECT_NEAR (shown.getWidth(), 418.0f * scale, 1.0f);
    EXPECT_NEAR (shown.getCentreX(), (726 - 32) / 2.0f + 16.0f, 1.0f);
    EXPECT_NEAR (shown.getCentreY(), static_cast<float> (body.getY()) + b / 2.0f, 1.0f);
    EXPECT_TRUE (guide->mixKnobDemo->isVisible());
    EXPECT_EQ (guide->typeSelectorDemo->getWidth(), 96);
    EXPECT_EQ (textsOf (*guide).size(), 7);
    EXPECT_FALSE (guide->knobDemo.isVisible());
}

TEST (HelpTutorialView, PagesPaintOffScreen)
{
    auto guide = makeGuide (726, 520);
    // Shown before the loop so that the tab page is painted with its additional row and demo.
    guide->showVisualisationDemo();
    for (int page = 0; page < HelpTutorialView::numPages; ++page)
    {
        guide->setPage (page);
        const auto image = guide->createComponentSnapshot (guide->getLocalBounds(), true, 1.0f);
        test::keepSnapshot (image, "help-guide-page-" + juce::String (page));
        // The title is drawn in the accent colour somewhere in its line.
        auto accentPixels = 0;
        // Antialiased glyph edges blend with the background, so near matches count, and more than
        // 20 of them are required so that a few stray pixels do not pass for a title.
        for (int x = 16; x < 400; ++x)
            for (int y = 16; y < 40; ++y)
                if (test::coloursNear (image.getPixelAt (x, y), AccentColours {}.accent, 40))
                    ++accentPixels;
        EXPECT_GT (accentPixels, 20) << page;
    }
}

} // namespace
} // namespace zarvo
