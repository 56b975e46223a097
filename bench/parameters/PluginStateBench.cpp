#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace zarvo;

// State text as JUCE's binary wrapper holds it: "VC2!", the length with the closing zero, the text.
juce::MemoryBlock inBinaryWrapper (const void* text, std::size_t size)
{
    juce::MemoryBlock state;
    juce::MemoryOutputStream out (state, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (size) + 1);
    out.write (text, size);
    out.writeByte (0);
    out.flush();
    return state;
}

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
    return inBinaryWrapper (text.toRawUTF8(), text.getNumBytesAsUTF8());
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

// A state whose root holds `count` empty children, each with an element name of its own: JUCE
// pools every element name too, so the load must refuse or drop them before its parser runs.
static void PluginStateApplyWithDistinctElementNames (benchmark::State& state)
{
    SubtractiveProcessor processor;
    static auto run = 0;
    std::size_t bytes = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::MemoryOutputStream text;
        // One letter per run keeps 380,000 names under the state's size limit.
        const auto prefix = juce::String::charToString (static_cast<juce::juce_wchar> ('A' + ++run % 26));
        text << "<PARAMETERS>";
        for (int i = 0; i < state.range (0); ++i)
            text << "<" << prefix << i << "/>";
        text << "</PARAMETERS>";

        const auto data = inBinaryWrapper (text.getData(), text.getDataSize());
        bytes = data.getSize();
        state.ResumeTiming();

        processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    }

    state.counters["bytes"] = static_cast<double> (bytes);
}
BENCHMARK (PluginStateApplyWithDistinctElementNames)->Arg (190000)->Arg (380000)->Iterations (1)->Unit (benchmark::kMillisecond);
