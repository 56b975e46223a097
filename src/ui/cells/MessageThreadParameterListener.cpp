#include "ui/cells/MessageThreadParameterListener.h"

namespace zarvo
{

MessageThreadParameterListener::MessageThreadParameterListener (juce::RangedAudioParameter& parameterToFollow,
                                                                std::function<void (float)> onChange)
    : parameter (parameterToFollow), callback (std::move (onChange))
{
    parameter.addListener (this);
    startTimer (pollIntervalMs);
}

MessageThreadParameterListener::~MessageThreadParameterListener()
{
    parameter.removeListener (this);
    stopTimer();
    cancelPendingUpdate();
}

void MessageThreadParameterListener::sendInitialUpdate()
{
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void MessageThreadParameterListener::parameterValueChanged (int, float)
{
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && messages->isThisTheMessageThread())
        triggerAsyncUpdate();
    else
        changedElsewhere.store (true);
}

void MessageThreadParameterListener::timerCallback()
{
    // Posted rather than called: a binding of the same parameter has posted its own update
    // from the other thread already, and this one goes after it.
    if (changedElsewhere.exchange (false))
        triggerAsyncUpdate();
}

void MessageThreadParameterListener::handleAsyncUpdate()
{
    if (callback)
        callback (parameter.convertFrom0to1 (parameter.getValue()));
}

} // namespace zarvo
