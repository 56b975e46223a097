#include "ui/rack/RackCardBindings.h"

#include "ui/widgets/RangeArcKnob.h"

#include <array>

namespace zarvo
{

namespace
{
// In the order the display's fields take them.
constexpr std::array<const char*, 17> eqParameterSuffixes {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "MixModeOn", "M", "N", "O", "P",
};
} // namespace

std::unique_ptr<juce::ParameterAttachment> attachSlotParameter (juce::RangedAudioParameter& parameter,
                                                                std::function<void (float)> callback)
{
    return std::make_unique<PolledParameterAttachment> (parameter, std::move (callback), nullptr);
}

std::unique_ptr<juce::Slider> makeDelayTimeSlider (SynthProcessorRef, const juce::String&)
{
    return std::make_unique<RightClickToggleSlider>();
}

std::unique_ptr<juce::Slider> makeSyncRateSlider (SynthProcessorRef, const juce::String&)
{
    return std::make_unique<RightClickToggleSlider>();
}

void bindSyncableTimeKnob (KnobCell&, SynthProcessorRef, const juce::String&) {}
void bindSyncableRateKnob (KnobCell&, int, SynthProcessorRef, const juce::String&) {}

void setPercentAsHzText (juce::Slider&) {}
void setHzTextAsPercent (juce::Slider&) {}
void setSemitoneValueText (juce::Slider&) {}
void setSemitoneTextValue (juce::Slider&) {}

std::unique_ptr<juce::ParameterAttachment> attachSyncRefresh (juce::RangedAudioParameter& syncSwitch, EffectGroup&)
{
    return attachSlotParameter (syncSwitch, [] (float) {});
}

std::unique_ptr<juce::ParameterAttachment> attachDelaySyncCaption (juce::RangedAudioParameter& syncSwitch, EffectGroup&)
{
    return attachSlotParameter (syncSwitch, [] (float) {});
}

void bindEqSlotDisplay (EffectGroup& group, SynthProcessorRef processor, const juce::String& slotPrefix,
                        const AccentColours& accents, juce::Component& content)
{
    // The old display's attachments drive it, so they go first.
    for (auto& attachment : group.eqAttachments)
        attachment.reset();
    group.eqDisplay = std::make_unique<GraphicEqDisplay> (accents.accent);
    content.addAndMakeVisible (*group.eqDisplay);

    auto* display = group.eqDisplay.get();
    for (size_t i = 0; i < eqParameterSuffixes.size(); ++i)
    {
        auto* parameter = processor.findParameter (slotPrefix + eqParameterSuffixes[i]);
        if (parameter == nullptr)
            continue;

        auto& slot = group.eqAttachments[i];
        slot = attachSlotParameter (*parameter, [display] (float) { display->repaint(); });
        slot->sendInitialUpdate();
    }
}

} // namespace zarvo
