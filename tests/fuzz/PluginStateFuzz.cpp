// State bytes as a host hands them over: the restore, the state written back, and one block
// played with a held note.
#include "FuzzSupport.h"

#include "parameters/PluginState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
// What we write must never hold a value that reads back as not finite.
void requireFiniteValues (const juce::MemoryBlock& saved)
{
    const auto root = zarvo::readPluginStateXml (saved.getData(), static_cast<int> (saved.getSize()));

    if (root == nullptr)
    {
        std::fprintf (stderr, "the written state does not read back\n");
        std::abort();
    }

    for (const auto* child : root->getChildIterator())
    {
        if (! child->hasAttribute ("value"))
            continue;

        const auto value = child->getDoubleAttribute ("value");

        if (! std::isfinite (value) || std::abs (value) > std::numeric_limits<float>::max())
        {
            std::fprintf (stderr, "state written with value %s for %s\n",
                          child->getStringAttribute ("value").toRawUTF8(),
                          child->getStringAttribute ("id").toRawUTF8());
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace zarvo;

    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return 0;

    auto& processor = fuzz::freshProcessor();
    processor.setStateInformation (data, static_cast<int> (size));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    requireFiniteValues (saved);

    fuzz::playHeldNoteBlock (processor);
    return 0;
}
