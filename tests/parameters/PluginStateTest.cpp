/*
 * Exercises saving a processor's parameters and preset identity to a binary block and restoring
 * them from it. Most cases set values on one processor, take its saved block or build one by hand,
 * restore that into a target and compare plain values and identity fields. The block is a
 * four-byte magic, a little-endian length, the XML text and a closing zero byte, and the builders
 * write these parts separately so that a case can damage one. A refused block must leave the
 * target as it was; an accepted one changes only the parameters it lists, apart from sequencer
 * lanes, which return to their default when left out.
 */
#include "parameters/PluginState.h"
#include "presets/PresetReader.h"
#include "presets/XmlTextGuard.h"
#include "processor/SubtractiveProcessor.h"

#include "parameters/ParameterTestSupport.h"
#include "presets/PresetTestSupport.h"

#include "support/MidiBuilder.h"
#include "support/SynthEngineAccess.h"
#include "support/ParameterTreeProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace zarvo
{
namespace
{

using Processor = SubtractiveProcessor;

using test::plain;
using test::setPlain;
using test::saveState;
using test::restoreState;

// Puts the value together byte by byte, so neither the machine's byte order nor the alignment of
// the offset matters: 10 00 00 00 reads as 16. Nothing checks the range, so the caller must know
// that four bytes follow the offset.
std::uint32_t readLittleEndian32 (const juce::MemoryBlock& block, std::size_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData()) + offset;
    return static_cast<std::uint32_t> (bytes[0]) | (static_cast<std::uint32_t> (bytes[1]) << 8)
         | (static_cast<std::uint32_t> (bytes[2]) << 16) | (static_cast<std::uint32_t> (bytes[3]) << 24);
}

// A block as a host would hand it over, built from raw parts so that any of them can be damaged.
juce::MemoryBlock makeBlock (const juce::String& text, std::optional<std::int32_t> lengthField = {}, std::uint32_t magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    // writeInt stores the low byte first, so the default magic comes out as 56 43 32 21, the
    // "VC2!" that the first test compares against.
    out.writeInt (static_cast<int> (magic));
    const auto bytes = static_cast<int> (text.getNumBytesAsUTF8());
    // An explicit 0 is a given value too and goes into the block as it stands; only a missing one
    // is replaced by the true byte count.
    out.writeInt (lengthField.value_or (bytes));
    // The text goes in whole whatever the length field claims, so a case with a false length
    // differs from a good block in that field alone.
    out.write (text.toRawUTF8(), static_cast<std::size_t> (bytes));
    // The length does not count this byte. With the eight bytes ahead of the text it makes the 9
    // that the tests subtract from a block's size.
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A block whose text is given byte for byte, so it can hold what a string cannot.
juce::MemoryBlock makeRawBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // Counts bytes, not characters, so the field is right even where the text is not valid UTF-8.
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Zero or fewer times gives an empty string. The nesting cases ask for 30000 times "<b>", which is
// 90,000 bytes of opening tags.
std::string repeated (const std::string& piece, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += piece;
    return result;
}

// Each text differs from the others of the same tag, as "Saved Name" from "Saved-bank", so a field
// restored from the wrong attribute shows as a mismatch instead of passing by chance.
PresetIdentity makeIdentity (const juce::String& tag, bool factory)
{
    PresetIdentity identity;
    identity.name = tag + " Name";
    identity.category = tag + " Category";
    identity.author = tag + " Author";
    identity.presetId = tag + "-preset";
    identity.bankId = tag + "-bank";
    identity.factory = factory;
    return identity;
}

// Uses EXPECT throughout, so one wrong field does not hide the others. Callers that loop over
// cases set a trace first, since these lines alone would not tell which case failed.
void expectIdentity (const PresetIdentity& actual, const PresetIdentity& expected)
{
    EXPECT_EQ (actual.name, expected.name);
    EXPECT_EQ (actual.category, expected.category);
    EXPECT_EQ (actual.author, expected.author);
    EXPECT_EQ (actual.presetId, expected.presetId);
    EXPECT_EQ (actual.bankId, expected.bankId);
    EXPECT_EQ (actual.factory, expected.factory);
}

// Checks the format from the outside in: the framing bytes, the text, the root's attributes, then
// the children. The order of attributes and children is part of what is fixed here, not just their
// presence.
TEST (PluginState, WrittenBlockIsJuceBinaryXmlOfTheCombinedTreeWithTheIdentity)
{
    auto processor = std::make_unique<Processor>();
    processor->currentPreset.set (makeIdentity ("Saved", true));
    setPlain (*processor, "glideMs", 250.0f);
    setPlain (*processor, "volumeDb", -6.5f);

    const auto block = saveState (*processor);
    // The offsets below take eight bytes ahead of the text and one after it for granted. In a
    // smaller block the unsigned getSize() - 9 would wrap around to a huge number.
    ASSERT_GT (block.getSize(), 9u);

    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    EXPECT_EQ (readLittleEndian32 (block, 4), block.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

    // Skips magic and length and stops before the zero byte: a block of 109 bytes holds 100 bytes
    // of text.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize() - 9));
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << "one line";

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "PARAMETERS");

    // Compared by index, so this list also fixes the order in which the writer sets the
    // attributes. The names are spelled out in full, so a changed prefix fails here instead of
    // changing both sides together.
    const juce::StringArray expectedAttributes { "zarvokestanPresetName", "zarvokestanPresetNameCategory",
                                                 "zarvokestanPresetNameIsFactory", "zarvokestanPresetNameAuthor",
                                                 "currentPresetId", "currentBankId" };
    ASSERT_EQ (root->getNumAttributes(), expectedAttributes.size());
    for (int i = 0; i < expectedAttributes.size(); ++i)
        EXPECT_EQ (root->getAttributeName (i), expectedAttributes[i]);

    EXPECT_EQ (presetAttributePrefix(), "zarvokestanPresetName");
    // The prefix alone is the attribute of the name; category, factory flag and author add a
    // suffix to it, while the two ids have attribute names of their own.
    EXPECT_EQ (root->getStringAttribute ("zarvokestanPresetName"), "Saved Name");
    EXPECT_EQ (root->getStringAttribute ("zarvokestanPresetNameIsFactory"), "1");
    EXPECT_EQ (root->getStringAttribute ("currentBankId"), "Saved-bank");

    // Host-visible parameters in their tree's order, then the internal ones, plain values.
    std::vector<juce::String> expectedIds;
    // The ids come from the live trees, so a reordered layout carries over into the expectation;
    // only the count below is a fixed number.
    for (auto* tree : { &processor->getParameterTree(), &processor->getInternalParameterTree() })
        for (const auto& child : tree->state)
            expectedIds.push_back (child.getProperty ("id").toString());

    // Adding or removing a parameter in either tree changes this number, here and in the round
    // trip test below.
    ASSERT_EQ (expectedIds.size(), 2476u);
    // An ASSERT, because the loop below indexes expectedIds without a check and would run past its
    // end if the root had more children.
    ASSERT_EQ (root->getNumChildElements(), 2476);

    std::size_t index = 0;
    for (auto* child : root->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getStringAttribute ("id"), expectedIds[index++]);
    }

    // Values are stored as the text of a double, with a decimal point even for whole numbers. 250
    // and -6.5 are exact in binary, so no long tail of digits appears.
    EXPECT_EQ (root->getChildByAttribute ("id", "glideMs")->getStringAttribute ("value"), "250.0");
    EXPECT_EQ (root->getChildByAttribute ("id", "volumeDb")->getStringAttribute ("value"), "-6.5");
}

// Gives each parameter a random value on one processor, restores its block into a new one and
// compares all of them, so a parameter missing from either the writer or the reader shows up by
// its id.
TEST (PluginState, RoundTripIntoAFreshInstanceRestoresEveryParameterAndTheIdentity)
{
    auto source = std::make_unique<Processor>();
    // The fixed seed makes a failure repeat on the next run. The values may still differ between
    // standard libraries, since only the engine's sequence is laid down by the standard, not the
    // distribution's.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);

    // The processor member of each tree leads to the parameters attached to that tree, so one loop
    // reaches the host-visible and the internal ones alike.
    for (auto* tree : { &source->getParameterTree(), &source->getInternalParameterTree() })
        for (auto* parameter : tree->processor.getParameters())
            parameter->setValueNotifyingHost (normalised (random));

    // The two escaped bytes form a single character outside ASCII, so the identity also has to
    // survive the text encoding on the way out and back.
    const auto identity = makeIdentity (juce::String (juce::CharPointer_UTF8 ("Round Trip \xc3\xbc")), true);
    source->currentPreset.set (identity);

    auto restored = std::make_unique<Processor>();
    restoreState (*restored, saveState (*source));

    int compared = 0;
    for (const auto& child : source->copyCombinedState())
    {
        const auto id = child.getProperty ("id").toString();
        // Exact equality on purpose: the decimal text must carry enough digits to give the very
        // same float back, so a tolerance here would hide a writer that rounds.
        EXPECT_EQ (plain (*restored, id), plain (*source, id)) << id;
        ++compared;
    }

    // Without this count the loop would pass on an empty combined state, having compared nothing.
    EXPECT_EQ (compared, 2476);
    expectIdentity (restored->currentPreset.get(), identity);
    EXPECT_TRUE (restored->stateLoaded.load());
}

// Covers two properties of a copied state: its values come from the parameters' live cells and not
// from what the tree last stored, and later changes to the copy reach no live tree.
TEST (PluginState, CopiesHoldEveryCellWhereverItsChildStandsAndShareNothing)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto* id : { "a", "b", "c" })
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, 0.0f, 10.0f, 1.0f));
    test::ParameterTreeProcessor owner (std::move (layout));
    auto& tree = owner.tree;
    // Built while the state's children stand in the order a, b, c. The same index is used again
    // after the state has been replaced, which is how the test gets positions that no longer fit.
    const ParameterCellIndex cells (tree);

    // One string holds order, ids and values, as in "a=2.0 b=3.0 c=4.0", so a single comparison
    // catches a swapped child as well as a wrong number.
    const auto valuesIn = [] (const juce::ValueTree& state)
    {
        juce::StringArray values;
        for (const auto& child : state)
            values.add (child["id"].toString() + "=" + child["value"].toString());
        return values.joinIntoString (" ");
    };

    // The cells move without the tree hearing, as after a write another thread overtook.
    const auto setCells = [&tree] (float a, float b, float c)
    {
        // Storing straight into the atomic bypasses the parameter and its listeners, so the tree's
        // children keep their old values. A copy that merely duplicated the tree would show those.
        tree.getRawParameterValue ("a")->store (a);
        tree.getRawParameterValue ("b")->store (b);
        tree.getRawParameterValue ("c")->store (c);
    };

    setCells (2.0f, 3.0f, 4.0f);
    EXPECT_EQ (valuesIn (copyParameterState (tree, cells)), "a=2.0 b=3.0 c=4.0");
    EXPECT_EQ (valuesIn (copyParameterState (tree)), "a=2.0 b=3.0 c=4.0");

    // A state in another order, with a child no parameter owns: the index's positions no longer
    // hold, and each child still gets its own parameter's cell.
    juce::ValueTree reordered ("PARAMETERS");
    for (const auto* id : { "c", "x", "a", "b" })
        reordered.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", 9.0 } }), nullptr);
    // Replacing the state also sets the three parameters to 9, so the cells have to be written
    // after it; done the other way round, 5, 6 and 7 would be lost.
    tree.replaceState (reordered);
    setCells (5.0f, 6.0f, 7.0f);

    auto copy = copyParameterState (tree, cells);
    // "x" keeps its stored 9 because no cell belongs to it. The others take 7, 5 and 6, values
    // found only in the cells, although c now stands where the index recorded a.
    EXPECT_EQ (valuesIn (copy), "c=7.0 x=9.0 a=5.0 b=6.0");

    // Child 0 is c and child 1 is x: one changed property and one removed child, the two ways in
    // which shared nodes would give themselves away in the tree.
    copy.getChild (0).setProperty ("value", 1.0, nullptr);
    copy.removeChild (1, nullptr);
    EXPECT_EQ (valuesIn (tree.copyState()), "c=9.0 x=9.0 a=9.0 b=9.0") << "the copy must share nothing with the tree";

    // The whole state: both trees' children, moved into one tree that shares nothing either.
    Processor processor;
    setPlain (processor, "filterCutoff", 42.0f);
    auto combined = processor.copyCombinedState();
    // Taken before the copy is damaged. It joins the internal tree's text with that of a second
    // combined copy, so a change in either live tree alters the string.
    const auto liveBefore = processor.getInternalParameterTree().copyState().toXmlString() + processor.copyCombinedState().toXmlString();
    EXPECT_EQ (static_cast<float> (combined.getChildWithProperty ("id", "filterCutoff")["value"]), 42.0f);
    // The sum shows that merging the two trees neither drops nor doubles a child.
    EXPECT_EQ (combined.getNumChildren(), processor.getParameterTree().copyState().getNumChildren()
                                              + processor.getInternalParameterTree().copyState().getNumChildren());

    // A ValueTree is a counted handle to its node, so the by-value loop variable still edits the
    // node inside the combined tree. If the copy had borrowed a live node, -1 would turn up in the
    // processor.
    for (auto child : combined)
        child.setProperty ("value", -1.0, nullptr);
    combined.removeAllChildren (nullptr);
    EXPECT_EQ (processor.getInternalParameterTree().copyState().toXmlString() + processor.copyCombinedState().toXmlString(), liveBefore);
}

// Sends one target through a table of blocks. Three signs tell whether a block was applied: the
// identity, glideMs and stateLoaded. They must all agree, so a block that is applied in part
// fails.
TEST (PluginState, DamagedBlocksAreIgnoredWhole)
{
    auto source = std::make_unique<Processor>();
    source->currentPreset.set (makeIdentity ("Stored", false));
    setPlain (*source, "glideMs", 250.0f);
    const auto valid = saveState (*source);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8, static_cast<int> (valid.getSize() - 9));
    // A byte count, as the length field needs. Half of it cuts the XML off midway, which is
    // refused, while 5000 too many is accepted, since the reader then makes do with the data there
    // is.
    const auto textBytes = static_cast<std::int32_t> (text.getNumBytesAsUTF8());

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        bool accepted;
    };

    // Magic and length of a good block with no text behind them, so the length promises bytes that
    // do not exist.
    juce::MemoryBlock eightBytes (valid.getData(), 8);
    // "VC2!", length 16, then 16 bytes of text ending in a lone lead byte and no zero byte.
    const std::string brokenCharacter = std::string ("VC2!\x10\0\0\0", 8) + "<PARAMETERS a=\"\xff";
    // The explicit 8 in the string above keeps the zero bytes of the length field; without it the
    // literal would end at the first of them.
    const juce::MemoryBlock brokenCharacterBlock (brokenCharacter.data(), brokenCharacter.size());
    // The wrong magic differs from the right one in its lowest bit only. The three refusals for
    // declarations and processing instructions have valid XML around the odd part, so the refusal
    // must come from that part, and the last case shows that a missing declaration is no reason to
    // refuse.
    const Case cases[] = {
        { "empty", {}, false },
        { "eight bytes", eightBytes, false },
        { "wrong magic", makeBlock (text, {}, 0x21324357), false },
        { "length zero", makeBlock (text, 0), false },
        { "negative length", makeBlock (text, -20), false },
        { "length cuts the text short", makeBlock (text, textBytes / 2), false },
        { "not XML", makeBlock ("this is not a state"), false },
        { "other root tag", makeBlock (text.replace ("PARAMETERS", "SETTINGS")), false },
        { "root tag in other letter case", makeBlock (text.replace ("PARAMETERS", "Parameters")), true },
        { "length beyond the data", makeBlock (text, textBytes + 5000), true },
        { "unchanged", valid, true },
        // Texts that would send JUCE's parser into an endless loop, a stack overflow or a
        // read past the buffer: refused before it runs.
        { "processing instruction inside the root", makeBlock ("<PARAMETERS><?x?>a</PARAMETERS>"), false },
        { "processing instruction after the declaration", makeBlock (text.replace ("?>", "?><?x?>")), false },
        { "a second declaration", makeBlock ("<?xml version=\"1.0\"?>" + text), false },
        { "nesting deeper than any state", makeRawBlock ("<PARAMETERS>" + repeated ("<b>", 30000)), false },
        { "a quote hiding nested elements", makeRawBlock ("<PARAMETERS><a\"" + repeated ("<b>", 30000) + "\"></a></PARAMETERS>"), false },
        { "invalid UTF-8 at the end of the data", brokenCharacterBlock, false },
        { "invalid UTF-8 after a valid state", makeRawBlock (text.toStdString() + "\xc3"), false },
        { "no declaration", makeBlock (text.fromFirstOccurrenceOf ("?>", false, false)), true },
    };

    auto target = std::make_unique<Processor>();
    const auto before = makeIdentity ("Before", true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case has to start from the same target. After an accepted block glideMs is 250 and
        // the identity is the source's, so without this reset the next refused case would fail and
        // the next accepted one would prove nothing.
        target->currentPreset.set (before);
        setPlain (*target, "glideMs", 60.0f);
        // An accepted restore raises this flag and no audio block runs here to lower it, so it is
        // cleared by hand; otherwise it would still be up for a refused case.
        target->stateLoaded = false;

        target->setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));

        if (c.accepted)
        {
            expectIdentity (target->currentPreset.get(), source->currentPreset.get());
            EXPECT_EQ (plain (*target, "glideMs"), 250.0f);
        }
        else
        {
            expectIdentity (target->currentPreset.get(), before);
            EXPECT_EQ (plain (*target, "glideMs"), 60.0f);
        }
        EXPECT_EQ (target->stateLoaded.load(), c.accepted);
    }

    // The last case in the table was accepted, so the target holds the source's identity. A null
    // pointer must leave that in place even though the size claims 100 bytes.
    target->setStateInformation (nullptr, 100);
    expectIdentity (target->currentPreset.get(), source->currentPreset.get());
}

// JUCE reads "nan" and "inf" as numbers that its range clamps let through, and a NaN in a
// value cell reaches the audio thread's table look-ups. Such a value counts as absent, and
// no saved state ever holds one.
TEST (PluginState, NonFiniteValuesCountAsAbsentAndAreNeverWritten)
{
    auto processor = std::make_unique<Processor>();
    setPlain (*processor, "lfoRatePercent", 40.0f);
    setPlain (*processor, "glideMs", 60.0f);
    setPlain (*processor, "filterCutoff", 30.0f);
    // Read back instead of assumed to be 30, so the later comparison holds whatever the
    // parameter's range does to a set value.
    const auto cutoff = plain (*processor, "filterCutoff");

    // 1e300 is a finite double but lies beyond the largest float, about 3.4e38, so it is dropped
    // like nan and -inf. The 25 beside them still applies: an unusable value costs its own element
    // and not the whole state.
    restoreState (*processor, makeBlock ("<PARAMETERS>"
                                         "<PARAM id=\"lfoRatePercent\" value=\"nan\"/>"
                                         "<PARAM id=\"glideMs\" value=\"-inf\"/>"
                                         "<PARAM id=\"filterCutoff\" value=\"1e300\"/>"
                                         "<PARAM id=\"filterResonance\" value=\"25\"/>"
                                         "</PARAMETERS>"));
    EXPECT_EQ (plain (*processor, "lfoRatePercent"), 40.0f);
    EXPECT_EQ (plain (*processor, "glideMs"), 60.0f);
    EXPECT_EQ (plain (*processor, "filterCutoff"), cutoff);
    EXPECT_EQ (plain (*processor, "filterResonance"), 25.0f);

    // The 74-byte state that used to take the audio thread down.
    restoreState (*processor, makeBlock ("<PARAMETERS><PARAM id=\"lfoRatePercent\" value=\"nan\"/></PARAMETERS>"));
    // prepareToPlay does not itself store the rate and block size in the JUCE base class, so they
    // are set first, as a host's wrapper does.
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    // With a sounding note the block renders through the engine's voices; a silent block could
    // pass without touching the restored values.
    auto midi = test::MidiBuilder().noteOn (1, 60, 100, 0).build();
    processor->processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 256)));

    // A tree that holds one all the same (a host may set a cell to NaN) writes it nowhere.
    auto tree = processor->copyCombinedState();
    // The child is a handle into the local tree, so the property lands there. The processor's own
    // cells stay untouched, and the tree goes to the writer directly so that nothing refreshes it
    // on the way.
    tree.getChildWithProperty ("id", "lfoRatePercent").setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.getChildWithProperty ("id", "glideMs").setProperty ("value", std::numeric_limits<double>::infinity(), nullptr);
    juce::MemoryBlock saved;
    writePluginState (tree, PresetIdentity(), saved);
    const auto root = readPluginStateXml (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (root, nullptr);
    // The writer leaves the whole element out instead of writing one without a value, and the
    // count below shows that exactly these two are gone.
    EXPECT_EQ (root->getChildByAttribute ("id", "lfoRatePercent"), nullptr);
    EXPECT_EQ (root->getChildByAttribute ("id", "glideMs"), nullptr);
    EXPECT_NE (root->getChildByAttribute ("id", "filterCutoff"), nullptr);
    EXPECT_EQ (root->getNumChildElements(), tree.getNumChildren() - 2);
}

// Every value at its longest text and long identity strings: the guard's size limit must
// leave a wide margin over any state this instrument writes.
TEST (PluginState, AFullStateFitsTheXmlGuardWithAWideMargin)
{
    auto processor = std::make_unique<Processor>();
    // A normalised value with many digits lands on plain values with long decimal texts in
    // continuous parameters, which brings the block near the largest size the parameters can give.
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (0.123456789f);
    // The internal parameters hang on a processor of their own, so the loop above does not reach
    // them.
    for (auto* parameter : processor->getInternalParameterProcessor().getParameters())
        parameter->setValueNotifyingHost (0.123456789f);

    PresetIdentity identity;
    // The restore at the end compares the name, so 1000 characters must also stay within
    // maximumPresetLabelLength; a longer text would count as absent.
    identity.name = juce::String::repeatedString ("N", 1000);
    identity.category = juce::String::repeatedString ("C", 1000);
    identity.author = juce::String::repeatedString ("A", 1000);
    identity.presetId = juce::Uuid().toDashedString();
    identity.bankId = juce::Uuid().toDashedString();
    processor->currentPreset.set (identity);

    const auto saved = saveState (*processor);
    // The saved block times ten must still lie below the guard's limit, so growth in parameters
    // fails here long before a real state could be refused.
    EXPECT_LT (saved.getSize() * 10, maximumXmlTextBytes) << saved.getSize() << " bytes";

    auto restored = std::make_unique<Processor>();
    restoreState (*restored, saved);
    EXPECT_EQ (restored->currentPreset.get().name, identity.name);
}

// A state holds an element for each parameter, some two and a half thousand; beyond 8192 it is
// none of ours, and each element would cost the restore time of its own.
TEST (PluginState, AStateOfMoreThan8192ElementsIsIgnoredWhole)
{
    // The count includes the root. For 8192 that is the root, glideMs and the 8190 unknown
    // elements from i = 2 to 8191.
    const auto stateOf = [] (int elements)
    {
        std::string text = "<PARAMETERS><PARAM id=\"glideMs\" value=\"250\"/>";
        for (int i = 2; i < elements; ++i)
            text += "<PARAM id=\"unknown" + std::to_string (i) + "\" value=\"0\"/>";
        return makeRawBlock (text + "</PARAMETERS>");
    };

    // The two sizes differ by a single element. glideMs stands first in both, so a reader that
    // applied elements until it reached the limit would set 250 in the second case and fail.
    for (const auto& [elements, applied] : { std::pair { 8192, true }, { 8193, false } })
    {
        SCOPED_TRACE (elements);
        // A new processor for each size, so nothing from the accepted state is left when the
        // refused one is checked.
        auto processor = std::make_unique<Processor>();
        setPlain (*processor, "glideMs", 60.0f);
        restoreState (*processor, stateOf (elements));
        EXPECT_EQ (plain (*processor, "glideMs"), applied ? 250.0f : 60.0f);
    }
}

// A state at its element limit restores every value it holds: every parameter of both trees,
// each named first with a value a later element replaces, and ids no parameter has, long ones,
// up to 8,192 elements. A value written with as many digits as there is room for reads as its
// number.
TEST (PluginState, AStateAtTheElementLimitRestoresEveryValue)
{
    auto source = std::make_unique<Processor>();
    std::mt19937 random (4321);
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);

    for (auto* tree : { &source->getParameterTree(), &source->getInternalParameterTree() })
        for (auto* parameter : tree->processor.getParameters())
            parameter->setValueNotifyingHost (normalised (random));

    const auto identity = makeIdentity ("Limit", false);
    source->currentPreset.set (identity);
    const auto block = saveState (*source);
    // Parsing the writer's own block gives the exact value texts it produces, which the hand-built
    // state below reuses.
    const auto saved = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize() - 9)));
    ASSERT_NE (saved, nullptr);
    const auto parameters = saved->getNumChildElements();

    std::string text = "<PARAMETERS";
    // Attribute values come back unescaped and are pasted in as they are. That works because the
    // "Limit" identity holds no quote, ampersand or other character that needs a reference.
    for (int i = 0; i < saved->getNumAttributes(); ++i)
        text += " " + saved->getAttributeName (i).toStdString() + "=\"" + saved->getAttributeValue (i).toStdString() + "\"";
    text += ">";

    // First the values that the saved ones replace, as long as the room lets them be.
    for (const auto* child : saved->getChildIterator())
        text += "<PARAM id=\"" + child->getStringAttribute ("id").toStdString() + "\" value=\"0." + std::string (200, '7') + "\"/>";
    // Names each id a second time, now with its saved value. The later element has to win; a
    // restore that kept the first would leave the 0.777 values in place.
    for (const auto* child : saved->getChildIterator())
    {
        const auto& value = child->getStringAttribute ("value");
        // Zeros appended after a decimal point leave the number alone, so "250.0" may grow by a
        // hundred of them. Without a point they would multiply it, and behind an exponent they
        // would change the exponent.
        const auto padded = value.containsChar ('.') && ! value.containsAnyOf ("eE");
        text += "<PARAM id=\"" + child->getStringAttribute ("id").toStdString() + "\" value=\"" + value.toStdString()
              + std::string (padded ? 100 : 0, '0') + "\"/>";
    }
    // Fills up to the limit with the root counted in. With 2476 parameters there are 4952 elements
    // so far, the loop adds 3239 more, for i from 4953 to 8191, and the root makes 8192.
    for (int i = 2 * parameters + 1; i < 8192; ++i)
        text += "<PARAM id=\"unknown" + std::to_string (i) + std::string (300, 'x') + "\" value=\"1\"/>";
    text += "</PARAMETERS>";
    // A text above the guard's size limit would be refused for its bytes, and the failure would
    // then say nothing about the number of elements.
    ASSERT_LT (text.size(), maximumXmlTextBytes);

    auto restored = std::make_unique<Processor>();
    restoreState (*restored, makeRawBlock (text));

    int compared = 0;
    for (const auto& child : source->copyCombinedState())
    {
        const auto id = child.getProperty ("id").toString();
        EXPECT_EQ (plain (*restored, id), plain (*source, id)) << id;
        ++compared;
    }

    EXPECT_EQ (compared, parameters);
    expectIdentity (restored->currentPreset.get(), identity);
}

// JUCE's writer stores every character of the identity's texts outside ASCII, and < > and line
// ends among others, as a reference; a state with the same texts as they stand reads alike.
TEST (PluginState, ReferencedAndStandingIdentityTextsReadAlike)
{
    juce::String characters;
    // Eight characters whose UTF-8 forms run from one to four bytes, among them markup characters
    // and a line end.
    for (const auto character : { 0xe9, 0x4e2d, 0x1f600, 0x10fffd, 0x3c, 0x3e, 0x5e, 0xa })
        characters += juce::String::charToString (static_cast<juce::juce_wchar> (character));

    auto identity = makeIdentity ("Stored", false);
    // Eight characters repeated a whole eighth of the limit as often fill the label up to the
    // limit without passing it; the integer division rounds down.
    identity.name = juce::String::repeatedString (characters, maximumPresetLabelLength / 8);
    identity.author = identity.name;

    auto source = std::make_unique<Processor>();
    source->currentPreset.set (identity);
    const auto referenced = saveState (*source);
    // 1114109 is 0x10fffd in decimal. Finding it proves that the writer did store references, so
    // the two blocks really differ in form. The conversion takes no length and stops at the
    // block's closing zero byte.
    ASSERT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (referenced.getData()) + 8).contains ("&#1114109;"));

    const auto prefix = presetAttributePrefix();
    // Puts the characters into the attributes as they are, a bare < and a line end included.
    // Strict XML forbids the first and turns the second into a space, so this pins down that the
    // reader accepts and keeps both.
    const auto standing = makeBlock ("<PARAMETERS " + prefix + "=\"" + identity.name + "\" " + prefix + "Category=\"" + identity.category
                                     + "\" " + prefix + "IsFactory=\"0\" " + prefix + "Author=\"" + identity.author
                                     + "\" currentPresetId=\"" + identity.presetId + "\" currentBankId=\"" + identity.bankId
                                     + "\"><PARAM id=\"glideMs\" value=\"250\"/></PARAMETERS>");

    for (const auto* block : { &referenced, &standing })
    {
        auto target = std::make_unique<Processor>();
        restoreState (*target, *block);
        expectIdentity (target->currentPreset.get(), identity);
    }
}

// Shows what an absent attribute, an empty one and one that is too long each do to an identity
// already in place. Absent is not the same as empty, and the fields do not all react alike.
TEST (PluginState, EachIdentityFieldComesFromItsOwnAttribute)
{
    struct Case
    {
        juce::String attributes;
        bool factoryBefore;
        PresetIdentity expected;
    };

    // What is left of the old identity when the state names none of it: name, category, author and
    // factory flag stay, but both ids are cleared, so they never point to an earlier preset.
    const auto kept = [] (bool factory)
    {
        auto identity = makeIdentity ("Old", factory);
        identity.presetId = {};
        identity.bankId = {};
        return identity;
    };

    const auto withFactory = [&kept] (bool factory) { return kept (factory); };

    // An empty name attribute is present, so it replaces the old name with nothing, while category
    // and author, which are absent, stay.
    const auto named = [&kept]
    {
        auto identity = kept (true);
        identity.name = "";
        identity.presetId = "p-1";
        return identity;
    }();

    // Longer than any preset's text: never written by this program, so it counts as absent.
    const auto tooLong = juce::String::repeatedString ("N", maximumPresetLabelLength + 1);
    // The overlong name is passed over and the old one stays, yet the id beside it is taken: each
    // attribute is judged by itself.
    const auto longNameKept = [&kept]
    {
        auto identity = kept (true);
        identity.presetId = "p-1";
        return identity;
    }();

    // In the rows with a factory attribute the flag starts as the opposite of what is expected, so
    // it has to change. Texts that mean yes set it, whatever the case or leading blanks; other
    // texts, the empty one included, clear it.
    const Case cases[] = {
        { "", true, kept (true) },
        { "zarvokestanPresetName=\"" + tooLong + "\" currentPresetId=\"p-1\"", true, longNameKept },
        { "currentPresetId=\"" + tooLong + "\"", true, kept (true) },
        { "", false, kept (false) },
        { "zarvokestanPresetName=\"\" currentPresetId=\"p-1\"", true, named },
        { "zarvokestanPresetNameIsFactory=\"1\"", false, withFactory (true) },
        { "zarvokestanPresetNameIsFactory=\"  true\"", false, withFactory (true) },
        { "zarvokestanPresetNameIsFactory=\"T\"", false, withFactory (true) },
        { "zarvokestanPresetNameIsFactory=\"yes\"", false, withFactory (true) },
        { "zarvokestanPresetNameIsFactory=\"Y\"", false, withFactory (true) },
        { "zarvokestanPresetNameIsFactory=\"0\"", true, withFactory (false) },
        { "zarvokestanPresetNameIsFactory=\"false\"", true, withFactory (false) },
        { "zarvokestanPresetNameIsFactory=\"no\"", true, withFactory (false) },
        { "zarvokestanPresetNameIsFactory=\"\"", true, withFactory (false) },
    };

    auto processor = std::make_unique<Processor>();

    for (const auto& c : cases)
    {
        // Shortened so that an overlong attribute text does not flood the failure message.
        SCOPED_TRACE (c.attributes.substring (0, 80));
        processor->currentPreset.set (makeIdentity ("Old", c.factoryBefore));
        const auto block = makeBlock (juce::String ("<PARAMETERS ") + c.attributes + "><PARAM id=\"glideMs\" value=\"61\"/></PARAMETERS>");
        restoreState (*processor, block);
        expectIdentity (processor->currentPreset.get(), c.expected);
    }
}

// Attributes nothing reads, on the root or on a parameter, never reach the parser: the state
// applies, its identity included, and the element carries only what a restore reads.
TEST (PluginState, UnknownAttributesAreLeftOutAndTheRestApplies)
{
    juce::String unknown;
    for (int i = 0; i < 2000; ++i)
        unknown << " unknown" << i << "=\"" << i << "\"";

    // The two known attributes stand before and after the 2000 unknown ones, so a reader that gave
    // up partway would lose the second.
    const auto block = makeBlock ("<PARAMETERS zarvokestanPresetName=\"Found\"" + unknown + " currentPresetId=\"p-7\">"
                                  "<PARAM id=\"glideMs\" extra=\"x\" value=\"61\"/></PARAMETERS>");
    const auto root = readPluginStateXml (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (test::attributeNames (*root), juce::StringArray ("zarvokestanPresetName", "currentPresetId"));
    ASSERT_EQ (root->getNumChildElements(), 1);
    // "extra" stood between id and value, so dropping it must not cost the attribute behind it.
    EXPECT_EQ (test::attributeNames (*root->getChildElement (0)), juce::StringArray ("id", "value"));

    auto processor = std::make_unique<Processor>();
    restoreState (*processor, block);
    EXPECT_EQ (processor->currentPreset.get().name, "Found");
    EXPECT_EQ (processor->currentPreset.get().presetId, "p-7");
    EXPECT_FLOAT_EQ (plain (*processor, "glideMs"), 61.0f);
}

// A restore is a patch on the current values: parameters that are not listed stay. Global settings
// such as midiChannel and volumeDb are applied here, whereas loading a preset keeps the player's.
TEST (PluginState, PartialStateChangesOnlyWhatItListsGlobalsIncluded)
{
    auto processor = std::make_unique<Processor>();
    setPlain (*processor, "filterCutoff", 40.0f);
    setPlain (*processor, "filterResonance", 20.0f);
    setPlain (*processor, "effectSlot2A", 12.0f);

    // Beside ordinary values this holds an id that no parameter has, an element without a value
    // and a value far above its range. None of the three may stop the others from applying.
    restoreState (*processor, makeBlock ("<PARAMETERS>"
                                         "<PARAM id=\"filterCutoff\" value=\"70.0\"/>"
                                         "<PARAM id=\"midiChannel\" value=\"5\"/>"
                                         "<PARAM id=\"volumeDb\" value=\"-6\"/>"
                                         "<PARAM id=\"masterLimiterEnabled\" value=\"0\"/>"
                                         "<PARAM id=\"expressionMode\" value=\"3\"/>"
                                         "<PARAM id=\"effectSlot2B\" value=\"77\"/>"
                                         "<PARAM id=\"noSuchParameter\" value=\"3\"/>"
                                         "<PARAM id=\"glideMs\"/>"
                                         "<PARAM id=\"slideRange\" value=\"1000\"/>"
                                         "</PARAMETERS>"));

    EXPECT_EQ (plain (*processor, "filterCutoff"), 70.0f);
    EXPECT_EQ (plain (*processor, "effectSlot2B"), 77.0f);
    EXPECT_EQ (plain (*processor, "midiChannel"), 5.0f);
    EXPECT_EQ (plain (*processor, "volumeDb"), -6.0f);
    EXPECT_EQ (plain (*processor, "masterLimiterEnabled"), 0.0f);
    EXPECT_EQ (plain (*processor, "expressionMode"), 3.0f);

    // Not listed, or listed without a value: as before.
    EXPECT_EQ (plain (*processor, "filterResonance"), 20.0f);
    EXPECT_EQ (plain (*processor, "effectSlot2A"), 12.0f);
    EXPECT_EQ (plain (*processor, "glideMs"), 60.0f);

    // Out of range: the parameter's nearest value.
    const auto& slideRange = processor->findParameter ("slideRange")->getNormalisableRange();
    EXPECT_EQ (plain (*processor, "slideRange"), slideRange.end);
}

TEST (PluginState, RestoreLeavesSoundingNotesPlaying)
{
    auto processor = std::make_unique<Processor>();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    auto midi = test::MidiBuilder().noteOn (1, 60, 100, 0).build();
    processor->processBlock (buffer, midi);

    // Looks into the engine's voices, because the output level alone would not show whether a note
    // was ended and started anew.
    const auto countActive = [&processor]
    {
        int active = 0;
        for (const auto& voice : test::engineOf (*processor).engine.voices)
            active += voice.active ? 1 : 0;
        return active;
    };
    ASSERT_EQ (countActive(), 1);

    auto other = std::make_unique<Processor>();
    setPlain (*other, "filterCutoff", 30.0f);
    restoreState (*processor, saveState (*other));

    // Carries no note-off, so the voice can only have ended if the restore ended it.
    juce::MidiBuffer none;
    // A reset request takes effect when a block is processed, so the voices are counted only after
    // another block has run.
    processor->processBlock (buffer, none);
    EXPECT_EQ (plain (*processor, "filterCutoff"), plain (*other, "filterCutoff"));
    EXPECT_EQ (countActive(), 1);
}

// A host may leave a switch at any value, 0.72 reading as on; a restore of a state that holds
// the switch's exact value puts it there, so the host reads back what it saved.
TEST (PluginState, SwitchesAndChoicesTakeTheStoredValueExactly)
{
    auto processor = std::make_unique<Processor>();
    test::SwitchPositionCheck check (*processor);
    // Keeps the test from passing on a check that found hardly any switches.
    ASSERT_GT (check.size(), 10u);

    for (const auto high : { true, false })
    {
        SCOPED_TRACE (high ? "on and last choices" : "off and first choices");
        check.setExactPositions (high);
        const auto saved = saveState (*processor);
        // Has to follow the save, or the block would hold the in-between positions and the restore
        // would have nothing to correct.
        check.moveBetweenPositions();
        check.expectExactAfter ([&] { restoreState (*processor, saved); });
        // Applied again, nothing changes and the host hears of nothing.
        check.expectExactAfter ([&] { restoreState (*processor, saved); });
    }
}

// The host-visible trees of this instrument hold no sequencer lane; a small tree shows the rule.
juce::AudioProcessorValueTreeState::ParameterLayout makeLaneLayout()
{
    // The ranges run from 0 to 10 with a default of 4, so default, stored value and previous value
    // can be three different numbers below.
    return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "seqLane1Level", 0 }, "Lane", juce::NormalisableRange<float> (0.0f, 10.0f), 4.0f),
             std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "seqLaneKept", 0 }, "Kept", juce::NormalisableRange<float> (0.0f, 10.0f), 4.0f),
             std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "other", 0 }, "Other", juce::NormalisableRange<float> (0.0f, 10.0f), 4.0f) };
}

TEST (PluginState, ASequencerLaneTheStateLeavesOutReturnsToItsDefault)
{
    test::ParameterTreeProcessor processor (makeLaneLayout());
    // 0.9 of a range from 0 to 10 is 9. The stored 7 and the default 4 both differ from it, so
    // each result below has only one possible source.
    for (const char* id : { "seqLane1Level", "seqLaneKept", "other" })
        processor.tree.getParameter (id)->setValueNotifyingHost (0.9f);

    const auto source = juce::ValueTree::fromXml ("<PARAMETERS><PARAM id=\"seqLaneKept\" value=\"7\"/></PARAMETERS>");
    applyCombinedStateToTree (source, processor.tree);

    // The three results side by side: a lane left out falls back to 4, a listed lane takes 7, and
    // a parameter that is no lane keeps 9 although the state leaves it out too.
    EXPECT_EQ (processor.tree.getRawParameterValue ("seqLane1Level")->load(), 4.0f);
    EXPECT_EQ (processor.tree.getRawParameterValue ("seqLaneKept")->load(), 7.0f);
    EXPECT_EQ (processor.tree.getRawParameterValue ("other")->load(), 9.0f);
}

} // namespace
} // namespace zarvo
