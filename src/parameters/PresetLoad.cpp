#include "parameters/PresetLoad.h"

#include "dsp/Rounding.h"
#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectSlotNormaliser.h"
#include "parameters/GlobalSettings.h"
#include "parameters/ParameterLayout.h"

#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace zarvo
{
namespace
{
const juce::Identifier parameterIdProperty { "id" };
const juce::Identifier parameterValueProperty { "value" };

constexpr const char* effectGroupPrefixes[] = { "effectSlot", "echo", "phaser", "flanger", "reverb" };
constexpr const char* performanceGroupPrefixes[] = { "arp", "seq", "virtualKeyboard" };

bool startsWithAny (const juce::String& id, const char* const* prefixes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (id.startsWith (prefixes[i]))
            return true;
    return false;
}

bool isEffectGroupId (const juce::String& id, const KeptParameterGroups& kept)
{
    return (kept.isEngineEffectParameter != nullptr && kept.isEngineEffectParameter (id))
        || id == "effectsEnabled"
        || startsWithAny (id, effectGroupPrefixes, std::size (effectGroupPrefixes));
}

bool isPerformanceGroupId (const juce::String& id)
{
    return id == "standaloneTempoBpm" || startsWithAny (id, performanceGroupPrefixes, std::size (performanceGroupPrefixes));
}

bool isParamElement (const juce::XmlElement& element)
{
    // hasTagName asserts on other letter case, which the preset checks accept.
    return element.getTagName().equalsIgnoreCase ("PARAM");
}

juce::XmlElement* findParamElement (juce::XmlElement& preset, const juce::String& id)
{
    for (auto* child : preset.getChildIterator())
        if (isParamElement (*child) && child->getStringAttribute (parameterIdProperty) == id)
            return child;
    return nullptr;
}

juce::XmlElement& appendParamElement (juce::XmlElement& preset, const juce::String& parameterId)
{
    auto* element = preset.createNewChildElement ("PARAM");
    element->setAttribute (parameterIdProperty, parameterId);
    return *element;
}

// A preset's "PARAM" elements by id, the first of each id as findParamElement finds it: the
// migration reads and writes some hundred and fifty ids, each of which would otherwise be a
// walk over every element.
class ParamElementIndex
{
public:
    explicit ParamElementIndex (juce::XmlElement& presetToIndex) : preset (presetToIndex)
    {
        for (auto* child : preset.getChildIterator())
            if (isParamElement (*child))
                elements.emplace (child->getStringAttribute (parameterIdProperty), child);
    }

    juce::XmlElement* find (const juce::String& id) const
    {
        const auto found = elements.find (id);
        return found != elements.end() ? found->second : nullptr;
    }

    // As setPresetParamValue.
    void setValue (const juce::String& id, float value)
    {
        auto* element = find (id);

        if (element == nullptr)
            element = elements.emplace (id, &appendParamElement (preset, id)).first->second;

        element->setAttribute (parameterValueProperty, static_cast<double> (value));
    }

private:
    juce::XmlElement& preset;
    std::unordered_map<juce::String, juce::XmlElement*> elements;
};

// The element's number, or the fallback when it has no readable "value".
double readParamNumber (const juce::XmlElement* element, double fallback)
{
    double number = 0.0;

    if (element != nullptr && element->hasAttribute (parameterValueProperty)
        && parsePresetNumber (element->getStringAttribute (parameterValueProperty), number))
        return number;

    return fallback;
}

// Type and model numbers are stored as floats; a huge one must not overflow the conversion.
int roundStoredIndex (double value)
{
    return roundHalfEven (juce::jlimit (-1.0e9, 1.0e9, value));
}

float toFloatInRange (double value)
{
    return static_cast<float> (juce::jlimit (static_cast<double> (-FLT_MAX), static_cast<double> (FLT_MAX), value));
}

std::unordered_map<juce::String, juce::ValueTree> indexChildrenById (const juce::ValueTree& tree)
{
    std::unordered_map<juce::String, juce::ValueTree> children;
    children.reserve (static_cast<std::size_t> (tree.getNumChildren()));

    for (const auto& child : tree)
        children.emplace (child.getProperty (parameterIdProperty).toString(), child);

    return children;
}

void migrateEffectSlot (ParamElementIndex& preset, const juce::String& prefix)
{
    const auto type = roundStoredIndex (readParamNumber (preset.find (prefix + "Type"), 0.0));

    if (type == 0)
        return;

    const auto defaultDevice = getDefaultFamilyAlgorithm (type);
    const auto* deviceElement = preset.find (prefix + "Device");
    const auto device = deviceElement != nullptr ? roundStoredIndex (readParamNumber (deviceElement, defaultDevice)) : defaultDevice;

    auto defaults = getEffectParameterDefaults (type);

    // A Delay slot saved before its last letter existed reads P as 0, which the normaliser
    // recognises as the older layout.
    if (type == static_cast<int> (InstrumentEffectType::Delay))
        defaults[numEffectValueLetters - 1] = 0.0f;

    EffectSlotParameters record;
    record.type = static_cast<InstrumentEffectType> (type);
    record.model = device;
    record.mix = 0.0f;
    record.tempoSync = 0;

    for (int letter = 0; letter < numEffectValueLetters; ++letter)
    {
        const auto index = static_cast<std::size_t> (letter);
        const auto id = prefix + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + letter));
        record.*effectSlotLetterFields[index] = toFloatInRange (readParamNumber (preset.find (id), defaults[index]));
    }

    const auto normalised = normaliseEffectSlotParameters (record);

    if (normalised.model != record.model)
        preset.setValue (prefix + "Device", static_cast<float> (normalised.model));

    for (int letter = 0; letter < numEffectValueLetters; ++letter)
    {
        const auto field = effectSlotLetterFields[static_cast<std::size_t> (letter)];

        if (normalised.*field != record.*field)
            preset.setValue (prefix + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + letter)), normalised.*field);
    }
}

// The copy a load works on: the root with its attributes and the elements whose id names a
// parameter. Nothing after the tree check reads the others (the value check skips them, the
// merge finds no parameter for them), and a file may hold tens of thousands of them: left
// behind here, each costs a look-up instead of a copy, a tree of its own and a merge step.
// An upgrade may still give such an id a parameter, so before one every element is copied.
std::unique_ptr<juce::XmlElement> copyForLoad (const juce::XmlElement& preset, const PresetFormat& format,
                                               const PresetParameterResolver& resolver)
{
    if (format.upgradeTree != nullptr)
        return std::make_unique<juce::XmlElement> (preset);

    auto copy = std::make_unique<juce::XmlElement> (preset.getTagName());

    for (int i = 0; i < preset.getNumAttributes(); ++i)
        copy->setAttribute (preset.getAttributeName (i), preset.getAttributeValue (i));

    std::vector<const juce::XmlElement*> read;

    for (const auto* child : preset.getChildIterator())
        if (resolver != nullptr && resolver (child->getStringAttribute (parameterIdProperty)) != nullptr)
            read.push_back (child);

    // Prepended from the last, since an append walks every element before it.
    for (auto child = read.rbegin(); child != read.rend(); ++child)
        copy->prependChildElement (new juce::XmlElement (**child));

    return copy;
}

void copyValue (const juce::ValueTree& from, std::unordered_map<juce::String, juce::ValueTree>& targets, const juce::String& id)
{
    if (! from.hasProperty (parameterValueProperty))
        return;

    const auto target = targets.find (id);

    if (target != targets.end())
        target->second.setProperty (parameterValueProperty, from.getProperty (parameterValueProperty), nullptr);
}
} // namespace

bool isKeptParameterId (const juce::String& parameterId, const KeptParameterGroups& kept)
{
    return (kept.effects && isEffectGroupId (parameterId, kept))
        || (kept.performance && isPerformanceGroupId (parameterId));
}

float snapToParameterValue (const juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (juce::jlimit (range.start, range.end, value));
}

void setPresetParamValue (juce::XmlElement& preset, const juce::String& parameterId, float value)
{
    auto* element = findParamElement (preset, parameterId);

    if (element == nullptr)
        element = &appendParamElement (preset, parameterId);

    element->setAttribute (parameterValueProperty, static_cast<double> (value));
}

void migrateEffectSlotLayout (juce::XmlElement& preset)
{
    ParamElementIndex index (preset);

    for (int slot = 1; slot <= numEffectSlots; ++slot)
        migrateEffectSlot (index, effectSlotIdPrefix + juce::String (slot));
}

std::unique_ptr<juce::XmlElement> prepareIncomingPreset (const juce::XmlElement& preset,
                                                         const PresetFormat& format,
                                                         const PresetParameterResolver& resolver)
{
    juce::String refusal;
    return prepareIncomingPreset (preset, format, resolver, refusal);
}

std::unique_ptr<juce::XmlElement> prepareIncomingPreset (const juce::XmlElement& preset,
                                                         const PresetFormat& format,
                                                         const PresetParameterResolver& resolver,
                                                         juce::String& refusal)
{
    refusal = {};

    if (! preset.getTagName().equalsIgnoreCase ("PARAMETERS") || ! isValidPresetTree (preset))
    {
        refusal = presetMessages::invalidFormat;
        return {};
    }

    auto copy = copyForLoad (preset, format, resolver);

    // Presets without an instrument identity predate it and are taken as this instrument's.
    refusal = checkPresetIdentity (*copy, format, true);

    if (refusal.isEmpty())
        refusal = findPresetValueError (*copy, resolver);

    if (refusal.isNotEmpty())
        return {};

    migrateEffectSlotLayout (*copy);
    return copy;
}

juce::ValueTree mergePresetTrees (const juce::ValueTree& incoming,
                                  const juce::ValueTree& defaultState,
                                  const juce::ValueTree& current,
                                  const PresetParameterResolver& resolver,
                                  const KeptParameterGroups& kept)
{
    if (! incoming.isValid() || ! defaultState.isValid())
        return {};

    // A parameter the preset leaves out starts from its construction-time default, never
    // from whatever the previous sound set.
    auto result = defaultState.createCopy();
    auto resultChildren = indexChildrenById (result);

    for (const auto& child : incoming)
    {
        const auto id = child.getProperty (parameterIdProperty).toString();

        if (id.isEmpty() || isGlobalParameterId (id) || ! child.hasProperty (parameterValueProperty))
            continue;

        auto* parameter = resolver != nullptr ? resolver (id) : nullptr;
        const auto target = resultChildren.find (id);
        double number = 0.0;

        if (parameter == nullptr || target == resultChildren.end()
            || ! parsePresetNumber (child.getProperty (parameterValueProperty).toString(), number))
            continue;

        target->second.setProperty (parameterValueProperty, static_cast<double> (snapToParameterValue (*parameter, toFloatInRange (number))), nullptr);
    }

    const auto keepsAny = kept.effects || kept.performance;

    for (const auto& child : current)
    {
        const auto id = child.getProperty (parameterIdProperty).toString();

        if (isGlobalParameterId (id) || (keepsAny && isKeptParameterId (id, kept)))
            copyValue (child, resultChildren, id);
    }

    return result;
}

void reapplyKeptGroups (const juce::ValueTree& captured, const PresetParameterResolver& resolver, const KeptParameterGroups& kept)
{
    if (! kept.effects && ! kept.performance)
        return;

    for (const auto& child : captured)
    {
        const auto id = child.getProperty (parameterIdProperty).toString();

        if (! isKeptParameterId (id, kept) || ! child.hasProperty (parameterValueProperty))
            continue;

        auto* parameter = resolver != nullptr ? resolver (id) : nullptr;
        const auto stored = static_cast<double> (child.getProperty (parameterValueProperty));

        // A value that is not finite counts as absent, as in a state.
        if (parameter == nullptr || ! std::isfinite (stored))
            continue;

        const auto value = snapToParameterValue (*parameter, toFloatInRange (stored));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

bool isSoundSwitchSafe (const SoundSwitchClock& clock)
{
    if (clock.outputSilent || clock.blockTimestamp == 0 || clock.suspended)
        return true;

    const auto elapsedSeconds = static_cast<double> (clock.nowTicks - clock.blockTimestamp)
                              / static_cast<double> (juce::jmax<juce::int64> (1, clock.ticksPerSecond));
    return elapsedSeconds > clock.blockSize / juce::jmax (clock.sampleRate, 1.0) + 0.1;
}

} // namespace zarvo
