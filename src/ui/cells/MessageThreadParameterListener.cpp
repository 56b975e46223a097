#include "ui/cells/MessageThreadParameterListener.h"

namespace zarvo
{

MessageThreadParameterListener::MessageThreadParameterListener (juce::RangedAudioParameter& parameterToFollow,
                                                                std::function<void (float)> onChange)
    : parameter (parameterToFollow), callback (std::move (onChange))
{
    parameter.addListener (this);
}

MessageThreadParameterListener::~MessageThreadParameterListener()
{
    parameter.removeListener (this);
    cancelPendingUpdate();
}

void MessageThreadParameterListener::sendInitialUpdate()
{
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void MessageThreadParameterListener::parameterValueChanged (int, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else
        markChanged();
}

void MessageThreadParameterListener::handlePolledChange()
{
    // Posted rather than called: a binding of the same parameter may have posted its own
    // update from the other thread already, and this one goes after it.
    triggerAsyncUpdate();
}

void MessageThreadParameterListener::handleAsyncUpdate()
{
    if (callback)
        callback (parameter.convertFrom0to1 (parameter.getValue()));
}

} // namespace zarvo
