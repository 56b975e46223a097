#include "support/DisplayConnection.h"
#include "support/OwnDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Every processor reads the per-user settings files when it is built, the loaded plug-in
// bundle's included: each test program gets a home of its own, a fresh folder made here and
// removed at the end, so that no test sees or touches the user's files or those of a test
// running beside it. Forked children and programs a test starts inherit it. JUCE finds the
// per-user settings folder below HOME; the XDG folders other libraries read go there too.
class OwnHome
{
public:
    OwnHome()
    {
        if (! home.createDirectory())
        {
            std::fprintf (stderr, "cannot make the test's home folder %s\n", home.getFullPathName().toRawUTF8());
            std::exit (1);
        }
        set ("HOME", home);
        set ("XDG_CONFIG_HOME", home.getChildFile (".config"));
        set ("XDG_DATA_HOME", home.getChildFile (".local").getChildFile ("share"));
        set ("XDG_CACHE_HOME", home.getChildFile (".cache"));
        set ("XDG_STATE_HOME", home.getChildFile (".local").getChildFile ("state"));
    }

    ~OwnHome() { home.deleteRecursively(); }

    OwnHome (const OwnHome&) = delete;
    OwnHome& operator= (const OwnHome&) = delete;

private:
    static void set (const char* name, const juce::File& folder)
    {
        setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    }

    // Unique per process: ctest runs the tests as parallel processes.
    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("zarvo-test-home-" + juce::Uuid().toString());
};
} // namespace

// JUCE's parameter trees are timers: every test needs a message manager, but no display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const OwnHome home;
    // Before JUCE opens its own connection, which it tries only twice. A listing of the tests
    // (the build's test discovery) needs no display.
    if (! ::testing::GTEST_FLAG (list_tests))
        zarvo::test::holdDisplayForTheRun();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    zarvo::test::endDisplayOfOwn();
    zarvo::test::releaseDisplayForTheRun();
    return result;
}
