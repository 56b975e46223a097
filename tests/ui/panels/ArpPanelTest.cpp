/*
 * Drives an arpeggiator panel through its child components and compares the parameters it writes,
 * the mode button's caption, the layout and the painted pictures with expected values. The fixture
 * supplies the processor, the panel and helpers that set and read parameters in plain units.
 * Outcomes of the mode menu are reached by calling the menu's callback with an item id, so that
 * only the last test needs a real menu and a display. The picture tests make their own panel, with
 * the editor's typeface and look-and-feel in place.
 */
#include "ui/panels/ArpTestSupport.h"

#include "ui/SnapshotComparison.h"
#include "ui/assets/EditorAssets.h"
#include "support/DisplayCheck.h"
#include "ui/look/DrawingIdioms.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"

namespace zarvo
{
namespace
{
using test::ArpFixture;

// Adds two shorthands to the fixture: caption() reads what the mode button shows, and choose()
// hands an item id to the menu's callback as a closing menu would, with 0 for a dismissed one.
struct ArpPanelTest : ArpFixture
{
    juce::String caption() const { return panel->modeButton.getButtonText(); }
    void choose (int menuResult) { makeArpModeMenuCallback (*panel) (menuResult); }
};

TEST_F (ArpPanelTest, BuildsItsPartsInOrder)
{
    std::vector<juce::Component*> expected { &panel->powerButton, &panel->headerLabel };
    for (auto* knob : { &panel->rateKnob, &panel->lengthKnob, &panel->tempoKnob })
    {
        expected.push_back (knob->caption.get());
        expected.push_back (knob->knob.get());
    }
    expected.push_back (&panel->modeButton);
    expected.push_back (panel->pageButtons[0].get());
    expected.push_back (panel->pageButtons[1].get());
    expected.push_back (&panel->patternRow);
    // The loop below visits the expected children only, so an extra child would go unnoticed
    // without this count. Child order matters because JUCE paints children from the first to the
    // last.
    ASSERT_EQ (panel->getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
    {
        EXPECT_EQ (panel->getChildComponent (i), expected[(size_t) i]) << "child " << i;
        EXPECT_TRUE (expected[(size_t) i]->isVisible()) << "child " << i;
    }

    EXPECT_EQ (panel->headerLabel.getText(), "ARP");
    EXPECT_EQ (caption(), "Up") << "the constructor ends with a caption refresh";
    EXPECT_TRUE (panel->pageButtons[0]->on);
    EXPECT_FALSE (panel->pageButtons[1]->on);
    EXPECT_EQ (panel->pageButtons[0]->getButtonText(), "1");
    EXPECT_EQ (panel->pageButtons[1]->getButtonText(), "2");
    EXPECT_FALSE (panel->active);
    EXPECT_EQ (panel->rateKnob.caption->getText(), "ARP RATE");
    EXPECT_EQ (panel->lengthKnob.caption->getText(), "LENGTH");
    EXPECT_EQ (panel->tempoKnob.caption->getText(), "TEMPO");
}

TEST_F (ArpPanelTest, ControlsAreBoundToTheirParameters)
{
    // The power switch: a click toggles "arpOn", which switches the sequencer off.
    setPlain ("seqOn", 1.0f);
    // With "seqOn" raised beforehand, the 0 read after this click has to come from the click and
    // cannot be a value that was there all along.
    test::click (panel->powerButton, { 10.0f, 10.0f });
    EXPECT_EQ (plain ("arpOn"), 1.0f);
    EXPECT_EQ (plain ("seqOn"), 0.0f);
    test::click (panel->powerButton, { 10.0f, 10.0f });
    EXPECT_EQ (plain ("arpOn"), 0.0f);

    // The rate reads the effects' divisions, one division a step.
    auto& rate = *panel->rateKnob.knob;
    // Steps of 10 from 0 to 100 give eleven stops; the two ends are read below.
    EXPECT_EQ (rate.getInterval(), 10.0);
    // A synchronous notification runs the slider's listeners inside the call, so the parameter can
    // be read on the following lines without running messages.
    rate.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "1/16T");
    EXPECT_EQ (plain ("arpRatePercent"), 0.0f);
    rate.setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "1 bar");
    EXPECT_EQ (plain ("arpRatePercent"), 100.0f);

    panel->lengthKnob.knob->setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (plain ("arpPatternLength"), 12.0f);
    // The half beat shows that the tempo is not rounded to whole numbers on its way to the
    // parameter.
    panel->tempoKnob.knob->setValue (97.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("standaloneTempoBpm"), 97.5f);
}

TEST_F (ArpPanelTest, LayoutAtThePageSize)
{
    // Header label at (58, 14, 160, 32): R = 218, Y = 14.
    struct Row
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // The places follow from one another. Across: the header ends at 218, the mode button starts
    // 10 px on at 228 and ends at 352, and the first knob starts at 362; the knobs are 106 wide
    // and 8 apart (362 + 106 + 8 = 476). Down: captions take 14 to 32, knobs end at 32 + 77 = 109,
    // the page buttons start 4 px below at 113 and end at 141, and the row starts 4 px below that
    // at 145.
    const Row rows[] {
        { "header", &panel->headerLabel, { 58, 14, 160, 32 } },
        { "mode button", &panel->modeButton, { 228, 32, 124, 32 } },
        { "rate caption", panel->rateKnob.caption.get(), { 362, 14, 106, 18 } },
        { "rate knob", panel->rateKnob.knob.get(), { 362, 32, 106, 77 } },
        { "length caption", panel->lengthKnob.caption.get(), { 476, 14, 106, 18 } },
        { "length knob", panel->lengthKnob.knob.get(), { 476, 32, 106, 77 } },
        { "tempo knob", panel->tempoKnob.knob.get(), { 590, 32, 106, 77 } },
        { "page 1", panel->pageButtons[0].get(), { 18, 113, 34, 28 } },
        { "page 2", panel->pageButtons[1].get(), { 56, 113, 34, 28 } },
        { "row", &panel->patternRow, { 18, 145, 964, 42 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.component->getBounds(), row.bounds) << row.name;
    EXPECT_FLOAT_EQ (row().stepWidth, 964.0f / 16.0f);

    // A short panel clips the row to what the body has left.
    panel->setSize (panelWidth, 200);
    // At a height of 200 the row may reach down to 186, which leaves 14 px at the bottom: 186 -
    // 145 = 41, one less than its full 42.
    EXPECT_EQ (panel->patternRow.getBounds(), juce::Rectangle<int> (18, 145, 964, 41));
}

TEST_F (ArpPanelTest, ActiveAndInactiveColours)
{
    const auto& greys = getGreyPalette();
    // Going on, off and on again shows that each colour is set in both directions and that nothing
    // of the grey state stays behind.
    for (const auto on : { true, false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        panel->setActive (on);
        EXPECT_EQ (panel->active, on);
        EXPECT_EQ (panel->powerButton.showsOn, on);
        EXPECT_EQ (panel->headerLabel.findColour (juce::Label::textColourId), on ? accents.knobLight : greys[0]);
        // The greys replace the accents shade for shade: greys[0] for knobLight, greys[1] for
        // knobBase and for the accent itself, greys[3] for knobDark.
        for (auto* knob : { &panel->rateKnob, &panel->lengthKnob, &panel->tempoKnob })
        {
            EXPECT_EQ (knob->knob->findColour (juce::Slider::thumbColourId), on ? accents.knobBase : greys[1]);
            EXPECT_EQ (knob->knob->findColour (juce::Slider::rotarySliderOutlineColourId), on ? accents.knobDark : greys[3]);
            EXPECT_EQ (knob->caption->findColour (juce::Label::textColourId), on ? accents.knobBase : greys[1]);
            EXPECT_EQ (knob->knob->findColour (juce::Slider::textBoxTextColourId), on ? accents.knobLight : greys[0]);
        }
        for (auto* button : { &panel->modeButton, panel->pageButtons[0].get(), panel->pageButtons[1].get() })
            EXPECT_EQ (button->accentColour, on ? accents.accent : greys[1]);
        EXPECT_EQ (panel->patternRow.active, on);

        // The panel itself: the accent panel in the accent or the grey.
        const auto image = test::paintWith (panelWidth, panelHeight, [&] (juce::Graphics& g) { panel->paint (g); });
        // Calling paint() directly leaves the child components out, so the picture has to equal
        // the bare accent panel and nothing else.
        const auto expected = test::paintWith (panelWidth, panelHeight, [&] (juce::Graphics& g)
                                               { drawAccentPanel (g, panel->getLocalBounds(), on ? accents.accent : greys[1]); });
        EXPECT_TRUE (test::imagesEqual (image, expected));
    }
}

TEST_F (ArpPanelTest, PageButtonsChooseTheShownHalf)
{
    struct Row
    {
        int requested, shown;
    };
    // Requests outside the two pages go to the nearer one: 5 shows page 1 and -3 shows page 0.
    for (const auto row : { Row { 1, 1 }, Row { 0, 0 }, Row { 5, 1 }, Row { -3, 0 } })
    {
        panel->showStepPage (row.requested);
        EXPECT_EQ (panel->patternRow.page, row.shown) << row.requested;
        EXPECT_EQ (panel->pageButtons[0]->on, row.shown == 0) << row.requested;
        EXPECT_EQ (panel->pageButtons[1]->on, row.shown == 1) << row.requested;
    }

    // The loop ended on page 0, so this click has a real change to make.
    test::click (*panel->pageButtons[1], { 5.0f, 5.0f });
    EXPECT_EQ (panel->patternRow.page, 1);
    test::click (*panel->pageButtons[0], { 5.0f, 5.0f });
    EXPECT_EQ (panel->patternRow.page, 0);
}

//==============================================================================
// What the mode button reads after each step of a session.
TEST_F (ArpPanelTest, CaptionFollowsModesMenusAndEdits)
{
    // The caption and the mode are listed apart because they can disagree: after a host change the
    // button keeps its old text until a refresh, and a loaded factory pattern shows its own name
    // while "arpMode" reads 8, as it does for a custom pattern.
    struct Step
    {
        const char* name;
        std::function<void()> action;
        const char* caption;
        int mode;
    };

    // Writes the parameter without telling the panel, the way host automation would; the returned
    // action keeps its own copy of the mode.
    const auto hostSetsMode = [this] (int mode) { return [this, mode] { setPlain ("arpMode", (float) mode); }; };
    const auto refresh = [this] { panel->refreshModeCaption(); };
    const auto clickStep = [this] { gesture (columnPoint (0)); };
    setStep (3, "Note", 5.0f);
    // Each entry starts from the state the one before it left, so their order matters. Menu ids 1
    // to 9 give modes 0 to 8 (item 5 gives mode 4), and ids from 100 load factory patterns and set
    // mode 8. The ids tried outside these groups (0, 10, 99, 108 and -1) change neither the mode
    // nor the caption.
    const Step steps[] {
        { "host picks Random, no refresh yet", hostSetsMode (7), "Up", 7 },
        { "refresh", refresh, "Random", 7 },
        { "host picks Pattern", [&] { hostSetsMode (8)(); refresh(); }, "CUSTOM", 8 },
        { "menu item 5", [this] { choose (5); }, "Up/Down", 4 },
        { "menu item 1", [this] { choose (1); }, "Up", 0 },
        { "Custom Pattern", [this] { choose (9); }, "CUSTOM", 8 },
        { "Custom Pattern again", [this] { choose (9); }, "CUSTOM", 8 },
        { "Long Wander", [this] { choose (107); }, "Long Wander", 8 },
        { "a refresh names the mode", refresh, "CUSTOM", 8 },
        { "Stutter Climb", [this] { choose (100); }, "Stutter Climb", 8 },
        { "a row edit", clickStep, "CUSTOM", 8 },
        { "menu item 8", [this] { choose (8); }, "Random", 7 },
        { "a row edit switches to Pattern", clickStep, "CUSTOM", 8 },
        { "dismissed", [this] { choose (0); }, "CUSTOM", 8 },
        { "ids between the groups", [this] { choose (10); choose (99); choose (108); choose (-1); }, "CUSTOM", 8 },
    };

    for (const auto& step : steps)
    {
        step.action();
        EXPECT_EQ (caption(), step.caption) << step.name;
        EXPECT_EQ (plain ("arpMode"), (float) step.mode) << step.name;
    }
}

TEST_F (ArpPanelTest, ModeChoicesLeaveStepsAndUseNoGestures)
{
    // These two steps are set before the log exists, so their own writes do not appear in it.
    setStep (3, "Note", 5.0f);
    setStep (20, "Velocity", 40.0f);
    test::GestureLog log { &parameter ("arpMode"), &parameter (stepId (3, "Note")), &parameter (stepId (20, "Velocity")) };

    choose (5);
    choose (9);
    choose (0);
    // Item 5 writes 4, item 9 writes 8 and the dismissal writes nothing. A gesture would add
    // "begin" and "end" entries around a value, and a touched step an entry of its own, so the
    // exact text rules out both.
    EXPECT_EQ (log.entries.joinIntoString (", "), "arpMode=4.00, arpMode=8.00");
    EXPECT_EQ (stepValue (3, "Note"), 5.0f);
    EXPECT_EQ (stepValue (20, "Velocity"), 40.0f);
}

TEST_F (ArpPanelTest, MenuOffersModesAndPatterns)
{
    const auto menu = makeArpModeMenu();
    juce::StringArray items;
    juce::PopupMenu::MenuItemIterator iterator (menu);
    while (iterator.next())
    {
        const auto& item = iterator.getItem();
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        // The separator is written as a dash, so that its place between the modes and the patterns
        // is compared as well.
        items.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text);
    }
    EXPECT_EQ (items.joinIntoString (", "),
               "1 Up, 2 Down, 3 Step Up, 4 Step Down, 5 Up/Down, 6 Down/Up, 7 As Played, 8 Random, 9 Custom Pattern, -, "
               "100 Stutter Climb, 101 Octave Pulse, 102 Syncopated, 103 Low High, 104 Pedal Tone, 105 Long Short, "
               "106 Sparse Climb, 107 Long Wander");
}

TEST_F (ArpPanelTest, ResultAfterThePanelIsGoneIsDropped)
{
    // A menu's result can arrive after the editor has closed, so the callback is made while the
    // panel lives and called once it is gone, with a pattern and with a plain mode.
    const auto callback = makeArpModeMenuCallback (*panel);
    panel.reset();
    callback (107);
    callback (5);
    EXPECT_EQ (plain ("arpMode"), 0.0f);
    // Had the results got through, "Long Wander" would have left a length of 32 and item 5 a mode
    // of 4.
    EXPECT_EQ (plain ("arpPatternLength"), 8.0f);
    EXPECT_EQ (stepValue (1, "Note"), 2.0f);
}

//==============================================================================
// The page as the editor shows it (its typeface and look-and-feel, on the window
// background), compared with reference pictures.
struct ArpPanelPictures : ArpPanelTest
{
    ArpPanelPictures()
    {
        // Before the panel exists: a font keeps the typeface it first resolved to.
        installEditorTypeface();
        panel = std::make_unique<ArpPanel<SubtractiveProcessor>> (*processor, accents);
        panel->setBounds (0, 0, panelWidth, panelHeight);
        // The accents go into the look-and-feel before the panel takes it, because taking it is
        // what tells the components that their look has changed.
        lookAndFeel.applyAccentColours (accents);
        panel->setLookAndFeel (&lookAndFeel);
    }

    ~ArpPanelPictures() override
    {
        // lookAndFeel belongs to this struct and is destroyed before the panel in the base class,
        // so the panel has to let go of it first.
        panel->setLookAndFeel (nullptr);
        // The default look-and-feel is shared by the whole process; clearing its typeface keeps it
        // from later tests.
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    }

    juce::Image picture()
    {
        const auto snapshot = panel->createComponentSnapshot (panel->getLocalBounds());
        auto image = test::makeCanvas (panelWidth, panelHeight);
        juce::Graphics g (image);
        // The snapshot of a component that is not opaque has transparent pixels; the background
        // painted first gives them the colour they have in the editor.
        g.fillAll (getSynthPalette().windowBackground);
        g.drawImageAt (snapshot, 0, 0);
        return image;
    }

    RoundedTextBoxLookAndFeel lookAndFeel;
};

TEST_F (ArpPanelPictures, MatchTheReferences)
{

    choose (103);  // "Low High": eight steps, octaves both ways
    // Three changes on top of the pattern put more kinds of step into the pictures: a gate of the
    // greatest length, a soft step and a rest.
    setStep (2, "Length", 2.0f);
    setStep (6, "Velocity", 30.0f);
    setStep (5, "Note", 0.0f);
    // Step 3 is in the first half, so only the page1 pictures can show it playing. The pattern has
    // eight steps, so the second half, steps 16 to 31, lies wholly beyond its end.
    row().playingStep = 3;

    struct Case
    {
        const char* name;
        bool active;
        int page;
    };
    for (const auto& c : { Case { "arp-panel-active-page1", true, 0 }, Case { "arp-panel-inactive-page1", false, 0 },
                           Case { "arp-panel-active-page2", true, 1 }, Case { "arp-panel-inactive-page2", false, 1 } })
    {
        setPlain ("arpOn", c.active ? 1.0f : 0.0f);
        panel->setActive (c.active);
        // The page index counts from 0 while the picture names count from 1: index 0 goes with
        // "page1".
        panel->showStepPage (c.page);
        const auto image = picture();
        test::keepSnapshot (image, c.name);
        EXPECT_TRUE (test::matchesReference (image, juce::String ("ui/panels/reference/") + c.name));
    }
}

//==============================================================================
// Last in this file: once a menu has been on screen, text in later pictures of the same
// process may render differently.
using ArpPanelOnScreen = ArpPanelTest;

// On screen: the mode button opens the menu; dismissing it changes nothing.
TEST_F (ArpPanelOnScreen, ModeButtonOpensTheMenu)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();
    panel->addToDesktop (0);
    panel->setVisible (true);

    // The menu window is open once the click returns. Dismissed before any message runs: on
    // a display without focus the menu's own timer would close it after 50 ms.
    test::click (panel->modeButton, { 20.0f, 10.0f });
    // The result is true only if a menu was open, so this line also proves that the click opened
    // one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // JUCE delivers a menu's result as a message, so the messages have to run before the checks
    // can show that the dismissal wrote nothing.
    test::deliverPendingMessages();
    EXPECT_EQ (plain ("arpMode"), 0.0f);
    EXPECT_EQ (caption(), "Up");
    panel->removeFromDesktop();
}

} // namespace
} // namespace zarvo
