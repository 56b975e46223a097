#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvo
{

// A transient card with a bold title over a few lines of message. It takes every click on
// it for itself (nothing beneath sees it) and answers a click by ending its wait on the next
// 1 ms tick instead of inside the mouse handler. Message thread only.
class ToastNotification : public juce::Component,
                          private juce::Timer
{
public:
    static constexpr int lifeTimeMs = 10000;
    static constexpr int lineHeight = 17;

    ToastNotification (const juce::String& titleText, const juce::String& messageText, juce::Colour cardColour);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // The card height that fits the message at the given card width: the message's lines,
    // at least three, plus four, each 17 pixels.
    int getPreferredHeight (int width) const;

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }
    juce::Colour getColour() const noexcept { return colour; }
    bool isWaiting() const noexcept { return isTimerRunning(); }
    int getWaitMs() const noexcept { return getTimerInterval(); }

    // Runs when the time is up. The owner deletes the toast inside it.
    std::function<void()> onDismiss;

private:
    void timerCallback() override;

    juce::String title;
    juce::String message;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastNotification)
};

// Where the card goes in a layer of the given size: at most 520 wide with 16 on each side, as
// high as the message needs (104 to the layer height - 32, but never below 104), centred.
// The card stays off the area to keep clear (playable keys; empty: none): when centred it would
// cover it, it is centred in the taller band of the layer above or below the area instead,
// lowered to the band's height less 16 where needed (never below 104). A band too low for that
// leaves the card centred.
juce::Rectangle<int> placeToastCard (const ToastNotification& toast, int layerWidth, int layerHeight,
                                     juce::Rectangle<int> keepClear = {});

} // namespace zarvo
