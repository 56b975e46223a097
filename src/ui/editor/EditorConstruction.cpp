// The editor's constructor and the construction steps that belong to the shell itself.

#include "parameters/SettingsFiles.h"
#include "processor/StandaloneWrapper.h"
#include "ui/SubtractiveEditor.h"
#include "ui/look/Fonts.h"

namespace zarvo
{
namespace
{
constexpr const char* makerName = "ZARVO AUDIO";
// The trailing space belongs to the prefix, so only a whole leading word is removed.
constexpr const char* makerPrefix = "ZARVO ";
constexpr float makerCaptionFontHeight = 8.5f;
constexpr float productCaptionFontHeight = 12.0f;
constexpr float noticesFontHeight = 13.0f;

std::unique_ptr<juce::Label> makeBrandCaption (const juce::String& text, float fontHeight, juce::Colour colour)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setFont (makeFont (fontHeight, juce::Font::bold));
    label->setColour (juce::Label::textColourId, colour);
    // Clicks pass through the caption to whatever lies behind it.
    label->setInterceptsMouseClicks (false, false);
    return label;
}

// Pieces that were never created arrive as null and are left out, so the page lists hold no null
// pointers. The lists do not own the components: a piece that is replaced leaves a stale pointer
// until its list is filled again.
void appendPageComponents (std::vector<juce::Component*>& list, std::initializer_list<juce::Component*> components)
{
    for (auto* component : components)
        if (component != nullptr)
            list.push_back (component);
}

// Unlike the function above, this one does not check for null; callers pass addresses of existing
// cells.
void appendCellComponents (std::vector<juce::Component*>& list, std::initializer_list<const KnobCell*> cells)
{
    for (const auto* cell : cells)
        cell->appendComponents (list);
}

// The upper-cased product name without the maker's name in front.
juce::String makeProductCaptionText (const juce::String& productName)
{
    // Upper-casing comes first so that the prefix matches in any spelling: "Zarvo Bass" becomes
    // "BASS". A name of just "Zarvo" lacks the space and stays "ZARVO".
    const auto upper = productName.toUpperCase();
    return upper.startsWith (makerPrefix) ? upper.substring (juce::String (makerPrefix).length()) : upper;
}
} // namespace

// Builds the whole editor in a fixed order: first the pieces, then the page lists that point to
// them, then the viewports, then the main layer that takes in every child so far. The first layout
// and the timer follow once all of that exists. A new piece belongs before the step that collects
// it.
template <typename Processor, typename EditorTraits>
CommonPagedSynthEditor<Processor, EditorTraits>::CommonPagedSynthEditor (Processor& p)
    : Base (p)
{
    // Step 1 is the member initialisers above.
    createHeader();
    createEditorPresetNameLabel();
    createBrandCaptions();
    createPageBar();
    attachHeaderPower();
    createOverlayPages();
    createNoticesView();
    createShortcutRows();
    createBrowserPieces();
    attachBrowserAndSettingsViewports();
    createMainPageCells();
    // The live export controls exist only in the standalone program, so their pointers or members
    // must not be assumed ready in a plug-in.
    if (isStandalone (processor))
        createLiveExportControls();
    createSettingsKnobs();
    createTuneLockKnob();
    createSettingsButtons();
    createControllerPresetTabs();
    createPerformancePanels();
    createRemainingCells();
    createInstrumentControls();
    createEffectsPageControls();

    rebuildEffectRack();
    updateGlideCell();
    // Must follow every creation step above: it copies raw pointers, and a piece not yet made
    // would be skipped and missing from its page.
    assignPageComponents();
    refreshPerformanceTabIndicators();

    // The viewports come before the main layer so that they are moved into it with the other
    // children.
    createViewports();
    createMainLayer();
    configureResizing (isStandalone (processor));

    // Needs both the standalone program and a scope tap; without either one no visualisation is
    // made.
    if (isStandalone (processor) && processor.getScopeTap() != nullptr)
        createVisualisation();

    // Settles helpVisible before the first layout below.
    checkHelpSeen();
    createTooltipWindow();

    // A large library is read on the preset list's own thread from the start, so that the
    // browser shows it and the preset actions find it read.
    processor.getPresetListWithoutWaiting();

    // Called explicitly once every piece exists, so the editor starts from a complete layout.
    resized();
    // JUCE focuses only a component on screen: the grab waits until the editor first shows.
    this->setWantsKeyboardFocus (true);
    keyboardFocusKeeper = std::make_unique<KeyboardFocusKeeper> (*this, std::initializer_list<const juce::Component*> { &mainLayer });

    // Last, so the first tick finds the editor complete. While the timer pauses off screen the
    // audio thread need not copy for the visualisation.
    refreshTimer.onPaused = [this]
    {
        // The tap can be null, as the check before createVisualisation also allows. The store is
        // atomic because another thread may read the flag meanwhile; relaxed order means it
        // publishes no other data along with it.
        if (auto* tap = processor.getScopeTap())
            tap->captureEnabled.store (false, std::memory_order_relaxed);
        tooltipWindow.reset();
    };
    // Started only after onPaused is set, so the first pause already finds its handler.
    refreshTimer.start (timerIntervalMs);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createBrandCaptions()
{
    makerCaption = makeBrandCaption (makerName, makerCaptionFontHeight, getSynthPalette().secondaryText);
    // The product line takes its text from the processor's name and its colour from the accent,
    // while the maker line above uses fixed text and a palette colour.
    productCaption = makeBrandCaption (makeProductCaptionText (processor.getName()), productCaptionFontHeight,
                                       makeShadeSet (accent.accent).base);
    this->addAndMakeVisible (*makerCaption);
    this->addAndMakeVisible (*productCaption);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createOverlayPages()
{
    // These pages are added without being made visible. Later children lie in front of earlier
    // ones, so the notices page is above the other two.
    this->addChildComponent (browsePage);
    this->addChildComponent (shortcutPanel);
    createHelpTutorial();
    this->addChildComponent (noticesPage);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createNoticesView()
{
    const auto& palette = getSynthPalette();
    noticesText.setReadOnly (true);
    // The second argument turns word wrap off, so long lines keep their own breaks.
    noticesText.setMultiLine (true, false);
    noticesText.setCaretVisible (false);
    noticesText.setWantsKeyboardFocus (false);
    noticesText.setFont (makeFont (noticesFontHeight));
    noticesText.setColour (juce::TextEditor::backgroundColourId, palette.panelBackground);
    noticesText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    noticesText.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    // Both outline colours are cleared, since the text editor picks one or the other depending on
    // focus.
    noticesText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    noticesPage.addAndMakeVisible (noticesText);

    noticesImage.setImage (loadNoticesImage());
    noticesImage.setTooltip ({});
    noticesPage.addAndMakeVisible (noticesImage);

    createNoticesButtons();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::attachBrowserAndSettingsViewports()
{
    // The false means the viewport does not own the content. The content is a member of the
    // editor, and a viewport that deleted it would free it twice.
    browserListViewport.setViewedComponent (&browserListContent, false);
    browserListViewport.setScrollBarsShown (true, false);
    browsePage.addAndMakeVisible (browserListViewport);

    settingsViewport.setViewedComponent (&settingsContent, false);
    // The settings page shows no scroll bars, unlike the preset list above, which has a vertical
    // one.
    settingsViewport.setScrollBarsShown (false, false);
    this->addChildComponent (settingsViewport);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::assignPageComponents()
{
    // Cleared first so that a further call fills the lists afresh instead of adding every
    // component twice.
    for (auto* list : { &mainPageComponents, &instrumentPageComponents, &modulationPageComponents,
                        &effectsPageComponents, &keyboardPageComponents, &samplePageComponents,
                        &kitPageComponents, &layer2PageComponents })
        list->clear();

    appendPageComponents (mainPageComponents,
                          { inOutCaption.get(), performanceCaption.get(), controlCaption.get(), envelopeCaption.get(),
                            levelMeter.get(), &masterLimiterButton, &mainInfoButton, &instInfoButton, &modeInfoButton,
                            &glideInfoButton, &velRangeInfoButton, &transposeInfoButton, &tuneLockInfoButton,
                            &pitchSlideInfoButton, &attackInfoButton, &decayInfoButton, &sustainInfoButton,
                            &releaseInfoButton, &vibratoInfoButton, &vibratoRateInfoButton, &tempoInfoButton,
                            &lfoWaveInfoButton, &swellLengthInfoButton });
    appendCellComponents (mainPageComponents,
                          { &mainCell, &instCell, &modeCell, &glideCell, &velRangeCell, &transposeCell, &pitchSlideCell,
                            &tempoCell, &lfoWaveCell, &swellLengthCell, &attackCell, &decayCell, &sustainCell,
                            &releaseCell, &vibratoCell, &vibratoRateCell });
    // The tune lock's caption and knob are added one by one, because it is not among the cells
    // passed above.
    appendPageComponents (mainPageComponents, { tuneLockKnob.caption.get(), tuneLockKnob.knob.get(), lfoWaveformIcon.get() });

    using Block = InstrumentControlsBlock;
    auto& block = instrumentControls;
    appendPageComponents (instrumentPageComponents, { block.instrumentTitle.get(), block.osc1WaveIcon.get(),
                                                      block.osc2WaveIcon.get(), block.subWaveIcon.get() });
    appendCellComponents (instrumentPageComponents,
                          { &block[Block::filterType], &block[Block::slope], &block[Block::keyTracking],
                            &block[Block::unisonVoices], &block[Block::uniDetune], &block[Block::uniWidth],
                            &block[Block::osc1Wave], &block[Block::osc2Wave], &block[Block::interval],
                            &block[Block::detune], &block[Block::subLevel], &block[Block::subWave],
                            &block[Block::noiseLevel], &block[Block::noiseColour], &block[Block::curve] });
    // Cutoff, resonance and drive are the editor's own members and not entries of the block, so
    // they are added separately to the same page.
    appendPageComponents (instrumentPageComponents, { &cutoffInfoButton, &resonanceInfoButton, &driveInfoButton });
    appendCellComponents (instrumentPageComponents, { &cutoffCell, &resonanceCell, &driveCell });

    appendPageComponents (modulationPageComponents, { block.modulationTitle.get(), &block.stereoWidthInfoButton });
    appendCellComponents (modulationPageComponents,
                          { &block[Block::drift], &block[Block::mix], &block[Block::pwm], &block[Block::sync],
                            &block[Block::edge], &block[Block::crossMod], &block[Block::filterAttack],
                            &block[Block::filterDecay], &block[Block::filterSustain], &block[Block::filterRelease],
                            &block[Block::envAmount], &block[Block::pitchEnv], &block[Block::pitchDecay],
                            &block[Block::detuneSpread], &block[Block::panSpread], &block[Block::stereoWidth],
                            &block[Block::lowCut], &block[Block::subOctave] });
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createViewports()
{
    pageViewport.setViewedComponent (&contentComponent, false);
    pageViewport.setScrollBarsShown (true, false, false, false);
    // Dragging scrolls only for input that cannot hover, such as touch. A mouse drag stays with
    // the control under it, for example a knob.
    pageViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::nonHover);
    // Index 0 puts the viewport behind all other children. The second one is inserted at 0 as well
    // and so ends up behind this one.
    this->addAndMakeVisible (pageViewport, 0);

    secondPageViewport.setViewedComponent (&secondPageContent, false);
    secondPageViewport.setScrollBarsShown (true, false);
    this->addChildComponent (secondPageViewport, 0);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createMainLayer()
{
    this->addAndMakeVisible (mainLayer);

    // Moved in child order; each keeps its visibility.
    const auto children = this->getChildren();
    // Walks a copy of the child list, because each move takes a child out of the editor's own
    // list. The layer itself is left out, as it cannot become its own child.
    for (auto* child : children)
        if (child != &mainLayer)
            mainLayer.addChildComponent (child);

    // Presses anywhere in the window reach mouseDown.
    mainLayer.addMouseListener (this, true);

    // Made after the moves above, so that they do not each trigger the callback; only later
    // changes to the layer do.
    mainLayerWatcher = std::make_unique<ChildListWatcher> (mainLayer, [this] { showHeaderPiecesAboveLayer(); });
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::checkHelpSeen()
{
    // Only a file counts; a failed write opens the tutorial again next time.
    if (helpSeenMarkerFile().existsAsFile())
        return;

    // Written as the tutorial is about to open, not when it ends, so closing it early still counts
    // as seen.
    writeHelpSeenMarker();
    helpVisible = true;
}

// The constructor and the members defined here are instantiated for this one editor type. A member
// added to this file needs a line here, or other files fail to link against it.
template SubtractivePagedEditor::CommonPagedSynthEditor (SubtractiveProcessor&);
template void SubtractivePagedEditor::createBrandCaptions();
template void SubtractivePagedEditor::createOverlayPages();
template void SubtractivePagedEditor::createNoticesView();
template void SubtractivePagedEditor::attachBrowserAndSettingsViewports();
template void SubtractivePagedEditor::assignPageComponents();
template void SubtractivePagedEditor::createViewports();
template void SubtractivePagedEditor::createMainLayer();
template void SubtractivePagedEditor::checkHelpSeen();

} // namespace zarvo
