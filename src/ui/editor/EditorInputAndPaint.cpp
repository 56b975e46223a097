// The editor's keyboard shortcuts, painting, mouse and visibility handling.

#include "ui/SubtractiveEditor.h"
#include "ui/editor/LiveExportShortcut.h"
#include "ui/look/DrawingIdioms.h"

#include <utility>

namespace zarvo
{
namespace
{
const juce::Colour fullscreenBackground { 0xff080604 };
constexpr float backgroundTint = 0.11f;
constexpr float backgroundFade = 0.89285713f;
constexpr juce::juce_wchar sectionSign = 167;

// Each channel scaled and truncated; alpha kept.
juce::Colour scaledChannels (juce::Colour colour, float factor)
{
    auto scale = [factor] (juce::uint8 channel) { return static_cast<juce::uint8> (static_cast<float> (channel) * factor); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}
} // namespace

// A press anywhere dismisses the toast shown, on the next turn of the message loop, so the
// press still reaches its widget first; a newer toast by then is left alone.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::mouseDown (const juce::MouseEvent&)
{
    if (activeToast == nullptr)
        return;

    juce::MessageManager::callAsync (
        [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this),
         toast = juce::Component::SafePointer<juce::Component> (activeToast.get())]
        {
            auto* editor = safeEditor.getComponent();
            if (editor != nullptr && toast != nullptr && editor->activeToast.get() == toast.getComponent())
                const auto dismissed = std::move (editor->activeToast);
        });
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::visibilityChanged()
{
    updateScopeCapture();
    refreshTimer.wake();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::paint (juce::Graphics& g)
{
    if (visualisationFullscreen)
    {
        g.fillAll (fullscreenBackground);
        return;
    }

    const auto window = getSynthPalette().windowBackground;
    const auto top = window.interpolatedWith (accent.accentDark, backgroundTint);
    const auto bottom = scaledChannels (window, backgroundFade);
    const auto fillGradient = [this, top, bottom] (juce::Graphics& target)
    {
        const auto bounds = this->getLocalBounds().toFloat();
        target.setGradientFill (juce::ColourGradient (top, bounds.getTopLeft(), bottom, bounds.getBottomRight(), false));
        target.fillAll();
    };

    // A gradient over the whole window cost half of a full paint, and a preset step or a star
    // repaints the whole editor: it is drawn once at this size and in these colours, then
    // copied. Only where a unit is a pixel; a scaled context draws it as before, unblurred.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        fillGradient (g);
    }
    else
    {
        if (backgroundImage.getBounds() != this->getLocalBounds() || backgroundTop != top || backgroundBottom != bottom)
        {
            backgroundImage = {};
            if (! this->getLocalBounds().isEmpty())
            {
                backgroundImage = juce::Image (top.isOpaque() && bottom.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                                               this->getWidth(), this->getHeight(), true);
                juce::Graphics image (backgroundImage);
                fillGradient (image);
            }
            backgroundTop = top;
            backgroundBottom = bottom;
        }

        if (backgroundImage.isValid())
            g.drawImageAt (backgroundImage, 0, 0);
    }

    const auto drawCards = [&] (juce::Viewport& viewport, const std::vector<juce::Rectangle<int>>& cards,
                                juce::Colour colour, bool withGroups)
    {
        if (! viewport.isVisible())
            return;

        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (mainLayer.getTransform());
        g.setOrigin (mainLayer.getPosition());
        g.reduceClipRegion (viewport.getBounds());
        const auto offset = viewport.getPosition() - viewport.getViewPosition();

        if (withGroups)
            for (const auto& group : effectGroups)
                if (group != nullptr && group->card != nullptr && group->card->isVisible()
                    && group->card->getParentComponent() == viewport.getViewedComponent()
                    && ! group->bounds.isEmpty())
                    group->paintOutline (g, offset, accent);

        drawCardPanels (g, cards, offset, colour);
    };

    drawCards (pageViewport, pageCards, getSynthPalette()[2], true);
    drawCards (pageViewport, greyCards, getGreyPalette()[3], false);
    drawCards (secondPageViewport, secondPageCards, getSynthPalette()[2], true);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::paintOverChildren (juce::Graphics&)
{
    // A window shown again (restored, or shown again by the host) is painted before anything
    // else happens in it: the polling timer, paused while it was hidden, resumes here.
    refreshTimer.wake();
}

// The first rule that matches consumes the key; without the live export (in a host) "*",
// Ctrl+R and Space travel on like any other key. A key an open dialog leaves unused comes here
// on its way out of the dialog, and travels on unused: no shortcut acts and no note sounds
// behind the dialog (Tab still moves the focus within it).
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::keyPressed (const juce::KeyPress& key)
{
    // Whether the window delivered this press as a key going down (it tells of that first).
    const auto typed = std::exchange (keyDownSeen, false);
    if (hasOpenDialog())
        return false;

    const auto code = key.getKeyCode();
    const auto character = key.getTextCharacter();

    // A key held down repeats its press (the window system's auto-repeat) without a release in
    // between: a shortcut that switches something acts on the first press only, or a held Ctrl+R
    // would start and stop the take again and again. Any key going up ends the hold. A press
    // handed over by other means than the window's keys counts as a press of its own.
    if (isSwitchingShortcut (key))
    {
        if (typed && heldShortcut.isValid() && heldShortcut == key)
            return true;
        heldShortcut = typed ? key : juce::KeyPress();
    }

    if (code == juce::KeyPress::escapeKey && visualisationFullscreen)
    {
        leaveFullscreenVisualisation();
        return true;
    }
    if (character == sectionSign)
    {
        toggleShortcutList();
        return true;
    }
    if (liveExportButton != nullptr && isLiveExportShortcut (key))
    {
        liveExportButton->triggerClick();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        pendingPresetStep = code == juce::KeyPress::leftKey ? -1 : 1;
        return true;
    }
    if (code == 'R' && key.getModifiers().isCtrlDown() && key.getModifiers().isShiftDown())
    {
        // A delete that asks nothing (only says why it is unavailable) leaves the keys where they
        // were: no Return after it may reach a button that took them meanwhile.
        const juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
        confirmDeletePreset();
        keepFocusUnlessAsked (focused);
        juce::MessageManager::callAsync ([safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this), focused]
                                         {
                                             if (auto* editor = safeEditor.getComponent())
                                                 editor->keepFocusUnlessAsked (focused);
                                         });
        return true;
    }
    if (code == juce::KeyPress::spaceKey && liveExport != nullptr && liveExport->isTakeRunning())
    {
        liveExportButton->triggerClick();
        return true;
    }
    if (virtualKeyboard != nullptr && ! virtualKeyboard->isVisible())
        return virtualKeyboard->handlePlayingKey (key);
    return false;
}

// Gives the keys back to the component that held them, unless a dialog opened meanwhile (it
// holds them on purpose) or that component is gone from the screen.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::keepFocusUnlessAsked (const juce::Component::SafePointer<juce::Component>& focused)
{
    auto* previous = focused.getComponent();
    if (previous == nullptr || hasOpenDialog() || ! previous->isShowing()
        || juce::Component::getCurrentlyFocusedComponent() == previous)
        return;
    previous->grabKeyboardFocus();
}

// The shortcuts that switch something on or off, or open a question: "§", the live export's
// "*" and Ctrl+R, Ctrl+Shift+R, and Space while it stops a take (its repeats after the stop
// included). The preset steps repeat on purpose.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::isSwitchingShortcut (const juce::KeyPress& key) const
{
    const auto code = key.getKeyCode();
    const auto modifiers = key.getModifiers();
    return key.getTextCharacter() == sectionSign || (liveExportButton != nullptr && isLiveExportShortcut (key))
           || (code == 'R' && modifiers.isCtrlDown() && modifiers.isShiftDown())
           || (code == juce::KeyPress::spaceKey && liveExport != nullptr
               && (liveExport->isTakeRunning() || (heldShortcut.isValid() && heldShortcut == key)));
}

template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown)
        keyDownSeen = true;
    else
        heldShortcut = {};
    return ! hasOpenDialog() && virtualKeyboard != nullptr && ! virtualKeyboard->isVisible()
           && virtualKeyboard->handlePlayingKeyState (isKeyDown);
}

// A key released while the keys were elsewhere (a question the shortcut opened) never says so
// here: a press after the focus came back is a new one.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::focusLost (juce::Component::FocusChangeType)
{
    heldShortcut = {};
}

// The alerts, the menus and the effect picker are modal; the save-as form is not, but it is
// among the dialogs the editor remembers.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::hasOpenDialog() const
{
    return isBehindOpenDialog (*this) || this->isCurrentlyBlockedByAnotherModalComponent();
}

template <typename Processor, typename EditorTraits>
std::unique_ptr<juce::ComponentTraverser> CommonPagedSynthEditor<Processor, EditorTraits>::createKeyboardFocusTraverser()
{
    if (keyboardFocusKeeper != nullptr)
        return keyboardFocusKeeper->createTraverser();
    return Base::createKeyboardFocusTraverser();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::toggleShortcutList()
{
    shortcutListVisible = ! shortcutListVisible;
    if (shortcutsButton != nullptr)
    {
        shortcutsButton->on = shortcutListVisible;
        shortcutsButton->repaint();
    }
    resized();
    this->repaint();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::leaveFullscreenVisualisation()
{
    if (oscilloscope != nullptr)
    {
        setVisualisationFullscreen (false);
        return;
    }
    // Without the visualisation the flag alone can be set; nothing else to restore.
    visualisationFullscreen = false;
    resized();
    this->repaint();
}

template void SubtractivePagedEditor::mouseDown (const juce::MouseEvent&);
template void SubtractivePagedEditor::visibilityChanged();
template void SubtractivePagedEditor::paint (juce::Graphics&);
template void SubtractivePagedEditor::paintOverChildren (juce::Graphics&);
template bool SubtractivePagedEditor::keyPressed (const juce::KeyPress&);
template void SubtractivePagedEditor::keepFocusUnlessAsked (const juce::Component::SafePointer<juce::Component>&);
template bool SubtractivePagedEditor::isSwitchingShortcut (const juce::KeyPress&) const;
template bool SubtractivePagedEditor::keyStateChanged (bool);
template void SubtractivePagedEditor::focusLost (juce::Component::FocusChangeType);
template bool SubtractivePagedEditor::hasOpenDialog() const;
template std::unique_ptr<juce::ComponentTraverser> SubtractivePagedEditor::createKeyboardFocusTraverser();
template void SubtractivePagedEditor::toggleShortcutList();
template void SubtractivePagedEditor::leaveFullscreenVisualisation();

} // namespace zarvo
