#include "standalone/NativeStandaloneFilterWindow.h"

#include "standalone/WindowPlacement.h"
#include "ui/native/NativeWindow.h"

namespace juce
{

// Looks at the restored frame until it has been judged wholly on screen as the window system
// has it, however long the window system takes to show and frame the window: a deadline would
// judge a busy machine's window before its frame exists. It looks often while the window
// shows for the first time and seldom once that takes long, and only while the window shows.
class NativeStandaloneFilterWindow::RestoredFrameCheck : private Timer
{
public:
    explicit RestoredFrameCheck (NativeStandaloneFilterWindow& windowToCheck) : window (windowToCheck)
    {
        startTimer (intervalMs);
    }

    ~RestoredFrameCheck() override { stopTimer(); }

private:
    static constexpr int intervalMs = 20;
    static constexpr int slowIntervalMs = 250;
    static constexpr int quickTicks = 500;

    void timerCallback() override
    {
        if (! window.isShowing())
            return;

        if (window.bringRestoredFrameOnScreen())
            stopTimer();
        else if (++ticks == quickTicks)
            startTimer (slowIntervalMs);
    }

    NativeStandaloneFilterWindow& window;
    int ticks = 0;
};

NativeStandaloneFilterWindow::NativeStandaloneFilterWindow (const String& title, Colour backgroundColour,
                                                            PropertySet* settings)
    : StandaloneFilterWindow (title, backgroundColour, settings, false, String(), nullptr, {}, true)
{
    // Each of these style changes rebuilds the native window, and JUCE's Linux windows show
    // themselves when rebuilt on the desktop: the window would appear, half built, before
    // start-up shows it (or after the user cancelled start-up). It leaves the desktop while its
    // style changes and comes back once, still hidden.
    removeFromDesktop();
    setUsingNativeTitleBar (true);
    // The buttons go on the left only where JUCE draws the title bar itself.
    setTitleBarButtonsRequired (DocumentWindow::allButtons, true);
    setResizable (true, false);
    addToDesktop();
    placeFrameAtRestoredPosition();
    getDeviceManager().addChangeListener (this);
    hideOptionsButton();
}

NativeStandaloneFilterWindow::~NativeStandaloneFilterWindow()
{
    restoredFrameCheck.reset();

    if (isKioskComponent())
        Desktop::getInstance().setKioskModeComponent (nullptr);

    getDeviceManager().removeChangeListener (this);
    keepFramePositionForRestore();
}

namespace
{
// The window manager's frame around the window, none while it is not known (yet).
BorderSize<int> knownFrameOf (const ComponentPeer* peer)
{
    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : ComponentPeer::OptionalBorderSize();
    return frame ? *frame : BorderSize<int>();
}
} // namespace

// JUCE hears of the frame's size and of the window's place inside the frame in separate events:
// a window manager may tell the size before it has framed the window, and JUCE may take the
// size in before the move that framing made. JUCE's position is then still the one the window
// asked for, which the window manager gave the frame: taken for the window's own, it put the
// frame a title bar higher than it was. The window system's own answer counts where there is
// one.
Point<int> NativeStandaloneFilterWindow::getFramePosition() const
{
    auto* peer = getPeer();
    const auto frame = knownFrameOf (peer);
    const auto mapped = peer != nullptr ? zarvo::getMappedWindowPosition (*peer) : std::nullopt;
    return mapped.value_or (getScreenPosition()) - Point<int> (frame.getLeft(), frame.getTop());
}

// The saved position ("windowX", "windowY") is the frame's (see keepFramePositionForRestore).
// JUCE's window restores it as its own and keeps the window inside the screen by the size it
// had before the editor gave it its own, without the frame: a frame closed near the screen's
// edge came back partly off it, its title bar's buttons out of reach. The whole frame is placed
// inside the display's work area here, at the nearest position to the one saved, which stays
// exact where the frame fits there; a window larger than the work area shrinks to it before it
// shows. Where the frame is known before the window shows, the window moves inside it; under X11
// it is not known yet, and the window manager puts the frame of a window that shows at the
// position the window asked for: the frame counts as none until the window manager tells its
// size, and is looked at again then. A window without a saved position (JUCE centres it) is
// placed so too: on a display smaller than the window it stood partly off the screen.
void NativeStandaloneFilterWindow::placeFrameAtRestoredPosition()
{
    auto* settings = pluginHolder != nullptr ? pluginHolder->settings.get() : nullptr;
    auto* peer = getPeer();
    if (peer == nullptr)
        return;

    const auto frame = knownFrameOf (peer);
    const Point<int> frameOffset (frame.getLeft(), frame.getTop());
    restoredFramePosition = settings != nullptr && settings->containsKey ("windowX") && settings->containsKey ("windowY")
                                ? Point<int> (settings->getIntValue ("windowX"), settings->getIntValue ("windowY"))
                                : getScreenPosition() - frameOffset;

    const auto frameAt = [&] { return frame.addedTo (getBounds().withPosition (restoredFramePosition + frameOffset)); };
    if (const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (frameAt()))
    {
        const auto area = display->userArea;
        if (frameAt().getWidth() > area.getWidth() || frameAt().getHeight() > area.getHeight())
            fitFrameSizeInside (frame, area, getScreenPosition());
        setTopLeftPosition (zarvo::framePositionInside (frameAt(), area) + frameOffset);
    }

    placedFramePositions.addIfNotAlreadyThere (getScreenPosition() - frameOffset);
    lastPlacedFramePosition = getScreenPosition() - frameOffset;
    // JUCE may have learnt of the frame while it moved the window.
    if (frame.isEmpty())
        placeBeforeFraming();
    restoredFrameCheck = std::make_unique<RestoredFrameCheck> (*this);
}

// JUCE paints its window for the first time after it tells the window system once more where
// the window stands, from its own idea of the window and of the frame around it, and again after
// a few seconds without painting. Between the moment the window manager tells the frame's size
// and the moment it frames the window, that idea is a title bar off unless the window was placed
// with the frame (placeBeforeFraming): the window still stands where its frame will go. Told
// then, it put the frame a title bar higher than it was placed. The first paint is done before
// the window shows, with the window placed as the frame known by then asks.
void NativeStandaloneFilterWindow::visibilityChanged()
{
    StandaloneFilterWindow::visibilityChanged();

    if (auto* peer = getPeer(); peer != nullptr && isVisible())
    {
        if (! zarvo::getMappedWindowPosition (*peer))
            placeBeforeFraming();
        peer->repaint (peer->getBounds().withZeroOrigin());
        peer->performAnyPendingRepaintsNow();
    }
}

// Told the frame's size before it is framed, the window still stands where its frame will go,
// and JUCE (whose idea is that the frame stands a frame's offset off the window) would ask for
// the frame one title bar higher at its next move. The frame's place is set again with its
// size, a window too large with it shrinks, and the window takes its place inside the frame
// now, before the window manager shows it.
void NativeStandaloneFilterWindow::placeBeforeFraming()
{
    auto* peer = getPeer();
    const auto knownFrame = peer != nullptr ? peer->getFrameSizeIfPresent() : ComponentPeer::OptionalBorderSize();
    if (! knownFrame)
        return;

    const Point<int> frameOffset (knownFrame->getLeft(), knownFrame->getTop());
    const auto frameAt = [&] { return knownFrame->addedTo (getBounds().withPosition (restoredFramePosition + frameOffset)); };
    if (const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (frameAt()))
    {
        const auto area = display->userArea;
        if (frameAt().getWidth() > area.getWidth() || frameAt().getHeight() > area.getHeight())
            fitFrameSizeInside (*knownFrame, area, zarvo::framePositionInside (frameAt(), area) + frameOffset);
        placeFrameAt (zarvo::framePositionInside (frameAt(), area), frameOffset);
    }
}

void NativeStandaloneFilterWindow::placeFrameAt (Point<int> framePosition, Point<int> frameOffset)
{
    placedFramePositions.addIfNotAlreadyThere (framePosition);
    lastPlacedFramePosition = framePosition;
    if (getScreenPosition() != framePosition + frameOffset)
        setTopLeftPosition (framePosition + frameOffset);
}

bool NativeStandaloneFilterWindow::bringRestoredFrameOnScreen()
{
    auto* peer = getPeer();
    if (peer == nullptr || isFullScreen() || isKioskComponent() || isMinimised())
        return true;

    const auto frameAt = [this] (BorderSize<int> frame, Point<int> framePosition)
    { return frame.addedTo (getBounds().withPosition (framePosition + Point<int> (frame.getLeft(), frame.getTop()))); };

    const auto knownFrame = peer->getFrameSizeIfPresent();
    const auto mapped = zarvo::getMappedWindowPosition (*peer);
    if (! mapped)
    {
        placeBeforeFraming();
        return false;
    }

    // Judged only once JUCE has taken in every event that placed the window: its position is the
    // framed window's (see getFramePosition), and it knows the frame's size where it was told.
    if (*mapped != getScreenPosition() || (! knownFrame && zarvo::hasFrameSizeBeenTold (*peer)))
        return false;

    const auto frame = knownFrame ? *knownFrame : BorderSize<int>();
    const Point<int> frameOffset (frame.getLeft(), frame.getTop());
    const auto frameBounds = frame.addedTo (getScreenBounds());
    const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (frameBounds);
    if (display == nullptr)
        return true;

    // A frame wholly on screen stays. So does one that stands elsewhere than where it was placed
    // or where JUCE's stale idea of it (a frame's offset off) put it: the window manager or the
    // user moved it meanwhile.
    const auto area = display->userArea;
    const auto at = frameBounds.getPosition();
    if (area.contains (frameBounds) || ! (placedFramePositions.contains (at) || placedFramePositions.contains (at + frameOffset)))
        return true;

    // A window manager that keeps the frame elsewhere is not fought for ever.
    if (++frameCorrections > correctionsAtMost)
        return true;

    if (frameBounds.getWidth() > area.getWidth() || frameBounds.getHeight() > area.getHeight())
        fitFrameSizeInside (frame, area, getScreenPosition());

    // The nearest place to the saved one where the whole frame fits: where JUCE's stale idea of
    // the window put the frame is no place to start from.
    placeFrameAt (zarvo::framePositionInside (frameAt (frame, restoredFramePosition), area), frameOffset);
    return false;
}

// A frame larger than the work area leaves part of its title bar, and the buttons on it, off
// the screen. The window shrinks along each axis where it is too large, keeping the editor's
// shape where the editor's smallest size allows it; where it does not, the editor takes the
// shape that fits, as it does when its keys strip cannot grow on the display. The smallest
// size of all may still be larger than the area.
void NativeStandaloneFilterWindow::fitFrameSizeInside (BorderSize<int> frame, Rectangle<int> area, Point<int> windowPosition)
{
    const auto room = frame.subtractedFrom (area);
    const auto target = getBounds().withPosition (windowPosition).withSize (jmin (getWidth(), room.getWidth()), jmin (getHeight(), room.getHeight()));
    setBoundsConstrained (target);

    auto* editor = pluginHolder != nullptr && pluginHolder->processor != nullptr ? pluginHolder->processor->getActiveEditor()
                                                                                    : nullptr;
    auto* editorConstrainer = editor != nullptr ? editor->getConstrainer() : nullptr;
    if (editorConstrainer == nullptr || editorConstrainer->getFixedAspectRatio() <= 0.0
        || (getWidth() <= room.getWidth() && getHeight() <= room.getHeight()))
        return;

    editorConstrainer->setFixedAspectRatio (0.0);
    setBoundsConstrained (target);
    if (editor->getWidth() > 0 && editor->getHeight() > 0)
        editorConstrainer->setFixedAspectRatio (static_cast<double> (editor->getWidth()) / static_cast<double> (editor->getHeight()));
}

// JUCE's window stores its own top-left when it closes, and restores that as the top-left of
// the whole window, frame included: under a window manager's frame the window came back lower
// and further right by the frame at every start. It stores the frame's top-left instead: the
// window leaves the screen and takes that position just before JUCE's destructor stores it.
void NativeStandaloneFilterWindow::keepFramePositionForRestore()
{
    if (! isOnDesktop())
        return;

    const auto framePosition = getFramePosition();
    removeFromDesktop();
    setTopLeftPosition (framePosition);
}

// X11 creates the window 1x1 at the screen's top-left, and the window manager passes on the
// bounds the window asks for before it shows it. On a busy machine it does so late, and JUCE,
// told of any change to the window meanwhile, takes the window system's bounds for the window's
// own: the window became 1x1 at the top-left again, the editor shrank to its smallest, and the
// window asked for that size there, where its frame then showed and which it kept. Until the
// window shows, that size is only such a late answer: the window keeps the bounds it had, and
// asks for them again, which the window system's next answers follow.
bool NativeStandaloneFilterWindow::undoesLateCreationSize()
{
    if (getWidth() > 1 || getHeight() > 1)
    {
        sizePastCreation = getLocalBounds();
        return false;
    }

    auto* peer = getPeer();
    if (peer == nullptr || sizePastCreation.isEmpty() || zarvo::getMappedWindowPosition (*peer))
        return false;

    // Where the frame was last placed, by the frame known now: a late answer may have moved
    // the window since.
    const auto frame = knownFrameOf (peer);
    setBounds (sizePastCreation + lastPlacedFramePosition + Point<int> (frame.getLeft(), frame.getTop()));
    return true;
}

bool NativeStandaloneFilterWindow::isKioskComponent() const
{
    return Desktop::getInstance().getKioskModeComponent() == this;
}

bool NativeStandaloneFilterWindow::keyPressed (const KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() != KeyPress::F11Key || modifiers.isShiftDown() || modifiers.isCtrlDown()
        || modifiers.isAltDown())
        return false;

    auto& desktop = Desktop::getInstance();
    const auto inKioskMode = isKioskComponent();

    if (! inKioskMode && isFullScreen())
        setFullScreen (false);

    desktop.setKioskModeComponent (inKioskMode ? nullptr : this);
    return true;
}

void NativeStandaloneFilterWindow::moved()
{
    StandaloneFilterWindow::moved();
    undoesLateCreationSize();
}

void NativeStandaloneFilterWindow::resized()
{
    if (undoesLateCreationSize())
        return;

    updateAspectRatioForScreenMode();
    {
        const ScopedValueSetter<bool> inLayout (layingOut, true);
        StandaloneFilterWindow::resized();
        centreContent();
    }
    hideOptionsButton();
}

void NativeStandaloneFilterWindow::childBoundsChanged (Component* child)
{
    if (layingOut && child != nullptr && child == getContentComponent() && keepsSizeAroundContent())
        return;

    StandaloneFilterWindow::childBoundsChanged (child);
}

bool NativeStandaloneFilterWindow::keepsSizeAroundContent()
{
    const auto* content = getContentComponent();
    if (content == nullptr)
        return false;

    const auto area = getContentComponentBorder().subtractedFrom (getLocalBounds());
    if (content->getWidth() > area.getWidth() || content->getHeight() > area.getHeight())
        return false;

    // A window larger than its display shrinks to the editor instead.
    const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    return display != nullptr && getWidth() <= display->userArea.getWidth() && getHeight() <= display->userArea.getHeight();
}

void NativeStandaloneFilterWindow::centreContent()
{
    auto* content = getContentComponent();
    if (content == nullptr || ! keepsSizeAroundContent())
        return;

    const auto area = getContentComponentBorder().subtractedFrom (getLocalBounds());
    content->setTopLeftPosition (area.getX() + (area.getWidth() - content->getWidth()) / 2,
                                 area.getY() + (area.getHeight() - content->getHeight()) / 2);
}

void NativeStandaloneFilterWindow::updateAspectRatioForScreenMode()
{
    // JUCE's base constructor lays the window out before the holder exists.
    if (pluginHolder == nullptr || pluginHolder->processor == nullptr)
        return;

    auto* editor = pluginHolder->processor->getActiveEditor();
    auto* editorConstrainer = editor != nullptr ? editor->getConstrainer() : nullptr;
    if (editorConstrainer == nullptr)
        return;

    if (isFullScreen() || isKioskComponent())
    {
        if (! aspectRatioSuspended)
        {
            savedAspectRatio = editorConstrainer->getFixedAspectRatio();
            editorConstrainer->setFixedAspectRatio (0.0);
        }
        aspectRatioSuspended = true;
    }
    else if (aspectRatioSuspended)
    {
        editorConstrainer->setFixedAspectRatio (savedAspectRatio > 0.0 ? savedAspectRatio : 0.0);
        aspectRatioSuspended = false;
    }
}

void NativeStandaloneFilterWindow::changeListenerCallback (ChangeBroadcaster*)
{
    if (pluginHolder == nullptr)
        return;

    pluginHolder->saveAudioDeviceState();

    // Written now rather than after the settings' save delay: a device choice survives a crash.
    if (auto* file = dynamic_cast<PropertiesFile*> (pluginHolder->settings.get()))
        file->saveIfNeeded();
}

void NativeStandaloneFilterWindow::hideOptionsButton()
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<TextButton*> (child))
            if (button->getButtonText() == "Options")
                button->setVisible (false);
}

} // namespace juce
