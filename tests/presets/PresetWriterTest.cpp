/*
 * Checks how presets are saved, from number text and XML text up to the finished file. Small
 * helpers build parameter states as value trees and read ids back from XML, and the tests pass
 * such states through the writer into temporary folders and load the result again. Two tests use
 * another route as the reference: JUCE's own writer for XML text, and values first turned into
 * text for number formatting, with output compared byte for byte. The remaining tests pin the
 * file's layout and attributes, and what must survive when a save is refused. Random input comes
 * from fixed seeds, so a failure can be run again.
 */
#include "presets/PresetIdentity.h"
#include "presets/PresetReader.h"
#include "presets/PresetDescription.h"
#include "presets/PresetTestSupport.h"
#include "presets/PresetWriter.h"
#include "presets/XmlTextWriter.h"
#include "processor/SubtractiveProcessor.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace zarvo
{
namespace
{
using test::attributeNames;
using test::xml;

// Children are appended in the order given and ids are not checked, so a test can also build
// states with a repeated or empty id or with a value that is no number.
juce::ValueTree stateWith (std::initializer_list<std::pair<const char*, juce::var>> params)
{
    juce::ValueTree state ("PARAMETERS");

    for (const auto& [id, value] : params)
        state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);

    return state;
}

// What the processor's combined state looks like: sound parameters mixed with the
// settings that belong to the user's setup.
juce::ValueTree typicalState()
{
    // Ten of these fifteen are setup settings that a saved preset must leave out. The sound
    // parameters stand between them, so the layout test also sees that the survivors keep their
    // order.
    return stateWith ({
        { "volumeDb", -6.0 },
        { "midiChannel", 1 },
        { "filterCutoff", 0.1 },
        { "expressionMode", 1 },
        { "pitchBendRange", 2 },
        { "masterLimiterEnabled", 1 },
        { "mpePitchBendRange", 48 },
        { "mpeLowerMembers", 15 },
        { "mpeUpperMembers", 15 },
        { "slideController", 74 },
        { "slideMode", 1 },
        { "volumeMode", 0 },
        { "attackMs", 900 },
        { "drive", 1e-10 },
        { "filterCutoffModeAt", 1 },
    });
}

// Ids come in document order, and a child without an id adds an empty string, so a comparison of
// the joined list also notices missing ids and changed order.
juce::StringArray childIds (const juce::XmlElement& element)
{
    juce::StringArray ids;

    for (const auto* child : element.getChildIterator())
        ids.add (child->getStringAttribute ("id"));

    return ids;
}

// Looks through the whole depth below the element, since a text nested several levels down makes
// the content mixed just as a direct child does.
bool holdsText (const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (child->isTextElement() || holdsText (*child))
            return true;
    return false;
}

// The text JUCE's own writer makes of an element in a format.
std::string writtenByJuce (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format)
{
    juce::MemoryOutputStream text;
    element.writeTo (text, format);
    // The size is passed on so that the string's length comes from the stream and not from a
    // search for a terminating zero.
    return { static_cast<const char*> (text.getData()), text.getDataSize() };
}

// The program's own XML text writer makes JUCE's writer's text byte for byte, in every format
// the program writes and in the rest of JUCE's: elements of every kind of content made at
// random, texts of every character JUCE writes as itself or as a reference, attributes long
// and short enough to wrap and not, text elements among the children.
TEST (PresetWriting, XmlTextsAreJucesWritersByteForByte)
{
    // The fixed seed gives the same sequence of draws on each run, so a failing element comes up
    // again at the same round.
    std::mt19937 random (20261218u);
    const auto pick = [&random] (const std::vector<juce::String>& pieces) { return pieces[random() % pieces.size()]; };
    const std::vector<juce::String> names { "PARAMETERS", "PARAM", "a", "x:y", "b.c", "_d", "e-f", "FAVOURITE" };
    // The pieces include markup characters, line ends in three forms, control characters, a code
    // point beyond 16 bits and text that already looks escaped: "&amp;" has to have its own
    // ampersand escaped again. The repeated piece is 88 characters long, enough on its own to pass
    // the default wrap length of 60.
    const std::vector<juce::String> pieces { "v", " ", "0.5", "&", "<", ">", "\"", "'", "\r\n", "\r", "\n", "\t", "\\", "~",
                                             "\x01", "\x7f", juce::String::charToString (0xe9), juce::String::charToString (0x4e2d),
                                             juce::String::charToString (0x10fffd), juce::String::charToString (0xfeff),
                                             juce::String::repeatedString ("long value ", 8), "]]>", "&amp;" };
    // Joins between none and maximumPieces pieces, so empty texts occur too, and pieces such as
    // "\r" and "\n" can also meet by chance.
    const auto text = [&] (int maximumPieces)
    {
        juce::String result;
        for (auto piece = random() % static_cast<unsigned> (maximumPieces + 1); piece > 0; --piece)
            result << pick (pieces);
        return result;
    };

    // A std::function because the lambda calls itself by name. Elements at depth 3 get no
    // children, which ends the recursion at four levels counting the root.
    std::function<std::unique_ptr<juce::XmlElement> (int, bool)> element = [&] (int depth, bool withTexts)
    {
        auto made = std::make_unique<juce::XmlElement> (pick (names));
        // The countdown number is part of the name because setAttribute replaces an attribute of
        // the same name. Without it, two picks of "a" would leave one attribute where "a6" and
        // "a5" leave two.
        for (auto attribute = random() % 7; attribute > 0; --attribute)
            made->setAttribute (pick (names) + juce::String (attribute), text (6));
        // The parent takes ownership of the raw pointer it is given, hence the release. With texts
        // allowed, about one child in three is a text element.
        for (auto child = depth >= 3 ? 0u : random() % 5; child > 0; --child)
            made->addChildElement (withTexts && random() % 3 == 0 ? juce::XmlElement::createTextElement (text (4))
                                                                  : element (depth + 1, withTexts).release());
        return made;
    };

    std::vector<juce::XmlElement::TextFormat> formats { juce::XmlElement::TextFormat(), presetFileTextFormat(),
                                                        juce::XmlElement::TextFormat().singleLine().withoutHeader(),
                                                        juce::XmlElement::TextFormat().withoutHeader() };
    // From here each added format changes one setting of a default format, the last one of a
    // single-line format. The index printed on failure thus points at the setting concerned:
    // format 4 is the one without wrapping.
    formats.emplace_back().lineWrapLength = 0;
    formats.emplace_back().newLineChars = "\n";
    formats.emplace_back().customHeader = "<?xml version=\"1.0\"?>";
    formats.emplace_back().customEncoding = "ISO-8859-1";
    formats.emplace_back().dtd = "<!DOCTYPE PARAMETERS>";
    formats.emplace_back (juce::XmlElement::TextFormat().singleLine()).dtd = "<!DOCTYPE x>";

    // Counts over all rounds and formats, kept so that the end of the test can tell whether the
    // random elements reached the rare cases at all.
    auto mixedOnOneLine = 0, refusedOnOneLine = 0;

    for (int i = 0; i < 1500; ++i)
    {
        // On a single line, JUCE's writer writes an element after a text as on lines of their
        // own, with no line end to write: it fails where that element holds an element or
        // wrapping attributes, and juceWriterCanWrite must say so before it is asked.
        const auto made = element (0, true);
        // The same kind of element without texts, which has to be writable in every format,
        // single-line ones included.
        const auto withoutTexts = element (0, false);

        for (std::size_t f = 0; f < formats.size(); ++f)
        {
            EXPECT_TRUE (juceWriterCanWrite (*withoutTexts, formats[f]));

            // A null newLineChars marks a single-line format. Where there are line ends, mixed
            // content must be accepted as well, so a refusal is acceptable on a single line only.
            if (formats[f].newLineChars != nullptr)
            {
                EXPECT_TRUE (juceWriterCanWrite (*made, formats[f]));
            }

            const auto safe = juceWriterCanWrite (*made, formats[f]);
            refusedOnOneLine += safe ? 0 : 1;
            mixedOnOneLine += safe && formats[f].newLineChars == nullptr && holdsText (*made) ? 1 : 0;

            // A refused element is replaced by a null pointer and skipped, so JUCE's writer is
            // never asked for text that juceWriterCanWrite has ruled out.
            for (const auto* written : { withoutTexts.get(), safe ? made.get() : nullptr })
            {
                if (written == nullptr)
                    continue;

                const auto expected = writtenByJuce (*written, formats[f]);
                // An assertion that ends the test at the first difference: after one mismatch,
                // thousands of further comparisons would mostly repeat it. Comparing inside
                // ASSERT_TRUE keeps the output to the expected text.
                ASSERT_TRUE (xmlText (*written, formats[f]) == expected) << "format " << f << ":\n" << expected;
            }
        }
    }

    // Both kinds met, mixed content among what JUCE's single-line writer takes.
    EXPECT_GT (mixedOnOneLine, 100);
    // Without these lower bounds, a change to the generator could make the loop pass while hardly
    // testing single-line mixed content.
    EXPECT_GT (refusedOnOneLine, 100);

    // The largest things the program writes: a preset of every parameter, a list of favourites.
    SubtractiveProcessor processor;
    const auto preset = processor.copyCombinedState().createXml();
    // 4096 copies of a code point that takes four bytes in UTF-8 make 16384 bytes of plain text,
    // so the attribute far outgrows anything the random texts reach. The line end after them must
    // come out as JUCE writes it too.
    preset->setAttribute ("description", juce::String::repeatedString (juce::String::charToString (0x10fffd), 4096) + "\r\n");
    for (const auto& format : formats)
        EXPECT_TRUE (xmlText (*preset, format) == writtenByJuce (*preset, format));
}

// Pins the one text form a preset number has: the nearest float with up to nine significant
// digits, which is enough to read back the same float, and without trailing zeros.
TEST (PresetWriting, CanonicalNumbers)
{
    struct Case { float value; const char* text; };
    // Some literals are no floats and show the rounding. 16777217 is 2^24 + 1 and becomes
    // 16777216, and near 123456789 floats lie 8 apart, so that literal becomes 123456792.
    const Case cases[] = {
        { 0.5f, "0.5" },
        { 100.0f, "100" },
        { 0.1f, "0.100000001" },
        { 1e-10f, "1.00000001e-10" },
        { -3.25f, "-3.25" },
        { 0.0f, "0" },
        { 16777217.0f, "16777216" },
        { 1e20f, "1.00000002e+20" },
        { 123456789.0f, "123456792" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (formatPresetNumber (c.value), c.text);
    }

    // Values that mean the same number end up with the same text: spaces around it go, "100.000"
    // becomes "100" and hexadecimal "0x10" becomes "16". The element is changed in place, with
    // ids, order and root attributes kept.
    auto element = xml ("<PARAMETERS name=\"x\"><PARAM id=\"a\" value=\" 0.1 \"/><PARAM id=\"b\" value=\"100.000\"/><PARAM id=\"c\" value=\"0x10\"/></PARAMETERS>");
    ASSERT_TRUE (canonicalisePresetValues (*element));
    EXPECT_EQ (childIds (*element).joinIntoString (","), "a,b,c");
    EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("value"), "0.100000001");
    EXPECT_EQ (element->getChildElement (1)->getStringAttribute ("value"), "100");
    EXPECT_EQ (element->getChildElement (2)->getStringAttribute ("value"), "16");
    EXPECT_EQ (element->getStringAttribute ("name"), "x");

    // Three reasons to refuse: 1e39 lies above the largest float of about 3.4e38, "abc" is no
    // number, and a root without any parameter holds nothing to store.
    for (const auto* bad : { "<PARAMETERS><PARAM id=\"a\" value=\"1e39\"/></PARAMETERS>",
                             "<PARAMETERS><PARAM id=\"a\" value=\"abc\"/></PARAMETERS>",
                             "<PARAMETERS/>" })
    {
        SCOPED_TRACE (bad);
        auto refused = xml (bad);
        EXPECT_FALSE (canonicalisePresetValues (*refused));
    }
}

// The state with every value turned into JUCE's own text of it. The writer cannot take such
// a value as a number: it writes the state's XML and canonicalises that text, the route
// every save took before values were formatted straight from their numbers.
juce::ValueTree withValuesAsText (const juce::ValueTree& state)
{
    // A ValueTree is a handle to shared data, so plain assignment would change the caller's state
    // as well. The deep copy keeps the numbers there for the other side of the comparison.
    auto copy = state.createCopy();

    // Taking each child by value is enough, as the copied handle still refers to the node inside
    // the copied tree.
    for (auto child : copy)
        if (child.hasProperty ("value"))
            child.setProperty ("value", child.getProperty ("value").toString(), nullptr);

    return copy;
}

// The file's bytes, empty when the write was refused.
std::string writtenPresetBytes (const juce::ValueTree& state, const juce::String& description)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("preset.xml");
    juce::MemoryBlock bytes;

    // Both ids are given, so the two files being compared cannot differ by an id the writer
    // supplies itself. The padded name and the measured figures bring trimming and the optional
    // attributes into the comparison.
    if (writeUserPresetFile (target, state, makeInstrumentPresetFormat(), " Name ", "Pads", description, 12.5f, -3.25f, "Ann",
                             "Bank", "7c9e6679-7425-40de-944b-e07fc1f90ae7", "0f8fad5b-d9cb-469f-a165-70867728950e"))
        target.loadFileAsData (bytes);

    return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

// Two refused writes both give an empty string and count as equal here. A caller that needs the
// state to be really written has to check that separately, as the table test does with its written
// flag.
void expectSameFileAsThroughText (const juce::ValueTree& state)
{
    // A blank description is made from the values, so both kinds are compared.
    for (const auto* description : { "", "Given" })
    {
        SCOPED_TRACE (description);
        EXPECT_EQ (writtenPresetBytes (state, description), writtenPresetBytes (withValuesAsText (state), description));
    }
}

TEST (PresetWriting, ValuesFormattedFromTheirNumbersWriteTheBytesOfTheirText)
{
    // The smallest positive float, about 1.4e-45. Values this small must still be stored as
    // numbers of their own.
    const auto denormal = std::numeric_limits<float>::denorm_min();

    // A double just past the midway between two floats, whose JUCE text reads back as the
    // midway or below it: the double itself rounds to the upper float, its text to the lower.
    const auto pastMidway = []
    {
        // Walks upward float by float from 1.0 and returns the first double that fits, so the
        // search ends when such a value turns up and does not rely on a hard-coded one.
        for (auto lower = 1.0f;; lower = std::nextafter (lower, 2.0f))
        {
            // A float has 24 significant bits and the midway between two neighbours needs 25, so
            // the double holds it exactly. For 1.0 the midway is 1 + 2^-24, and the next double
            // lies just 2^-52 above it, a difference that shorter text can lose.
            const auto midway = (static_cast<double> (lower) + static_cast<double> (std::nextafter (lower, 2.0f))) / 2.0;
            const auto past = std::nextafter (midway, 2.0);

            // Both halves are needed: the text must fall back to the midway or below, while the
            // double itself must round up. Only then would formatting straight from the number
            // give a different float than going through the text.
            if (juce::var (past).toString().getDoubleValue() <= midway && static_cast<float> (past) != lower)
                return past;
        }
    }();
    // The flag says whether the save must succeed. The edges lie close together: 3.4028235e38 is
    // slightly above the largest float yet rounds to it and is written, while 1e39 is refused.
    // Likewise a float's denormal is stored, but 1e-310, far below the smallest float, is refused.
    // The threshold values stand one float step from round numbers such as 800, so a lost digit
    // would move them onto the number itself and could change the generated description.
    const struct { const char* name; juce::ValueTree state; bool written; } cases[] = {
        { "zeros", stateWith ({ { "a", 0.0 }, { "b", -0.0 }, { "c", 0 }, { "d", false } }), true },
        { "float denormals", stateWith ({ { "a", static_cast<double> (denormal) }, { "b", static_cast<double> (-denormal * 3) },
                                          { "c", static_cast<double> (FLT_MIN / 2) }, { "d", static_cast<double> (FLT_MIN) } }), true },
        { "small and large", stateWith ({ { "a", 1e-6 }, { "b", static_cast<double> (1e-6f) }, { "c", 1e7 }, { "d", static_cast<double> (1e-5f) },
                                          { "e", static_cast<double> (9.99999e5f) }, { "f", 1e6 }, { "g", static_cast<double> (123456.789f) } }), true },
        { "float range ends", stateWith ({ { "a", static_cast<double> (FLT_MAX) }, { "b", static_cast<double> (-FLT_MAX) },
                                           { "c", static_cast<double> (1e38f) }, { "d", static_cast<double> (1e-38f) } }), true },
        { "not floats", stateWith ({ { "a", 0.1 }, { "b", 1.0 / 3.0 }, { "d", 16777217 }, { "e", 3.4028235e38 },
                                     { "f", static_cast<double> (0.1f) + 1e-17 } }), true },
        { "choices, switches and integers", stateWith ({ { "aType", 3 }, { "bOn", true }, { "c", -7 }, { "d", 16777216 }, { "e", 2.0 } }), true },
        { "description thresholds", stateWith ({ { "attackMs", static_cast<double> (std::nextafter (800.0f, 1000.0f)) },
                                                 { "filterCutoff", static_cast<double> (std::nextafter (35.0f, 0.0f)) },
                                                 { "drive", static_cast<double> (std::nextafter (60.0f, 100.0f)) },
                                                 { "filterCutoffModeAt", static_cast<double> (std::nextafter (0.5f, 0.0f)) },
                                                 { "driveModeWheel", 0.5 } }), true },
        { "setup settings left out", typicalState(), true },
        { "a setup setting twice", stateWith ({ { "midiChannel", 1.0 }, { "a", 0.5 }, { "midiChannel", 2.0 } }), true },
        { "a double past the midway of two floats", stateWith ({ { "a", 0.5 }, { "b", pastMidway } }), true },
        { "beyond float range", stateWith ({ { "a", 1e39 } }), false },
        { "a double's denormal", stateWith ({ { "a", 1e-310 } }), false },
        { "not finite", stateWith ({ { "a", std::numeric_limits<double>::infinity() } }), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Checked before the comparison, because two refusals would compare as equal and hide a
        // state that is wrongly refused.
        EXPECT_EQ (! writtenPresetBytes (c.state, {}).empty(), c.written);
        expectSameFileAsThroughText (c.state);
    }
}

// Extends the table's comparison to values nobody picked by hand: 40 rounds of 60 parameters, then
// a real processor's state.
TEST (PresetWriting, RandomStatesWriteTheBytesOfTheirText)
{
    std::mt19937 random (20261217);
    const char* const setupIds[] = { "midiChannel", "slideMode", "volumeDb", "volumeModeWheel", "pitchBendRange" };

    // Any finite float's bits, an integer or a switch, mixed with setup ids; in some states
    // also doubles no float holds.
    const auto randomValue = [&random] (bool doubles) -> juce::var
    {
        // Without doubles just the first three kinds are drawn, so the default branch is reached
        // only when the caller allows doubles.
        switch (random() % (doubles ? 4 : 3))
        {
            case 0:
            {
                float single = 0.0f;
                // Drawing raw bits spreads the values over all exponents, denormals included,
                // which a uniform range would hardly touch. Patterns that mean infinity or NaN are
                // drawn again. The bits are copied with memcpy because reading them through a
                // float pointer would be undefined behaviour.
                do
                {
                    const auto bits = static_cast<std::uint32_t> (random());
                    std::memcpy (&single, &bits, sizeof (single));
                } while (! std::isfinite (single));
                return static_cast<double> (single);
            }
            // The cast comes before the subtraction, since subtracting from the unsigned draw
            // would wrap around for values below 50000. The range is -50000 to 49999.
            case 1: return static_cast<int> (random() % 100000) - 50000;
            case 2: return random() % 2 == 0;
            default: return std::uniform_real_distribution<double> (-2000.0, 20000.0) (random);
        }
    };

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (round);
        juce::ValueTree state ("PARAMETERS");

        for (int i = 0; i < 60; ++i)
        {
            // About one id in ten starts from a setup id. In even rounds it is used as it is and
            // may repeat within a state; in odd rounds the index is added, which makes it unique
            // and only similar to a setup id. Every fourth round, starting with round 3, also
            // draws doubles.
            const auto id = random() % 10 == 0 ? juce::String (setupIds[random() % std::size (setupIds)]) + (round % 2 == 0 ? "" : juce::String (i))
                                               : "p" + juce::String (i);
            state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", randomValue (round % 4 == 3) } }), nullptr);
        }

        expectSameFileAsThroughText (state);
    }

    // The instrument's own state, every parameter moved to a random place.
    SubtractiveProcessor processor;

    // The host-facing value is normalised to 0 to 1, so one distribution serves all parameters
    // whatever their own ranges are.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

    expectSameFileAsThroughText (processor.copyCombinedState());
}

// Saves a typical state with as little given as possible and pins the whole file: bytes at the
// start, line ends, attribute order, defaults, and which parameters are kept.
TEST (PresetWriting, UserPresetFileLayout)
{
    test::TemporaryFolder temp;
    // The "bank" folder does not exist yet, so the save has to create it.
    const auto target = temp.folder.getChildFile ("bank").getChildFile ("preset.xml");
    const auto format = makeInstrumentPresetFormat();
    auto state = typicalState();
    // Taken as text before the save, because a second handle to the same tree would show any
    // change the writer made and compare equal.
    const auto stateBefore = state.toXmlString();

    // Blank bank, author and description and empty ids make the writer fall back on its defaults,
    // while the padded name has to be trimmed.
    ASSERT_TRUE (writeUserPresetFile (target, state, format, "  Warm Pad  ", "FX", "  ", presetCpuNotMeasured,
                                      presetOutputDbNotMeasured, "   ", "  ", {}, {}));

    EXPECT_EQ (state.toXmlString(), stateBefore) << "the caller's state must stay untouched";
    EXPECT_EQ (temp.folder.getChildFile ("bank").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counts hidden files too, so a temporary file left beside the preset would be noticed even if
    // it were hidden.
    EXPECT_EQ (temp.folder.getChildFile ("bank").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_FALSE (text.containsChar ('\r'));

    // The root's attributes stand on one line, however long it gets.
    const auto lines = juce::StringArray::fromLines (text);
    int rootLines = 0;

    for (const auto& line : lines)
        if (line.contains ("<PARAMETERS"))
        {
            ++rootLines;
            // soundVersion is the root's last attribute, so finding it on the line that opens the
            // root shows that no attribute was wrapped onto a later line.
            EXPECT_TRUE (line.contains ("soundVersion=\"1\""));
        }

    EXPECT_EQ (rootLines, 1);

    const auto element = loadPresetXmlFile (target);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "PARAMETERS");
    // The order is part of the layout. Author and the two measured maxima are absent, since a
    // blank author and unmeasured figures leave no attribute behind.
    EXPECT_EQ (attributeNames (*element).joinIntoString (" "),
               "name presetId bankId bank category factory featured description schemaVersion productId product soundVersion");

    // No id was given, so only the form of the one supplied by the writer can be checked. The bank
    // id further down is a fixed value that belongs to the default "User" bank.
    const auto presetId = element->getStringAttribute ("presetId");
    EXPECT_TRUE (isPresetUuid (presetId)) << presetId;
    EXPECT_EQ (element->getStringAttribute ("name"), "Warm Pad");
    EXPECT_EQ (element->getStringAttribute ("bankId"), "5a5c631b-7d96-4d84-945c-99db5f7b7860");
    EXPECT_EQ (element->getStringAttribute ("bank"), "User");
    EXPECT_EQ (element->getStringAttribute ("category"), "FX");
    EXPECT_EQ (element->getStringAttribute ("factory"), "0");
    EXPECT_EQ (element->getStringAttribute ("featured"), "0");
    EXPECT_EQ (element->getStringAttribute ("description"), "Slow, dark, clean effect. Pressure shapes filter cutoff.");
    EXPECT_EQ (element->getStringAttribute ("schemaVersion"), "1");
    EXPECT_EQ (element->getStringAttribute ("productId"), "com.zarvoaudio.kestan");
    EXPECT_EQ (element->getStringAttribute ("product"), "Zarvo Kestan");
    EXPECT_EQ (element->getStringAttribute ("soundVersion"), "1");

    // volumeMode is left out while filterCutoffModeAt and masterLimiterEnabled stay, so similar
    // wording in an id does not decide whether it belongs to the setup.
    EXPECT_EQ (childIds (*element).joinIntoString (","), "filterCutoff,masterLimiterEnabled,attackMs,drive,filterCutoffModeAt");

    for (const auto* child : element->getChildIterator())
    {
        SCOPED_TRACE (child->getStringAttribute ("id"));
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (attributeNames (*child).joinIntoString (" "), "id value");
    }

    EXPECT_EQ (element->getChildByAttribute ("id", "filterCutoff")->getStringAttribute ("value"), "0.100000001");
    EXPECT_EQ (element->getChildByAttribute ("id", "attackMs")->getStringAttribute ("value"), "900");
    EXPECT_EQ (element->getChildByAttribute ("id", "drive")->getStringAttribute ("value"), "1.00000001e-10");

    // What the writer produces passes the whole reading chain, import included.
    auto imported = loadPresetXmlFile (target);
    // An empty string means that the check has nothing to object to, here and in the next one.
    EXPECT_EQ (checkPresetCompatibility (*imported, format, false), juce::String());
    // The lookup finds no parameter for any id, so the values have to pass without one to compare
    // them with.
    EXPECT_EQ (findPresetValueError (*imported, [] (const juce::String&) { return nullptr; }), juce::String());
    EXPECT_TRUE (ensurePresetIdentity (*imported, false));
}

// The counterpart of the layout test: everything optional is given, then the measured figures are
// varied over the same target, with each save replacing the file before it.
TEST (PresetWriting, OptionalAttributesAndGivenIdentity)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("preset.xml");
    const juce::String presetId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const juce::String bankId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    const juce::String longDescription = "A description long enough to pass the sixty characters where attributes would otherwise wrap <&> \"quoted\"";

    ASSERT_TRUE (writeUserPresetFile (target, stateWith ({ { "filterCutoff", 50 } }), makeInstrumentPresetFormat(), "Lead",
                                      "Lead", "  " + longDescription + "  ", 12.0f, -3.5f, " Ann ", " My Bank ", bankId, presetId));

    const auto element = loadPresetXmlFile (target);
    ASSERT_NE (element, nullptr);
    // The optional attributes have a fixed place between description and schemaVersion, not at the
    // end.
    EXPECT_EQ (attributeNames (*element).joinIntoString (" "),
               "name presetId bankId bank category factory featured description author maximumCpuPercent maximumOutputDb "
               "schemaVersion productId product soundVersion");
    EXPECT_EQ (element->getStringAttribute ("presetId"), presetId);
    EXPECT_EQ (element->getStringAttribute ("bankId"), bankId);
    EXPECT_EQ (element->getStringAttribute ("bank"), "My Bank");
    EXPECT_EQ (element->getStringAttribute ("description"), longDescription);
    EXPECT_EQ (element->getStringAttribute ("author"), "Ann");
    // Measured figures keep one decimal, so 12 is written as "12.0", unlike parameter values,
    // which drop trailing zeros.
    EXPECT_EQ (element->getStringAttribute ("maximumCpuPercent"), "12.0");
    EXPECT_EQ (element->getStringAttribute ("maximumOutputDb"), "-3.5");

    // Measured zero is still a measurement.
    ASSERT_TRUE (writeUserPresetFile (target, stateWith ({ { "filterCutoff", 50 } }), makeInstrumentPresetFormat(), "Lead",
                                      "Lead", {}, 0.0f, -999.0f, {}, {}, bankId, presetId));
    const auto measured = loadPresetXmlFile (target);
    ASSERT_NE (measured, nullptr);
    // Neither 0 nor -999 may be taken for the marker of an unmeasured figure.
    EXPECT_EQ (measured->getStringAttribute ("maximumCpuPercent"), "0.0");
    EXPECT_EQ (measured->getStringAttribute ("maximumOutputDb"), "-999.0");

    // A stalled block's CPU figure or the peak of silence is no measurement, and must not
    // turn the save into a failure at the read-back.
    const auto infinity = std::numeric_limits<float>::infinity();
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();
    // Covers both signs of infinity and NaN, which equals nothing, itself included, so a
    // comparison with the unmeasured markers could not catch it.
    const std::pair<float, float> notFinite[] = { { infinity, -infinity }, { notANumber, notANumber }, { infinity, infinity } };

    for (const auto& [cpu, db] : notFinite)
    {
        ASSERT_TRUE (writeUserPresetFile (target, stateWith ({ { "filterCutoff", 50 } }), makeInstrumentPresetFormat(), "Lead",
                                          "Lead", {}, cpu, db, {}, {}, bankId, presetId));
        const auto unmeasured = loadPresetXmlFile (target);
        ASSERT_NE (unmeasured, nullptr);
        EXPECT_FALSE (unmeasured->hasAttribute ("maximumCpuPercent"));
        EXPECT_FALSE (unmeasured->hasAttribute ("maximumOutputDb"));
    }
}

// A refused save must leave the old file's bytes as they were and nothing else in the folder,
// whichever step refuses it.
TEST (PresetWriting, FailedSaveLeavesTargetUntouched)
{
    const auto format = makeInstrumentPresetFormat();
    const juce::String oldBytes = "previous preset bytes";

    juce::ValueTree tooManyParams ("PARAMETERS");

    // As many parameters as the limit, plus the root, make one element too many. Ids are distinct
    // and values plain zeros, so nothing but the count can cause the refusal.
    for (int i = 0; i < maximumPresetElements; ++i)
        tooManyParams.appendChild (juce::ValueTree ("PARAM", { { "id", "p" + juce::String (i) }, { "value", 0 } }), nullptr);

    struct Case { const char* name; juce::ValueTree state; const char* presetId; };
    // In the first case a single bad value next to a sound one is enough to refuse the whole file.
    // A repeated sound parameter is refused too, although a repeated setup setting is accepted
    // elsewhere in these tests, where it never reaches the file.
    const Case cases[] = {
        { "value beyond float range", stateWith ({ { "filterCutoff", 50 }, { "drive", 1e39 } }), "" },
        { "value not a number", stateWith ({ { "filterCutoff", "loud" } }), "" },
        { "nothing left to store", stateWith ({ { "midiChannel", 1 }, { "volumeDb", 0 } }), "" },
        { "preset id not in UUID form", stateWith ({ { "filterCutoff", 50 } }), "my-preset" },
        { "more elements than a reader accepts", tooManyParams, "" },
        { "the same id twice", stateWith ({ { "filterCutoff", 50.0 }, { "drive", 0.25 }, { "filterCutoff", 60.0 } }), "" },
        { "an empty id", stateWith ({ { "filterCutoff", 50.0 }, { "", 0.25 } }), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case, so a file left behind by one cannot distort the count of the
        // next.
        test::TemporaryFolder temp;
        const auto target = temp.folder.getChildFile ("preset.xml");
        ASSERT_TRUE (target.replaceWithText (oldBytes));

        EXPECT_FALSE (writeUserPresetFile (target, c.state, format, "Name", "Pads", {}, presetCpuNotMeasured,
                                           presetOutputDbNotMeasured, {}, {}, {}, c.presetId));
        EXPECT_EQ (target.loadFileAsString(), oldBytes);
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "temporary file left behind";
    }

    test::TemporaryFolder temp;
    // A folder standing where the file should go makes the write fail at the target itself, not in
    // the content, which is valid here.
    const auto folderTarget = temp.folder.getChildFile ("preset.xml");
    ASSERT_TRUE (folderTarget.createDirectory().wasOk());
    const auto inside = folderTarget.getChildFile ("keep.txt");
    ASSERT_TRUE (inside.replaceWithText (oldBytes));

    auto element = xml ("<PARAMETERS name=\"x\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    EXPECT_FALSE (writePresetXmlVerified (folderTarget, *element));
    EXPECT_TRUE (folderTarget.isDirectory());
    EXPECT_EQ (inside.loadFileAsString(), oldBytes);

    // The empty folder is a case of its own: JUCE's deleteFile also removes an empty directory, so
    // clearing the target that way before the write would destroy it, while a folder with content
    // would survive.
    const auto emptyFolderTarget = temp.folder.getChildFile ("empty.xml");
    ASSERT_TRUE (emptyFolderTarget.createDirectory().wasOk());
    EXPECT_FALSE (writePresetXmlVerified (emptyFolderTarget, *element));
    EXPECT_TRUE (emptyFolderTarget.isDirectory());
    // Just the two folders may remain, with no temporary file from either failed write.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

// Covers the successful path of the verified write: missing parent folders are created two levels
// deep, and an existing file is replaced.
TEST (PresetWriting, VerifiedWriteReplacesAndCreatesFolders)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("a").getChildFile ("b").getChildFile ("preset.xml");
    auto element = xml ("<PARAMETERS b=\"2\" a=\"1\"><PARAM id=\"x\" value=\"0.25\"/></PARAMETERS>");

    ASSERT_TRUE (writePresetXmlVerified (target, *element));
    // Overwriting the file with other text first makes sure the second write really replaces it;
    // otherwise the content from the first would satisfy the check below.
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_TRUE (writePresetXmlVerified (target, *element));

    const auto readBack = loadPresetXmlFile (target);
    ASSERT_NE (readBack, nullptr);
    // The false makes attribute order count, so "b" before "a" in the source has to come back in
    // that order and not sorted.
    EXPECT_TRUE (readBack->isEquivalentTo (element.get(), false));
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

} // namespace
} // namespace zarvo
