#include "presets/PresetIdentity.h"

#include "presets/XmlTextWriter.h"

#include <array>
#include <cstdint>
#include <string>

namespace zarvo
{

bool isPresetUuid (const juce::String& text)
{
    if (text.length() != 36)
        return false;

    const juce::Uuid uuid (text);
    return ! uuid.isNull() && uuid.toDashedString() == text;
}

juce::String makeRandomPresetUuid()
{
    return juce::Uuid().toDashedString();
}

namespace
{
// JUCE's 64-bit string hash: each character, as JUCE decodes UTF-8, times 101 to the power of
// the characters after it, summed with wrap-around.
constexpr std::uint64_t legacyHashMultiplier = 101;

struct LegacyTextHash
{
    std::uint64_t hash = 0;
    std::uint64_t scale = 1;  // the multiplier to the power of the characters hashed
};

LegacyTextHash hashLegacyText (const std::string& text)
{
    LegacyTextHash result;

    // The text ends at its first zero byte, as the JUCE string made of it would.
    for (juce::CharPointer_UTF8 character (text.c_str()); ! character.isEmpty();)
    {
        result.hash = result.hash * legacyHashMultiplier + static_cast<std::uint64_t> (character.getAndAdvance());
        result.scale *= legacyHashMultiplier;
    }

    return result;
}
} // namespace

juce::String makeLegacyPresetId (const juce::XmlElement& element)
{
    // The two hashes of JUCE's string hash, of the text and of "legacy-preset:" and the text,
    // in one pass over the text: the second is the first plus the hash of the prefix shifted
    // past every character of the text. A preset's text runs to megabytes.
    const auto [h1, scale] = hashLegacyText (xmlText (element));
    const auto h2 = static_cast<std::uint64_t> (juce::String ("legacy-preset:").hashCode64()) * scale + h1;

    std::array<std::uint8_t, 16> bytes {};

    for (size_t i = 0; i < 8; ++i)
    {
        bytes[i] = static_cast<std::uint8_t> (h1 >> (8 * i));
        bytes[8 + i] = static_cast<std::uint8_t> (h2 >> (8 * i));
    }

    // Version and variant bits of a name-based UUID, so the id passes every UUID check.
    bytes[6] = static_cast<std::uint8_t> (0x50 | (bytes[6] & 0x0f));
    bytes[8] = static_cast<std::uint8_t> (0x80 | (bytes[8] & 0x3f));

    juce::String hex;

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            hex << "-";

        hex << juce::String::toHexString (bytes[i]).paddedLeft ('0', 2);
    }

    return hex;
}

bool ensurePresetIdentity (juce::XmlElement& element, bool factory)
{
    if (! element.hasAttribute ("presetId"))
        element.setAttribute ("presetId", makeLegacyPresetId (element));

    if (! element.hasAttribute ("bankId"))
        element.setAttribute ("bankId", factory ? factoryBankId : defaultUserBankId);

    if (element.getStringAttribute ("bank").trim().isEmpty())
        element.setAttribute ("bank", factory ? factoryBankTitle : defaultUserBankTitle);

    return isPresetUuid (element.getStringAttribute ("presetId"))
        && isPresetUuid (element.getStringAttribute ("bankId"));
}

} // namespace zarvo
