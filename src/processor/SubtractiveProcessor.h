#pragma once

#include "processor/CommonSynthProcessor.h"
#include "processor/SubtractiveSynthTraits.h"

namespace zarvo
{

// The concrete synthesizer: the shared processor with the subtractive engine.
class SubtractiveProcessor : public CommonSynthProcessor<SubtractiveSynthTraits>
{
public:
    juce::AudioProcessorEditor* createEditor() override;
};

} // namespace zarvo
