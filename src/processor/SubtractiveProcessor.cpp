#include "processor/SubtractiveProcessor.h"

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

juce::AudioProcessorEditor* SubtractiveProcessor::createEditor()
{
    return new SubtractiveEditor (*this);
}

} // namespace zarvo
