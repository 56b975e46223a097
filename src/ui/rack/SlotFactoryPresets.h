#pragma once

#include "effects/presets/EffectFactoryPreset.h"
#include "ui/cells/SynthProcessorRef.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zarvo
{

// The factory presets a slot card offers for its type: the curated list of a curated type
// whatever the slot's model, else the table of the slot's current model or family algorithm
// as the rack reads it, else every preset of the type. Built fresh on every call; a type
// outside the list gives an empty list. Message thread only.
std::vector<EffectFactoryPreset> getSlotFactoryPresets (SynthProcessorRef processor, int slot, int type);

// Any index onto a list of `count` entries, counting from the end when negative: -1 is the
// last, count the first. -1 for an empty list.
int wrapPresetIndex (int index, int count) noexcept;

// The index the "<" (direction < 0) or ">" arrow asks for from the shown preset (-1: none):
// from none, ">" is the first and "<" the last once wrapped.
int steppedPresetIndex (int shownIndex, int direction) noexcept;

// Writes the wrapped entry of the slot's list into the slot and returns its index; -1, with
// nothing written, for an empty list. `applied` receives the entry when given.
int writeSlotFactoryPreset (SynthProcessorRef processor, int slot, int type, int index,
                            EffectFactoryPreset* applied = nullptr);

// A slot's preset menu: one enabled, unticked item per entry, its name as stored, id =
// position + 1, nothing else.
juce::PopupMenu makeSlotPresetMenu (const std::vector<EffectFactoryPreset>& presets);

// The result handler of a slot menu: passes the result on only while the editor exists.
std::function<void (int)> makeSlotMenuResultHandler (juce::Component& editor, std::function<void (int)> onResult);

// Shows a slot's pop-up menu with the editor as its parent; the result reaches `onResult`
// only while the editor exists.
void showSlotMenuAsync (juce::Component& editor, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                        std::function<void (int)> onResult);

} // namespace zarvo
