#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// Defined with the editor, so that processor/ never includes ui/.
juce::AudioProcessorEditor* SubtractiveProcessor::createEditor()
{
    return new SubtractiveEditor (*this);
}

} // namespace zarvo
