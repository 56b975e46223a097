#pragma once

#include "processor/CommonSynthProcessorImpl.h"
#include "processor/SubtractiveProcessor.h"
#include "processor/SynthEngineAccess.h"
#include "processor/engine/SubtractiveSynthTraits.h"

#include <memory>

namespace zarvo
{

namespace test
{

using SubtractiveEngine = SynthEngine<SubtractiveSynthTraits>;

template <typename Traits>
SynthEngine<Traits>& engineOf (CommonSynthProcessor<Traits>& processor) noexcept
{
    return SynthEngineAccess::of (processor);
}

template <typename Traits>
const SynthEngine<Traits>& engineOf (const CommonSynthProcessor<Traits>& processor) noexcept
{
    return SynthEngineAccess::of (processor);
}

// The route cache, the value-cell map and the layout's state that the processor built.
template <typename Traits>
ModulationRouteCache& routesOf (CommonSynthProcessor<Traits>& processor) noexcept
{
    return SynthEngineAccess::routesOf (processor);
}

template <typename Traits>
ParameterPointerMap& pointersOf (CommonSynthProcessor<Traits>& processor) noexcept
{
    return SynthEngineAccess::pointersOf (processor);
}

template <typename Traits>
const juce::ValueTree& defaultStateOf (CommonSynthProcessor<Traits>& processor) noexcept
{
    return SynthEngineAccess::defaultStateOf (processor);
}

// The processor's rule for the arpeggiator's and the sequencer's switches, called as their
// setters call it.
template <typename Traits>
void notifyParameterChanged (CommonSynthProcessor<Traits>& processor, const juce::String& id, float value)
{
    SynthEngineAccess::parameterChanged (processor, id, value);
}

// The engine factory of a processor that runs the engine type given, for stand-ins.
template <typename Engine>
std::unique_ptr<SubtractiveEngine> makeEngine (CommonSynthProcessor<SubtractiveSynthTraits>& processor)
{
    return std::make_unique<Engine> (processor);
}

} // namespace test
} // namespace zarvo
