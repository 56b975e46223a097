#include "standalone/NativeStandaloneFilterWindow.h"

#include "standalone/WindowPlacement.h"
#include "ui/native/NativeWindow.h"

namespace juce
{

// Looks at the restored frame until its size is known and it has been brought on screen, for
// a few seconds of the window showing at most (a window manager may never tell the size).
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
    static constexpr int showingTicksAtMost = 250;

    void timerCallback() override
    {
        if (! window.isShowing())
            return;

        if (window.bringRestoredFrameOnScreen() || ++showingTicks >= showingTicksAtMost)
            stopTimer();
    }

    NativeStandaloneFilterWindow& window;
    int showingTicks = 0;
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
// exact where the frame fits there. Where the frame is known before the window shows, the
// window moves inside it; under X11 it is not known yet, and the window manager puts the frame
// of a window that shows at the position the window asked for: the frame counts as none until
// the window manager tells its size, and is looked at again then. A window without a saved
// position (JUCE centres it) is looked at then too: on a display smaller than the window it
// stood partly off the screen.
void NativeStandaloneFilterWindow::placeFrameAtRestoredPosition()
{
    auto* settings = pluginHolder != nullptr ? pluginHolder->settings.get() : nullptr;
    auto* peer = getPeer();
    if (peer == nullptr)
        return;

    const auto frame = knownFrameOf (peer);
    const Point<int> frameOffset (frame.getLeft(), frame.getTop());
    if (settings != nullptr && settings->containsKey ("windowX") && settings->containsKey ("windowY"))
    {
        const Point<int> saved (settings->getIntValue ("windowX"), settings->getIntValue ("windowY"));
        const auto frameBounds = frame.addedTo (getBounds().withPosition (saved + frameOffset));
        const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (frameBounds);
        const auto position = display != nullptr ? zarvo::framePositionInside (frameBounds, display->userArea) : saved;
        setTopLeftPosition (position + frameOffset);
    }

    placedFramePosition = getScreenPosition() - frameOffset;
    restoredFrameCheck = std::make_unique<RestoredFrameCheck> (*this);
}

bool NativeStandaloneFilterWindow::bringRestoredFrameOnScreen()
{
    auto* peer = getPeer();
    if (peer == nullptr || isFullScreen() || isKioskComponent() || isMinimised())
        return peer != nullptr;

    const auto frame = peer->getFrameSizeIfPresent();
    if (! frame)
        return false;

    const Point<int> frameOffset (frame->getLeft(), frame->getTop());
    const auto mapped = zarvo::getMappedWindowPosition (*peer);
    if (! mapped)
    {
        // Told the frame's size before it is framed, the window still stands where its frame
        // will go, and JUCE (which sends its position again as it first paints) would ask for
        // the frame one title bar higher. The frame's place is set again with its size, and the
        // window takes its place inside it now.
        const auto frameBounds = frame->addedTo (getBounds().withPosition (placedFramePosition + frameOffset));
        if (const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (frameBounds))
            placedFramePosition = zarvo::framePositionInside (frameBounds, display->userArea);
        if (getScreenPosition() != placedFramePosition + frameOffset)
            setTopLeftPosition (placedFramePosition + frameOffset);
        return false;
    }

    // Only once JUCE's position is the framed window's (see getFramePosition).
    if (*mapped != getScreenPosition())
        return false;

    // A frame that stands elsewhere than where it was placed was put there by the window
    // manager or moved by the user meanwhile, and stays.
    const auto frameBounds = frame->addedTo (getScreenBounds());
    const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (frameBounds);
    if (display == nullptr || frameBounds.getPosition() != placedFramePosition)
        return true;

    const auto area = display->userArea;
    if (frameBounds.getWidth() > area.getWidth() || frameBounds.getHeight() > area.getHeight())
        fitFrameSizeInside (*frame, area);

    const auto fitted = frame->addedTo (getScreenBounds());
    const auto position = zarvo::framePositionInside (fitted, area);
    if (position != fitted.getPosition())
        setTopLeftPosition (position + frameOffset);
    return true;
}

// A frame larger than the work area leaves part of its title bar, and the buttons on it, off
// the screen. The window shrinks along each axis where it is too large, keeping the editor's
// shape where the editor's smallest size allows it; where it does not, the editor takes the
// shape that fits, as it does when its keys strip cannot grow on the display. The smallest
// size of all may still be larger than the area.
void NativeStandaloneFilterWindow::fitFrameSizeInside (BorderSize<int> frame, Rectangle<int> area)
{
    const auto room = frame.subtractedFrom (area);
    const auto target = getBounds().withSize (jmin (getWidth(), room.getWidth()), jmin (getHeight(), room.getHeight()));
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

void NativeStandaloneFilterWindow::resized()
{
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
