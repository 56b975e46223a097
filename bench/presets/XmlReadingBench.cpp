// How long the program's XML readers keep their thread busy: with the largest file each of the
// program's writers makes, and with the worst file a stranger can craft inside the readers'
// limits. Every line reports the worst pass of the run ("worstMs"); the target is under 100 ms.
//
// JUCE's writer stores every character outside ASCII, and & < > " and line ends, as a
// character reference; the worst character is one above U+FFFF beyond the six-digit code
// points, a reference of ten bytes ("&#1114109;") that decodes to four.

#include "BenchPresetLibrary.h"
#include "parameters/MidiLearnMapping.h"
#include "parameters/PluginState.h"
#include "parameters/SettingsFiles.h"
#include "presets/ApplicationDataFolder.h"
#include "presets/BankArchive.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"
#include "presets/XmlTextGuard.h"
#include "processor/SubtractiveProcessor.h"
#include "standalone/NativeStandaloneFilterApp.h"
#include "standalone/StandaloneSettingsFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace zarvo;

const juce::String worstReference = "&#1114109;";

juce::String worstText (int characters)
{
    return juce::String::repeatedString (juce::String::charToString (static_cast<juce::juce_wchar> (0x10fffd)), characters);
}

juce::String repeated (const juce::String& piece, std::size_t bytes)
{
    return juce::String::repeatedString (piece, static_cast<int> (bytes / static_cast<std::size_t> (piece.length())));
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// The processor's own state as a preset element, with the texts each writer lets through at
// their limits: the editor's save (a name of 64 letters, a bank title of 40, a category of 128
// characters and a description of 65,536), or an import or export, which carries the name,
// author and bank title of up to 1024 characters an archive may bring.
std::unique_ptr<juce::XmlElement> largestPreset (SubtractiveProcessor& processor, bool fromArchive)
{
    auto element = processor.copyCombinedState().createXml();
    const auto label = [fromArchive] (const juce::String& plain) { return fromArchive ? worstText (maximumPresetLabelLength) : plain; };
    element->setAttribute ("productId", processor.getPresetFormat().pluginIdentifier);
    element->setAttribute ("product", processor.getPresetFormat().productName);
    element->setAttribute ("soundVersion", 1);
    element->setAttribute ("presetId", "66666666-6666-4666-8666-666666666666");
    element->setAttribute ("bankId", "55555555-5555-4555-8555-555555555555");
    element->setAttribute ("name", label (juce::String::repeatedString ("Ab_-9", 13).substring (0, 64)));
    element->setAttribute ("category", worstText (128));
    element->setAttribute ("author", label ({}));
    element->setAttribute ("bank", label (juce::String::repeatedString ("Bank_", 8)));
    element->setAttribute ("description", worstText (maximumPresetDescriptionLength));
    return element;
}

// JUCE's binary wrapper around a state's text, as a host hands it back.
juce::MemoryBlock inBinaryWrapper (const juce::MemoryBlock& text)
{
    juce::MemoryBlock state;
    juce::MemoryOutputStream out (state, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getSize()) + 1);
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    out.flush();
    return state;
}

juce::MemoryBlock zipOf (const juce::MemoryBlock& preset)
{
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (preset, true), 6, "Pads/Largest.xml", juce::Time::getCurrentTime());
    juce::MemoryBlock archive;
    juce::MemoryOutputStream out (archive, false);
    builder.writeToStream (out, nullptr);
    out.flush();
    return archive;
}

// What a reader takes at most; a crafted text fills it.
struct ReaderLimits
{
    std::size_t bytes;
    int elements, names, attributes;
};

const ReaderLimits presetLimits { static_cast<std::size_t> (maximumPresetFileBytes), maximumPresetElements, maximumPresetDistinctNames,
                                  maximumPresetAttributes };
const ReaderLimits stateLimits { maximumXmlTextBytes, 8192, maximumXmlDistinctNames, 4 * 8192 };
const ReaderLimits favouritesLimits { 2 * 1024 * 1024, 16384, maximumXmlDistinctNames, 4 * 16384 };

// Texts a stranger crafts to fill a reader's limits: attribute values of nothing but
// references (the most JUCE's parser copies per byte, and the most it appends separately),
// the most elements, the most attributes.
enum class Crafted
{
    worstReferences,     // one value of "&#1114109;" to the size
    ampersands,          // one value of "&amp;" to the size
    manyElements,        // as many elements as allowed, each with references in a value
    manyAttributes,      // elements of as many attributes as names allowed, to the most allowed
    manyParameters,      // as many parameters as allowed, each with a value a load reads
    longIds              // as many elements as allowed, each with an id as long as the size lets it be
};

// The document of the shape in `bytes` (at most the limit, less room for the root's tags).
juce::String craftedDocument (Crafted shape, const juce::String& root, const juce::String& child, std::size_t bytes,
                              const ReaderLimits& limits)
{
    bytes = std::min (bytes, limits.bytes - 256);
    juce::MemoryOutputStream text;
    text << "<" << root << " ";

    switch (shape)
    {
        case Crafted::worstReferences: text << "description=\"" << repeated (worstReference, bytes) << "\">"; break;
        case Crafted::ampersands:      text << "description=\"" << repeated ("&amp;", bytes) << "\">"; break;

        case Crafted::manyElements:
        case Crafted::manyParameters:
        case Crafted::longIds:
        {
            // At least 64 bytes each: a quarter of the size holds a quarter of the elements.
            text << ">";
            const auto count = std::min (static_cast<std::size_t> (limits.elements - 1), bytes / 64);
            const auto value = shape == Crafted::manyElements ? repeated ("&amp;", bytes / count - 32) : juce::String ("0.5");
            const auto idPadding = shape == Crafted::longIds ? juce::String::repeatedString ("x", static_cast<int> (bytes / count) - 40) : juce::String();

            for (std::size_t i = 0; i < count; ++i)
                text << "<" << child << " id=\"p" << static_cast<int> (i) << idPadding << "\" value=\"" << value << "\"/>";
            break;
        }

        case Crafted::manyAttributes:
        {
            // The shortest attributes: names of a letter or two, empty values.
            const auto perElement = limits.names - 2;
            juce::MemoryOutputStream element;
            element << "<" << child;
            for (int i = 0; i < perElement; ++i)
                element << " " << juce::String::charToString (static_cast<juce::juce_wchar> ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 52]))
                        << (i < 52 ? juce::String() : juce::String (i / 52)) << "=\"\"";
            element << "/>";

            text << ">";
            for (auto count = 1; count < limits.elements && (count + 1) * perElement <= limits.attributes
                                 && text.getDataSize() + element.getDataSize() * 2 < bytes;
                 ++count)
                text << element.toString();
            break;
        }
    }

    text << "</" << root << ">";
    return text.toString();
}

juce::String shapeLabel (Crafted shape)
{
    switch (shape)
    {
        case Crafted::worstReferences: return "worst references";
        case Crafted::ampersands:      return "&amp;";
        case Crafted::manyElements:    return "most elements";
        case Crafted::manyAttributes:  return "most attributes";
        case Crafted::manyParameters:  return "most parameters";
        case Crafted::longIds:         return "long ids";
    }
    return {};
}

// Times `read` over the run; the label tells the input's size.
void timeReads (benchmark::State& state, const std::function<void()>& read, std::size_t bytes, const juce::String& what)
{
    bench::WorstPass worst;

    for (auto _ : state)
    {
        worst.start();
        read();
        worst.stop();
    }

    worst.report (state);
    state.counters["bytes"] = static_cast<double> (bytes);
    state.SetLabel (what.toStdString());
}

// A settings folder of the bench's own for the readers that find their files there.
struct ScopedDataFolder
{
    ScopedDataFolder() { setApplicationDataFolderOverride (folder.getFile()); folder.getFile().createDirectory(); }
    ~ScopedDataFolder() { setApplicationDataFolderOverride (std::nullopt); }
    juce::TemporaryFile folder;
};
} // namespace

// Opening the largest preset each writer makes: the editor's save, and an import's.
static void XmlReadLargestPreset (benchmark::State& state, bool fromArchive)
{
    SubtractiveProcessor processor;
    const auto text = largestPreset (processor, fromArchive)->toString (presetFileTextFormat());
    const juce::TemporaryFile file (".xml");
    file.getFile().replaceWithText (text);

    timeReads (
        state, [&] { benchmark::DoNotOptimize (loadPresetXmlFile (file.getFile())); }, text.getNumBytesAsUTF8(),
        fromArchive ? "imported" : "saved");
}
BENCHMARK_CAPTURE (XmlReadLargestPreset, saved, false)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (XmlReadLargestPreset, imported, true)->Unit (benchmark::kMillisecond)->Iterations (5);

// A host restores the state of a sound whose preset carries the longest name, category and
// author a listed preset may have.
static void XmlReadLargestHostState (benchmark::State& state)
{
    SubtractiveProcessor saved, restored;
    saved.currentPreset.update ([] (PresetIdentity& identity)
                                {
                                    identity.name = worstText (maximumPresetLabelLength);
                                    identity.category = worstText (maximumPresetLabelLength);
                                    identity.author = worstText (maximumPresetLabelLength);
                                    identity.presetId = "33333333-3333-4333-8333-333333333333";
                                    identity.bankId = "44444444-4444-4444-8444-444444444444";
                                });
    juce::MemoryBlock data;
    saved.getStateInformation (data);

    timeReads (
        state, [&] { restored.setStateInformation (data.getData(), static_cast<int> (data.getSize())); }, data.getSize(), "own");
}
BENCHMARK (XmlReadLargestHostState)->Unit (benchmark::kMillisecond)->Iterations (5);

// The import's validation of an archive of one preset, the largest an export writes.
static void XmlReadLargestArchiveEntry (benchmark::State& state)
{
    SubtractiveProcessor processor;
    const auto text = largestPreset (processor, true)->toString();
    const auto archive = zipOf (bytesOf (text));

    timeReads (
        state,
        [&]
        {
            juce::MemoryInputStream input (archive, false);
            std::vector<ImportedPreset> presets;
            benchmark::DoNotOptimize (validatePresetBackupZip (input, true, "PARAMETERS", processor.getPresetFormat(), acceptAnyParameterId, presets));
        },
        text.getNumBytesAsUTF8(), "one entry");
}
BENCHMARK (XmlReadLargestArchiveEntry)->Unit (benchmark::kMillisecond)->Iterations (5);

// Whether a preset is a favourite, with the largest list the program writes: the most
// favourites, each named by its ids.
static void XmlReadLargestFavourites (benchmark::State& state)
{
    ScopedDataFolder data;
    juce::XmlElement root ("PRESET_FAVOURITES");

    for (int i = 0; i < maximumFavouritePresets; ++i)
    {
        auto* record = root.createNewChildElement ("FAVOURITE");
        record->setAttribute ("presetId", juce::String::formatted ("%08d-6666-4666-8666-666666666666", i));
        record->setAttribute ("bankId", "55555555-5555-4555-8555-555555555555");
    }

    favouritesFile().getParentDirectory().createDirectory();
    root.writeTo (favouritesFile());

    timeReads (
        state, [&] { benchmark::DoNotOptimize (isFavouritePreset ("x", "y")); }, static_cast<std::size_t> (favouritesFile().getSize()),
        "10,000 favourites");
}
BENCHMARK (XmlReadLargestFavourites)->Unit (benchmark::kMillisecond)->Iterations (5);

// The standalone program's start: the check of its settings file and JUCE's own reading of it,
// holding the state of the largest sound and the longest path the program may have kept.
static void XmlReadLargestStandaloneSettings (benchmark::State& state)
{
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    auto options = juce::NativeStandaloneFilterApp::makeSettingsOptions();
    options.folderName = folder.getFile().getFullPathName();
    const auto file = options.getDefaultFile();

    SubtractiveProcessor processor;
    processor.currentPreset.update ([] (PresetIdentity& identity) { identity.name = worstText (maximumPresetLabelLength); });
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    {
        juce::PropertiesFile settings (file, options);
        settings.setValue ("filterState", saved.toBase64Encoding());
        // The longest path, every byte of it one that JUCE's writer stores as a reference.
        settings.setValue ("lastStateFile", "/" + juce::String::repeatedString ("<", 4095));
        settings.save();
    }

    timeReads (
        state,
        [&]
        {
            benchmark::DoNotOptimize (checkStandaloneSettingsFile (file));
            juce::PropertiesFile settings (file, options);
            benchmark::DoNotOptimize (settings.getValue ("filterState"));
        },
        static_cast<std::size_t> (file.getSize()), "own");
}
BENCHMARK (XmlReadLargestStandaloneSettings)->Unit (benchmark::kMillisecond)->Iterations (5);

// The MIDI-learn file, the largest of the plain-text settings, at its limit in its most
// fragmented form: a line of a few bytes for every learned control, as a hand may write it.
static void PlainTextReadLargestMidiLearn (benchmark::State& state)
{
    ScopedDataFolder data;
    const auto line = juce::String ("1|a|1|b\r\n");
    const auto text = repeated (line, static_cast<std::size_t> (maximumMidiLearnFileBytes));
    getMidiLearnSettingsFile().getParentDirectory().createDirectory();
    getMidiLearnSettingsFile().replaceWithText (text);

    timeReads (
        state, [&] { benchmark::DoNotOptimize (readMidiLearnSettings()); }, text.getNumBytesAsUTF8(),
        juce::String (text.length() / line.length()) + " lines");
}
BENCHMARK (PlainTextReadLargestMidiLearn)->Unit (benchmark::kMillisecond)->Iterations (5);

// The MIDI-learn file at its limit as the processor reads it, for the 64 rows it keeps: of
// lines it keeps, of the shortest lines it refuses, of nothing but line ends.
static void PlainTextReadCraftedMidiLearn (benchmark::State& state, const char* line)
{
    ScopedDataFolder data;
    const auto text = repeated (line, static_cast<std::size_t> (maximumMidiLearnFileBytes));
    getMidiLearnSettingsFile().getParentDirectory().createDirectory();
    getMidiLearnSettingsFile().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());

    timeReads (
        state, [&] { benchmark::DoNotOptimize (readMidiLearnSettings (static_cast<std::size_t> (numMidiLearnMappings))); }, text.getNumBytesAsUTF8(),
        juce::String (text.length() / juce::String (line).length()) + " lines");
}
BENCHMARK_CAPTURE (PlainTextReadCraftedMidiLearn, kept, "1|a|1|b\r\n")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (PlainTextReadCraftedMidiLearn, refused, "|\n")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (PlainTextReadCraftedMidiLearn, empty, "\n")->Unit (benchmark::kMillisecond)->Iterations (5);

// Crafted presets of `bytes`: the reading chain (a file, an archive entry, a load all pass it).
static void XmlReadCraftedPreset (benchmark::State& state, Crafted shape)
{
    const auto bytes = static_cast<std::size_t> (state.range (0));
    const auto text = craftedDocument (shape, "PARAMETERS", "PARAM", bytes, presetLimits);
    const auto data = bytesOf (text);

    timeReads (
        state,
        [&]
        {
            juce::MemoryInputStream input (data, false);
            benchmark::DoNotOptimize (readPresetFileBytes (input));
        },
        data.getSize(), shapeLabel (shape));
}

// A crafted preset of `bytes` with the most parameters, read and loaded into a processor, as
// the browser opens it: every parameter is checked, merged and applied.
static void XmlReadCraftedPresetLoad (benchmark::State& state)
{
    SubtractiveProcessor processor;
    const auto text = craftedDocument (Crafted::manyParameters, "PARAMETERS", "PARAM", static_cast<std::size_t> (state.range (0)), presetLimits);
    const auto data = bytesOf (text);

    timeReads (
        state,
        [&]
        {
            juce::MemoryInputStream input (data, false);
            if (const auto preset = readPresetFileBytes (input))
                benchmark::DoNotOptimize (processor.loadPresetStateWithMessage (*preset));
        },
        data.getSize(), shapeLabel (Crafted::manyParameters));
}

namespace
{
// Each parameter of the processor with the ends of its range, in its state's order.
struct ParameterEnds
{
    juce::String id;
    double start, end;
};

std::vector<ParameterEnds> parameterEndsOf (SubtractiveProcessor& processor)
{
    std::vector<ParameterEnds> ends;

    for (const auto& child : processor.copyCombinedState())
    {
        const auto id = child.getProperty ("id").toString();

        if (const auto* parameter = processor.findParameter (id))
            ends.push_back ({ id, parameter->getNormalisableRange().start, parameter->getNormalisableRange().end });
    }

    return ends;
}

// What fills a crafted preset after its parameters, up to the element limit: elements whose
// ids no parameter has, short; or as long as the byte limit lets them be; or each carrying as
// many attributes of other names as the name and attribute limits let through.
enum class Filler
{
    none,
    shortIds,
    longIds,
    attributes
};

// A preset of the most elements, every parameter moved to the end of its range that `high`
// names (the other end on the next pass, so that every element moves its parameter), every
// effect slot of the last type, then the filler. The root carries `rootAttributes`.
juce::String craftedPresetText (const std::vector<ParameterEnds>& ends, bool high, Filler filler, const juce::String& rootAttributes = {})
{
    juce::MemoryOutputStream text;
    text << "<PARAMETERS" << rootAttributes << ">";

    for (const auto& parameter : ends)
        text << "<PARAM id=\"" << parameter.id << "\" value=\"" << juce::String (high ? parameter.end : parameter.start) << "\"/>";

    const auto parameters = static_cast<int> (ends.size());
    const auto fillers = filler == Filler::none ? 0 : maximumPresetElements - 1 - parameters;
    const auto room = static_cast<int> (maximumPresetFileBytes) - 256 - static_cast<int> (text.getDataSize());
    const auto idLength = filler == Filler::longIds ? room / fillers - 32 : 0;
    // Of the names, the tags, "id", "value" and the root's take a few; of the attributes, the
    // parameters' and the root's.
    const auto namesLeft = maximumPresetDistinctNames - 12;
    const auto attributesEach = filler == Filler::attributes
                                  ? std::min (namesLeft, (maximumPresetAttributes - 2 * parameters - 16) / fillers - 2)
                                  : 0;

    for (int i = 0; i < fillers; ++i)
    {
        const auto number = juce::String (i);
        text << "<PARAM id=\"p" << number << juce::String::repeatedString ("x", idLength - number.length()) << "\" value=\"0.5\"";
        for (int a = 0; a < attributesEach; ++a)
            text << " n" << a << "=\"\"";
        text << "/>";
    }

    text << "</PARAMETERS>";
    return text.toString();
}

const char* fillerLabel (Filler filler)
{
    switch (filler)
    {
        case Filler::none:       return "saved";
        case Filler::shortIds:   return "unknown ids";
        case Filler::longIds:    return "long unknown ids";
        case Filler::attributes: return "unknown attributes";
    }
    return "";
}
} // namespace

// The worst preset a load can meet inside the reader's limits, read and loaded as the browser
// opens it: every parameter moved, then the filler. With none, a preset as the program saves
// it, for comparison.
static void XmlReadCraftedPresetLoadMovingEveryParameter (benchmark::State& state, Filler filler)
{
    SubtractiveProcessor processor;
    const auto ends = parameterEndsOf (processor);
    const juce::MemoryBlock data[] { bytesOf (craftedPresetText (ends, false, filler)), bytesOf (craftedPresetText (ends, true, filler)) };
    auto pass = 0;
    juce::String refusal;

    timeReads (
        state,
        [&]
        {
            juce::MemoryInputStream input (data[pass++ % 2], false);
            const auto preset = readPresetFileBytes (input);
            refusal = preset == nullptr ? juce::String ("unreadable") : processor.loadPresetStateWithMessage (*preset);
        },
        data[1].getSize(), fillerLabel (filler));

    if (refusal.isNotEmpty())
        state.SkipWithError (refusal.toRawUTF8());
}

// A host's restore of the most elements a state may hold, each moving a parameter: the
// parameters named again and again, each time at the other end of their ranges.
static void XmlReadCraftedHostStateMovingParameters (benchmark::State& state)
{
    SubtractiveProcessor processor;
    const auto ends = parameterEndsOf (processor);
    const auto document = [&ends] (bool high)
    {
        juce::MemoryOutputStream text;
        text << "<PARAMETERS>";
        for (std::size_t i = 0; i < 8192 - 1; ++i)
        {
            const auto& parameter = ends[i % ends.size()];
            const auto atEnd = high != ((i / ends.size()) % 2 != 0);
            text << "<PARAM id=\"" << parameter.id << "\" value=\"" << juce::String (atEnd ? parameter.end : parameter.start) << "\"/>";
        }
        text << "</PARAMETERS>";
        return inBinaryWrapper (bytesOf (text.toString()));
    };
    const juce::MemoryBlock data[] { document (false), document (true) };
    auto pass = 0;

    timeReads (
        state,
        [&]
        {
            const auto& block = data[pass++ % 2];
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        },
        data[1].getSize(), "8191 elements, each a move");
}
BENCHMARK (XmlReadCraftedHostStateMovingParameters)->Unit (benchmark::kMillisecond)->Iterations (6);

namespace
{
// What fills a host state at its element limit, every element as long as the byte limit lets
// it be: ids no parameter has; the parameters named again and again, each time at the other end
// of its range, with a value written in as many digits as there is room for; or the parameters
// once, moved, and after them long unknown ids.
enum class StateFiller
{
    longUnknownIds,
    longValues,
    movesThenLongIds
};

juce::String stateAtElementLimit (const std::vector<ParameterEnds>& ends, bool high, StateFiller filler)
{
    constexpr int elements = 8192 - 1;
    const auto room = static_cast<int> (maximumXmlTextBytes) - 256;
    juce::MemoryOutputStream text;
    text << "<PARAMETERS>";

    const auto parameters = filler == StateFiller::longUnknownIds ? 0
                          : filler == StateFiller::longValues     ? elements
                                                                  : static_cast<int> (ends.size());

    for (int i = 0; i < parameters; ++i)
    {
        const auto& parameter = ends[static_cast<std::size_t> (i) % ends.size()];
        const auto atEnd = high != ((static_cast<std::size_t> (i) / ends.size()) % 2 != 0);
        auto value = juce::String (atEnd ? parameter.end : parameter.start);
        if (filler == StateFiller::longValues)
        {
            value = juce::String (atEnd ? parameter.end : parameter.start, 6);
            value << juce::String::repeatedString ("0", room / elements - 32 - parameter.id.length() - value.length());
        }
        text << "<PARAM id=\"" << parameter.id << "\" value=\"" << value << "\"/>";
    }

    const auto fillers = elements - parameters;
    const auto idLength = fillers > 0 ? (room - static_cast<int> (text.getDataSize())) / fillers - 32 : 0;

    for (int i = 0; i < fillers; ++i)
    {
        const auto number = juce::String (i);
        text << "<PARAM id=\"p" << number << juce::String::repeatedString ("x", idLength - number.length()) << "\" value=\"0.5\"/>";
    }

    text << "</PARAMETERS>";
    return text.toString();
}

const char* stateFillerLabel (StateFiller filler)
{
    switch (filler)
    {
        case StateFiller::longUnknownIds:   return "8191 elements, long unknown ids";
        case StateFiller::longValues:       return "8191 elements, each a move with a long value";
        case StateFiller::movesThenLongIds: return "8191 elements, every parameter moved, then long unknown ids";
    }
    return "";
}
} // namespace

// A host's restore of a state at its element limit and near its byte limit, the two texts
// taken in turn so that every pass moves what it names. Budget 100 ms of the thread's time.
static void XmlReadHostStateAtElementLimit (benchmark::State& state, StateFiller filler)
{
    SubtractiveProcessor processor;
    const auto ends = parameterEndsOf (processor);
    const juce::MemoryBlock data[] { inBinaryWrapper (bytesOf (stateAtElementLimit (ends, false, filler))),
                                     inBinaryWrapper (bytesOf (stateAtElementLimit (ends, true, filler))) };
    auto pass = 0;

    if (readPluginStateXml (data[0].getData(), static_cast<int> (data[0].getSize())) == nullptr)
    {
        state.SkipWithError ("refused");
        return;
    }

    timeReads (
        state,
        [&]
        {
            const auto& block = data[pass++ % 2];
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        },
        data[1].getSize(), stateFillerLabel (filler));
}
BENCHMARK_CAPTURE (XmlReadHostStateAtElementLimit, longUnknownIds, StateFiller::longUnknownIds)->Unit (benchmark::kMillisecond)->Iterations (6);
BENCHMARK_CAPTURE (XmlReadHostStateAtElementLimit, longValues, StateFiller::longValues)->Unit (benchmark::kMillisecond)->Iterations (6);
BENCHMARK_CAPTURE (XmlReadHostStateAtElementLimit, movesThenLongIds, StateFiller::movesThenLongIds)->Unit (benchmark::kMillisecond)->Iterations (6);

// One entry of an import as crafted as its checks let through: the crafted preset with no
// preset id (the import makes one from the whole text). Timed apart: the validation of an
// archive of that one entry, with the editor's checks, and the write of the validated preset
// that the import then makes. An archive of many such entries costs this for each.
static void timeCraftedArchiveEntry (benchmark::State& state, Filler filler, bool write)
{
    SubtractiveProcessor processor;
    const auto text = craftedPresetText (parameterEndsOf (processor), true, filler,
                                         " productId=\"" + processor.getPresetFormat().pluginIdentifier + "\" name=\"Crafted\"");
    const auto archive = zipOf (bytesOf (text));
    const auto validate = [&]
    {
        juce::MemoryInputStream input (archive, false);
        std::vector<ImportedPreset> presets;
        const auto error = validatePresetBackupZip (
            input, true, "PARAMETERS", processor.getPresetFormat(),
            [&processor] (const juce::String& id) { return processor.findParameter (id) != nullptr; }, presets,
            [&processor] (const juce::XmlElement& element) { return findPresetValueError (element, processor.getParameterResolver()); });
        return error.isEmpty() && presets.size() == 1 ? std::move (presets.front().preset) : nullptr;
    };

    const juce::TemporaryFile target (".xml");
    auto preset = validate();

    if (preset == nullptr)
    {
        state.SkipWithError ("refused");
        return;
    }

    timeReads (
        state,
        [&]
        {
            if (write)
                benchmark::DoNotOptimize (writePresetXmlVerified (target.getFile(), *preset));
            else
                benchmark::DoNotOptimize (validate());
        },
        text.getNumBytesAsUTF8(), fillerLabel (filler));
}

static void XmlReadCraftedArchiveEntryValidation (benchmark::State& state, Filler filler)
{
    timeCraftedArchiveEntry (state, filler, false);
}

static void XmlReadCraftedArchiveEntryWrite (benchmark::State& state, Filler filler)
{
    timeCraftedArchiveEntry (state, filler, true);
}

#define ZARVO_CRAFTED_FILLERS(function)                                                                            \
    BENCHMARK_CAPTURE (function, shortIds, Filler::shortIds)->Unit (benchmark::kMillisecond)->Iterations (6);     \
    BENCHMARK_CAPTURE (function, longIds, Filler::longIds)->Unit (benchmark::kMillisecond)->Iterations (6);       \
    BENCHMARK_CAPTURE (function, attributes, Filler::attributes)->Unit (benchmark::kMillisecond)->Iterations (6)

BENCHMARK_CAPTURE (XmlReadCraftedPresetLoadMovingEveryParameter, saved, Filler::none)->Unit (benchmark::kMillisecond)->Iterations (6);
ZARVO_CRAFTED_FILLERS (XmlReadCraftedPresetLoadMovingEveryParameter);
ZARVO_CRAFTED_FILLERS (XmlReadCraftedArchiveEntryValidation);
ZARVO_CRAFTED_FILLERS (XmlReadCraftedArchiveEntryWrite);

// Crafted host states of `bytes`, restored into a processor.
static void XmlReadCraftedHostState (benchmark::State& state, Crafted shape)
{
    SubtractiveProcessor processor;
    const auto bytes = static_cast<std::size_t> (state.range (0));
    auto text = craftedDocument (shape, "PARAMETERS", "PARAM", bytes, stateLimits);
    // The identity's attributes are what a restore keeps of the root.
    text = text.replaceFirstOccurrenceOf ("description=", presetAttributePrefix() + "=");
    const auto data = inBinaryWrapper (bytesOf (text));

    timeReads (
        state, [&] { processor.setStateInformation (data.getData(), static_cast<int> (data.getSize())); }, data.getSize(),
        shapeLabel (shape));
}

// A crafted favourites file of `bytes`: its records name presets the legacy way.
static void XmlReadCraftedFavourites (benchmark::State& state, Crafted shape)
{
    ScopedDataFolder data;
    const auto bytes = static_cast<std::size_t> (state.range (0));
    const auto text = craftedDocument (shape, "PRESET_FAVOURITES", "FAVOURITE", bytes, favouritesLimits).replace ("description=", "name=");
    favouritesFile().getParentDirectory().createDirectory();
    favouritesFile().replaceWithText (text);

    timeReads (
        state, [&] { benchmark::DoNotOptimize (isFavouritePreset ("x", "y")); }, static_cast<std::size_t> (favouritesFile().getSize()),
        shapeLabel (shape));
}

// A crafted standalone settings file: `values` values of references, together as many as the
// check lets JUCE's parser copy, of the worst references or of "&amp;" (the most appends for
// the copies). Timed: the check, and JUCE's reading when the check leaves the file to it. The
// file is put back before every pass: the check moves aside what it refuses.
static void XmlReadCraftedStandaloneSettings (benchmark::State& state)
{
    const juce::TemporaryFile folder;
    auto options = juce::NativeStandaloneFilterApp::makeSettingsOptions();
    options.folderName = folder.getFile().getFullPathName();
    const auto file = options.getDefaultFile();

    // A value of n references copies 2n(n - 1) bytes when each decodes to four, n(n - 1) / 2
    // when each decodes to one.
    const auto values = static_cast<double> (state.range (0));
    const bool ampersands = state.range (1) != 0;
    const auto budget = static_cast<double> (maximumStandaloneSettingsReferenceWork) / values;
    const auto references = static_cast<int> (ampersands ? std::sqrt (2.0 * budget) : std::sqrt (budget / 2.0));
    const auto value = juce::String::repeatedString (ampersands ? "&amp;" : worstReference, references);

    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int i = 0; i < state.range (0); ++i)
        text << "  <VALUE name=\"k" << i << "\" val=\"" << value << "\"/>\n";
    text << "</PROPERTIES>\n";
    bench::WorstPass worst;
    auto readable = true;

    for (auto _ : state)
    {
        state.PauseTiming();
        folder.getFile().deleteRecursively();
        folder.getFile().createDirectory();
        file.replaceWithData (text.getData(), text.getDataSize());
        state.ResumeTiming();

        worst.start();
        readable = checkStandaloneSettingsFile (file) == StandaloneSettingsCheck::readable;
        if (readable)
        {
            juce::PropertiesFile settings (file, options);
            benchmark::DoNotOptimize (settings.getValue ("k0"));
        }
        worst.stop();
    }

    worst.report (state);
    state.counters["bytes"] = static_cast<double> (text.getDataSize());
    state.SetLabel ((juce::String (readable ? "read, " : "REFUSED, ") + (ampersands ? "&amp;" : "worst references")).toStdString());
}
BENCHMARK (XmlReadCraftedStandaloneSettings)
    ->ArgsProduct ({ { 1, 32, 1023 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (5);

// Each crafted line at a quarter of its reader's byte limit and at the limit: the second
// must take under eight times the first.
#define ZARVO_CRAFTED(function, shape, limit)                                                    \
    BENCHMARK_CAPTURE (function, shape, Crafted::shape)                                         \
        ->Arg ((limit) / 4)                                                                     \
        ->Arg (limit)                                                                           \
        ->Unit (benchmark::kMillisecond)                                                        \
        ->Iterations (3)

// Room for the root's tags within the limits.
constexpr auto craftedPresetBytes = static_cast<std::int64_t> (maximumPresetFileBytes) - 256;
constexpr auto craftedStateBytes = static_cast<std::int64_t> (maximumXmlTextBytes) - 256;
constexpr auto craftedFavouritesBytes = std::int64_t { 2 * 1024 * 1024 } - 256;

ZARVO_CRAFTED (XmlReadCraftedPreset, worstReferences, craftedPresetBytes);
ZARVO_CRAFTED (XmlReadCraftedPreset, ampersands, craftedPresetBytes);
ZARVO_CRAFTED (XmlReadCraftedPreset, manyElements, craftedPresetBytes);
ZARVO_CRAFTED (XmlReadCraftedPreset, manyAttributes, craftedPresetBytes);
ZARVO_CRAFTED (XmlReadCraftedHostState, worstReferences, craftedStateBytes);
ZARVO_CRAFTED (XmlReadCraftedHostState, ampersands, craftedStateBytes);
ZARVO_CRAFTED (XmlReadCraftedHostState, manyElements, craftedStateBytes);
ZARVO_CRAFTED (XmlReadCraftedHostState, longIds, craftedStateBytes);
BENCHMARK (XmlReadCraftedPresetLoad)->Arg (craftedPresetBytes / 4)->Arg (craftedPresetBytes)->Unit (benchmark::kMillisecond)->Iterations (3);
ZARVO_CRAFTED (XmlReadCraftedFavourites, worstReferences, craftedFavouritesBytes);
ZARVO_CRAFTED (XmlReadCraftedFavourites, ampersands, craftedFavouritesBytes);
ZARVO_CRAFTED (XmlReadCraftedFavourites, manyElements, craftedFavouritesBytes);
ZARVO_CRAFTED (XmlReadCraftedFavourites, manyAttributes, craftedFavouritesBytes);
