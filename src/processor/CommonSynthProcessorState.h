#pragma once

// Plug-in state and preset load of CommonSynthProcessor: included at the end of its header.
#include "parameters/PluginState.h"
#include "parameters/PresetLoad.h"
#include "processor/CommonSynthProcessor.h"

namespace zarvo
{

// The values the parameters play at this moment, with the identity of the sound they make.
template <typename Traits>
void CommonSynthProcessor<Traits>::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state;
    PresetIdentity identity;
    {
        const juce::ScopedLock lock (stateLock);
        state = copyCombinedState();
        identity = currentPreset.get();
    }
    writePluginState (state, identity, destData);
}

// A host's restore: every saved value, globals included, with no fade and no voice reset;
// sounding notes carry on with the new values. The audio thread is never kept out.
template <typename Traits>
void CommonSynthProcessor<Traits>::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = readPluginStateXml (data, sizeInBytes);
    if (root == nullptr)
        return;

    const auto source = juce::ValueTree::fromXml (*root);
    const juce::ScopedLock lock (stateLock);
    currentPreset.update ([&root] (PresetIdentity& identity) { readPresetIdentityAttributes (*root, identity); });
    applyStateTree (source);
}

// The main tree first, then the internal one; the next block jumps its ramps.
template <typename Traits>
void CommonSynthProcessor<Traits>::applyStateTree (const juce::ValueTree& source)
{
    const juce::ScopedLock lock (stateLock);
    stateLoaded.exchange (true);
    const CombinedStateValues values (source);
    applyCombinedStateToTree (values, parameters, parameterCells);
    applyCombinedStateToTree (values, internalParameters, internalParameterCells);
}

// Message thread. False leaves the processor untouched; the caller records the new preset
// identity after true.
template <typename Traits>
bool CommonSynthProcessor<Traits>::loadPresetState (const juce::XmlElement& preset)
{
    return loadPresetStateWithMessage (preset).isEmpty();
}

// As loadPresetState, answering with the message of the check that refused the preset.
template <typename Traits>
juce::String CommonSynthProcessor<Traits>::loadPresetStateWithMessage (const juce::XmlElement& preset)
{
    juce::String refusal;
    const auto checked = prepareIncomingPreset (preset, getPresetFormat(), getParameterResolver(), refusal);
    if (checked == nullptr)
        return refusal;

    // The kept values the merge reads are still the current ones when the merge is applied.
    const juce::ScopedLock stateChange (stateLock);
    const auto merged = mergePresetState (juce::ValueTree::fromXml (*checked));
    if (! merged.isValid())
        return presetMessages::invalidFormat;

    // Blocks render silence while this is held, so none sees half a sound.
    const juce::ScopedLock lock (processorLock);
    applyStateTree (merged);
    stateApplied();
    voiceResetRequested.exchange (true);
    return {};
}

template <typename Traits>
juce::ValueTree CommonSynthProcessor<Traits>::mergePresetState (const juce::ValueTree& incoming)
{
    if (! incoming.isValid() || ! defaultState.isValid())
        return {};

    return mergePresetTrees (incoming, defaultState, copyCombinedState(), getParameterResolver(), getKeptParameterGroups());
}

// The random-sound action holds stateLock and processorLock around this.
template <typename Traits>
void CommonSynthProcessor<Traits>::reapplyKeptParameterGroups (const juce::ValueTree& captured)
{
    reapplyKeptGroups (captured, getParameterResolver(), getKeptParameterGroups());
}

template <typename Traits>
bool CommonSynthProcessor<Traits>::isSoundSwitchSafe() const
{
    SoundSwitchClock clock;
    clock.outputSilent = outputSilent.load();
    clock.blockTimestamp = blockTimestamp.load();
    clock.suspended = isSuspended();
    clock.nowTicks = juce::Time::getHighResolutionTicks();
    clock.ticksPerSecond = juce::Time::getHighResolutionTicksPerSecond();
    clock.blockSize = getBlockSize();
    clock.sampleRate = getSampleRate();
    return zarvo::isSoundSwitchSafe (clock);
}

template <typename Traits>
PresetParameterResolver CommonSynthProcessor<Traits>::getParameterResolver() const
{
    return [this] (const juce::String& id) { return findParameter (id); };
}

template <typename Traits>
KeptParameterGroups CommonSynthProcessor<Traits>::getKeptParameterGroups() const
{
    KeptParameterGroups kept;
    kept.effects = keepEffects.load();
    kept.performance = keepPerformance.load();
    kept.isEngineEffectParameter = [this] (const juce::String& id) { return isEngineEffectParameter (id); };
    return kept;
}

} // namespace zarvo
