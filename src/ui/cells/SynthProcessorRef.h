#pragma once

#include "parameters/MidiLearnMapping.h"
#include "processor/MidiLearn.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <type_traits>

namespace zarvo
{

// The processor as the knob cells and effect groups see it: parameter look-ups, the
// MIDI-learn table with its arm, cancel and enable steps, and the effect chain's slot edits. A cheap copyable reference to
// any synth processor (made implicitly from one), so the cells stay free of the processor's
// template and every call they make into it lives in this one place. The processor must
// outlive every copy. Message thread only.
class SynthProcessorRef
{
public:
    template <typename Processor,
              typename = std::enable_if_t<! std::is_same_v<std::decay_t<Processor>, SynthProcessorRef>>>
    SynthProcessorRef (Processor& processor) noexcept  // NOLINT: implicit by design
        : target (&processor), calls (&callsFor<Processor>)
    {
    }

    // The host-visible tree first, then the internal one; null when neither has the id.
    juce::RangedAudioParameter* findParameter (const juce::String& parameterId) const
    {
        return calls->findParameter (target, parameterId);
    }

    // The parameter's plain value as the audio thread reads it, host-visible tree first; null
    // when neither tree has the id.
    std::atomic<float>* findRawParameterValue (const juce::String& parameterId) const
    {
        return calls->findRawParameterValue (target, parameterId);
    }

    // The host-visible tree only.
    juce::RangedAudioParameter* findHostParameter (const juce::String& parameterId) const
    {
        return calls->findHostParameter (target, parameterId);
    }

    // The first row bound to the id, or null.
    const MidiLearnMapping* findMidiLearnMapping (const juce::String& parameterId) const
    {
        return calls->findMidiLearnMapping (target, parameterId);
    }

    // The row that waits for a controller, or null while nothing is armed.
    const MidiLearnMapping* getArmedMidiLearnRow() const { return calls->getArmedMidiLearnRow (target); }

    // The processor's own steps; each does nothing when it cannot act (table full, not armed
    // for this id, no row for this id).
    void armMidiLearn (const juce::String& parameterId, const juce::String& modeId) const
    {
        calls->armMidiLearn (target, parameterId, modeId);
    }
    void cancelMidiLearn (const juce::String& parameterId) const { calls->cancelMidiLearn (target, parameterId); }
    void setMidiLearnEnabled (const juce::String& parameterId, bool enabled) const
    {
        calls->setMidiLearnEnabled (target, parameterId, enabled);
    }

    // The slot's effect type 0..46; 0 for a slot the processor does not have.
    int getEffectSlotType (int slot) const { return calls->getEffectSlotType (target, slot); }
    // Clears the slot; the later effects move up one slot.
    void removeEffect (int slot) const { calls->removeEffect (target, slot); }
    // Exchanges every parameter of the two slots.
    void swapEffectSlots (int slotA, int slotB, const juce::String& prefix) const
    {
        calls->swapEffectSlots (target, slotA, slotB, prefix);
    }
    juce::StringArray getEffectChainNames() const { return calls->getEffectChainNames (target); }
    // Puts a new effect of the type right after the slot (-1: first), the chain packed first;
    // false, with nothing written, for a refused type or a full chain. The new index goes to
    // newSlot when given.
    bool insertEffect (int afterSlot, int type, int* newSlot) const
    {
        return calls->insertEffect (target, afterSlot, type, newSlot);
    }
    // Gives the slot the type and its defaults; false, with nothing written, when refused.
    bool setEffectType (int slot, int type) const { return calls->setEffectType (target, slot, type); }

    // Held around a change of many parameters made as one (a slot's new effect with its
    // preset), so that a state saved meanwhile holds the sound before it or after it.
    juce::CriticalSection& getStateLock() const { return calls->getStateLock (target); }

private:
    struct Calls
    {
        juce::RangedAudioParameter* (*findParameter) (void*, const juce::String&);
        std::atomic<float>* (*findRawParameterValue) (void*, const juce::String&);
        juce::RangedAudioParameter* (*findHostParameter) (void*, const juce::String&);
        const MidiLearnMapping* (*findMidiLearnMapping) (void*, const juce::String&);
        const MidiLearnMapping* (*getArmedMidiLearnRow) (void*);
        void (*armMidiLearn) (void*, const juce::String&, const juce::String&);
        void (*cancelMidiLearn) (void*, const juce::String&);
        void (*setMidiLearnEnabled) (void*, const juce::String&, bool);
        int (*getEffectSlotType) (void*, int);
        void (*removeEffect) (void*, int);
        void (*swapEffectSlots) (void*, int, int, const juce::String&);
        juce::StringArray (*getEffectChainNames) (void*);
        bool (*insertEffect) (void*, int, int, int*);
        bool (*setEffectType) (void*, int, int);
        juce::CriticalSection& (*getStateLock) (void*);
    };

    template <typename Processor>
    static Processor& as (void* processor) noexcept
    {
        return *static_cast<Processor*> (processor);
    }

    template <typename Processor>
    static inline const Calls callsFor {
        [] (void* p, const juce::String& id) -> juce::RangedAudioParameter* { return as<Processor> (p).findParameter (id); },
        [] (void* p, const juce::String& id) -> std::atomic<float>* { return as<Processor> (p).findRawParameterValue (id); },
        [] (void* p, const juce::String& id) -> juce::RangedAudioParameter*
        { return as<Processor> (p).getParameterTree().getParameter (id); },
        [] (void* p, const juce::String& id) -> const MidiLearnMapping*
        { return as<Processor> (p).findMidiLearnMapping (id); },
        [] (void* p) -> const MidiLearnMapping*
        {
            auto& processor = as<Processor> (p);
            const auto slot = processor.midiLearnSlot.load();
            if (slot < 0 || slot >= static_cast<int> (processor.midiLearnMappings.size()))
                return nullptr;
            return &processor.midiLearnMappings[static_cast<std::size_t> (slot)];
        },
        [] (void* p, const juce::String& id, const juce::String& modeId) { zarvo::armMidiLearn (as<Processor> (p), id, modeId); },
        [] (void* p, const juce::String& id) { zarvo::cancelMidiLearn (as<Processor> (p), id); },
        [] (void* p, const juce::String& id, bool enabled) { zarvo::setMidiLearnEnabled (as<Processor> (p), id, enabled); },
        [] (void* p, int slot) { return as<Processor> (p).getEffectSlotType (slot); },
        [] (void* p, int slot) { as<Processor> (p).removeEffect (slot); },
        [] (void* p, int slotA, int slotB, const juce::String& prefix)
        { as<Processor> (p).swapEffectSlots (slotA, slotB, prefix); },
        [] (void* p) { return as<Processor> (p).getEffectChainNames(); },
        [] (void* p, int afterSlot, int type, int* newSlot) { return as<Processor> (p).insertEffect (afterSlot, type, newSlot); },
        [] (void* p, int slot, int type) { return as<Processor> (p).setEffectType (slot, type); },
        [] (void* p) -> juce::CriticalSection& { return as<Processor> (p).stateLock; },
    };

    void* target;
    const Calls* calls;
};

} // namespace zarvo
