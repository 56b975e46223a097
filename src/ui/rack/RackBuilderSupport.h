#pragma once

#include "effects/presets/EffectFactoryPreset.h"
#include "ui/cells/EffectGroup.h"
#include "ui/cells/SynthProcessorRef.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace zarvo
{

// What the rack's rebuild decides from the slot parameters and the previous cards, apart from
// the components it makes. Message thread only.

constexpr int numRackSlots = 8;

using EffectGroupList = std::vector<std::unique_ptr<EffectGroup>>;
using ExpandedFlags = std::array<bool, numRackSlots>;

// Whether a control of the type stays off its card: the letters edited through the slot's
// model or its sync switch instead. Letters are "C" to "P".
bool isEffectControlHidden (int type, const juce::String& letter);

// Whether the card of a type keeps its D cell with an empty caption (Tremolo's pattern model
// names no shape, yet the knob stays).
bool keepsEmptyCaptionedCell (int type, const juce::String& letter);

// The expanded flag of each slot index as the cards show it; slots without a card read false.
ExpandedFlags collectExpandedFlags (const EffectGroupList& groups);

// The cards of the two slots exchange their expanded flags (the last card of each slot), so
// a moved effect keeps its card's look; nothing unless both slots have a card.
void exchangeExpandedFlags (EffectGroupList& groups, int slotA, int slotB);

// Whether any slot is empty, so that an effect can be inserted.
bool anyEffectSlotFree (SynthProcessorRef processor);

// The suffix of the parameter whose value names the slot's model ("Device" or a choice
// letter); empty for a type without models.
juce::String getModelParameterSuffix (int type);

// The first entry whose completed values ("Mix", "A" to "P") and model the slot holds, each
// within 0.01 of the entry; a parameter the slot lacks is left out of the comparison, a value
// that is no number matches nothing. -1 when no entry matches.
int findRecognisedPreset (SynthProcessorRef processor, const juce::String& slotPrefix, int type,
                          const std::vector<EffectFactoryPreset>& presets);

} // namespace zarvo
