#include "presets/BankArchiveTestSupport.h"

#include "presets/StreamedFileReplacement.h"
#include "support/ScopedFileWriteLimit.h"

#include <optional>

namespace zarvo
{
namespace
{

// A replacement written over time, as a recording is: the target keeps its bytes while the
// stream writes and after every failure, seeks back (as a WAV header rewrite does) count,
// and nothing is left beside the target afterwards.
TEST (FileReplacement, StreamedReplacementTakesTheTargetsPlaceOnlyComplete)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("take.wav");
    const juce::String earlier ("the earlier take");
    const juce::String body = juce::String::repeatedString ("0123456789", 1000);

    // Writes the body, then goes back and writes over its first bytes.
    const auto writeBody = [&body] (juce::OutputStream& out)
    {
        out.writeText (body, false, false, nullptr);
        out.setPosition (0);
        out.writeText ("HEAD", false, false, nullptr);
    };
    const auto written = "HEAD" + body.substring (4);

    const struct
    {
        const char* what;
        std::optional<juce::int64> writeLimit;
        bool shortenedAfterClose;  // its last byte lost once the stream is gone
        WrittenFileCheck check;
        FileReplaceResult result;
        bool outOfSpace;
    } cases[] = {
        { "complete", {}, false, [&written] (const juce::File& f) { return f.loadFileAsString() == written; }, FileReplaceResult::replaced, false },
        { "check refuses", {}, false, [] (const juce::File&) { return false; }, FileReplaceResult::notVerified, false },
        { "disk fills up", 5000, false, {}, FileReplaceResult::notWritten, true },
        { "header does not fit", 3, false, {}, FileReplaceResult::notWritten, true },
        { "bytes lost after the stream", {}, true, {}, FileReplaceResult::notWritten, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (target.replaceWithText (earlier));
        {
            StreamedFileReplacement replacement (target);
            const auto hidden = replacement.getTemporaryFile();
            EXPECT_EQ (hidden.getParentDirectory(), temp.folder);
            EXPECT_TRUE (hidden.getFileName().startsWith ("."));
            {
                std::optional<test::ScopedFileWriteLimit> fullDisk;
                if (c.writeLimit)
                    fullDisk.emplace (*c.writeLimit);
                auto stream = replacement.createStream (256);
                ASSERT_NE (stream, nullptr);
                EXPECT_EQ (replacement.createStream (256), nullptr) << "one stream only";
                writeBody (*stream);
                EXPECT_EQ (target.loadFileAsString(), earlier);
            }
            EXPECT_EQ (replacement.hasFailed(), c.writeLimit.has_value());
            if (c.shortenedAfterClose)
            {
                juce::FileOutputStream shorter (hidden);
                shorter.setPosition (hidden.getSize() - 1);
                ASSERT_TRUE (shorter.truncate().wasOk());
            }

            EXPECT_EQ (replacement.install (c.check), c.result);
            EXPECT_EQ (replacement.ranOutOfSpace(), c.outOfSpace);
        }
        EXPECT_EQ (target.loadFileAsString(), c.result == FileReplaceResult::replaced ? written : earlier);
        EXPECT_EQ (test::childNames (temp.folder), juce::StringArray ("take.wav")) << "no temporary file left";
    }

    // No stream where the target cannot be: a missing folder, a folder in its place.
    ASSERT_TRUE (temp.folder.getChildFile ("folder.wav").createDirectory().wasOk());
    for (const auto& nowhere : { temp.folder.getChildFile ("missing/take.wav"), temp.folder.getChildFile ("folder.wav") })
    {
        StreamedFileReplacement replacement (nowhere);
        EXPECT_EQ (replacement.createStream (256), nullptr) << nowhere.getFullPathName();
        EXPECT_EQ (replacement.install(), FileReplaceResult::notWritten);
    }
    EXPECT_TRUE (temp.folder.getChildFile ("folder.wav").isDirectory());
    EXPECT_FALSE (temp.folder.getChildFile ("missing").exists());
}

// A file something else wrote beside the target (an encoder's output) replaces it after the
// check, or goes.
TEST (FileReplacement, AWrittenFileReplacesTheTargetAfterTheCheck)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("take.mp3");
    const auto output = temp.folder.getChildFile (".take_output.mp3");

    for (const auto accept : { false, true })
    {
        ASSERT_TRUE (target.replaceWithText ("earlier"));
        ASSERT_TRUE (output.replaceWithText ("encoded"));
        EXPECT_EQ (replaceFileWithWritten (output, target, [accept] (const juce::File&) { return accept; }),
                   accept ? FileReplaceResult::replaced : FileReplaceResult::notVerified);
        EXPECT_EQ (target.loadFileAsString(), accept ? "encoded" : "earlier");
        EXPECT_FALSE (output.exists());
    }

    // Nothing written, or the target named as its own replacement: the target stays.
    EXPECT_EQ (replaceFileWithWritten (output, target), FileReplaceResult::notWritten);
    EXPECT_EQ (replaceFileWithWritten (target, target), FileReplaceResult::notWritten);
    EXPECT_EQ (target.loadFileAsString(), "encoded");
}

} // namespace
} // namespace zarvo
