#pragma once

#include "ui/settings/JuceStandaloneHolder.h"

namespace juce
{

// The standalone program's main window: JUCE's standalone window with the native title bar
// and all three window buttons, a resizable border, no "Options" button (the device page on
// the editor's Settings page replaces JUCE's dialogue), F11 for kiosk mode, and device
// changes written to the settings file at once. A window larger than the editor's shape allows
// (maximised, or sized so by the window manager) keeps its size and shows the editor centred
// on its background. Message thread only.
class NativeStandaloneFilterWindow : public StandaloneFilterWindow,
                                     public ChangeListener
{
public:
    // JUCE builds the holder inside the window: it gets the settings (not owned), no
    // preferred device or setup, no channel configuration, and opens MIDI inputs by itself.
    NativeStandaloneFilterWindow (const String& title, Colour backgroundColour, PropertySet* settings);
    ~NativeStandaloneFilterWindow() override;

    // F11 without Shift, Ctrl or Alt toggles kiosk mode (leaving JUCE's full screen first).
    bool keyPressed (const KeyPress& key) override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;
    // The content (JUCE's component around the editor) takes the editor's size, and the window
    // follows it, except while the window lays itself out at a size it keeps.
    void childBoundsChanged (Component* child) override;
    // The holder's device manager changed: its state goes into the settings file now.
    void changeListenerCallback (ChangeBroadcaster* source) override;

    void hideOptionsButton();

    bool isKioskComponent() const;

    // The editor's fixed aspect ratio, held aside while the window fills the screen.
    double savedAspectRatio = 0.0;
    bool aspectRatioSuspended = false;

    // The top-left of the window's frame on screen: of the window manager's frame around it
    // where there is one, else of the window itself.
    Point<int> getFramePosition() const;

private:
    class RestoredFrameCheck;

    void updateAspectRatioForScreenMode();
    void placeFrameAtRestoredPosition();
    // Once the window shows framed and JUCE has taken in the window system's events about it:
    // true when the frame lies wholly inside its display's work area (or there is nothing to
    // place), else asks for it to be brought to the nearest place to the saved one that is
    // wholly inside, to be looked at again.
    bool bringRestoredFrameOnScreen();
    // The window's size where its frame is larger than the work area, its top-left put there.
    void fitFrameSizeInside (BorderSize<int> frame, Rectangle<int> area, Point<int> windowPosition);
    // While the window is not framed yet: placed as the frame's size asks, where that is known.
    void placeBeforeFraming();
    // The window placed so that its frame's top-left is there (if it is not already).
    void placeFrameAt (Point<int> framePosition, Point<int> frameOffset);
    void keepFramePositionForRestore();
    // Whether the window's bounds are the window system's late answer of the size it was
    // created with, taken back for the bounds it had before.
    bool undoesLateCreationSize();
    // Whether the content fits inside the window's content area and the window on its display.
    bool keepsSizeAroundContent();
    void centreContent();

    bool layingOut = false;
    // The window's size (at 0, 0) when it was last larger than the size it was created with,
    // and where its frame was last placed.
    Rectangle<int> sizePastCreation;
    Point<int> lastPlacedFramePosition;
    // X11 tells the frame's size only as the window shows, at the earliest a moment before the
    // window manager frames it: until then the restored frame is placed as if it had none, and
    // looked at again once the size is known.
    std::unique_ptr<RestoredFrameCheck> restoredFrameCheck;
    // Where the frame's top-left was saved (or JUCE first put it where nothing was saved), and
    // every place it was put since: as the window was built, again with the frame's size where
    // that is told before the window manager framed the window, and wherever it was brought.
    Point<int> restoredFramePosition;
    Array<Point<int>> placedFramePositions;
    static constexpr int correctionsAtMost = 4;
    int frameCorrections = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeStandaloneFilterWindow)
};

} // namespace juce
