#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// The standalone program's live-export shortcuts, as its shortcut list names them: "*" and
// Ctrl+R (Ctrl+Shift+R deletes the preset). JUCE reports the R of Ctrl+R with the lower-case key
// code of its key, the R of Ctrl+Shift+R with the upper-case one.
inline bool isLiveExportShortcut (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    return key.getTextCharacter() == '*'
           || (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode())) == 'r'
               && modifiers.isCtrlDown() && ! modifiers.isShiftDown());
}

// Whether the modifier keys held now make R the live export's shortcut.
inline bool isLiveExportChordHeld()
{
    const auto modifiers = juce::ModifierKeys::currentModifiers;
    return modifiers.isCtrlDown() && ! modifiers.isShiftDown();
}

} // namespace zarvo
