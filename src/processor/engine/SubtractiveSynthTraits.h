#pragma once

#include "parameters/SubtractiveEngineParameters.h"
#include "processor/engine/SubtractiveEngineSnapshot.h"

namespace zarvo
{

// What the shared processor needs to know about the subtractive engine.
struct SubtractiveSynthTraits
{
    using EngineSnapshot = SubtractiveEngineSnapshot;

    static void addEngineParameters (ParameterList& list,
                                     const ModulationParameterAdder& addModulationParameters,
                                     const FloatAttributesMaker& oneDecimalAttributes)
    {
        addSubtractiveEngineParameters (list, addModulationParameters, oneDecimalAttributes);
    }
};

} // namespace zarvo
