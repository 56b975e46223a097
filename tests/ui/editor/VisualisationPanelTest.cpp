/*
 * Checks the editor's sound visualization: its buttons, fullscreen mode, stored settings and
 * performance keys strip, then the header's category text and the help guide. The editor tests
 * open an EditorRig, where true gives an editor with these controls and false one without them.
 * They drive the editor by calling button callbacks or methods directly, then compare the state in
 * visualisationSettings with the widgets, the oscilloscope and the settings read back from
 * storage. The processor belongs to the rig and stays usable after rig.close(), which lets
 * callbacks be tried without their editor. The header text tests need no editor.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/UiTestSupport.h"
#include "ui/editor/VisualisationHeaderText.h"
#include "ui/visualisation/VisualizationHeader.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
// Gathers the pieces expected to be visible in fullscreen and hidden outside it. The pointers are
// borrowed from the editor, so the list must not be used after the editor closes.
std::vector<juce::Component*> fullscreenOnlyPieces (SubtractiveEditor& editor)
{
    std::vector<juce::Component*> pieces { editor.oscilloscope.get(), editor.scopePowerButton.get(),
                                           editor.scopeSettingsButton.get(), editor.previousPresetChevron.get(),
                                           editor.nextPresetChevron.get() };
    for (auto& scene : editor.sceneButtons)
        pieces.push_back (scene.get());
    return pieces;
}

bool captureOn (SubtractiveProcessor& processor)
{
    return processor.getScopeTap()->captureEnabled.load();
}

// Loads the settings afresh by the processor's name instead of asking the editor, so a comparison
// shows what was really stored and not just what the editor holds in memory.
VisualizationSettings storedSettings (SubtractiveProcessor& processor)
{
    return loadVisualizationSettings (processor.getName());
}
} // namespace

TEST (VisualisationPanel, ExistsOnlyInTheStandaloneProgramAndTheGuideKnowsIt)
{
    {
        // The inner scope destroys this rig before the second one opens, so the two editors never
        // exist side by side.
        EditorRig rig (false);
        auto& editor = rig.open();
        EXPECT_EQ (editor.scopeFullscreenButton, nullptr);
        EXPECT_EQ (editor.keysToggleButton, nullptr);
        ASSERT_NE (editor.helpTutorial, nullptr);
        EXPECT_FALSE (editor.helpTutorial->hasVisualisationDemo());
        // Without the visualization controls the request for fullscreen must be ignored; otherwise
        // the main layer would be hidden with no button to bring it back.
        editor.setVisualisationFullscreen (true);
        EXPECT_FALSE (editor.visualisationFullscreen);
        EXPECT_TRUE (editor.mainLayer.isVisible());
    }
    EditorRig rig (true);
    auto& editor = rig.open();
    ASSERT_NE (editor.helpTutorial, nullptr);
    EXPECT_TRUE (editor.helpTutorial->hasVisualisationDemo());
    // Scenes 1 to 11 come first, each at index scene - 1, and the random button comes last with
    // scene number 0. Other tests here rely on that order.
    ASSERT_EQ (editor.sceneButtons.size(), 12u);
    EXPECT_EQ (editor.sceneButtons.back()->sceneNumber, 0);
    EXPECT_EQ (editor.sceneButtons.back()->getName(), "Random display");
    EXPECT_EQ (editor.sceneButtons.front()->getName(), "Display 1");
    EXPECT_EQ (editor.visualisationFullscreenButton, editor.scopeFullscreenButton.get());
    EXPECT_EQ (editor.scopeFullscreenButton->getName(), "Sound visualization");
    EXPECT_EQ (editor.scopeFullscreenButton->getTooltip(), "Open / close sound visualization");
    EXPECT_EQ (editor.keysStripButton, editor.keysToggleButton.get());
    EXPECT_EQ (editor.keysToggleButton->getName(), "Performance keyboard");
    EXPECT_TRUE (editor.scopeFullscreenButton->isVisible());
    EXPECT_TRUE (editor.keysToggleButton->isVisible());
    for (auto* piece : fullscreenOnlyPieces (editor))
        EXPECT_FALSE (piece->isVisible()) << piece->getName();
}

TEST (VisualisationPanel, FullscreenShowsItsPiecesAndLeavingSetsCaptureFromTheKeysStrip)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    const auto size = juce::Point<int> { editor.getWidth(), editor.getHeight() };
    const auto scale = editor.uiScale;

    // Both strip states are tried because the strip also needs the capture. Fullscreen turns
    // capture on in either case, and leaving must turn it off again unless the strip is still
    // showing.
    for (const auto keysShown : { false, true })
    {
        SCOPED_TRACE (keysShown ? "keys strip shown" : "keys strip hidden");
        auto settings = editor.visualisationSettings;
        settings.showPerformanceKeys = keysShown;
        editor.applyVisualisationSettings (settings);

        editor.setVisualisationFullscreen (true);
        EXPECT_TRUE (editor.visualisationFullscreen);
        EXPECT_TRUE (editor.scopeFullscreenButton->getToggleState());
        EXPECT_FALSE (editor.mainLayer.isVisible());
        for (auto* piece : fullscreenOnlyPieces (editor))
            EXPECT_TRUE (piece->isVisible()) << piece->getName();
        EXPECT_TRUE (captureOn (*rig.processor)) << "entering resets and enables capture";
        EXPECT_EQ (editor.oscilloscope->getBounds(), editor.getLocalBounds());
        EXPECT_EQ (editor.getRefreshTimerInterval(), 33) << "30 frames per second keep the ordinary period";

        editor.setVisualisationFullscreen (false);
        EXPECT_FALSE (editor.scopeFullscreenButton->getToggleState());
        EXPECT_TRUE (editor.mainLayer.isVisible());
        for (auto* piece : fullscreenOnlyPieces (editor))
            EXPECT_FALSE (piece->isVisible()) << piece->getName();
        EXPECT_EQ (captureOn (*rig.processor), keysShown);
    }
    // The keys strip changed the editor's height; the entry was remembered before it.
    EXPECT_EQ (editor.fullscreenEntryScale, scale);
    // Just the width is compared, since the strip shown in the second round alters the height and
    // leaves the width alone.
    EXPECT_EQ (editor.fullscreenEntrySize.x, size.x);

    // Escape leaves through the editor's shortcut.
    editor.setVisualisationFullscreen (true);
    // A result of true means that the editor consumed the key.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.visualisationFullscreen);
    EXPECT_TRUE (editor.mainLayer.isVisible());
}

TEST (VisualisationPanel, TimerPeriodFollowsFrameRateOnlyWhileFullscreen)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    // One step of a running sequence: the mode to be in, the menu result to apply there and the
    // timer period in milliseconds expected afterwards. A menuId of 0 changes no setting, so such
    // a step tests the mode switch alone.
    struct Step
    {
        bool fullscreen;
        int menuId, period;
    };
    // Ids of 10000 plus a rate choose the frame rate. 60 chosen outside fullscreen keeps 33 ms and
    // takes effect on entry, as 1000 / 60 cut to 16. 15 frames per second would be 66 ms, but the
    // timer stays at 33, so a low rate doesn't slow the editor's other polling. Leaving restores
    // 33 although 60 is still set.
    for (const auto& step : { Step { false, 10060, 33 }, Step { true, 0, 16 }, Step { true, 10030, 33 },
                              Step { true, 10060, 16 }, Step { true, 10015, 33 }, Step { true, 10060, 16 },
                              Step { false, 0, 33 } })
    {
        // The mode is switched only when it differs, so consecutive fullscreen steps change the
        // rate without leaving and entering again.
        if (step.fullscreen != editor.visualisationFullscreen)
            editor.setVisualisationFullscreen (step.fullscreen);
        editor.applyVisualisationMenuResult (step.menuId);
        EXPECT_EQ (editor.getRefreshTimerInterval(), step.period) << step.menuId << " " << step.fullscreen;
        EXPECT_TRUE (editor.isRefreshTimerRunning());
    }
}

TEST (VisualisationPanel, MenuResultsStoreTheirSettings)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    const auto file = visualizationSettingsFile (rig.processor->getName());

    // This must come before the other menu results, because any of them would write the settings
    // file whose absence is checked.
    editor.applyVisualisationMenuResult (0);
    EXPECT_FALSE (file.existsAsFile()) << "dismissing the menu changes nothing";

    struct Case
    {
        int id, height, rate;
        bool keys;
    };
    // The cases run on one editor and build on each other: each id changes one setting and the
    // rest must carry over. A plain id is the render height, 10000 plus a rate is the frame rate,
    // and 20300 flips the keys strip, so its first use shows the strip and its second hides it.
    for (const auto& c : { Case { 2160, 2160, 30, false }, Case { 1080, 1080, 30, false }, Case { 1440, 1440, 30, false },
                           Case { 10060, 1440, 60, false }, Case { 10015, 1440, 15, false }, Case { 20300, 1440, 15, true },
                           Case { 720, 720, 15, true }, Case { 10030, 720, 30, true }, Case { 20300, 720, 30, false } })
    {
        editor.applyVisualisationMenuResult (c.id);
        const auto& s = editor.visualisationSettings;
        EXPECT_EQ (s.maxRenderHeight, c.height) << c.id;
        EXPECT_EQ (s.frameRate, c.rate) << c.id;
        EXPECT_EQ (s.showPerformanceKeys, c.keys) << c.id;
        EXPECT_EQ (editor.performanceKeys->isVisible(), c.keys) << c.id;
        EXPECT_EQ (editor.keysToggleButton->getToggleState(), c.keys) << c.id;
        EXPECT_EQ (editor.oscilloscope->maxRenderHeight, c.height) << c.id;
        EXPECT_EQ (editor.oscilloscope->frameRate, c.rate) << c.id;
        // Comparing the whole settings object also catches a field that was changed in the editor
        // but not saved.
        EXPECT_EQ (storedSettings (*rig.processor), s) << c.id;
    }
}

TEST (VisualisationPanel, SceneButtonsLightTheStoredSceneAndRandomNeverRepeats)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    for (auto scene : { 4, 11, 1 })
    {
        editor.sceneButtons[(size_t) scene - 1]->onClick();
        EXPECT_EQ (editor.visualisationSettings.scene, scene);
        EXPECT_EQ (storedSettings (*rig.processor).scene, scene);
        EXPECT_EQ (editor.oscilloscope->scene, scene);
        for (auto& button : editor.sceneButtons)
            EXPECT_EQ (button->getToggleState(), button->sceneNumber == scene) << scene;
    }

    // The stored scene stays 0, meaning random, while the oscilloscope gets the scene actually
    // drawn. Scene 1 was the last one clicked above, so the first draw must differ from 1.
    editor.sceneButtons.back()->onClick();
    EXPECT_EQ (editor.visualisationSettings.scene, 0);
    EXPECT_TRUE (editor.sceneButtons.back()->getToggleState());
    auto previous = editor.oscilloscope->scene;
    EXPECT_NE (previous, 1) << "the random draw never repeats the scene shown";
    // With eleven equally likely scenes, a draw that allowed repeats would still get through 40
    // rounds about 2 times in 100, so a fault here would nearly always show.
    for (int i = 0; i < 40; ++i)
    {
        editor.applyVisualisationScene();
        const auto shown = editor.oscilloscope->scene;
        EXPECT_GE (shown, 1);
        EXPECT_LE (shown, 11);
        EXPECT_NE (shown, previous);
        EXPECT_EQ (shown, editor.currentRandomScene);
        previous = shown;
    }
}

TEST (VisualisationPanel, KeysToggleHidesTheStripAfterReleasingItsNotes)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    std::vector<juce::MidiMessage> sent;
    auto forward = editor.performanceKeys->onMidiMessage;
    // The wrapper records each message and passes it on to the original callback, so the notes
    // still reach the processor's queue. The original is captured by value because this assignment
    // replaces the member it came from.
    editor.performanceKeys->onMidiMessage = [&sent, forward] (const juce::MidiMessage& m)
    {
        sent.push_back (m);
        forward (m);
    };

    editor.keysToggleButton->onClick();
    EXPECT_TRUE (editor.performanceKeys->isVisible());
    EXPECT_TRUE (storedSettings (*rig.processor).showPerformanceKeys);

    // A note held on the strip, pressed as a finger would.
    auto& strip = *editor.performanceKeys;
    ASSERT_GT (strip.getHeight(), 0);
    // The strip must have been laid out by now: with no height, this point would hit no key and
    // the test would have no held note to release.
    const juce::Point<float> key { strip.getWidth() * 0.5f, strip.getHeight() * 0.8f };
    strip.mouseDown (makeMouseEvent (strip, key));
    const auto notesOn = std::count_if (sent.begin(), sent.end(), [] (const auto& m) { return m.isNoteOn(); });
    EXPECT_GE (notesOn, 1);
    EXPECT_GT (rig.processor->noteQueue.getNumReady(), 0) << "the strip's notes go into the note queue";

    // No mouseUp is sent, so the note is still held when the strip is hidden. Hiding has to send
    // the note-offs itself, or the note would go on sounding with no key left to release it.
    editor.keysToggleButton->onClick();
    EXPECT_FALSE (editor.performanceKeys->isVisible());
    EXPECT_FALSE (editor.keysToggleButton->getToggleState());
    const auto notesOff = std::count_if (sent.begin(), sent.end(), [] (const auto& m) { return m.isNoteOff(); });
    EXPECT_EQ (notesOff, notesOn) << "every held note ends before the strip goes";
}

TEST (VisualisationPanel, KeysStripCallbacksFallBackOnceTheEditorIsGone)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    // The callbacks are copied while the editor lives, since the strip that holds them is
    // destroyed with it. The same copies are called before and after the close.
    auto channel = editor.performanceKeys->channelForPointer;
    auto bend = editor.performanceKeys->pointerBendRange;
    auto slide = editor.performanceKeys->slideControllerNumber;
    auto range = editor.performanceKeys->onRangeChanged;
    auto note = editor.performanceKeys->onMidiMessage;

    EXPECT_EQ (channel (3), rig.processor->getMemberChannelForNote (3));
    EXPECT_EQ (bend(), rig.processor->getPitchBendRange());
    EXPECT_EQ (slide(), rig.processor->getSlideControllerNumber());

    range (true, 36);
    EXPECT_TRUE (editor.visualisationSettings.fullRange);
    EXPECT_EQ (editor.visualisationSettings.baseNote, 36);
    EXPECT_TRUE (storedSettings (*rig.processor).fullRange);
    EXPECT_EQ (storedSettings (*rig.processor).baseNote, 36);

    rig.close();
    // With the editor gone the getters must return fixed values instead of reading through it:
    // channel 1, a bend range of 48 and controller 74.
    EXPECT_EQ (channel (3), 1);
    EXPECT_EQ (bend(), 48);
    EXPECT_EQ (slide(), 74);
    const auto before = rig.processor->noteQueue.getNumReady();
    // Neither call may have an effect now. The note must not enter the queue, and the stored base
    // note must stay at the 36 set above instead of becoming 48.
    note (juce::MidiMessage::noteOn (1, 60, 0.5f));
    range (false, 48);
    EXPECT_EQ (rig.processor->noteQueue.getNumReady(), before);
    EXPECT_EQ (storedSettings (*rig.processor).baseNote, 36);
}

TEST (VisualisationPanel, ArrowsAndPowerActLikeTheHeaders)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    editor.previousPresetChevron->onClick();
    EXPECT_EQ (editor.pendingPresetStep, -1);
    // The second click replaces the pending step instead of adding to it, which would have given
    // -1 + 1 = 0.
    editor.nextPresetChevron->onClick();
    EXPECT_EQ (editor.pendingPresetStep, 1);

    auto* power = rig.processor->getParameterTree().getParameter ("power");
    ASSERT_NE (power, nullptr);
    // The parameter's value is normalised to the range 0 to 1, and 0.5 or more counts as on.
    const auto before = power->getValue() >= 0.5f;
    editor.scopePowerButton->onClick();
    EXPECT_NE (power->getValue() >= 0.5f, before);
    // The button's look follows the parameter when the editor polls, so the poll must come before
    // showsOn is read.
    editor.pollNow();
    EXPECT_EQ (editor.scopePowerButton->showsOn, ! before);
    editor.scopePowerButton->onClick();
    EXPECT_EQ (power->getValue() >= 0.5f, before);
}

TEST (VisualisationPanel, ControlsAreLaidOutAtTheScale)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    editor.setVisualisationFullscreen (true);
    // The size is read after entering fullscreen, because the expected positions count from the
    // right and bottom edges of the editor as it is then.
    const auto width = editor.getWidth();
    const auto height = editor.getHeight();

    for (const auto s : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (s);
        editor.layoutVisualisationControls (s);
        // Lengths are scaled and rounded one by one, as sums rounded at the end could differ by a
        // pixel. At scale 1 the side is 16 and the step g is 20, so the column's tops are 2, 22,
        // 42 and then 62 + 20 * i for the scenes. At scale 2 they are 4, 44, 84 and 124 + 40 * i.
        const auto u = [s] (float v) { return juce::roundToInt (v * s); };
        const auto side = u (16.0f);
        EXPECT_EQ (editor.scopeFullscreenButton->getBounds(), juce::Rectangle<int> (width - u (18.0f), u (2.0f), side, side));
        const auto power = juce::jmax (visualizationHeaderHeight (height, s) - u (28.0f), 24);
        EXPECT_EQ (editor.scopePowerButton->getBounds(), juce::Rectangle<int> (u (18.0f), u (14.0f), power, power));
        const auto g = u (4.0f) + side;
        EXPECT_EQ (editor.keysToggleButton->getBounds(), juce::Rectangle<int> (width - u (18.0f), u (2.0f) + g, side, side));
        EXPECT_EQ (editor.scopeSettingsButton->getY(), u (2.0f) + 2 * g);
        for (size_t i = 0; i < editor.sceneButtons.size(); ++i)
            EXPECT_EQ (editor.sceneButtons[i]->getBounds(),
                       juce::Rectangle<int> (width - u (18.0f), u (2.0f) + (3 + (int) i) * g, side, side));
        // The strip's height depends on the editor's width and not on the scale: a ninth of it,
        // kept between 90 and 260 and no higher than the editor. A width of 1800 gives 200, while
        // 726 gives 80 and is raised to 90.
        const auto strip = juce::jmin (height, juce::jlimit (90, 260, width / 9));
        EXPECT_EQ (editor.performanceKeys->getBounds(), juce::Rectangle<int> (0, height - strip, width, strip));
        EXPECT_EQ (editor.visualisationScale, s);

        // The chevrons stand on the header's separators, whose places depend on the processor and
        // preset names, so the expected layout is built from the same texts.
        const auto header = layoutVisualizationHeader (width, visualizationHeaderHeight (height, s), s,
                                                       rig.processor->getName(), rig.processor->currentPreset.get().name,
                                                       false);
        EXPECT_EQ (editor.previousPresetChevron->getBounds(), header.firstSeparator);
        EXPECT_EQ (editor.nextPresetChevron->getBounds(), header.secondSeparator);
    }

    // Outside fullscreen the two header buttons sit where the tab rows put them, in editor
    // pixels, and the settings button follows one step below without the toggle's slot.
    editor.setVisualisationFullscreen (false);
    auto settings = editor.visualisationSettings;
    settings.showPerformanceKeys = true;
    editor.applyVisualisationSettings (settings);
    // The tab rows note the button's place in main layer coordinates, but the button is compared
    // in the editor's, hence the conversion.
    const auto place = editor.getLocalArea (&editor.mainLayer, editor.fullscreenButtonHeaderPlace);
    EXPECT_EQ (editor.scopeFullscreenButton->getBounds(), place);
    EXPECT_FALSE (editor.fullscreenButtonHeaderPlace.isEmpty());
    EXPECT_EQ (editor.keysToggleButton->getBounds(), editor.getLocalArea (&editor.mainLayer, editor.keysToggleHeaderPlace));
    const auto g = juce::roundToInt (4.0f * editor.uiScale) + place.getHeight();
    EXPECT_EQ (editor.scopeSettingsButton->getY(), place.getY() + g);
    EXPECT_EQ (editor.performanceKeys->getHeight(), juce::roundToInt (110.0f * editor.uiScale));
    EXPECT_EQ (editor.performanceKeys->getBottom(), editor.getHeight());
}

TEST (VisualisationHeaderText, CategoryAndPosition)
{
    const auto entry = [] (const char* id, const char* category, bool factory = true)
    {
        PresetListEntry e;
        e.presetId = id;
        e.bankId = "bank";
        e.category = category;
        e.factory = factory;
        return e;
    };
    // Four entries are in Pads: a, c, d and e, the last of them not a factory preset. Factory and
    // user presets are counted together, so c reads 2/4 and e reads 4/4.
    const std::vector<PresetListEntry> list { entry ("a", "Pads"), entry ("b", "Bass"), entry ("c", "Pads"),
                                              entry ("d", "Pads"), entry ("e", "Pads", false) };
    const auto current = [] (const char* id, const char* category, bool factory = true)
    {
        PresetIdentity identity;
        identity.presetId = id;
        identity.bankId = "bank";
        identity.category = category;
        identity.factory = factory;
        return identity;
    };
    struct Case
    {
        std::vector<PresetListEntry> listed;
        PresetIdentity preset;
        const char* text;
    };
    // A position is shown only if the preset is found in the list; otherwise the category stands
    // alone. An empty category gives an empty text even for a listed preset.
    const Case cases[] = {
        { list, current ("c", "Pads"), "Pads 2/4" },
        { list, current ("e", "Pads", false), "Pads 4/4" },
        { list, current ("b", "Bass"), "Bass 1/1" },
        { list, current ("e", "Pads", true), "Pads" },  // the factory flag must match too
        { list, current ("z", "Pads"), "Pads" },
        { list, current ("a", ""), "" },
        { {}, current ("a", "Pads"), "Pads" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (categoryPositionText (c.listed, c.preset), c.text) << c.preset.presetId;
}

TEST (VisualisationHeaderText, SeventeenthPadsPresetReadsItsPosition)
{
    std::vector<PresetListEntry> list;
    for (int i = 0; i < 17; ++i)
    {
        PresetListEntry e;
        e.presetId = juce::String (i);
        e.category = "Pads";
        list.push_back (e);
    }
    PresetIdentity current;
    // The ids start at 0, so "2" is the third of the 17 entries. Bank and factory flag keep their
    // defaults on both sides, and these have to match for the preset to be found.
    current.presetId = "2";
    current.category = "Pads";
    EXPECT_EQ (categoryPositionText (list, current), "Pads 3/17");
}

TEST (HelpGuideInEditor, HelpTabOpensTheGuideAtItsFirstPage)
{
    EditorRig rig (false);
    auto& editor = rig.open();
    ASSERT_NE (editor.helpTutorial, nullptr);
    EXPECT_FALSE (editor.helpTutorial->isVisible());
    EXPECT_TRUE (editor.mainLayer.isParentOf (editor.helpTutorial.get()));

    // Another page is chosen first, so that the return to page 0 is the work of opening the guide
    // and not just its starting state.
    editor.helpTutorial->setPage (2);
    editor.openHelpTutorial();
    EXPECT_TRUE (editor.helpTutorial->isVisible());
    EXPECT_EQ (editor.helpTutorial->getPage(), 0);
    // The guide takes the shortcut panel's area and the page viewport is hidden, so the two don't
    // show at once.
    EXPECT_EQ (editor.helpTutorial->getBounds(), editor.shortcutPanel.getBounds());
    EXPECT_FALSE (editor.pageViewport.isVisible());
    // The tabs of the page bar, in its order.
    EXPECT_EQ (editor.helpTutorial->tabKinds, (std::vector<int> { 0, 1, 2, 8, 3, 4, 11, 12, 14 }));

    // The guide is still visible here, and opening it again must not throw the reader back to the
    // first page. The reset belongs to the change from hidden to shown.
    editor.helpTutorial->setPage (1);
    editor.openHelpTutorial();
    EXPECT_EQ (editor.helpTutorial->getPage(), 1) << "open already: the page stays";

    editor.showPage (EditorPage::main);
    EXPECT_FALSE (editor.helpTutorial->isVisible());
}

} // namespace zarvo::test
