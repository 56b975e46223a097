#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// Case mapping of the keyboard's key characters without the C library's locale, which is
// "C" in most hosts and would leave "ö" and "Ö" as they are: ASCII and Latin-1 letters map
// directly, anything else goes through the library.
inline juce::juce_wchar toLowerKeyCharacter (juce::juce_wchar character)
{
    if ((character >= 'A' && character <= 'Z') || (character >= 0xc0 && character <= 0xde && character != 0xd7))
        return character + 0x20;
    return juce::CharacterFunctions::toLowerCase (character);
}

inline juce::juce_wchar toUpperKeyCharacter (juce::juce_wchar character)
{
    if ((character >= 'a' && character <= 'z') || (character >= 0xe0 && character <= 0xfe && character != 0xf7))
        return character - 0x20;
    return juce::CharacterFunctions::toUpperCase (character);
}

} // namespace zarvo
