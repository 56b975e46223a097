#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace zarvo
{

// Parameter access shared by the arpeggiator and sequencer pages. Message thread only,
// except where a function says otherwise.

// "arpStep" + 7 + "Octave" gives "arpStep7Octave": the step index in decimal, no padding.
juce::String makeStepParameterId (const char* prefix, int step, const char* field);

// A raw value cell read without a lock; a missing cell or a value that is not finite
// (a host may send anything) reads as 0, so it draws as a rest and is never written back.
float readFiniteValue (const std::atomic<float>* cell) noexcept;

// Sets the plain value (snapped to a legal one) with host notification and no gesture:
// how menus and factory patterns write. Does nothing for a null parameter.
void writePatternValue (juce::RangedAudioParameter* parameter, float plainValue);

// The same wrapped in one host gesture: how a single edit in a pattern view writes.
void writePatternValueAsGesture (juce::RangedAudioParameter* parameter, float plainValue);

// Looks the id up ("PARAMETERS" first, then "INTERNAL_PARAMETERS") and writes it without a
// gesture; an id found in neither tree is skipped.
template <typename Processor>
void setPatternParameter (Processor& processor, const juce::String& parameterId, float plainValue)
{
    writePatternValue (processor.findParameter (parameterId), plainValue);
}

// Options for a page's pop-up menu: next to the target and, when the target sits inside a
// plug-in editor, hosted by that editor like every other menu of it.
juce::PopupMenu::Options makePatternMenuOptions (juce::Component& target);

// A page menu's result handler: `apply` (panel, result) runs only while the panel still
// exists, so a result that arrives after the panel was deleted is dropped.
template <typename Panel>
std::function<void (int)> makePanelMenuCallback (Panel& panel, void (*apply) (Panel&, int))
{
    return [safePanel = juce::Component::SafePointer<Panel> (&panel), apply] (int result)
    {
        if (auto* shown = safePanel.getComponent())
            apply (*shown, result);
    };
}

} // namespace zarvo
