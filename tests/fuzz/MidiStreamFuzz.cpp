// MIDI from a damaged buffer: the bytes are cut into events and played over four blocks.
// Each event is a sample position byte, a length byte (1 to 3 data bytes, or up to 32 for a
// system-exclusive run) and that many bytes, taken as they come, status or not.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace zarvo;

    constexpr int numBlocks = 4;
    juce::MidiBuffer blocks[numBlocks];
    std::size_t i = 0;

    while (i + 2 <= size)
    {
        const int position = data[i] * numBlocks * fuzz::blockSize / 256;
        const int lengthCode = data[i + 1];
        i += 2;

        const auto wanted = static_cast<std::size_t> ((lengthCode & 0x80) != 0 ? (lengthCode & 31) + 1 : (lengthCode % 3) + 1);
        const auto length = std::min (wanted, size - i);

        if (length == 0)
            break;

        blocks[position / fuzz::blockSize].addEvent (data + i, static_cast<int> (length), position % fuzz::blockSize);
        i += length;
    }

    auto& processor = fuzz::freshProcessor();

    for (auto& block : blocks)
        fuzz::playBlock (processor, block);

    return 0;
}
