#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace zarvo;

// The processor's own state with `count` attributes on its root that nothing knows, in
// JUCE's binary wrapper, as a damaged or hostile project file could hand it over. Built as
// text: adding the attributes one by one through XmlElement would search them each time.
juce::MemoryBlock stateWithUnknownRootAttributes (SubtractiveProcessor& processor, int count, const juce::String& prefix)
{
    juce::MemoryBlock own;
    processor.getStateInformation (own);
    auto text = juce::AudioProcessor::getXmlFromBinary (own.getData(), static_cast<int> (own.getSize()))->toString (
        juce::XmlElement::TextFormat().singleLine().withoutHeader());

    juce::MemoryOutputStream attributes;
    for (int i = 0; i < count; ++i)
        attributes << " " << prefix << i << "=\"" << i << "\"";

    text = text.replaceFirstOccurrenceOf ("<PARAMETERS", "<PARAMETERS" + attributes.toString());

    juce::MemoryBlock state;
    juce::MemoryOutputStream out (state, false);
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
    out << text;
    out.writeByte (0);
    return state;
}
} // namespace

// A host restores a project whose state root carries this many unknown attributes: the
// load must stay linear in the size of the state.
static void PluginStateApplyWithUnknownRootAttributes (benchmark::State& state)
{
    SubtractiveProcessor processor;
    // Counted across repetitions and arguments as well.
    static auto run = 0;

    for (auto _ : state)
    {
        // Names no earlier run has used, as in a host's first load: JUCE keeps every
        // attribute name it has met in a shared pool for a while.
        state.PauseTiming();
        const auto data = stateWithUnknownRootAttributes (processor, static_cast<int> (state.range (0)),
                                                          "unknown" + juce::String (++run) + "x");
        state.ResumeTiming();

        processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    }
}
BENCHMARK (PluginStateApplyWithUnknownRootAttributes)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
