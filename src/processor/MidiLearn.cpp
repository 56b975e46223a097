/*
 * Looks up learn rows and modulation route cells by parameter id, and turns controller messages
 * into parameter writes or route levels. The string searches serve the message thread when it
 * binds a row, which then keeps the pointers found. The audio thread walks the same table through
 * those stored atomics and compares no strings. The learn slot links the two: it holds the armed
 * row's index, or -1 for none.
 */
#include "processor/MidiLearn.h"

#include "parameters/AmpEnvelopeTable.h"

namespace zarvo
{
namespace
{
constexpr int sustainPedalController = 64;
constexpr int pressThreshold = 64;
// Controllers from here on are channel-mode messages, never a control the user moved.
constexpr int firstChannelModeController = 120;

// Tried in this order when a knob's id carries a unit its route's Mode id leaves out.
constexpr const char* unitSuffixes[] = { "Db", "Ms", "Hz", "Level", "Time" };

std::atomic<float>* routeLevel (ModulationRouteCache& routes, const juce::String& modeId)
{
    auto* route = routes.find (modeId);
    return route != nullptr ? &route->fixedLevel : nullptr;
}
} // namespace

MidiLearnMapping* findMidiLearnRow (MidiLearnTable& table, const juce::String& parameterId) noexcept
{
    // Free rows carry an empty id, so an empty search would otherwise match the first of them.
    if (parameterId.isEmpty())
        return nullptr;

    for (auto& row : table)
        if (row.parameterId == parameterId)
            return &row;
    return nullptr;
}

MidiLearnMapping* findFreeMidiLearnRow (MidiLearnTable& table) noexcept
{
    for (auto& row : table)
        if (row.parameterId.isEmpty())
            return &row;
    return nullptr;
}

std::atomic<float>* findMidiLearnRouteLevel (ModulationRouteCache& routes, const juce::String& parameterId,
                                             const juce::String& modeId)
{
    if (auto* level = routeLevel (routes, modeId))
        return level;
    if (auto* level = routeLevel (routes, parameterId + "Mode"))
        return level;

    for (const auto& pair : envelopeIdTable)
        if (parameterId == pair.valueId)
            if (auto* level = routeLevel (routes, pair.modeId))
                return level;

    // An id such as "cutoffHz" loses its last two characters and is looked up as "cutoffMode".
    for (const auto* suffix : unitSuffixes)
        if (parameterId.endsWith (suffix))
            if (auto* level = routeLevel (routes, parameterId.dropLastCharacters (juce::String (suffix).length()) + "Mode"))
                return level;

    return nullptr;
}

bool holdsChannelModeMessage (const juce::MidiBuffer& midi) noexcept
{
    // The mask strips the channel: status 0xb3 becomes 0xb0, a controller change.
    for (const auto event : midi)
        if (event.numBytes >= 3 && (event.data[0] & 0xf0) == 0xb0 && event.data[1] >= firstChannelModeController)
            return true;

    return false;
}

void applyMidiLearnControllerToTable (MidiLearnTable& table, std::atomic<int>& slot, std::atomic<bool>& changed,
                                      AudioThreadParameterWrites& writes, int controllerNumber, int value, bool mayCapture) noexcept
{
    // Claimed by exchange, so the editor's cancel and this capture cannot both win.
    if (auto armed = slot.load(); mayCapture && controllerNumber < firstChannelModeController && armed >= 0
                                  && armed < numMidiLearnMappings && slot.compare_exchange_strong (armed, -1))
        table[static_cast<std::size_t> (armed)].cc.store (controllerNumber);

    const auto pressed = value >= pressThreshold;

    for (auto& row : table)
    {
        // Read after the capture above, so the message that binds a row also acts on it.
        const auto cc = row.cc.load();
        // Most rows are free or bound elsewhere: they cost one read.
        if (cc != controllerNumber)
            continue;

        // Stored even for a disabled row, because setMidiLearnEnabled hands this position to the
        // route when the binding is switched on again.
        if (controllerNumber == sustainPedalController)
            row.pedalValue.store (pressed ? 1.0f : 0.0f);

        auto* parameter = row.parameter.load();
        auto* cell = row.valueCell.load();
        // Binding stores the cell before the parameter, and a cancel nulls the parameter. The
        // second read skips a row whose parameter changed while the cell was being fetched.
        if (! row.enabled.load() || parameter == nullptr || cell == nullptr
            || row.parameter.load() != parameter)
            continue;

        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            // A switch toggles on each press, not on every value of a held controller.
            if (pressed && ! row.pressed)
                writes.write (*parameter, *cell, parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
            // Values 100, 110, 0, 90 toggle at 100 and 90 only, since 110 finds the switch already
            // pressed.
            row.pressed = pressed;
            continue;
        }

        // Comes after the switch case, so a pedal bound to a switch toggles it even if the row has
        // a route.
        if (auto* level = row.routeLevel.load(); controllerNumber == sustainPedalController && level != nullptr)
        {
            level->store (row.pedalValue.load());
            changed.store (true);
            continue;
        }

        // Value 64 gives about 0.504 and 127 gives exactly 1.
        writes.write (*parameter, *cell, static_cast<float> (value) / 127.0f);
        changed.store (true);
    }
}

} // namespace zarvo
