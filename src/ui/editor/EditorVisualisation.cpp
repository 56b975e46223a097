// The standalone program's visualisation, its controls and its keys strip.

#include "ui/SubtractiveEditor.h"
#include "ui/assets/EditorAssets.h"
#include "ui/editor/VisualisationHeaderText.h"
#include "ui/visualisation/VisualizationHeader.h"

namespace zarvo
{
namespace
{
constexpr int fastTimerIntervalMs = 16;
constexpr int randomSceneNumber = 0;
// The menu's items share one range of ids: a render height is its own id, a frame rate is the base
// below plus the rate (60 gives 10060), and this id lies above both.
constexpr int virtualKeysMenuId = 20300;
constexpr int frameRateMenuBase = 10000;
// The keys strip's callbacks must return a number even when the editor is gone; these three are
// the answers then.
constexpr int fallbackMemberChannel = 1;
constexpr int fallbackBendRange = 48;
constexpr int fallbackSlideController = 74;

juce::String renderHeightItemText (int height)
{
    return height == 2160 ? juce::String ("4K UHD (2160p)") : juce::String (height) + "p";
}
} // namespace

// Standalone only, with a scope tap. The pieces are built in this order: the oscilloscope
// (added hidden to the editor itself, not to the main layer), the fullscreen button, the
// power button, the stored settings applied, the first scene, the scene buttons, the settings
// button, the keys strip, its toggle, the preset arrows and the "power" attachment.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createVisualisation()
{
    // The button and strip callbacks below hold this weak reference, so one that runs after the
    // editor has gone does nothing or returns a fallback.
    const SafeEditor safeThis (this);
    const auto colour = accent.accent;

    oscilloscope = std::make_unique<SynthOscilloscope> (processor.getScopeTap(), colour, processor.getName());
    if (helpTutorial != nullptr)
        helpTutorial->showVisualisationDemo();
    this->addChildComponent (*oscilloscope);

    scopeFullscreenButton = std::make_unique<ScopeFullscreenButton> (colour);
    scopeFullscreenButton->onClick = [safeThis]
    {
        if (auto* editor = safeThis.getComponent())
            editor->setVisualisationFullscreen (! editor->visualisationFullscreen);
    };
    this->addAndMakeVisible (*scopeFullscreenButton);
    visualisationFullscreenButton = scopeFullscreenButton.get();

    scopePowerButton = std::make_unique<MinimalPowerButton> (colour);
    scopePowerButton->setIconImage (loadLogoImage());
    scopePowerButton->setTooltip ("Sound on / off");
    // Forwards to the click handler of the header's power button, so both buttons take the same
    // path. The handler is looked up at the click, not now, and may be unset.
    scopePowerButton->onClick = [safeThis]
    {
        if (auto* editor = safeThis.getComponent())
            if (auto* power = editor->header.powerButton.get(); power != nullptr && power->onClick != nullptr)
                power->onClick();
    };
    this->addChildComponent (*scopePowerButton);

    // Loaded before the scene buttons, the keys strip and its toggle are built, because their
    // first states are read from these settings.
    visualisationSettings = loadVisualizationSettings (processor.getName());
    oscilloscope->applySettings (visualisationSettings);
    applyVisualisationScene();

    std::vector<int> sceneNumbers;
    for (int n = 1; n <= oscilloscope->getNumScenes(); ++n)
        sceneNumbers.push_back (n);
    // The random choice goes last, below the numbered scenes in the column.
    sceneNumbers.push_back (randomSceneNumber);
    for (auto scene : sceneNumbers)
    {
        auto button = std::make_unique<VisualSceneButton> (scene, colour);
        button->setName (scene == randomSceneNumber ? juce::String ("Random display") : "Display " + juce::String (scene));
        button->setTooltip (button->getName());
        button->setToggleState (scene == visualisationSettings.scene, juce::dontSendNotification);
        button->onClick = [safeThis, scene]
        {
            if (auto* editor = safeThis.getComponent())
            {
                // The changed copy goes through applyVisualisationSettings, which stores and saves
                // it and brings the toggle states of all scene buttons into line.
                auto settings = editor->visualisationSettings;
                settings.scene = scene;
                editor->applyVisualisationSettings (settings);
            }
        };
        this->addChildComponent (*button);
        sceneButtons.push_back (std::move (button));
    }

    scopeSettingsButton = std::make_unique<ScopeSettingsButton> (colour);
    scopeSettingsButton->setName ("Visualization settings");
    scopeSettingsButton->setTooltip ("Visualization settings");
    scopeSettingsButton->onClick = [safeThis]
    {
        if (auto* editor = safeThis.getComponent())
            editor->showVisualisationMenu();
    };
    this->addChildComponent (*scopeSettingsButton);

    performanceKeys = std::make_unique<PerformanceKeysOverlay> (colour);
    // The strip's notes go into the processor's queue rather than straight to the sound engine.
    performanceKeys->onMidiMessage = [safeThis] (const juce::MidiMessage& message)
    {
        if (auto* editor = safeThis.getComponent())
            editor->processor.noteQueue.push (message);
    };
    performanceKeys->channelForPointer = [safeThis] (int n)
    {
        auto* editor = safeThis.getComponent();
        return editor != nullptr ? editor->processor.getMemberChannelForNote (n) : fallbackMemberChannel;
    };
    performanceKeys->pointerBendRange = [safeThis]
    {
        auto* editor = safeThis.getComponent();
        return editor != nullptr ? editor->processor.getPitchBendRange() : fallbackBendRange;
    };
    performanceKeys->slideControllerNumber = [safeThis]
    {
        auto* editor = safeThis.getComponent();
        return editor != nullptr ? editor->processor.getSlideControllerNumber() : fallbackSlideController;
    };
    performanceKeys->onRangeChanged = [safeThis] (bool fullRange, int baseNote)
    {
        if (auto* editor = safeThis.getComponent())
        {
            // Stored and saved directly: the strip already has its new range, and
            // applyVisualisationSettings would also draw a new scene when the random one is
            // chosen.
            editor->visualisationSettings.fullRange = fullRange;
            editor->visualisationSettings.baseNote = baseNote;
            editor->visualisationSettings.save (editor->processor.getName());
        }
    };
    performanceKeys->setRange (visualisationSettings.fullRange, visualisationSettings.baseNote);
    this->addChildComponent (*performanceKeys);
    performanceKeys->setVisible (visualisationSettings.showPerformanceKeys);

    keysToggleButton = std::make_unique<KeysToggleButton> (colour);
    keysToggleButton->setName ("Performance keyboard");
    keysToggleButton->setTooltip ("Show / hide expression keyboard: each played note's position, bend, slide and pressure");
    keysToggleButton->setToggleState (visualisationSettings.showPerformanceKeys, juce::dontSendNotification);
    keysToggleButton->onClick = [safeThis]
    {
        if (auto* editor = safeThis.getComponent())
        {
            auto settings = editor->visualisationSettings;
            settings.showPerformanceKeys = ! settings.showPerformanceKeys;
            editor->applyVisualisationSettings (settings);
        }
    };
    // Added visible, like the fullscreen button, because both also stand in the ordinary view's
    // header; the other controls wait for fullscreen.
    this->addAndMakeVisible (*keysToggleButton);
    keysStripButton = keysToggleButton.get();

    for (auto direction : { -1, 1 })
    {
        auto& chevron = direction < 0 ? previousPresetChevron : nextPresetChevron;
        chevron = std::make_unique<ScopeChevronButton> (colour, direction);
        chevron->setName (direction < 0 ? "Previous preset" : "Next preset");
        chevron->setTooltip (chevron->getName());
        // The click just records the step. The timer's takePresetStep loads it, at least 120 ms
        // after the previous one, and a second click before that replaces the first instead of
        // adding to it.
        chevron->onClick = [safeThis, direction]
        {
            if (auto* editor = safeThis.getComponent())
                editor->pendingPresetStep = direction;
        };
        this->addChildComponent (*chevron);
    }

    // Comes after the power button is built, since the attachment's callback needs a pointer to
    // it. The pointer is weak, so a value delivered after the button's end is dropped.
    if (auto* power = processor.findParameter ("power"))
    {
        juce::Component::SafePointer<MinimalPowerButton> button (scopePowerButton.get());
        scopePowerAttachment = std::make_unique<PolledParameterAttachment> (*power, [button] (float value)
        {
            if (auto* b = button.getComponent())
            {
                b->showsOn = value >= 0.5f;
                b->repaint();
            }
        });
        // Gives the button the parameter's present state; without it the button would wait for the
        // first change.
        scopePowerAttachment->sendInitialUpdate();
    }
}

// Switches between the ordinary page and the fullscreen view. The flag is set before resized()
// runs, because the layout pass reads it to choose which of the two views to place.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::setVisualisationFullscreen (bool on)
{
    if (oscilloscope == nullptr || scopeFullscreenButton == nullptr)
        return;

    // Size and scale of the ordinary view are noted before anything changes;
    // layoutFullscreenVisualisation works out its own scale from them.
    if (on)
    {
        fullscreenEntrySize = { this->getWidth(), this->getHeight() };
        fullscreenEntryScale = uiScale;
    }

    visualisationFullscreen = on;
    scopeFullscreenButton->setToggleState (on, juce::dontSendNotification);
    mainLayer.setVisible (! on);

    oscilloscope->setVisible (on);
    for (auto* piece : std::initializer_list<juce::Component*> { scopePowerButton.get(), scopeSettingsButton.get(),
                                                                previousPresetChevron.get(), nextPresetChevron.get() })
        if (piece != nullptr)
            piece->setVisible (on);
    for (auto& button : sceneButtons)
        button->setVisible (on);

    // The fast tick needs both fullscreen and a rate above 30: 60 FPS gives 16 ms, while 30 or 15
    // keeps the ordinary interval. The comparison below leaves a timer that already has the right
    // period running undisturbed.
    const auto period = on && visualisationSettings.frameRate > 30 ? fastTimerIntervalMs : timerIntervalMs;
    if (refreshTimer.getPeriod() != period)
        refreshTimer.start (period);

    // A first frame is drawn with the present preset's name and category at once, so the view does
    // not wait for the next tick.
    if (on)
    {
        oscilloscope->resetCapture();
        oscilloscope->toFront (false);
        updateVisualisationHeader();
        oscilloscope->updateFrame (processor.currentPreset.get().name, visualisationCategoryText);
    }
    else if (auto* tap = processor.getScopeTap())
    {
        // The keys strip can stay visible on the ordinary page, and capture goes on for it. The
        // next tick's updateScopeCapture sets the flag again and also asks whether the editor is
        // on screen.
        tap->captureEnabled.store (performanceKeys != nullptr && performanceKeys->isVisible(), std::memory_order_relaxed);
    }

    // The oscilloscope has just been raised over its siblings, so the button that leaves the view
    // must be raised after it.
    scopeFullscreenButton->toFront (false);
    resized();
    this->repaint();
    // Escape leaves the view only while the editor has the focus.
    if (this->isShowing())
        this->grabKeyboardFocus();
}

// The common path for changes from the scene buttons, the settings menu and the keys toggle:
// store, save, then bring the oscilloscope, the buttons, the strip and the timer into line. It
// works in both views.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applyVisualisationSettings (const VisualizationSettings& settings)
{
    visualisationSettings = settings;
    visualisationSettings.save (processor.getName());

    if (oscilloscope != nullptr)
    {
        oscilloscope->applySettings (visualisationSettings);
        // Runs on a change of any setting, so with the random scene chosen even a new frame rate
        // draws another scene and restarts its beat count.
        applyVisualisationScene();
    }

    for (auto& button : sceneButtons)
        button->setToggleState (button->sceneNumber == visualisationSettings.scene, juce::dontSendNotification);

    // Acts just when the strip's visibility really changes, which spares a layout pass for the
    // other settings.
    if (performanceKeys != nullptr && performanceKeys->isVisible() != visualisationSettings.showPerformanceKeys)
    {
        // Notes held on the strip are ended before it is hidden, so that none is left sounding.
        if (! visualisationSettings.showPerformanceKeys)
            performanceKeys->releaseAllNotes();
        performanceKeys->setVisible (visualisationSettings.showPerformanceKeys);
        if (keysToggleButton != nullptr)
            keysToggleButton->setToggleState (visualisationSettings.showPerformanceKeys, juce::dontSendNotification);
        // The strip's height depends on whether it is visible, so the layout must run after the
        // change.
        resized();
    }

    // The same rule as in setVisualisationFullscreen, needed here because the frame rate can
    // change while the view is open. The two must stay alike.
    const auto period = visualisationFullscreen && visualisationSettings.frameRate > 30 ? fastTimerIntervalMs
                                                                                          : timerIntervalMs;
    if (refreshTimer.getPeriod() != period)
        refreshTimer.start (period);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applyVisualisationScene()
{
    if (oscilloscope == nullptr)
        return;

    auto scene = visualisationSettings.scene;
    // Scene number 0 is a request, not a scene: a real one is drawn and kept in
    // currentRandomScene, while the settings keep the 0. Clearing the beat count gives the drawn
    // scene its full 32 beats before the timer changes it.
    if (scene == randomSceneNumber)
    {
        currentRandomScene = drawRandomScene();
        sceneBeats = 0.0;
        scene = currentRandomScene;
    }
    oscilloscope->setScene (scene);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showVisualisationMenu()
{
    if (oscilloscope == nullptr || scopeSettingsButton == nullptr)
        return;

    const auto& settings = visualisationSettings;
    juce::PopupMenu menu;
    menu.addSectionHeader ("Max resolution");
    // The height itself serves as the item's id, so applyVisualisationMenuResult can store the
    // result unchanged. Heights must therefore stay below the frame-rate base.
    for (auto height : { 720, 1080, 1440, 2160 })
        menu.addItem (height, renderHeightItemText (height), true, settings.maxRenderHeight == height);
    menu.addSectionHeader ("Frame rate");
    for (auto rate : { 15, 30, 60 })
        menu.addItem (frameRateMenuBase + rate, juce::String (rate) + " FPS", true, settings.frameRate == rate);
    if (performanceKeys != nullptr)
    {
        menu.addSectionHeader ("Keyboard");
        menu.addItem (virtualKeysMenuId, "Virtual keys", true, settings.showPerformanceKeys);
    }

    // The menu returns at once and reports later, by which time the editor may have been closed.
    juce::Component::SafePointer<CommonPagedSynthEditor> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (scopeSettingsButton.get()),
                        [safeThis] (int result)
                        {
                            if (auto* editor = safeThis.getComponent())
                                editor->applyVisualisationMenuResult (result);
                        });
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applyVisualisationMenuResult (int result)
{
    // Zero means the menu was dismissed without a choice.
    if (result <= 0)
        return;

    auto settings = visualisationSettings;
    // Tested first because this id also lies above the frame-rate base: 20300 would otherwise be
    // taken for a rate of 10300. Of the rest, 1440 is stored as a height and 10030 as a rate of
    // 30.
    if (result == virtualKeysMenuId)
        settings.showPerformanceKeys = ! settings.showPerformanceKeys;
    else if (result < frameRateMenuBase)
        settings.maxRenderHeight = result;
    else
        settings.frameRate = result - frameRateMenuBase;
    applyVisualisationSettings (settings);
}

// The fullscreen view's layout; true when it took the pass.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::layoutFullscreenVisualisation()
{
    if (! visualisationFullscreen || oscilloscope == nullptr)
        return false;

    // The controls grow with the height relative to the ordinary view: entered at scale 1.5 and
    // 900 pixels high, a height of 1200 gives 2.0. The lower bound of 1 avoids a division by zero.
    const auto scale = fullscreenEntryScale * static_cast<float> (this->getHeight())
                       / static_cast<float> (juce::jmax (fullscreenEntrySize.y, 1));
    oscilloscope->setUiScale (scale);
    oscilloscope->setBounds (this->getLocalBounds());
    layoutVisualisationControls (scale);
    return true;
}

// The end of every ordinary layout pass: the header rows have just given the two standalone
// buttons their places in layout units.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::placeVisualisationControls()
{
    if (scopeFullscreenButton == nullptr)
        return;
    // These bounds are in the main layer's units and must be copied now: the call below overwrites
    // them with the editor's coordinates. A later pass through layoutVisualisationControls starts
    // from the copies, so the conversion is not applied twice.
    fullscreenButtonHeaderPlace = scopeFullscreenButton->getBounds();
    if (keysToggleButton != nullptr)
        keysToggleHeaderPlace = keysToggleButton->getBounds();
    layoutVisualisationControls (uiScale);
}

// Places the controls for both views and then settles their stacking order. Positions come from
// the fullscreen button, so it is placed first; the scale is the fullscreen one or the ordinary
// uiScale, as the caller passes it.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutVisualisationControls (float scale)
{
    if (scopeFullscreenButton == nullptr)
        return;

    const auto width = this->getWidth();
    const auto height = this->getHeight();
    const auto units = [scale] (float value) { return juce::roundToInt (value * scale); };
    // The buttons are children of the editor, while their header places are given in the main
    // layer's coordinates.
    const auto fromLayer = [this] (juce::Rectangle<int> area)
    { return this->getLocalArea (&mainLayer, area.toFloat()).toNearestInt(); };

    if (visualisationFullscreen)
    {
        // Top right corner: at scale 1 and a width of 1000 the button runs from x 982 to 998,
        // leaving 2 pixels to the edge.
        const auto side = units (16.0f);
        scopeFullscreenButton->setBounds (width - units (18.0f), units (2.0f), side, side);
    }
    else
    {
        scopeFullscreenButton->setBounds (fromLayer (fullscreenButtonHeaderPlace));
    }
    scopeFullscreenButton->toFront (false);
    showHeaderPiecesAboveLayer();

    if (scopePowerButton != nullptr)
    {
        // Header height less a margin of 14 units above and below, but at least 24 pixels: a
        // header of 64 at scale 1 gives a side of 36.
        const auto side = juce::jmax (visualizationHeaderHeight (height, scale) - units (28.0f), 24);
        scopePowerButton->setBounds (units (18.0f), units (14.0f), side, side);
        scopePowerButton->toFront (false);
    }

    const auto button = scopeFullscreenButton->getBounds();
    // The distance from one button's top to the next in the column. At scale 1 in fullscreen it is
    // 20: the fullscreen button is at y 2, the keys toggle at 22, the settings button at 42 and
    // the first scene at 62.
    const auto gap = units (4.0f) + button.getHeight();
    auto y = button.getY() + gap;
    // Leaves the slot directly under the fullscreen button free for the keys toggle, which is
    // placed further down.
    if (visualisationFullscreen && keysToggleButton != nullptr)
        y += gap;
    if (scopeSettingsButton != nullptr)
        scopeSettingsButton->setBounds (button.getX(), y, button.getWidth(), button.getHeight());
    for (auto& scene : sceneButtons)
    {
        y += gap;
        scene->setBounds (button.getX(), y, button.getWidth(), button.getHeight());
    }

    if (performanceKeys != nullptr)
    {
        // In fullscreen the strip is a ninth of the width within 90 to 260 pixels: 1800 gives 200,
        // 3000 gives 260. On the ordinary page it has a fixed height times uiScale, or none while
        // hidden.
        auto stripHeight = 0;
        if (visualisationFullscreen)
            stripHeight = juce::jlimit (90, 260, width / 9);
        else if (performanceKeys->isVisible())
            stripHeight = juce::roundToInt (static_cast<float> (EditorFrame::keysStripHeight) * uiScale);
        // In a very low window the strip takes the whole height at most, so its top never goes
        // above the editor's.
        stripHeight = juce::jmin (height, stripHeight);
        performanceKeys->setBounds (0, height - stripHeight, width, stripHeight);
        // The strip reaches the editor's bottom right corner, where the resize grip stands.
        const auto* grip = this->resizableCorner.get();
        performanceKeys->setKeysRightClearance (grip != nullptr && grip->isVisible() ? (float) grip->getWidth() : 0.0f);
        performanceKeys->toFront (false);
    }

    if (keysToggleButton != nullptr)
    {
        if (visualisationFullscreen)
            keysToggleButton->setBounds (button.translated (0, gap));
        else
            keysToggleButton->setBounds (fromLayer (keysToggleHeaderPlace));
        keysToggleButton->toFront (false);
    }

    // Raised again because the strip and the keys toggle have come to the front since. The
    // settings and scene buttons follow, so the column ends up above the strip where they overlap.
    scopeFullscreenButton->toFront (false);
    if (scopeSettingsButton != nullptr)
        scopeSettingsButton->toFront (false);
    for (auto& scene : sceneButtons)
        scene->toFront (false);

    // Must be stored before the call below, which sizes the header with it. Calls from the timer,
    // outside a layout pass, use this stored value too.
    visualisationScale = scale;
    updateVisualisationHeader();
}

// True when a visible dialog that is a direct child of the main layer covers all of it. An alert
// that leaves even an edge of the layer free does not count.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::isMainLayerCovered() const
{
    for (const auto& dialog : openDialogs)
        if (const auto* component = dialog.getComponent();
            component != nullptr && component->getParentComponent() == &mainLayer && component->isVisible()
            && component->getBounds().contains (mainLayer.getLocalBounds()))
            return true;
    return false;
}

// The fullscreen button and the keys toggle are the editor's own children, above the main layer,
// so a dialog inside the layer cannot cover them. They are hidden while one fills the layer and
// shown again when this runs after it has gone.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showHeaderPiecesAboveLayer()
{
    // The fullscreen view hides the layer and keeps its own buttons.
    const auto shown = visualisationFullscreen || ! isMainLayerCovered();
    for (auto* piece : { visualisationFullscreenButton, keysStripButton })
        if (piece != nullptr && piece->isVisible() != shown)
            piece->setVisible (shown);
}

// Refreshes the category text and places the preset arrows. Runs at the end of each layout of the
// controls, on entering fullscreen, and from the timer when the preset changes there.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::updateVisualisationHeader()
{
    if (previousPresetChevron == nullptr || nextPresetChevron == nullptr)
        return;

    updateVisualisationCategoryText();

    const auto width = this->getWidth();
    const auto headerHeight = visualizationHeaderHeight (this->getHeight(), visualisationScale);
    // The layout is worked out from the preset's name as well as the size, so a preset change
    // needs new arrow positions even when the window stays the same. The arrows take the places of
    // the header's two separators.
    const auto layout = layoutVisualizationHeader (width, headerHeight, visualisationScale, processor.getName(),
                                                   processor.currentPreset.get().name, false);
    previousPresetChevron->setBounds (layout.firstSeparator);
    nextPresetChevron->setBounds (layout.secondSeparator);
    previousPresetChevron->toFront (false);
    nextPresetChevron->toFront (false);
}

// The text is kept in a member because the timer hands it to the oscilloscope with each fullscreen
// frame, while it is worked out again just when the header is refreshed.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::updateVisualisationCategoryText()
{
    visualisationCategoryText = categoryPositionText (listedPresets, processor.currentPreset.get());
}

// The template bodies stand in this source file, so these lines create the code that other source
// files link against. A new member defined here and called from elsewhere needs its own line.
template void SubtractivePagedEditor::createVisualisation();
template void SubtractivePagedEditor::setVisualisationFullscreen (bool);
template void SubtractivePagedEditor::applyVisualisationSettings (const VisualizationSettings&);
template void SubtractivePagedEditor::applyVisualisationScene();
template void SubtractivePagedEditor::showVisualisationMenu();
template void SubtractivePagedEditor::applyVisualisationMenuResult (int);
template bool SubtractivePagedEditor::layoutFullscreenVisualisation();
template void SubtractivePagedEditor::placeVisualisationControls();
template void SubtractivePagedEditor::layoutVisualisationControls (float);
template bool SubtractivePagedEditor::isMainLayerCovered() const;
template void SubtractivePagedEditor::showHeaderPiecesAboveLayer();
template void SubtractivePagedEditor::updateVisualisationHeader();
template void SubtractivePagedEditor::updateVisualisationCategoryText();

} // namespace zarvo
