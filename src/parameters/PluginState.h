#pragma once

#include "presets/CurrentPresetIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarvo
{

// The processor's whole state as hosts and the standalone holder store it: the combined
// parameter tree as XML, with the current preset's identity on the root, inside JUCE's
// binary XML wrapper ("VC2!", length = size - 9, single-line UTF-8 text, a zero byte).

// "zarvokestanPresetName": the product name as one lower-case word, then "PresetName".
// The first four identity attributes of a saved state start with it.
juce::String presetAttributePrefix();

// Writes the combined tree with the six identity attributes; writes nothing when the tree
// cannot be turned into XML. A parameter whose value is not a finite float is left out.
void writePluginState (const juce::ValueTree& combinedState, const PresetIdentity& identity, juce::MemoryBlock& destData);

// The root element of a stored state, or null when the block must be ignored as a whole:
// too short, no magic, a length of 0 or less, text that the XML guard refuses
// (presets/XmlTextGuard.h; at most 8192 elements) or that is not XML, or a root other than
// "PARAMETERS" (letter case ignored). A length beyond the data reads the bytes present. The
// element carries only what a restore reads (the identity attributes on the root, "id" and
// "value" on the children), built in one pass however many character references its texts
// hold, so the time it takes grows with the size of the state and no faster.
std::unique_ptr<juce::XmlElement> readPluginStateXml (const void* data, int sizeInBytes);

// Takes each identity field from its own root attribute. An absent name, category, author
// or factory flag keeps the field; an absent preset or bank id clears it. A text longer than
// a preset's label limit (presets/PresetReader.h) counts as absent.
void readPresetIdentityAttributes (const juce::XmlElement& root, PresetIdentity& identity);

// The tree's state (JUCE's copyState) with every "PARAM" holding the value its parameter
// plays now, the plain value in its cell. JUCE's copy holds what the tree last heard from
// each parameter: a restore whose write another thread overtook with the value the
// parameter already had leaves the tree with the restored value for good, though the
// parameter plays the other one.
juce::ValueTree copyParameterState (juce::AudioProcessorValueTreeState& tree);

// A tree's value cells in the order of its state's children, found once by name. A state
// holds thousands of parameters, and JUCE finds a cell by comparing names down a tree of
// them; a child that is not where the index had it is still found by name. Built once the
// tree has its parameters; the tree must outlive it.
class ParameterCellIndex
{
public:
    explicit ParameterCellIndex (juce::AudioProcessorValueTreeState& treeToIndex);

    // The parameter `id`, the state's child at `position`, and its value cell; nulls for no
    // parameter.
    struct Cell
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* value = nullptr;
    };

    Cell findCell (int position, const juce::String& id) const;

    // The cell of the parameter `id`, the state's child at `position`; null for no parameter.
    std::atomic<float>* find (int position, const juce::String& id) const { return findCell (position, id).value; }
    const juce::AudioProcessorValueTreeState& getTree() const noexcept { return tree; }

private:
    juce::AudioProcessorValueTreeState& tree;
    std::vector<std::pair<juce::String, Cell>> cells;
};

// copyParameterState, its cells found through the tree's index.
juce::ValueTree copyParameterState (juce::AudioProcessorValueTreeState& tree, const ParameterCellIndex& cells);

// Hands one parameter tree a new state built from what its parameters play: every "PARAM"
// that `source` names takes the source's value unconverted (the tree converts and clamps
// it), a "seqLane" parameter that `source` leaves out returns to its default, and every
// other parameter keeps its value. A value that is not a finite float counts as left out.
// A switch or a choice ends on the exact normalised value of its stored position, whatever
// value between positions it held before. Host and listeners hear of every value that
// changes, and of no other.
void applyCombinedStateToTree (const juce::ValueTree& source, juce::AudioProcessorValueTreeState& tree);

// A combined tree as a restore reads it, read once for both parameter trees: each child's id,
// found by its bytes, and its value as JUCE reads it. A state may hold thousands of children,
// with ids and values of hundreds of characters each.
class CombinedStateValues
{
public:
    explicit CombinedStateValues (const juce::ValueTree& source);

    CombinedStateValues (const CombinedStateValues&) = delete;
    CombinedStateValues& operator= (const CombinedStateValues&) = delete;

    struct Child
    {
        juce::String id;
        juce::var value;        // as the source holds it, for the tree's own conversion
        double number = 0.0;    // the value as JUCE reads it
        bool hasValue = false;
        bool applies = false;   // a value that is a finite number a float holds
    };

    // What the source says of one id: whether it names it (a child whose value is not a usable
    // number counts as leaving it out), and its last child whose value applies, if any.
    struct Named
    {
        bool named = false;
        const Child* applied = nullptr;
        std::size_t position = 0;  // of `applied` among the source's children
    };

    Named find (const juce::String& id) const;

private:
    std::vector<Child> children;
    std::unordered_map<std::string_view, Named> byId;
};

// applyCombinedStateToTree of a source read once, the tree's parameters found through its index.
void applyCombinedStateToTree (const CombinedStateValues& source, juce::AudioProcessorValueTreeState& tree,
                               const ParameterCellIndex& cells);

} // namespace zarvo
