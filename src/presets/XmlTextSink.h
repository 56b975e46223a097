#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace zarvo
{

// Where JUCE's XML writer (juce::XmlElement::writeTo) puts its text when the program keeps the
// text in memory. The writer hands its stream most characters one at a time, and a
// juce::MemoryOutputStream checks and resizes its block at each of them, which made writing a
// large preset or favourites list cost more than reading it; here each one is an append to a
// string that grows by doubling. The text is byte for byte what the writer gives any stream.
class XmlTextSink final : public juce::OutputStream
{
public:
    bool write (const void* data, size_t numBytes) override
    {
        text.append (static_cast<const char*> (data), numBytes);
        return true;
    }

    bool writeByte (char byte) override
    {
        text.push_back (byte);
        return true;
    }

    bool writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat) override
    {
        text.append (numTimesToRepeat, static_cast<char> (byte));
        return true;
    }

    juce::int64 getPosition() override { return static_cast<juce::int64> (text.size()); }
    bool setPosition (juce::int64) override { return false; }
    void flush() override {}

    const std::string& getText() const noexcept { return text; }

private:
    std::string text;
};

} // namespace zarvo
