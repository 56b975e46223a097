#pragma once

#include "parameters/ModulationRouteCache.h"
#include "parameters/ParameterPointerMap.h"

#include <array>
#include <functional>

namespace zarvo
{

// The envelope stages' value ids with their route Mode ids, attack to release.
struct EnvelopeIdPair
{
    const char* valueId;
    const char* modeId;
};

inline constexpr std::array<EnvelopeIdPair, 4> envelopeIdTable { {
    { "attackMs", "attackMode" },
    { "decayMs", "decayMode" },
    { "sustainLevel", "sustainMode" },
    { "releaseSec", "releaseMode" },
} };

// The amplitude envelope's four stages as the per-block update reads them: value id,
// route Mode id and the parameter's range (a route's Min scales over it), with the value
// cell and route cells resolved up front for the audio thread.
struct AmpEnvelopeTable
{
    struct Row
    {
        EnvelopeIdPair ids;
        float rangeStart = 0.0f;
        float rangeEnd = 0.0f;
        std::atomic<float>* value = nullptr;
        ModulationRouteCells* route = nullptr;
    };

    // Attack, decay, sustain, release.
    std::array<Row, envelopeIdTable.size()> rows { {
        { envelopeIdTable[0] }, { envelopeIdTable[1] }, { envelopeIdTable[2] }, { envelopeIdTable[3] },
    } };

    using ParameterFinder = std::function<juce::RangedAudioParameter* (const juce::String&)>;

    // Copies each range from its parameter; a missing parameter leaves the range at 0 to 0.
    void build (const ParameterFinder& findParameter, const ParameterPointerMap& pointers, ModulationRouteCache& routes);
};

} // namespace zarvo
