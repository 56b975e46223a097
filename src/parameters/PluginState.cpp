#include "parameters/PluginState.h"

#include "presets/PresetFormat.h"
#include "presets/PresetReader.h"
#include "presets/XmlTextGuard.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarvo
{
namespace
{
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

constexpr const char* rootTag = "PARAMETERS";

// A state holds an element for each parameter, some two and a half thousand; the rest is room
// for what later versions add. Each one costs a restore more than its reading (a tree of its
// own, look-ups in both parameter trees): tens of thousands would keep the host waiting.
constexpr int maximumStateElements = 8192;
const XmlTextLimits stateTextLimits { maximumXmlTextBytes, maximumXmlNesting, maximumStateElements, maximumXmlDistinctNames,
                                      4 * maximumStateElements };

// A stored value that is not a number a parameter can hold (nan, inf, or beyond the float
// range) counts as absent: the range clamps let NaN through into the value cells, where
// the audio thread would index tables with it. JUCE's own reading decides what the text is.
bool isUsableValue (double number)
{
    return std::isfinite (number) && std::abs (number) <= FLT_MAX;
}

bool isUsableValue (const juce::var& value)
{
    return isUsableValue (static_cast<double> (value));
}

bool holdsUnusableValue (const juce::ValueTree& child)
{
    return child.hasProperty (valueProperty) && ! isUsableValue (child.getProperty (valueProperty));
}

// A state that leaves a sequencer lane out holds that lane at its default: the lane must
// not keep the previous sound's pattern.
bool isSequencerLaneId (const juce::String& id)
{
    return id.startsWith ("seqLane");
}

// The tree sets a parameter through its normalised value, and its value cell is the plain
// value normalised and converted back once more; through a range such as 0.02 .. 2 either
// float round trip can land one step away from the stored number. A host expects a restored
// project to hold the very values it saved, so the normalised values next to the tree's are
// tried until one ends in the stored number; when none does, the tree's result stands.
void landExactly (juce::RangedAudioParameter& parameter, std::atomic<float>& cell, float stored)
{
    const auto& range = parameter.getNormalisableRange();
    const auto wanted = range.snapToLegalValue (juce::jlimit (range.start, range.end, stored));

    if (cell.load() == wanted)
        return;

    const auto cellAfter = [&parameter] (float normalised)
    {
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)));
    };

    const auto normalised = parameter.convertTo0to1 (wanted);
    auto below = normalised;
    auto above = normalised;

    for (int step = 0; step < 8; ++step)
    {
        for (const auto candidate : { above, below })
        {
            if (cellAfter (candidate) == wanted)
            {
                parameter.setValueNotifyingHost (candidate);
                return;
            }
        }

        below = std::nextafter (below, 0.0f);
        above = std::nextafter (above, 1.0f);
    }
}

// A switch or a choice takes the exact normalised value of its stored position. A host may
// have left a switch anywhere (0.72 reads as on and stays 0.72); the tree compares positions
// only and would leave it there, so the host would read back a value the state never held.
// Nothing is set, and the host hears nothing, when the value is exact already.
void landOnPosition (juce::RangedAudioParameter& parameter, float stored)
{
    const auto exact = parameter.convertTo0to1 (stored);

    if (parameter.getValue() != exact)
        parameter.setValueNotifyingHost (exact);
}

bool isSwitchOrChoice (const juce::RangedAudioParameter& parameter)
{
    return parameter.isBoolean() || parameter.isDiscrete();
}

// The attributes a restore reads: the identity on the root and each parameter's id and value.
// Anything else, however much of it a damaged or hostile state carries, is left out as it is
// read: JUCE's shared pool of names would otherwise take time growing with the square of the
// distinct names.
bool isStateAttribute (int depth, std::string_view name)
{
    if (depth > 0)
        return name == "id" || name == "value";

    static const auto identityNames = []
    {
        const std::string prefix (presetAttributePrefix().toRawUTF8());
        return std::vector<std::string> { prefix, prefix + "Category", prefix + "IsFactory", prefix + "Author",
                                          "currentPresetId", "currentBankId" };
    }();

    return std::find (identityNames.begin(), identityNames.end(), name) != identityNames.end();
}
} // namespace

juce::String presetAttributePrefix()
{
    return juce::String (presetProductName).removeCharacters (" ").toLowerCase() + "PresetName";
}

void writePluginState (const juce::ValueTree& combinedState, const PresetIdentity& identity, juce::MemoryBlock& destData)
{
    // A value that is not a finite number is never written, so no reader meets one; it is
    // left out before JUCE's number-to-text conversion, which must not see NaN either.
    auto written = combinedState;
    for (int i = combinedState.getNumChildren(); --i >= 0;)
    {
        if (holdsUnusableValue (combinedState.getChild (i)))
        {
            if (written == combinedState)
                written = combinedState.createCopy();
            written.removeChild (i, nullptr);
        }
    }

    const auto xml = written.createXml();

    if (xml == nullptr)
        return;

    const auto prefix = presetAttributePrefix();
    xml->setAttribute (prefix, identity.name);
    xml->setAttribute (prefix + "Category", identity.category);
    xml->setAttribute (prefix + "IsFactory", identity.factory ? 1 : 0);
    xml->setAttribute (prefix + "Author", identity.author);
    xml->setAttribute ("currentPresetId", identity.presetId);
    xml->setAttribute ("currentBankId", identity.bankId);

    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> readPluginStateXml (const void* data, int sizeInBytes)
{
    // JUCE's binary XML rules (getXmlFromBinary's), but the text is read by the guard's parser:
    // JUCE's UTF-8 decoding runs past the end of broken text, and its XML parser takes seconds
    // over a preset name that JUCE's writer stored as character references.
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (length <= 0)
        return {};

    // A length beyond the data reads the bytes present; JUCE's string ends at a zero byte.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto textBytes = strnlen (text, static_cast<std::size_t> (juce::jmin (sizeInBytes - 8, length)));

    // A state of ours holds a few hundred kilobytes. Its only texts are the preset's name,
    // category and author; an older state with a name longer than a preset may carry still
    // reads, and the name then counts as absent.
    auto xml = parseGuardedXml (text, textBytes, stateTextLimits, isStateAttribute);

    // hasTagName would assert on a root in other letter case, which is accepted here.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootTag))
        return {};

    return xml;
}

void readPresetIdentityAttributes (const juce::XmlElement& root, PresetIdentity& identity)
{
    const auto prefix = presetAttributePrefix();

    // A text longer than any preset can carry was never written by this program: it would
    // make a state that its own reader refuses, so it counts as absent.
    const auto readKept = [&root] (const juce::String& attribute, juce::String& field)
    {
        if (root.hasAttribute (attribute))
            if (const auto text = root.getStringAttribute (attribute); text.length() <= maximumPresetLabelLength)
                field = text;
    };

    readKept (prefix, identity.name);
    readKept (prefix + "Category", identity.category);
    readKept (prefix + "Author", identity.author);

    if (root.hasAttribute (prefix + "IsFactory"))
        identity.factory = root.getBoolAttribute (prefix + "IsFactory");

    identity.presetId.clear();
    identity.bankId.clear();
    readKept ("currentPresetId", identity.presetId);
    readKept ("currentBankId", identity.bankId);
}

ParameterCellIndex::ParameterCellIndex (juce::AudioProcessorValueTreeState& treeToIndex) : tree (treeToIndex)
{
    // Read in place: it is built with its owner, before any other thread can reach the tree.
    cells.reserve (static_cast<std::size_t> (tree.state.getNumChildren()));

    for (const auto& child : tree.state)
    {
        auto id = child.getProperty (idProperty).toString();
        const Cell cell { tree.getParameter (id), tree.getRawParameterValue (id) };
        cells.push_back ({ std::move (id), cell });
    }
}

ParameterCellIndex::Cell ParameterCellIndex::findCell (int position, const juce::String& id) const
{
    if (position >= 0 && static_cast<std::size_t> (position) < cells.size())
        if (const auto& [indexedId, cell] = cells[static_cast<std::size_t> (position)]; indexedId == id)
            return cell;

    return { tree.getParameter (id), tree.getRawParameterValue (id) };
}

juce::ValueTree copyParameterState (juce::AudioProcessorValueTreeState& tree)
{
    return copyParameterState (tree, ParameterCellIndex (tree));
}

juce::ValueTree copyParameterState (juce::AudioProcessorValueTreeState& tree, const ParameterCellIndex& cells)
{
    jassert (&cells.getTree() == &tree);
    auto state = tree.copyState();

    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        auto child = state.getChild (i);

        if (const auto* cell = cells.find (i, child.getProperty (idProperty).toString()))
            child.setProperty (valueProperty, static_cast<double> (cell->load()), nullptr);
    }

    return state;
}

CombinedStateValues::CombinedStateValues (const juce::ValueTree& source)
{
    children.reserve (static_cast<std::size_t> (source.getNumChildren()));

    for (const auto& child : source)
    {
        Child read { child.getProperty (idProperty).toString(), child.getProperty (valueProperty) };
        read.hasValue = child.hasProperty (valueProperty);

        if (read.hasValue)
        {
            read.number = static_cast<double> (read.value);
            read.applies = isUsableValue (read.number);
        }

        children.push_back (std::move (read));
    }

    // The ids' bytes are the children's own, which stay where they are from here on.
    byId.reserve (children.size());

    for (std::size_t i = 0; i < children.size(); ++i)
    {
        const auto& child = children[i];
        auto& named = byId[std::string_view (child.id.toRawUTF8())];
        named.named = named.named || ! child.hasValue || child.applies;

        if (child.applies)
        {
            named.applied = &child;
            named.position = i;
        }
    }
}

CombinedStateValues::Named CombinedStateValues::find (const juce::String& id) const
{
    const auto found = byId.find (std::string_view (id.toRawUTF8()));
    return found != byId.end() ? found->second : Named {};
}

void applyCombinedStateToTree (const juce::ValueTree& source, juce::AudioProcessorValueTreeState& tree)
{
    applyCombinedStateToTree (CombinedStateValues (source), tree, ParameterCellIndex (tree));
}

void applyCombinedStateToTree (const CombinedStateValues& source, juce::AudioProcessorValueTreeState& tree,
                               const ParameterCellIndex& cells)
{
    jassert (&cells.getTree() == &tree);

    // From what the parameters hold: a parameter the source leaves out keeps its value, not
    // one the tree may have kept from an earlier restore that another thread's write overtook.
    auto state = copyParameterState (tree, cells);

    // One pass over the tree's own parameters, each looked up once in the source: the source
    // may name thousands of ids, each as long as the text's size lets it be.
    struct Landing
    {
        std::size_t position;
        ParameterCellIndex::Cell cell;
        double stored;
    };

    std::vector<Landing> landings;

    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        auto child = state.getChild (i);
        const auto id = child.getProperty (idProperty).toString();
        const auto cell = cells.findCell (i, id);

        if (cell.parameter == nullptr)
            continue;

        const auto named = source.find (id);

        if (isSequencerLaneId (id) && ! named.named)
            child.setProperty (valueProperty, cell.parameter->convertFrom0to1 (cell.parameter->getDefaultValue()), nullptr);

        if (named.applied != nullptr)
        {
            child.setProperty (valueProperty, named.applied->value, nullptr);
            landings.push_back ({ named.position, cell, named.applied->number });
        }
    }

    tree.replaceState (state);

    // In the source's order, each parameter once, at the last value the source gives it: the
    // host hears of no value that a later one of the same state replaces.
    std::sort (landings.begin(), landings.end(), [] (const Landing& a, const Landing& b) { return a.position < b.position; });

    for (const auto& landing : landings)
    {
        if (landing.cell.value == nullptr)
            continue;

        if (isSwitchOrChoice (*landing.cell.parameter))
            landOnPosition (*landing.cell.parameter, static_cast<float> (landing.stored));
        else
            landExactly (*landing.cell.parameter, *landing.cell.value, static_cast<float> (landing.stored));
    }
}

} // namespace zarvo
