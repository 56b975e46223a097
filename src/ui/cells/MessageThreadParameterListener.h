#pragma once

#include "ui/cells/PolledChange.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace zarvo
{

// Hands a parameter's plain value to a callback on the message thread once the parameter's
// other listeners have seen the change, so that what the callback sets up is not undone by a
// binding that reacts to the same parameter (a slot card's colouring after its Mix cell's own
// route binding). A change made on the message thread is delivered by an asynchronous update.
// A change from any other thread (host automation on the audio thread)
// is only marked, and the editor's polling tick turns the mark into that update (PolledChange).
// Create, use and destroy on the message thread; the parameter must outlive the listener.
// Nothing derives from it: its own destructor stops the listening before any part of it goes.
class MessageThreadParameterListener final : private juce::AudioProcessorParameter::Listener,
                                       private juce::AsyncUpdater,
                                       private PolledChange
{
public:
    MessageThreadParameterListener (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> onChange);
    ~MessageThreadParameterListener() override;

    // Calls the callback at once with the current plain value.
    void sendInitialUpdate();

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void handlePolledChange() override;

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadParameterListener)
};

} // namespace zarvo
