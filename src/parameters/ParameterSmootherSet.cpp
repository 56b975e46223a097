/*
 * Ramps float parameters linearly towards the values in their atomic cells. build() picks the
 * parameters and hashes their cell addresses into a slot table, then prepare() sets the ramp
 * length and snaps every ramp. After that, retarget() notices changed cells and starts ramps,
 * advance() moves those in the active list, and valueFor() reads the result by cell address. The
 * slots and the active list refer to entries by index, so build() renews all three together.
 */
#include "parameters/ParameterSmootherSet.h"

#include "dsp/Rounding.h"

namespace zarvo
{

bool ParameterSmootherSet::isSmoothed (const juce::RangedAudioParameter& parameter)
{
    const auto* floatParameter = dynamic_cast<const juce::AudioParameterFloat*> (&parameter);
    // Choice, bool and integer parameters are other classes and fail the cast. An interval of 0,
    // which means continuous, passes.
    if (floatParameter == nullptr || floatParameter->range.interval >= 0.5f)
        return false;

    const auto& id = parameter.paramID;
    for (auto* prefix : { "effectSlot", "arpStep", "seqStep", "seqLane" })
        if (id.startsWith (prefix))
            return false;

    return id != "volumeDb" && id != "instrumentLevelDb";
}

void ParameterSmootherSet::build (juce::AudioProcessorValueTreeState& mainTree)
{
    entries.clear();

    for (auto* parameter : mainTree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ! isSmoothed (*ranged))
            continue;

        if (auto* source = mainTree.getRawParameterValue (ranged->paramID))
        {
            const auto value = source->load();
            entries.push_back ({ source, value, value, 0.0f, 0, false });
        }
    }

    // At most half the slots fill, so a probe always ends at an empty one. 100 entries need at
    // least 200 slots: bits becomes 8, giving 256 slots and a shift of 56, which keeps the hash's
    // top 8 bits as the index.
    int bits = 1;
    while ((std::size_t { 1 } << bits) < 2 * entries.size())
        ++bits;
    slotShift = 64 - bits;
    slots.assign (std::size_t { 1 } << bits, Slot {});
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        auto s = slotFor (entries[i].source);
        // A source listed twice keeps its first entry.
        if (slots[s].source == nullptr)
            slots[s] = { entries[i].source, static_cast<int> (i) };
    }

    activeList.clear();
    activeList.reserve (entries.size());
}

void ParameterSmootherSet::prepare (double sampleRate) noexcept
{
    // 44100 Hz gives 882 samples. The minimum of 1 keeps retarget() from dividing by zero.
    rampLength = juce::jmax (1, roundHalfEven (sampleRate * 0.02));
    reset();
}

void ParameterSmootherSet::reset() noexcept
{
    for (auto& entry : entries)
    {
        entry.current = entry.target = entry.source->load();
        entry.remaining = 0;
        entry.active = false;
    }
    activeList.clear();
}

void ParameterSmootherSet::retarget() noexcept
{
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        const auto value = entry.source->load();
        if (value == entry.target)
            continue;

        // A ramp already running starts again from where it is, at full length, so the value never
        // jumps.
        entry.target = value;
        entry.step = (value - entry.current) / static_cast<float> (rampLength);
        entry.remaining = rampLength;
        if (! entry.active)
        {
            entry.active = true;
            activeList.push_back (static_cast<int> (i));  // capacity reserved in build()
        }
    }
}

void ParameterSmootherSet::advance (int numSamples) noexcept
{
    for (std::size_t k = 0; k < activeList.size();)
    {
        auto& entry = entries[static_cast<std::size_t> (activeList[k])];
        // With 960 samples left and blocks of 512, the first call leaves 448; the second reaches
        // -64 and lands on the target instead of overshooting.
        entry.remaining -= numSamples;
        if (entry.remaining > 0)
        {
            entry.current += static_cast<float> (numSamples) * entry.step;
            ++k;
            continue;
        }

        entry.current = entry.target;
        entry.remaining = 0;
        entry.active = false;
        // The last index fills the gap and k stays put, so the moved entry is still advanced in
        // this call.
        activeList[k] = activeList.back();
        activeList.pop_back();
    }
}

// The source's slot, or the empty one where it would go.
std::size_t ParameterSmootherSet::slotFor (const std::atomic<float>* source) const noexcept
{
    const auto mask = slots.size() - 1;
    auto s = static_cast<std::size_t> ((reinterpret_cast<std::uintptr_t> (source) * 0x9E3779B97F4A7C15ull) >> slotShift);
    while (slots[s].source != nullptr && slots[s].source != source)
        s = (s + 1) & mask;
    return s;
}

const ParameterSmootherSet::Entry* ParameterSmootherSet::findEntry (const std::atomic<float>* source) const noexcept
{
    if (slots.empty() || source == nullptr)
        return nullptr;
    const auto& slot = slots[slotFor (source)];
    return slot.source != nullptr ? &entries[static_cast<std::size_t> (slot.index)] : nullptr;
}

float ParameterSmootherSet::valueFor (const std::atomic<float>* source) const noexcept
{
    if (const auto* entry = findEntry (source))
        return entry->current;
    return source != nullptr ? source->load() : 0.0f;
}

} // namespace zarvo
