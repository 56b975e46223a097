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
    : juce::ParameterAttachment (parameterToUse, nullptr, undoManagerToUse),
      attachedParameter (parameterToUse),
      valueCallback (std::move (onValue))
{
    liveAttachments().push_back (this);
}

PolledParameterAttachment::~PolledParameterAttachment()
{
    // Before this object is half gone, so no change reaches the framework's own handler, which
    // would post. The listener base is private to the framework's class: only a C-style cast
    // names it; removing twice is harmless.
    attachedParameter.removeListener ((juce::AudioProcessorParameter::Listener*) this);
    auto& attachments = liveAttachments();
    attachments.erase (std::remove (attachments.begin(), attachments.end(), this), attachments.end());
}

void PolledParameterAttachment::parameterValueChanged (int, float normalisedValue)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        valuePending.store (false);
        if (valueCallback != nullptr)
            valueCallback (attachedParameter.convertFrom0to1 (normalisedValue));
        return;
    }

    pendingValue.store (normalisedValue);
    valuePending.store (true);
}

void PolledParameterAttachment::deliverPendingValue()
{
    if (valuePending.exchange (false) && valueCallback != nullptr)
        valueCallback (attachedParameter.convertFrom0to1 (pendingValue.load()));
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
