// The header dice's new random sound, carried out inside the same fade handshake as a preset
// load, and the slot factory presets it hands the rack's effects.

#include "parameters/RandomSound.h"
#include "processor/EffectSlotOperations.h"
#include "ui/SubtractiveEditor.h"
#include "ui/rack/RackBuilderSupport.h"

namespace zarvo
{
namespace
{
constexpr int retryMs = 5;
constexpr int soundDiceFaces = 6;
constexpr float missingMixValue = 30.0f;

// What a deferred roll carries: a weak reference only, so a closed editor is never reached.
template <typename Editor>
struct RandomSoundRetry
{
    juce::Component::SafePointer<Editor> editor;
    juce::String category;
    juce::uint64 generation = 0;

    void operator()() const
    {
        if (auto* target = editor.getComponent())
            target->rollRandomSound (category, generation);
    }
};
} // namespace

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::rollRandomSound (const juce::String& category, juce::uint64 generation)
{
    if (generation != presetLoadGeneration)
        return;

    if (! processor.isSoundSwitchSafe())
    {
        juce::Timer::callAfterDelay (retryMs, RandomSoundRetry<CommonPagedSynthEditor> { this, category, generation });
        return;
    }

    // A whole-state change: a host saving meanwhile waits for the new sound and its name
    // rather than storing half of it, and the audio side, which only tries processorLock,
    // stays silent while the sound is rewritten. stateLock first, as every such change takes them.
    const juce::ScopedLock stateChange (processor.stateLock);
    const juce::ScopedLock lock (processor.processorLock);

    if (virtualKeyboard != nullptr)
        virtualKeyboard->releaseAllNotes();
    if (header.randomSoundButton != nullptr)
        header.randomSoundButton->setFace (1 + soundRandom.nextInt (soundDiceFaces));

    const auto captured = processor.copyCombinedState();
    const auto result = generateRandomSubtractiveSound (processor.getParameterTree(), &processor.getInternalParameterTree(),
                                                        soundRandom, category);
    processor.reapplyKeptParameterGroups (captured);

    processor.currentPreset.update ([&result] (PresetIdentity& identity)
    {
        identity.name = result.name;
        identity.category = result.category;
        identity.factory = false;
        identity.presetId = {};
        identity.bankId = {};
    });
    refreshPresetNameLabels();

    if (! processor.isKeepEffectsEnabled())
    {
        for (int slot = 0; slot < 8; ++slot)
        {
            const auto type = processor.getEffectSlotType (slot);
            if (type == 0)
                continue;
            const auto presets = getSlotFactoryPresets (slot, type);
            if (presets.empty())
                continue;

            // The generated mix outlives the preset's own.
            const auto mixId = "effectSlot" + juce::String (slot + 1) + "Mix";
            const auto* mixValue = processor.findRawParameterValue (mixId);
            const auto mix = mixValue != nullptr ? mixValue->load() : missingMixValue;
            // Written straight to the parameters: the rack is rebuilt once, after every slot.
            applyFactoryPresetToSlot (processor, slot, type,
                                      presets[static_cast<size_t> (soundRandom.nextInt (static_cast<int> (presets.size())))],
                                      processor.getEffectSlotIdPrefix());
            PatchParameterWriter (processor.getParameterTree(), &processor.getInternalParameterTree()).setValue (mixId, mix);
        }
    }

    rebuildEffectRack();
    rebuildPresetBrowser();
    resized();
    this->repaint();

    processor.voiceResetRequested.exchange (true);
    processor.fadeRequested.exchange (false);
    presetLoadPending = false;
}

template void SubtractivePagedEditor::rollRandomSound (const juce::String&, juce::uint64);

} // namespace zarvo
