// The editor's one layout pass and its sizing rules: the first size from the display, the
// scale that follows the window, the aspect lock, the keys strip toggle of the standalone
// program, and the frame (page area, overlay pages, main layer).

#include "processor/StandaloneWrapper.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// Runs on every size change and is also called directly when something visible changes. The strip
// toggle comes first because it may resize the window, and the fullscreen visualisation second
// because it replaces the normal layout; the full pass runs only if neither took over.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::resized()
{
    // True means the editor was given a new size, whose own call of this method has done the
    // layout.
    if (applyKeysStripToggle())
        return;
    if (layoutFullscreenVisualisation())
        return;

    // A resize made by the pass itself comes back here; the outer pass finishes the work.
    if (layoutInProgress)
        return;

    // Puts the old value back on leaving the scope, so the flag cannot stay set after the pass.
    const juce::ScopedValueSetter<bool> inProgress (layoutInProgress, true);
    runMainLayoutPass();
}

// Notices that the keys strip was shown or hidden since the last pass and grows or shrinks the
// standalone window by the strip's scaled height, so the pages keep their size. Returns true only
// if it resized the editor. Before the first sizing there is no settled height to add to, so it
// does nothing.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::applyKeysStripToggle()
{
    if (visualisationFullscreen || ! sizedOnce || ! isStandalone (processor) || performanceKeys == nullptr)
        return false;

    const auto visible = performanceKeys->isVisible();
    // Without a height yet, the remembered state is left alone, so the change is still noticed by
    // a later pass.
    if (visible == lastKeysStripVisible || this->getHeight() <= 0)
        return false;

    const auto delta = juce::roundToInt (uiScale * static_cast<float> (EditorFrame::keysStripHeight));
    // Recorded before the resize below: the nested resized() then sees no change and goes on to
    // the layout instead of adding the strip again.
    lastKeysStripVisible = visible;

    // A full-screen or kiosk window keeps its size: the strip takes its height from the pages.
    if (auto* window = this->template findParentComponentOfClass<juce::DocumentWindow>())
        if (window->isFullScreen() || window->isKioskMode())
            return false;

    // With a delta of 100, a 1000 by 600 window becomes 1000 by 700 when the strip appears, and
    // its aspect ratio goes from about 1.67 to 1.43, as long as the minimum height is lower. The
    // constrainer needs the new ratio too, or the next drag of the window would use the old one.
    auto width = this->getWidth();
    auto newHeight = juce::jmax (EditorFrame::minimumHeightAfterKeysToggle, this->getHeight() + (visible ? delta : -delta));
    aspectRatio = static_cast<double> (width) / static_cast<double> (newHeight);
    if (auto* editorConstrainer = this->getConstrainer())
        editorConstrainer->setFixedAspectRatio (juce::jmax (0.0, aspectRatio));

    // A window that cannot grow by the strip on its display keeps the new shape, smaller.
    if (const auto largest = getLargestSizeOnDisplay (*this); largest && (newHeight > largest->y || width > largest->x))
    {
        // The fitted size replaces both width and height. The minimum height is applied again
        // because the fitting may have gone below it.
        const auto fitted = fitAspectInside (*largest, aspectRatio);
        width = fitted.x;
        newHeight = juce::jmax (EditorFrame::minimumHeightAfterKeysToggle, fitted.y);
    }

    // Runs the pass again at the new size.
    this->setSize (width, newHeight);
    return true;
}

// One complete layout, in an order that matters: the page is laid out first to learn its natural
// height, the scale is derived from that height, and only then are the frame, the overlays and the
// scaled layer placed.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::runMainLayoutPass()
{
    hideEditorPresetNameLabel();

    // The content is resized further down, and a viewport pulls its scroll position back when its
    // content gets shorter. layoutFrame() restores this position once the sizes are final.
    rememberedViewPosition = pageViewport.getViewPosition();
    // paint() draws the card panels from these lists, so those of the previous pass or page must
    // not remain.
    pageCards.clear();
    greyCards.clear();
    secondPageCards.clear();

    layoutHeaderArea();
    if (makerCaption != nullptr)
        makerCaption->setVisible (false);
    if (productCaption != nullptr)
        productCaption->setVisible (false);

    showPageComponents();
    layoutGlideCells();
    adoptEffectGroups();

    const auto page = currentPage;
    const auto fromTop = page == EditorPage::main || page == EditorPage::instrument || page == EditorPage::modulation
                         || page == EditorPage::arp || page == EditorPage::sequencer;
    const auto top = fromTop ? 0 : 14;

    // After the fullscreen keyboard is left, it still belongs to the window or editor that
    // placeMainLayer() gave it to. It is taken back before the page is laid out; adding it also
    // shows it, so its real visibility is set after the layout.
    const auto keyboardShown = page == EditorPage::keyboard || keyboardFullscreen;
    if (virtualKeyboard != nullptr && ! keyboardFullscreen && virtualKeyboard->getParentComponent() != &contentComponent)
        contentComponent.addAndMakeVisible (*virtualKeyboard);

    const auto bottom = layoutCurrentPage (top);

    if (virtualKeyboard != nullptr)
        virtualKeyboard->setVisible (keyboardShown);
    if (arpPanel != nullptr)
        arpPanel->setVisible (page == EditorPage::arp);
    if (sequencerPanel != nullptr)
        sequencerPanel->setVisible (page == EditorPage::sequencer);
    if (tempoSourceLabel != nullptr && page != EditorPage::main)
        tempoSourceLabel->setVisible (false);

    // The pages shown in the page viewport are sized at the minimum first, so the scale is
    // fitted to the natural height rather than to a long page.
    const auto contentHeight = juce::jmax (0, bottom - 13);
    // A page without a layout of its own returns its top, 14, which gives a content height of 1
    // here, so the minimum decides.
    const auto fullHeight = juce::jmax (contentHeight, EditorFrame::contentMinimum);
    const auto provisional = page != EditorPage::browse && page != EditorPage::settings;
    contentComponent.setSize (EditorFrame::contentWidth, provisional ? EditorFrame::contentMinimum : fullHeight);

    // The first pass sets the editor's size inside updateScale(), so the aspect ratio can be taken
    // only after it, and layoutFrame() reads the size and scale settled here.
    updateScale();
    lockAspectRatio();

    if (provisional)
        contentComponent.setSize (EditorFrame::contentWidth, fullHeight);

    layoutFrame();
    updatePageVisibility();
    placeToast();
    layoutBrowsePageInside();
    layoutNoticesPageInside();
    layoutSettingsPageInside();

    placeMainLayer();
}

// Leaves only the current page's listed components visible. A page with a new component list has
// to be added both to this loop and to getPageComponents(); the loop dereferences the result
// without a check, so each page named in it must have a list.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showPageComponents()
{
    // Hidden first, so a component listed for the current page ends up shown.
    for (auto page : { EditorPage::main, EditorPage::instrument, EditorPage::modulation, EditorPage::effects,
                       EditorPage::keyboard, EditorPage::sample, EditorPage::kit, EditorPage::layer2 })
        if (page != currentPage)
            for (auto* component : *getPageComponents (page))
                component->setVisible (false);

    // Null for pages such as browse, arp and sequencer, which are shown by other steps of the
    // pass.
    if (auto* list = getPageComponents (currentPage))
        for (auto* component : *list)
            component->setVisible (true);
}

// Returns the editor's own list, not a copy, or null for a page that has none.
template <typename Processor, typename EditorTraits>
std::vector<juce::Component*>* CommonPagedSynthEditor<Processor, EditorTraits>::getPageComponents (int page) noexcept
{
    switch (page)
    {
        case EditorPage::main: return &mainPageComponents;
        case EditorPage::instrument: return &instrumentPageComponents;
        case EditorPage::modulation: return &modulationPageComponents;
        case EditorPage::effects: return &effectsPageComponents;
        case EditorPage::keyboard: return &keyboardPageComponents;
        case EditorPage::sample: return &samplePageComponents;
        case EditorPage::kit: return &kitPageComponents;
        case EditorPage::layer2: return &layer2PageComponents;
        default: return nullptr;
    }
}

// Passes on the bottom edge the page's layout reports, from which the content height is computed.
// Pages not listed here return the top unchanged, as if they were empty.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutCurrentPage (int top)
{
    switch (currentPage)
    {
        case EditorPage::main: return layoutMainPage (top);
        case EditorPage::instrument: return layoutInstrumentPage (top);
        case EditorPage::modulation: return layoutModulationPage (top);
        case EditorPage::effects: return layoutEffectsPage (top);
        case EditorPage::keyboard: return layoutKeyboardPage (top);
        case EditorPage::arp: return layoutArpPage (top);
        case EditorPage::sequencer: return layoutSequencerPage (top);
        default: return top;
    }
}

// False in the plug-in whatever the strip's own state, so height is set aside for it only in the
// standalone program.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::isKeysStripVisible() const noexcept
{
    return isStandalone (processor) && performanceKeys != nullptr && performanceKeys->isVisible();
}

// Derives the scale from the window, except on the first pass, where the window gets its size from
// the content and the display instead. The standalone program fits both width and height; the
// plug-in follows its width alone.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::updateScale()
{
    const auto standalone = isStandalone (processor);
    const auto width = this->getWidth();
    const auto height = this->getHeight();
    const auto natural = juce::jmax (contentComponent.getHeight(), EditorFrame::contentFloor)
                         + (standalone ? EditorFrame::standaloneContentAllowance : EditorFrame::pluginContentAllowance);

    if (standalone && sizedOnce && width > 0 && height > 0)
    {
        const auto fittedHeight = natural + (isKeysStripVisible() ? EditorFrame::keysStripHeight : 0);
        const auto heightScale = juce::jlimit (EditorFrame::minimumHeightScale, EditorFrame::maximumHeightScale,
                                               static_cast<float> (height) / static_cast<float> (juce::jmax (fittedHeight, 1)));
        // The smaller scale wins, so the content fits in both directions, and spare width is split
        // between the sides. Suppose a content width of 1000 in a window 1200 wide with a height
        // scale of 1.1: the scale is 1.1, the content takes 1100 pixels and the inset is 50.
        uiScale = juce::jmin (static_cast<float> (width) / static_cast<float> (EditorFrame::contentWidth), heightScale);
        horizontalInset = juce::jmax (0, (width - juce::roundToInt (static_cast<float> (EditorFrame::contentWidth) * uiScale)) / 2);
    }
    else if (! standalone && sizedOnce && width > 0)
    {
        uiScale = static_cast<float> (width) / static_cast<float> (EditorFrame::contentWidth);
        horizontalInset = 0;
    }
    else if (! sizedOnce)
    {
        sizedOnce = true;
        // Taken before the resize, whose nested pass would otherwise count a visible strip twice.
        lastKeysStripVisible = isKeysStripVisible();
        fitToDisplay (contentComponent, 0, lastKeysStripVisible ? EditorFrame::keysStripHeight : 0, standalone, uiScale);
    }
    // A zero size after the first sizing leaves the scale as it was.
}

// Takes the ratio once, from the first real size, and gives it to the constrainer installed at
// that moment. Later passes leave it alone; only a strip toggle changes it.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::lockAspectRatio()
{
    if (aspectLocked || this->getWidth() <= 0 || this->getHeight() <= 0)
        return;

    aspectRatio = static_cast<double> (this->getWidth()) / static_cast<double> (this->getHeight());
    if (auto* editorConstrainer = this->getConstrainer())
        editorConstrainer->setFixedAspectRatio (juce::jmax (0.0, aspectRatio));
    aspectLocked = true;
}

// Chooses the first window size. Heights are counted in unscaled units until the final setSize(),
// and only the height is fitted to the display.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::fitToDisplay (juce::Component& content, int /*fitMode*/,
                                                                    int extraHeight, bool standalone, float scale)
{
    const auto bar = EditorFrame::barHeight (standalone);
    scale = juce::jmax (scale, EditorFrame::minimumFirstScale);
    const auto userHeight = getMainDisplayUserArea().getHeight();

    auto height = juce::jmax (content.getHeight(), EditorFrame::contentFloor) + bar - 8 + extraHeight;
    // The display's height is in pixels, so it is divided by the scale: 800 pixels left after the
    // margin at a scale of 1.25 allow 640 units. The lower bound comes last and wins even on a
    // very small display, keeping 100 units below the bar.
    height = juce::jmin (height, juce::roundToInt (static_cast<float> (userHeight - EditorFrame::displayMargin) / scale));
    height = juce::jmax (height, bar + 100);

    this->setSize (juce::roundToInt (static_cast<float> (EditorFrame::contentWidth) * scale),
                   juce::roundToInt (static_cast<float> (height) * scale));
}

// The plug-in's editor is not resizable. The standalone window may be dragged between fixed limits
// and no larger than its display allows.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::configureResizing (bool standalone)
{
    if (! standalone)
    {
        this->setResizable (false, false);
        return;
    }

    boundsConstrainer.setSizeLimits (EditorFrame::standaloneMinimumWidth, EditorFrame::standaloneMinimumHeight,
                                     EditorFrame::standaloneMaximumWidth, EditorFrame::standaloneMaximumHeight);
    // A function rather than a stored size, so the answer follows the window when it moves to
    // another display.
    boundsConstrainer.largestSize = [this] { return getLargestSizeOnDisplay (*this); };
    this->setConstrainer (&boundsConstrainer);
    this->setResizable (true, true);
    // Brings the size the editor already has within the new limits, which otherwise would matter
    // only at the next resize.
    this->setBoundsConstrained (this->getBounds());
}

// The offset of the page's top from the bottom of the bar; negative values pull the page upwards.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::pageTopAdjust() const
{
    const auto value = [page = currentPage]
    {
        switch (page)
        {
            case EditorPage::browse: return -11;
            case EditorPage::main:
            case EditorPage::instrument:
            case EditorPage::modulation: return -16;
            case EditorPage::effects: return -9;
            case EditorPage::keyboard: return -29;
            case EditorPage::arp:
            case EditorPage::sequencer: return -15;
            default: return 0;
        }
    }();

    if (isStandalone (processor))
        return value;

    // In the plug-in no page reaches up under the tab rows.
    const auto lowest = getLowestTabBottom (true).value_or (EditorFrame::tabRowsBottom);
    // With the lowest tab ending at 70 the limit is -5: the main page's -16 becomes -5, while a
    // page at 0 stays there.
    return juce::jmax (value, lowest - 75);
}

// Finds the largest bottom edge among the visible tabs, and the settings button if asked for.
// Empty when none of them is visible, so that each caller picks its own fallback instead of
// mistaking 0 for a position.
template <typename Processor, typename EditorTraits>
std::optional<int> CommonPagedSynthEditor<Processor, EditorTraits>::getLowestTabBottom (bool withSettingsButton) const
{
    std::optional<int> lowest;
    auto consider = [&lowest] (const juce::Component* component)
    {
        if (component != nullptr && component->isVisible())
            lowest = juce::jmax (lowest.value_or (component->getBottom()), component->getBottom());
    };

    for (auto* tab : getPageTabs())
        consider (tab);
    if (withSettingsButton)
        consider (getHeaderSettingsButton());
    return lowest;
}

// The editor's area in unscaled units, without the side insets and the keys strip. A window of
// 1500 by 1000 at a scale of 1.25, with neither, gives 1200 by 800. The lower bound on the scale
// prevents a division by zero.
template <typename Processor, typename EditorTraits>
juce::Rectangle<int> CommonPagedSynthEditor<Processor, EditorTraits>::getLayoutArea() const
{
    const auto scale = juce::jmax (uiScale, 0.01f);
    const auto strip = isKeysStripVisible() ? juce::roundToInt (static_cast<float> (EditorFrame::keysStripHeight) * uiScale) : 0;
    return { juce::roundToInt (static_cast<float> (this->getWidth() - 2 * horizontalInset) / scale),
             juce::roundToInt (static_cast<float> (this->getHeight() - strip) / scale) };
}

// Places the page viewport, the browse and settings pages and the overlays inside the layout area,
// all in unscaled units. Needs the scale and the content height of this pass.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutFrame()
{
    const auto standalone = isStandalone (processor);
    const auto area = getLayoutArea();
    const auto width = area.getWidth();
    const auto height = area.getHeight();
    const auto bar = EditorFrame::barHeight (standalone);
    const auto adjust = pageTopAdjust();

    const auto pageTop = bar + adjust;
    const auto pageHeight = height - pageTop;

    // Content only slightly taller than the viewport is cut to its height, so the page does not
    // scroll by a few units.
    const auto excess = contentComponent.getHeight() - pageHeight;
    if (excess > 0 && excess <= EditorFrame::contentShrinkTolerance)
        contentComponent.setSize (contentComponent.getWidth(), pageHeight);

    pageViewport.setBounds (0, pageTop, width, juce::jmax (0, pageHeight));
    secondPageViewport.setBounds ({});
    secondPageViewport.setVisible (false);
    // Set after both the content and the viewport have their sizes; earlier, the position could be
    // cut to a shorter scroll range.
    pageViewport.setViewPosition (rememberedViewPosition);

    const auto headerBottom = getHeaderBottom();
    const auto browseTop = adjust + juce::jmax (bar, headerBottom);
    browsePage.setBounds (0, browseTop, width, juce::jmax (0, height - browseTop));

    const auto lowestTab = getLowestTabBottom (false);
    if (standalone)
    {
        // With the settings page open the adjustment is 0 here, so a lowest tab ending at 70 puts
        // its top at 82.
        const auto settingsTop = lowestTab ? *lowestTab + 12 + adjust : juce::jmax (pageTop - 26, headerBottom + adjust);
        settingsViewport.setBounds (0, settingsTop, width, juce::jmax (0, height - settingsTop));
        settingsContent.setSize (juce::jmax (1, settingsViewport.getWidth()), juce::jmax (1, settingsViewport.getHeight()));
    }
    else
    {
        settingsViewport.setBounds (0, pageTop, width, juce::jmax (0, pageHeight));
        settingsContent.setSize (juce::jmax (1, width), juce::jmax (1, pageHeight));
    }

    // The shortcut list, the tutorial and the notices page cover the same area.
    const auto overlayTop = juce::jmax (bar, lowestTab.value_or (EditorFrame::tabRowsBottom) + 6);
    const juce::Rectangle<int> overlayArea (0, overlayTop, width, juce::jmax (0, height - overlayTop));
    shortcutPanel.setBounds (overlayArea);
    noticesPage.setBounds (overlayArea);
    if (helpTutorial != nullptr)
        helpTutorial->setBounds (overlayArea);
}

// An overlay hides whichever page is open but leaves currentPage alone, so closing it brings the
// same page back.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::updatePageVisibility()
{
    const auto overlay = shortcutListVisible || noticesShown || helpVisible;
    // Relies on the pages of this viewport being numbered without a gap from main to layer2; a
    // page numbered between them would show it too.
    pageViewport.setVisible (! overlay && currentPage >= EditorPage::main && currentPage <= EditorPage::layer2);
    browsePage.setVisible (! overlay && currentPage == EditorPage::browse);
    settingsViewport.setVisible (! overlay && currentPage == EditorPage::settings);

    shortcutPanel.setVisible (shortcutListVisible);
    noticesPage.setVisible (noticesShown);
    if (helpTutorial != nullptr)
        helpTutorial->setVisible (helpVisible);

    refreshTabSelection();
}

// Places and scales the layer, then settles what lies above what. Runs last, when the frame's
// sizes are known.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::placeMainLayer()
{
    const auto area = getLayoutArea();
    const auto scale = juce::jmax (uiScale, 0.01f);
    // The transform scales the position as well, so the inset is divided by the scale first: 50
    // pixels at 1.25 become x = 40, which is drawn at 50 again.
    mainLayer.setBounds (juce::roundToInt (static_cast<float> (horizontalInset) / scale), 0, area.getWidth(), area.getHeight());
    mainLayer.setTransform (juce::AffineTransform::scale (uiScale));
    // An open save-as form keeps covering the whole layer.
    for (auto& dialog : openDialogs)
        if (auto* form = dynamic_cast<PresetSaveAsOverlay*> (dialog.getComponent());
            form != nullptr && form->getParentComponent() == &mainLayer)
            form->setBounds (mainLayer.getLocalBounds());

    if (keyboardFullscreen && virtualKeyboard != nullptr)
    {
        // The keyboard leaves the scaled layer to cover the whole window, or in the plug-in the
        // whole editor, in plain pixels. runMainLayoutPass() returns it to the content later.
        auto& outermost = isStandalone (processor) ? *this->getTopLevelComponent() : static_cast<juce::Component&> (*this);
        outermost.addAndMakeVisible (*virtualKeyboard);
        virtualKeyboard->setBounds (outermost.getLocalBounds());
        virtualKeyboard->toFront (false);
    }

    // Pages that reach up under the tab rows must not cover them; the open forms and alerts
    // stay above the tabs.
    for (auto* tab : getPageTabs())
        if (tab != nullptr)
            tab->toFront (false);
    // Each call puts its component above those raised before it, so the order tabs, dialogs, toast
    // is the stacking order. The false keeps the keyboard focus where it is. Dialogs already gone
    // yield null and are skipped.
    for (auto& dialog : openDialogs)
        if (auto* component = dialog.getComponent(); component != nullptr && component->getParentComponent() == &mainLayer)
            component->toFront (false);
    // The toast takes every click: nothing may cover it.
    if (activeToast != nullptr)
        activeToast->toFront (false);

    placeVisualisationControls();
    scaleTooltips();
}

// The template's members are defined in this source file, so other files can link to them only
// through these explicit instantiations. A method added above needs its line here.
template void SubtractivePagedEditor::resized();
template bool SubtractivePagedEditor::applyKeysStripToggle();
template void SubtractivePagedEditor::runMainLayoutPass();
template void SubtractivePagedEditor::showPageComponents();
template std::vector<juce::Component*>* SubtractivePagedEditor::getPageComponents (int) noexcept;
template int SubtractivePagedEditor::layoutCurrentPage (int);
template bool SubtractivePagedEditor::isKeysStripVisible() const noexcept;
template void SubtractivePagedEditor::updateScale();
template void SubtractivePagedEditor::lockAspectRatio();
template void SubtractivePagedEditor::fitToDisplay (juce::Component&, int, int, bool, float);
template void SubtractivePagedEditor::configureResizing (bool);
template int SubtractivePagedEditor::pageTopAdjust() const;
template std::optional<int> SubtractivePagedEditor::getLowestTabBottom (bool) const;
template juce::Rectangle<int> SubtractivePagedEditor::getLayoutArea() const;
template void SubtractivePagedEditor::layoutFrame();
template void SubtractivePagedEditor::updatePageVisibility();
template void SubtractivePagedEditor::placeMainLayer();

} // namespace zarvo
