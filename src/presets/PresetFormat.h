#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zarvo
{

// Stored in every preset file and compared on every load: it must never change.
inline constexpr const char* presetPluginIdentifier = "com.zarvoaudio.kestan";
inline constexpr const char* presetProductName = "Zarvo Kestan";
inline constexpr int presetSoundVersion = 1;

// Bank of every factory preset, titled "Factory".
inline constexpr const char* factoryBankId = "c8951212-1b45-4bf3-a808-fc275637b06a";
// Bank that user presets land in when no other bank is named, titled "User".
inline constexpr const char* defaultUserBankId = "5a5c631b-7d96-4d84-945c-99db5f7b7860";

inline constexpr const char* factoryBankTitle = "Factory";
inline constexpr const char* defaultUserBankTitle = "User";

// What a preset has to match to belong to this instrument.
struct PresetFormat
{
    juce::String pluginIdentifier;
    juce::String productName;
    int formatVersion = 1;
    // Recognises old trees that carry no identity at all; empty recognises none.
    std::function<bool (const juce::XmlElement&)> isLegacyTree;
    // Brings a tree of sound version 1 up to date before it is stamped; empty leaves it alone.
    std::function<void (juce::XmlElement&)> upgradeTree;
};

// The format of this instrument: fixed identifier, product name, sound version 1,
// no legacy recogniser and no upgrade.
PresetFormat makeInstrumentPresetFormat();

} // namespace zarvo
