#pragma once

#include "processor/engine/CommonSynthProcessorImpl.h"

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

    template <typename Traits>
    static void parameterChanged (CommonSynthProcessor<Traits>& processor, const juce::String& id, float value)
    {
        processor.parameterChanged (id, value);
    }
};

} // namespace zarvo
