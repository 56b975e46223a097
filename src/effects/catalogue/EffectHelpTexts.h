#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// The help sentence for an effect control, found by its caption (compared exactly, case and
// spaces included); empty when the caption has no sentence of its own. The type only picks
// between the two sentences of "Time", "Depth" and "Feedback"; any value is accepted. Keeps
// no state: any thread.
juce::String getEffectControlHelpText (int type, const juce::String& caption);

// The same sentence for a caption as a slot card shows it, in capitals: keys are compared
// ignoring case (no two keys differ in case alone).
juce::String getEffectControlHelpTextIgnoringCase (int type, const juce::String& caption);

} // namespace zarvo
