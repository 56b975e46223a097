/*
 * Checks the sequencer panel from the outside: its child components, bounds, colours, parameter
 * binding, step paging, pattern menu and rendered look. Each test gets a fresh fixture that holds
 * a processor and a panel; the tests act on the panel's controls or on parameters and then read
 * back the other side. Menu results are fed in as item numbers, so only the on-screen test at the
 * end opens a real menu. The picture test uses a derived fixture that also sets up the editor's
 * typeface and look-and-feel, and has to undo both afterwards.
 */
#include "ui/panels/SequencerTestSupport.h"

#include "support/DisplayCheck.h"
#include "ui/SnapshotComparison.h"
#include "ui/assets/EditorAssets.h"
#include "ui/look/DrawingIdioms.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"

#include <limits>

namespace zarvo
{
namespace
{
using test::SequencerFixture;
using SequencerPanelTest = SequencerFixture;

TEST_F (SequencerPanelTest, BuildsItsPartsInOrder)
{
    // Listed by child index, which in JUCE is also the back-to-front drawing order. Each knob adds
    // its caption first and then its slider, so the total is 2 + 3 * 2 + 4 = 12.
    std::vector<juce::Component*> expected { &panel->powerButton, &panel->headerLabel };
    for (auto* knob : { &panel->rateKnob, &panel->lengthKnob, &panel->tempoKnob })
    {
        expected.push_back (knob->caption.get());
        expected.push_back (knob->knob.get());
    }
    expected.push_back (&panel->presetButton);
    expected.push_back (panel->pageButtons[0].get());
    expected.push_back (panel->pageButtons[1].get());
    expected.push_back (&panel->stepGrid);
    // The count is checked apart from the loop, because the loop looks only at the expected
    // indices and would miss an extra child at the end.
    ASSERT_EQ (panel->getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
    {
        EXPECT_EQ (panel->getChildComponent (i), expected[(size_t) i]) << "child " << i;
        EXPECT_TRUE (expected[(size_t) i]->isVisible()) << "child " << i;
    }

    EXPECT_EQ (panel->headerLabel.getText(), "SEQUENCER");
    EXPECT_EQ (caption(), "PRESET");
    EXPECT_EQ (panel->presetButton.getTooltip(), "Load a pattern, enable the sequencer and hold a note to play it.");
    EXPECT_TRUE (panel->pageButtons[0]->on);
    EXPECT_FALSE (panel->pageButtons[1]->on);
    EXPECT_EQ (panel->pageButtons[0]->getButtonText(), "1");
    EXPECT_EQ (panel->pageButtons[1]->getButtonText(), "2");
    EXPECT_FALSE (panel->active);
    EXPECT_EQ (panel->rateKnob.caption->getText(), "RATE");
    EXPECT_EQ (panel->lengthKnob.caption->getText(), "LENGTH");
    EXPECT_EQ (panel->tempoKnob.caption->getText(), "TEMPO");

    // The grid is the only view: the lane update shows it and does nothing else.
    panel->stepGrid.setVisible (false);
    panel->updateLaneMode();
    EXPECT_TRUE (panel->stepGrid.isVisible());
    EXPECT_EQ (panel->stepGrid.getBounds(), juce::Rectangle<int> (18, 145, 964, 192));
}

// Covers both directions: a control writes its parameter, and a parameter changed elsewhere moves
// the control. The arpeggiator is turned on first so that the 0 read after the click proves a
// change.
TEST_F (SequencerPanelTest, ControlsAreBoundToTheirParameters)
{
    // The power switch: a click toggles "seqOn", which switches the arpeggiator off.
    setPlain ("arpOn", 1.0f);
    test::click (panel->powerButton, { 10.0f, 10.0f });
    EXPECT_EQ (plain ("seqOn"), 1.0f);
    EXPECT_EQ (plain ("arpOn"), 0.0f);
    test::click (panel->powerButton, { 10.0f, 10.0f });
    EXPECT_EQ (plain ("seqOn"), 0.0f);

    auto& rate = *panel->rateKnob.knob;
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // parameter can be read on the next line.
    rate.setValue (8.0, juce::sendNotificationSync);
    EXPECT_EQ (plain ("seqRateDivisionIndex"), 8.0f);
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "1/4");
    setPlain ("seqRateDivisionIndex", 11.0f);
    // Runs what is queued before the knob is read, so an update that travels through the message
    // queue has arrived by then.
    test::deliverPendingMessages();
    EXPECT_EQ (rate.getValue(), 11.0);

    panel->lengthKnob.knob->setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (plain ("seqLength"), 12.0f);
    panel->tempoKnob.knob->setValue (97.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("standaloneTempoBpm"), 97.5f);
}

// The text comes from the nearest whole index, limited to 0 to 11: 4.6 gives index 5, "1/8", while
// 4.4 gives index 4, "1/8T". Values outside the range take the name at the nearer end.
TEST (SequencerRateText, NamesTheNearestDivision)
{
    struct Row
    {
        double value;
        const char* text;
    };
    // Converting an infinity or a NaN to an integer is undefined in C++, so these rows require the
    // function to settle them before any conversion. The infinities go to the two ends and NaN to
    // the first name.
    const auto inf = std::numeric_limits<double>::infinity();
    const Row rows[] { { 0.0, "1/32" },  { 5.0, "1/8" },   { 4.6, "1/8" },  { 4.4, "1/8T" },     { 11.0, "1 bar" },
                       { 11.4, "1 bar" }, { 40.0, "1 bar" }, { -0.4, "1/32" }, { -3.0, "1/32" }, { inf, "1 bar" },
                       { -inf, "1/32" }, { std::numeric_limits<double>::quiet_NaN(), "1/32" } };
    for (const auto& row : rows)
        EXPECT_EQ (sequencerRateText (row.value), juce::String (row.text)) << row.value;
}

TEST_F (SequencerPanelTest, LayoutAtThePageSize)
{
    // Header label at (58, 14, 160, 32): R = 218, Y = 14.
    struct Row
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // The columns follow from the header's right edge: 218 + 10 = 228 for the preset button, 228 +
    // 124 + 10 = 362 for the first knob, then 106 + 8 = 114 further for each next knob. Downwards,
    // the knobs end at 32 + 77 = 109, the page buttons start 4 below at 113 and end at 141, and
    // the grid starts 4 below that at 145.
    const Row rows[] {
        { "header", &panel->headerLabel, { 58, 14, 160, 32 } },
        { "preset button", &panel->presetButton, { 228, 45, 124, 32 } },
        { "rate caption", panel->rateKnob.caption.get(), { 362, 14, 106, 18 } },
        { "rate knob", panel->rateKnob.knob.get(), { 362, 32, 106, 77 } },
        { "length caption", panel->lengthKnob.caption.get(), { 476, 14, 106, 18 } },
        { "length knob", panel->lengthKnob.knob.get(), { 476, 32, 106, 77 } },
        { "tempo caption", panel->tempoKnob.caption.get(), { 590, 14, 106, 18 } },
        { "tempo knob", panel->tempoKnob.knob.get(), { 590, 32, 106, 77 } },
        { "page 1", panel->pageButtons[0].get(), { 18, 113, 34, 28 } },
        { "page 2", panel->pageButtons[1].get(), { 56, 113, 34, 28 } },
        { "grid", &panel->stepGrid, { 18, 145, 964, 192 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.component->getBounds(), row.bounds) << row.name;
    // Sixteen columns share the width, so a step is 60.25 pixels wide and is not rounded to whole
    // pixels. With rows of 16 pixels, the height of 192 holds twelve rows.
    EXPECT_FLOAT_EQ (grid().stepWidth, 964.0f / 16.0f);
    EXPECT_EQ (grid().rowHeight, 16.0f);
    EXPECT_EQ (grid().gridOrigin, juce::Point<float>());

    // A short panel clips the grid to what the body has left.
    panel->setSize (panelWidth, 300);
    // The top stays at 145 and only the height gives way, from 192 to 141. The grid then ends at
    // 286, which leaves 14 pixels to the bottom of the panel.
    EXPECT_EQ (panel->stepGrid.getBounds(), juce::Rectangle<int> (18, 145, 964, 141));
}

TEST_F (SequencerPanelTest, ActiveAndInactiveColours)
{
    const auto& greys = getGreyPalette();
    // The panel starts inactive, so this order covers switching on, switching off and switching on
    // again; the last round shows that the greys leave nothing behind.
    for (const auto on : { true, false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        panel->setActive (on);
        EXPECT_EQ (panel->active, on);
        EXPECT_EQ (panel->powerButton.showsOn, on);
        EXPECT_EQ (panel->headerLabel.findColour (juce::Label::textColourId), on ? accents.knobLight : greys[0]);
        for (auto* knob : { &panel->rateKnob, &panel->lengthKnob, &panel->tempoKnob })
        {
            EXPECT_EQ (knob->knob->findColour (juce::Slider::thumbColourId), on ? accents.knobBase : greys[1]);
            EXPECT_EQ (knob->caption->findColour (juce::Label::textColourId), on ? accents.knobBase : greys[1]);
            EXPECT_EQ (knob->knob->findColour (juce::Slider::textBoxTextColourId), on ? accents.knobLight : greys[0]);
        }
        for (auto* button : { &panel->presetButton, panel->pageButtons[0].get(), panel->pageButtons[1].get() })
            EXPECT_EQ (button->accentColour, on ? accents.accent : greys[1]);
        EXPECT_EQ (panel->stepGrid.active, on);

        // Calling paint directly draws the panel's own background without its children, so the
        // result can be compared with a lone drawAccentPanel call on a canvas of the same size.
        const auto image = test::paintWith (panelWidth, panelHeight, [&] (juce::Graphics& g) { panel->paint (g); });
        const auto expected = test::paintWith (panelWidth, panelHeight, [&] (juce::Graphics& g)
                                               { drawAccentPanel (g, panel->getLocalBounds(), on ? accents.accent : greys[1]); });
        EXPECT_TRUE (test::imagesEqual (image, expected));
    }
}

TEST_F (SequencerPanelTest, PageButtonsChooseTheShownHalf)
{
    struct Row
    {
        int requested, shown;
    };
    // Requests outside the two pages are limited to the nearer one: 5 shows page 1 and -3 shows
    // page 0. The rows alternate between the pages, so each one has to cause a real change.
    for (const auto row : { Row { 1, 1 }, Row { 0, 0 }, Row { 5, 1 }, Row { -3, 0 } })
    {
        panel->showStepPage (row.requested);
        EXPECT_EQ (panel->stepGrid.page, row.shown) << row.requested;
        EXPECT_EQ (panel->pageButtons[0]->on, row.shown == 0) << row.requested;
        EXPECT_EQ (panel->pageButtons[1]->on, row.shown == 1) << row.requested;
    }

    // The loop ends on page 0, so the click on the second button has something to change.
    test::click (*panel->pageButtons[1], { 5.0f, 5.0f });
    EXPECT_EQ (panel->stepGrid.page, 1);
    test::click (*panel->pageButtons[0], { 5.0f, 5.0f });
    EXPECT_EQ (panel->stepGrid.page, 0);
}

// Flattens the menu into one string, so a wrong number, name or order, or an added separator,
// shows up in a single comparison. Numbering starts at 1 because a JUCE popup menu reports 0 when
// it is dismissed without a choice.
TEST_F (SequencerPanelTest, MenuOffersTheFifteenPatterns)
{
    const auto menu = makeSequencerPatternMenu();
    juce::StringArray items;
    juce::PopupMenu::MenuItemIterator iterator (menu);
    while (iterator.next())
    {
        const auto& item = iterator.getItem();
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        items.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text);
    }
    EXPECT_EQ (items.joinIntoString (", "),
               "1 Init, 2 Root Fifth, 3 Minor Motion, 4 Major Motion, 5 Octave Pulse, 6 Ascending, 7 Descending, "
               "8 Wide Octaves, 9 Chromatic, 10 Broken Chord, 11 Bassline, 12 Syncopated, 13 Pulse Lead, "
               "14 Dark Sequence, 15 Random Motion");
}

// A menu result can arrive after its panel has been destroyed, so the callback must notice that
// instead of following a dead reference. Item 11 is "Bassline", which would set the length to 32,
// the rate to index 8 and enable step 0; the values checked here are the ones from before.
TEST_F (SequencerPanelTest, ResultAfterThePanelIsGoneIsDropped)
{
    const auto callback = makeSequencerPatternMenuCallback (*panel);
    panel.reset();
    callback (11);
    EXPECT_EQ (plain ("seqLength"), 8.0f);
    EXPECT_EQ (plain ("seqRateDivisionIndex"), 5.0f);
    EXPECT_EQ (stepValue (0, "Enabled"), 0.0f);
}

//==============================================================================
// The page as the editor shows it (its typeface and look-and-feel, on the window
// background), compared with reference pictures.
struct SequencerPanelPictures : SequencerFixture
{
    SequencerPanelPictures()
    {
        // Before the panel exists: a font keeps the typeface it first resolved to.
        installEditorTypeface();
        makePanel();
        lookAndFeel.applyAccentColours (accents);
        panel->setLookAndFeel (&lookAndFeel);
    }

    ~SequencerPanelPictures() override
    {
        // The look-and-feel is a member of this struct, so it is destroyed before the panel, which
        // belongs to the base fixture. The panel has to let go of it first.
        panel->setLookAndFeel (nullptr);
        // The default look-and-feel is shared by the whole process, so its typeface is cleared
        // here to keep it out of the tests that run later.
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    }

    // Unlike a direct paint call, the snapshot includes the child components. It is drawn over a
    // filled canvas so that any transparent pixels show the window colour behind them.
    juce::Image picture()
    {
        const auto snapshot = panel->createComponentSnapshot (panel->getLocalBounds());
        auto image = test::makeCanvas (panelWidth, panelHeight);
        juce::Graphics g (image);
        g.fillAll (getSynthPalette().windowBackground);
        g.drawImageAt (snapshot, 0, 0);
        return image;
    }

    RoundedTextBoxLookAndFeel lookAndFeel;
};

TEST_F (SequencerPanelPictures, MatchTheReferences)
{
    choose (11);  // "Bassline": 32 steps, octaves down
    setPlain ("seqLength", 28.0f);  // the last four columns of page 2 dark, their notes still drawn
    setStep (5, "Enabled", 1.0f);  // a note of length 0.5 with octave 0: no label
    setStep (5, "Offset", 9.0f);
    grid().playingStep = 6;

    // Step 3's length being dragged one column to the right.
    const auto block = grid().getNoteBlock (3);
    const auto press = block.getCentre();
    grid().mouseDown (test::makeMouseEvent (grid(), press));
    // The event carries the original press point and is marked as dragged, so the grid sees one
    // continuing gesture that has moved by a single step width.
    grid().mouseDrag (test::makeMouseEvent (grid(), press + juce::Point<float> (grid().stepWidth, 0.0f),
                                            { juce::ModifierKeys::leftButtonModifier, 1, press, true }));
    // The pictures are meant to show the grid in the middle of this drag, so there is no point in
    // taking them if the drag did not start.
    ASSERT_EQ (grid().dragMode, 2);

    struct Case
    {
        const char* name;
        bool active;
        int page;
    };
    for (const auto& c : { Case { "sequencer-panel-active-page1", true, 0 }, Case { "sequencer-panel-inactive-page1", false, 0 },
                           Case { "sequencer-panel-active-page2", true, 1 }, Case { "sequencer-panel-inactive-page2", false, 1 } })
    {
        // The parameter and the panel's active state are both set, so the picture does not depend
        // on one following the other.
        setPlain ("seqOn", c.active ? 1.0f : 0.0f);
        panel->setActive (c.active);
        panel->showStepPage (c.page);
        // Steps are numbered across both pages, so the playing step becomes 6 on page 0 and 22 on
        // page 1 and stays within the half being shown.
        grid().playingStep = c.page * 16 + 6;
        const auto image = picture();
        test::keepSnapshot (image, c.name);
        EXPECT_TRUE (test::matchesReference (image, juce::String ("ui/panels/reference/") + c.name));
    }

    // Ends the drag that was held open through all four pictures, before the fixture is torn down.
    grid().mouseUp (test::makeMouseEvent (grid(), press));
}

//==============================================================================
// Last in this file: once a menu has been on screen, text in later pictures of the same
// process may render differently.
using SequencerPanelOnScreen = SequencerFixture;

// On screen: the PRESET button opens the menu; dismissing it changes nothing.
TEST_F (SequencerPanelOnScreen, PresetButtonOpensTheMenu)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();
    panel->addToDesktop (0);
    panel->setVisible (true);

    // The menu window is open once the click returns. Dismissed before any message runs: on
    // a display without focus the menu's own timer would close it after 50 ms.
    test::click (panel->presetButton, { 20.0f, 10.0f });
    // The return value tells whether a menu was open, so this line is also the proof that the
    // click opened one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Lets the result of the dismissal reach the menu callback; only then do the checks below show
    // that no pattern was loaded.
    test::deliverPendingMessages();
    EXPECT_EQ (plain ("seqLength"), 8.0f);
    EXPECT_EQ (caption(), "PRESET");
    panel->removeFromDesktop();
}

} // namespace
} // namespace zarvo
