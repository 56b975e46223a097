#include "presets/PresetIdentity.h"

#include "presets/XmlTextWriter.h"

#include <array>
#include <cstddef>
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

namespace
{
// JUCE's 64-bit string hash of a text handed over piece by piece: each character, as JUCE
// decodes UTF-8, times 101 to the power of the characters after it, summed with wrap-around.
class LegacyTextHash final : public XmlTextOutput
{
public:
    static constexpr std::uint64_t multiplier = 101;

    void append (const char* bytes, std::size_t size) override
    {
        const auto* end = bytes + size;

        for (const auto* at = bytes; at < end && ! ended;)
        {
            // ASCII as it stands; anything else as JUCE's string decodes it (a piece holds
            // whole characters).
            auto character = static_cast<std::uint64_t> (static_cast<unsigned char> (*at));

            if (character < 0x80)
            {
                ++at;
            }
            else
            {
                juce::CharPointer_UTF8 decoded (at);
                character = static_cast<std::uint64_t> (decoded.getAndAdvance());
                at = decoded.getAddress();
            }

            // JUCE's string of the text would end at a character that decodes to zero.
            if (character == 0)
            {
                ended = true;
                return;
            }

            hash = hash * multiplier + character;
            scale *= multiplier;
        }
    }

    std::uint64_t hash = 0;
    std::uint64_t scale = 1;  // the multiplier to the power of the characters hashed

private:
    bool ended = false;
};
} // namespace

juce::String makeLegacyPresetId (const juce::XmlElement& element)
{
    // The two hashes of JUCE's string hash, of the text and of "legacy-preset:" and the text,
    // as the text is written and in one pass over it: the second is the first plus the hash of
    // the prefix shifted past every character of the text. A preset's text runs to megabytes.
    LegacyTextHash text;
    writeXmlText (element, juce::XmlElement::TextFormat(), text);
    const auto h1 = text.hash;
    const auto h2 = static_cast<std::uint64_t> (juce::String ("legacy-preset:").hashCode64()) * text.scale + h1;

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
