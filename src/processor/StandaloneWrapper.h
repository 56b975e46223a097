#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// Whether the processor runs inside the standalone program rather than in a host. JUCE copies
// the wrapper type when the processor is constructed, so the answer never changes afterwards.
inline bool isStandalone (const juce::AudioProcessor& processor) noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

} // namespace zarvo
