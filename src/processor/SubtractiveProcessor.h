#pragma once

#include "processor/CommonSynthProcessor.h"
#include "processor/SubtractiveSynthTraits.h"

namespace zarvo
{

// The concrete synthesizer: the shared processor with the subtractive engine.
class SubtractiveProcessor : public CommonSynthProcessor<SubtractiveSynthTraits>
{
public:
    // The generic editor stands in until the paged editor exists.
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
};

} // namespace zarvo
