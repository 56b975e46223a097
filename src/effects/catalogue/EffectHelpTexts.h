#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// The help sentence for an effect control, found by its caption (compared exactly, case and
// spaces included); empty when the caption has no sentence of its own. The type only picks
// between the two sentences of "Time", "Depth" and "Feedback"; any value is accepted. Keeps
// no state: any thread.
juce::String getEffectControlHelpText (int type, const juce::String& caption);

} // namespace zarvo
