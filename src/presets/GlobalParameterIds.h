#pragma once

#include <array>
#include <cstddef>

namespace zarvo
{

// The settings that belong to the player's setup rather than to a sound. A stored preset
// leaves the MIDI channel and the expression input out; loading a preset or making a new
// sound keeps every one of them, and the main volume's route companions too.
namespace globalParameterIds
{
constexpr const char* midiChannel = "midiChannel";

constexpr std::array<const char*, 7> expressionInput {
    "expressionMode",
    "pitchBendRange",
    "mpePitchBendRange",
    "mpeLowerMembers",
    "mpeUpperMembers",
    "slideController",
    "slideMode",
};

constexpr std::array<const char*, 2> output {
    "volumeDb",
    "masterLimiterEnabled",
};

// Every id that starts with this is global as well.
constexpr const char* volumeRoutePrefix = "volumeMode";

// The channel, then the expression input, then the output settings.
constexpr std::array<const char*, 1 + expressionInput.size() + output.size()> exact = []
{
    std::array<const char*, 1 + expressionInput.size() + output.size()> ids {};
    std::size_t next = 0;
    ids[next++] = midiChannel;
    for (const auto* id : expressionInput)
        ids[next++] = id;
    for (const auto* id : output)
        ids[next++] = id;
    return ids;
}();
} // namespace globalParameterIds

} // namespace zarvo
