#pragma once

#include "processor/CommonSynthProcessor.h"

namespace zarvo
{

// What the shared processor needs to know about the subtractive engine
// (processor/engine/SubtractiveSynthTraits.h).
struct SubtractiveSynthTraits;

// Built once, with the engine, in processor/SubtractiveProcessor.cpp.
extern template class CommonSynthProcessor<SubtractiveSynthTraits>;

// The concrete synthesizer: the shared processor with the subtractive engine. The header the
// editor includes: it names nothing of the engine's inside.
class SubtractiveProcessor : public CommonSynthProcessor<SubtractiveSynthTraits>
{
public:
    SubtractiveProcessor() = default;

    juce::AudioProcessorEditor* createEditor() override;

protected:
    using CommonSynthProcessor::CommonSynthProcessor;
};

} // namespace zarvo
