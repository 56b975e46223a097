#include "parameters/AudioThreadParameterWrites.h"

#include <algorithm>

namespace zarvo
{
namespace
{
// Soon enough for a host recording automation, rare enough to cost nothing while idle.
constexpr int tellIntervalMs = 10;

const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

static_assert (std::atomic<std::thread::id>::is_always_lock_free);
static_assert (std::atomic<juce::RangedAudioParameter*>::is_always_lock_free);

// JUCE's tree state listens to its own tree and sets a parameter from any value put there.
// Left out of the news of a copy, it cannot set the parameter back to the value copied when
// the audio thread has written a newer one in between. It is a private base of the tree
// state, which only C's cast may name.
juce::ValueTree::Listener* treeStateListener (juce::AudioProcessorValueTreeState& tree) noexcept
{
    return (juce::ValueTree::Listener*) &tree;
}
} // namespace

AudioThreadParameterWrites::AudioThreadParameterWrites (std::initializer_list<juce::AudioProcessorValueTreeState*> parameterTrees,
                                                        juce::CriticalSection& wholeStateLock)
    : trees (parameterTrees),
      stateLock (wholeStateLock)
{
    startTimer (tellIntervalMs);
}

AudioThreadParameterWrites::~AudioThreadParameterWrites()
{
    stopTimer();
}

void AudioThreadParameterWrites::write (juce::RangedAudioParameter& parameter, std::atomic<float>& cell,
                                        float normalisedValue) noexcept
{
    const auto outer = writer.exchange (std::this_thread::get_id());
    parameter.setValue (normalisedValue);
    writer.store (outer);

    // From the parameter's own value, as JUCE's tree adapter computes it: both hold the same bits.
    cell.store (parameter.convertFrom0to1 (parameter.getValue()));

    // Written before it is listed, so a tell that takes it from the list reads the new value.
    for (auto& entry : written)
        if (entry.load() == &parameter)
            return;

    for (auto& entry : written)
    {
        juce::RangedAudioParameter* empty = nullptr;
        if (entry.compare_exchange_strong (empty, &parameter))
            return;
    }
}

void AudioThreadParameterWrites::tellListeners()
{
    for (auto& entry : written)
    {
        if (auto* parameter = entry.exchange (nullptr))
        {
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
            if (std::find (toCopy.begin(), toCopy.end(), parameter) == toCopy.end())
                toCopy.push_back (parameter);
        }
    }

    if (toCopy.empty())
        return;

    // A host's restore on another thread may be replacing a tree's state: the copies wait for
    // the next tell rather than the message thread for the restore.
    const juce::ScopedTryLock lock (stateLock);
    if (! lock.isLocked())
        return;

    for (auto* parameter : toCopy)
        copyIntoTree (*parameter);
    toCopy.clear();
}

// The value the cell holds, as JUCE's tree adapter copies it (a float in the "value" property
// of the tree's child whose "id" is the parameter's), telling every listener of the tree but
// the tree state itself.
void AudioThreadParameterWrites::copyIntoTree (juce::RangedAudioParameter& parameter)
{
    for (auto* tree : trees)
    {
        if (tree->getParameter (parameter.paramID) != &parameter)
            continue;

        // A restore gives the tree a new state; the child found before belongs to the old one.
        auto& copy = copies[&parameter];
        if (copy.getParent() != tree->state)
            copy = tree->state.getChildWithProperty (idProperty, parameter.paramID);

        const auto* cell = tree->getRawParameterValue (parameter.paramID);
        if (cell == nullptr || ! copy.isValid())
            return;

        const auto value = cell->load();
        if (const auto* held = copy.getPropertyPointer (valueProperty); held == nullptr || static_cast<float> (*held) != value)
            copy.setPropertyExcludingListener (treeStateListener (*tree), valueProperty, value, tree->undoManager);
        return;
    }
}

void AudioThreadParameterWrites::timerCallback()
{
    tellListeners();
    if (afterEachTell != nullptr)
        afterEachTell();
}

} // namespace zarvo
