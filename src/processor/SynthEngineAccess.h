#pragma once

#include "processor/CommonSynthProcessorImpl.h"

namespace zarvo
{

// The one door from the tests and the benchmarks to a processor's inside: the processor names
// it a friend. Nothing else uses it.
struct SynthEngineAccess
{
    template <typename Traits>
    static SynthEngine<Traits>& of (CommonSynthProcessor<Traits>& processor) noexcept
    {
        return *processor.synthEngine;
    }

    template <typename Traits>
    static const SynthEngine<Traits>& of (const CommonSynthProcessor<Traits>& processor) noexcept
    {
        return *processor.synthEngine;
    }

    template <typename Traits>
    static ModulationRouteCache& routesOf (CommonSynthProcessor<Traits>& processor) noexcept
    {
        return processor.modulationRoutes;
    }

    template <typename Traits>
    static ParameterPointerMap& pointersOf (CommonSynthProcessor<Traits>& processor) noexcept
    {
        return processor.parameterPointers;
    }

    template <typename Traits>
    static const juce::ValueTree& defaultStateOf (CommonSynthProcessor<Traits>& processor) noexcept
    {
        return processor.defaultState;
    }

    // A controller message as the block walk hands it over, learning and learned bindings.
    template <typename Traits>
    static void applyMidiLearnController (CommonSynthProcessor<Traits>& processor, int controllerNumber, int value) noexcept
    {
        processor.applyMidiLearnController (controllerNumber, value);
    }

    // The values the audio thread set, told to the listeners, the host and the trees now
    // rather than at the next tick of their timer.
    template <typename Traits>
    static void tellAudioThreadWrites (CommonSynthProcessor<Traits>& processor)
    {
        processor.audioThreadWrites.tellListeners();
    }

    template <typename Traits>
    static void parameterChanged (CommonSynthProcessor<Traits>& processor, const juce::String& id, float value)
    {
        processor.parameterChanged (id, value);
    }
};

} // namespace zarvo
