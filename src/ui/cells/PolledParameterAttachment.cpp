#include "ui/cells/PolledParameterAttachment.h"

#include <algorithm>
#include <vector>

namespace zarvo
{
namespace
{
// The live polled attachments; touched on the message thread only.
std::vector<PolledParameterAttachment*>& liveAttachments()
{
    static std::vector<PolledParameterAttachment*> attachments;
    return attachments;
}

juce::NormalisableRange<double> sliderRangeFor (const juce::RangedAudioParameter& parameter)
{
    const auto range = parameter.getNormalisableRange();

    // The slider may narrow its range; each conversion works on the range it is given.
    auto withEnds = [range] (double start, double end)
    {
        auto copy = range;
        copy.start = static_cast<float> (start);
        copy.end = static_cast<float> (end);
        return copy;
    };

    juce::NormalisableRange<double> result {
        static_cast<double> (range.start), static_cast<double> (range.end),
        [withEnds] (double start, double end, double normalised)
        { return static_cast<double> (withEnds (start, end).convertFrom0to1 (static_cast<float> (normalised))); },
        [withEnds] (double start, double end, double mapped)
        { return static_cast<double> (withEnds (start, end).convertTo0to1 (static_cast<float> (mapped))); },
        [withEnds] (double start, double end, double mapped)
        { return static_cast<double> (withEnds (start, end).snapToLegalValue (static_cast<float> (mapped))); }
    };
    result.interval = range.interval;
    result.skew = range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}
} // namespace

PolledParameterAttachment::PolledParameterAttachment (juce::RangedAudioParameter& parameterToUse,
                                                      std::function<void (float)> onValue,
                                                      juce::UndoManager* undoManagerToUse)
    : attachedParameter (parameterToUse),
      undoManager (undoManagerToUse),
      valueCallback (std::move (onValue))
{
    liveAttachments().push_back (this);
    // Last: from here on any thread may call in.
    attachedParameter.addListener (this);
}

PolledParameterAttachment::~PolledParameterAttachment()
{
    // First: a change being told on another thread holds the parameter's listener lock, so
    // once this returns none is running or can start.
    attachedParameter.removeListener (this);
    auto& attachments = liveAttachments();
    attachments.erase (std::remove (attachments.begin(), attachments.end(), this), attachments.end());
}

void PolledParameterAttachment::sendInitialUpdate()
{
    parameterValueChanged (attachedParameter.getParameterIndex(), attachedParameter.getValue());
}

void PolledParameterAttachment::setValueAsCompleteGesture (float plainValue)
{
    setNormalisedIfChanged (plainValue, true);
}

void PolledParameterAttachment::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    attachedParameter.beginChangeGesture();
}

void PolledParameterAttachment::setValueAsPartOfGesture (float plainValue)
{
    setNormalisedIfChanged (plainValue, false);
}

void PolledParameterAttachment::endGesture()
{
    attachedParameter.endChangeGesture();
}

void PolledParameterAttachment::setNormalisedIfChanged (float plainValue, bool asCompleteGesture)
{
    const auto normalised = attachedParameter.convertTo0to1 (plainValue);
    if (attachedParameter.getValue() == normalised)
        return;

    if (asCompleteGesture)
        beginGesture();
    attachedParameter.setValueNotifyingHost (normalised);
    if (asCompleteGesture)
        endGesture();
}

// Any thread. Off the message thread it only raises the flag. The value passed is not used:
// JUCE hands every listener the value its writer set, and a change made meanwhile on another
// thread (host automation switching this parameter back) may already have overtaken it,
// so a callback fed with it could show a value the parameter no longer holds, for good.
void PolledParameterAttachment::parameterValueChanged (int, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Cleared before the value is read: a change after the read raises it again.
        valuePending.store (false);
        deliverCurrentValue();
        return;
    }

    valuePending.store (true);
}

void PolledParameterAttachment::deliverPendingValue()
{
    if (valuePending.exchange (false))
        deliverCurrentValue();
}

void PolledParameterAttachment::deliverCurrentValue()
{
    if (valueCallback != nullptr)
        valueCallback (attachedParameter.convertFrom0to1 (attachedParameter.getValue()));
}

void deliverPendingParameterValues()
{
    // Every editor tick walks thousands of attachments, nearly always with nothing waiting: the
    // waiting ones are picked out while no callback can have destroyed one. A callback may then
    // create or destroy attachments, so each delivery first makes sure its attachment is live.
    std::vector<PolledParameterAttachment*> waiting;
    for (auto* attachment : liveAttachments())
        if (attachment->hasPendingValue())
            waiting.push_back (attachment);

    for (auto* attachment : waiting)
    {
        const auto& live = liveAttachments();
        if (std::find (live.begin(), live.end(), attachment) != live.end())
            attachment->deliverPendingValue();
    }
}

PolledSliderAttachment::PolledSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& sliderToUse,
                                                juce::UndoManager* undoManager)
    : slider (sliderToUse),
      attachment (parameter, [this] (float value) { setValue (value); }, undoManager)
{
    slider.valueFromTextFunction = [&parameter] (const juce::String& text)
    { return static_cast<double> (parameter.convertFrom0to1 (parameter.getValueForText (text))); };
    slider.textFromValueFunction = [&parameter] (double value)
    { return parameter.getText (parameter.convertTo0to1 (static_cast<float> (value)), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    slider.setNormalisableRange (sliderRangeFor (parameter));

    sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

PolledSliderAttachment::~PolledSliderAttachment()
{
    slider.removeListener (this);
}

void PolledSliderAttachment::setValue (float newValue)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (newValue, juce::sendNotificationSync);
}

void PolledSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsPartOfGesture (static_cast<float> (slider.getValue()));
}

PolledButtonAttachment::PolledButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& buttonToUse,
                                                juce::UndoManager* undoManager)
    : button (buttonToUse),
      attachment (parameter, [this] (float value) { setValue (value); }, undoManager)
{
    sendInitialUpdate();
    button.addListener (this);
}

PolledButtonAttachment::~PolledButtonAttachment()
{
    button.removeListener (this);
}

void PolledButtonAttachment::setValue (float newValue)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
}

void PolledButtonAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

} // namespace zarvo
