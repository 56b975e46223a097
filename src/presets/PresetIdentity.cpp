#include "presets/PresetIdentity.h"

#include <array>
#include <cstdint>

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

juce::String makeLegacyPresetId (const juce::XmlElement& element)
{
    const auto text = element.toString (juce::XmlElement::TextFormat());
    const auto h1 = static_cast<std::uint64_t> (text.hashCode64());
    const auto h2 = static_cast<std::uint64_t> (("legacy-preset:" + text).hashCode64());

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
