#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace zarvo
{

// A parameter attachment whose changes from other threads (host automation on the audio
// thread) never post a message: JUCE 7's Linux message queue frees its
// storage whenever it drains, so posting from the audio thread may allocate. Such a change
// only raises a flag; the editor's polling timer hands the parameter's value to the callback
// (deliverPendingParameterValues). Changes on the message thread reach the callback at once,
// as with the framework's own attachment, whose interface this one keeps.
//
// It listens to the parameter only once it is whole: the framework's attachment registers in
// its own constructor, so another thread could call it while the rest of it was still being
// built. Create, use and destroy on the message thread.
class PolledParameterAttachment final : private juce::AudioProcessorParameter::Listener
{
public:
    PolledParameterAttachment (juce::RangedAudioParameter& parameter, std::function<void (float)> onValue,
                               juce::UndoManager* undoManager = nullptr);
    ~PolledParameterAttachment() override;

    // The callback with the parameter's current plain value, at once.
    void sendInitialUpdate();

    // Writes from the control, in plain values; each tells the host. Nothing is written when
    // the value is the parameter's already.
    void setValueAsCompleteGesture (float plainValue);
    void beginGesture();
    void setValueAsPartOfGesture (float plainValue);
    void endGesture();

    // Message thread: the parameter's value, if another thread changed it since the last one.
    void deliverPendingValue();
    bool hasPendingValue() const noexcept { return valuePending.load(); }

private:
    void parameterValueChanged (int parameterIndex, float normalisedValue) override;
    void parameterGestureChanged (int, bool) override {}
    void setNormalisedIfChanged (float plainValue, bool asCompleteGesture);
    void deliverCurrentValue();

    juce::RangedAudioParameter& attachedParameter;
    juce::UndoManager* const undoManager;
    std::function<void (float)> valueCallback;
    std::atomic<bool> valuePending { false };

    JUCE_DECLARE_NON_COPYABLE (PolledParameterAttachment)
};

// Message thread: every live polled attachment that another thread's change is waiting for
// hands its parameter's value to its callback.
void deliverPendingParameterValues();

// A slider bound to a parameter as the framework's slider attachment binds it (range, texts,
// double-click default, drags as gestures), over a polled attachment.
class PolledSliderAttachment : private juce::Slider::Listener
{
public:
    PolledSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider,
                            juce::UndoManager* undoManager = nullptr);
    ~PolledSliderAttachment() override;

    void sendInitialUpdate() { attachment.sendInitialUpdate(); }

private:
    void setValue (float newValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { attachment.endGesture(); }

    juce::Slider& slider;
    PolledParameterAttachment attachment;
    bool ignoreCallbacks = false;
};

// A toggle button bound to a parameter (on at 0.5 or more; a click is one gesture), over a
// polled attachment.
class PolledButtonAttachment : private juce::Button::Listener
{
public:
    PolledButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& button,
                            juce::UndoManager* undoManager = nullptr);
    ~PolledButtonAttachment() override;

    void sendInitialUpdate() { attachment.sendInitialUpdate(); }

private:
    void setValue (float newValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    PolledParameterAttachment attachment;
    bool ignoreCallbacks = false;
};

} // namespace zarvo
