#include "support/MidiBuilder.h"
#include "support/Polling.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's own interfaces, read as a validator reads them.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <mutex>

// Only configurations that build the plug-in bundle can host it.
#ifdef ZARVO_VST3_BUNDLE_PATH

namespace zarvo::test
{

// The bundle the build produced, as a host finds and describes it.
std::unique_ptr<juce::PluginDescription> findBundledPlugin()
{
    const juce::File bundle (ZARVO_VST3_BUNDLE_PATH);
    EXPECT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Zarvo Kestan.so").existsAsFile());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    EXPECT_EQ (found.size(), 1);
    return found.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*found[0]);
}

std::unique_ptr<juce::AudioPluginInstance> loadBundledPlugin (const juce::PluginDescription& description)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Loads the bundle the build produced through JUCE's own VST3 hosting, as a host would:
// catches packaging faults (wrong bundle layout, missing factory, wrong buses) that
// tests linking the code directly cannot see.
TEST (PluginHosting, HostSeesOneInstrumentWithStereoOutputAndItsParameters)
{
    const auto found = findBundledPlugin();
    ASSERT_NE (found, nullptr);
    const auto& description = *found;
    EXPECT_EQ (description.name, "Zarvo Kestan");
    EXPECT_EQ (description.manufacturerName, "Zarvo Audio");
    EXPECT_TRUE (description.isInstrument);

    auto instance = loadBundledPlugin (description);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (false, 0)->getNumberOfChannels(), 2);
    EXPECT_TRUE (instance->acceptsMidi());

    // JUCE 7 exposes controllers and pitch bend to a VST3 synth as hidden "MIDI CC n|ch"
    // parameters; the host-visible set is everything else, plus the wrapper's bypass.
    int visible = 0;
    bool sawBypass = false;
    juce::StringArray firstNames;
    for (auto* parameter : instance->getParameters())
    {
        const auto name = parameter->getName (64);
        if (name.startsWith ("MIDI CC "))
            continue;
        if (name.equalsIgnoreCase ("Bypass"))
        {
            sawBypass = true;
            continue;
        }
        ++visible;
        if (firstNames.size() < 2)
            firstNames.add (name);
    }
    EXPECT_TRUE (sawBypass);
    EXPECT_EQ (visible, 112);
    EXPECT_EQ (firstNames.joinIntoString (","), "Power,Effects Enabled");
}

// One of the plug-in's VST3 interfaces, released when it goes.
template <typename Interface>
struct PluginInterface
{
    explicit PluginInterface (juce::AudioPluginInstance& instance)
    {
        struct : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        instance.getExtensions (visitor);

        if (visitor.component != nullptr)
            visitor.component->queryInterface (Interface::iid, reinterpret_cast<void**> (&pointer));
    }
    ~PluginInterface()
    {
        if (pointer != nullptr)
            pointer->release();
    }
    Interface* operator->() const noexcept { return pointer; }
    Interface* pointer = nullptr;
};

// A host lists the program by name; a blank entry is refused by strict validators. JUCE's
// own host shows no program list for a single program, so the list is read as a validator
// reads it, through the plug-in's unit information.
TEST (PluginHosting, HostSeesOneProgramNamedDefault)
{
    const auto found = findBundledPlugin();
    ASSERT_NE (found, nullptr);
    auto instance = loadBundledPlugin (*found);
    ASSERT_NE (instance, nullptr);

    using namespace Steinberg;
    PluginInterface<Vst::IUnitInfo> units (*instance);
    ASSERT_NE (units.pointer, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "Default");
}

// What JUCE's host side logs while a test runs, with the thread it was logged on.
//
// JUCE's Linux plug-in client, with no editor open, serves its messages on a thread of its
// own, so the latency change that preparing the plug-in brings reaches JUCE's host from that
// thread, and the host asserts that it should have come from its message thread. That is
// the client and host pair of JUCE 7 in one process, whatever the plug-in does; an
// assertion logged on the test's own thread, and any the plug-in logs, still fail.
class HostSideLog : public juce::Logger
{
public:
    HostSideLog() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~HostSideLog() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        (juce::Thread::getCurrentThreadId() == testThread ? onTestThread : fromPluginThread).add (message);
    }

    // Until the plug-in's thread has logged: a line that came after finish() would reach the
    // test runner unmarked.
    void waitForPluginThread()
    {
        test::pollUntil ([this]
                         {
                             const std::lock_guard<std::mutex> lock (mutex);
                             return ! fromPluginThread.isEmpty();
                         });
    }

    // Passes the test thread's lines on untouched; the other thread's lines are shown
    // without the words the test runner fails on.
    juce::StringArray finish()
    {
        juce::Logger::setCurrentLogger (previous);
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& line : onTestThread)
            std::cerr << line << std::endl;
        for (const auto& line : fromPluginThread)
            std::cerr << "JUCE's host, called from the plug-in's message thread: "
                      << line.replace ("JUCE Assertion failure in", "assertion at") << std::endl;
        return onTestThread;
    }

private:
    juce::Logger* previous = nullptr;
    const juce::Thread::ThreadID testThread = juce::Thread::getCurrentThreadId();
    std::mutex mutex;
    juce::StringArray onTestThread, fromPluginThread;
};

// The host's bypass while the output is delayed by the limiter's lookahead: silent blocks,
// and none of JUCE's complaints about a bypass that drops the latency.
TEST (PluginHosting, BypassWithLatencyRunsSilentAndLogsNoAssertion)
{
    const auto found = findBundledPlugin();
    ASSERT_NE (found, nullptr);
    auto instance = loadBundledPlugin (*found);
    ASSERT_NE (instance, nullptr);

    HostSideLog hostLog;
    StderrCapture pluginLog;

    instance->prepareToPlay (48000.0, 512);
    PluginInterface<Steinberg::Vst::IAudioProcessor> audio (*instance);
    ASSERT_NE (audio.pointer, nullptr);
    EXPECT_EQ (audio->getLatencySamples(), 48u);
    // The latency change reaches JUCE's host from the plug-in's message thread, a moment later.
    hostLog.waitForPluginThread();

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    juce::AudioBuffer<float> buffer (2, 512);
    const auto run = [&] (juce::MidiBuffer midi)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        return buffer.getMagnitude (0, 512);
    };

    run (MidiBuilder().noteOn (1, 60, 110, 0).noteOn (1, 64, 110, 0));
    auto sounding = 0.0f;
    for (int block = 0; block < 20; ++block)
        sounding = juce::jmax (sounding, run ({}));
    EXPECT_GT (sounding, 0.01f);

    bypass->setValueNotifyingHost (1.0f);
    run ({});  // the block that carries the switch to the plug-in
    for (int block = 0; block < 40; ++block)
        EXPECT_EQ (run (block == 10 ? MidiBuilder().noteOff (1, 60, 0).noteOff (1, 64, 0).build() : juce::MidiBuffer {}), 0.0f)
            << block;

    bypass->setValueNotifyingHost (0.0f);
    for (int block = 0; block < 20; ++block)
        run ({});
    EXPECT_EQ (run ({}), 0.0f);  // the chord was let go while bypassed
    instance->releaseResources();

    EXPECT_FALSE (pluginLog.finish().contains ("JUCE Assertion failure"));
    EXPECT_FALSE (hostLog.finish().joinIntoString ("\n").contains ("JUCE Assertion failure"));
}

// Typed texts reach the plug-in's own text reading through the VST3 interfaces.
TEST (PluginHosting, TypedTextsRoundTripThroughTheHostedParameters)
{
    const auto found = findBundledPlugin();
    ASSERT_NE (found, nullptr);
    auto instance = loadBundledPlugin (*found);
    ASSERT_NE (instance, nullptr);

    auto find = [&instance] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (64) == name)
                return parameter;
        return nullptr;
    };

    struct Case
    {
        const char* parameter;
        float value;        // normalised
        const char* shown;
        const char* typed;  // another way of writing it
    };
    const Case cases[] = {
        { "LFO Rate", 0.0f, "1/16T", " 1/16t " },
        { "LFO Rate", 10.0f / 130.0f, "1/16", "1/16" },
        { "LFO Rate", 100.0f / 130.0f, "1 bar", "1 BAR" },
        { "LFO Rate", 1.0f, "4 bars", "4 Bars " },
        { "Low Cut", 0.0f, "Off", "off" },
        { "Low Cut", 0.5f, "283 Hz", "283hz" },  // a whole hertz from 282.8 Hz
        { "Low Cut", 1.0f, "4.00 kHz", "4 kHz" },
    };
    for (const auto& c : cases)
    {
        auto* parameter = find (c.parameter);
        ASSERT_NE (parameter, nullptr) << c.parameter;
        const auto text = parameter->getText (c.value, 128);
        EXPECT_EQ (text, c.shown) << c.parameter;
        EXPECT_NEAR (parameter->getValueForText (text), c.value, 2.0e-4f) << c.parameter << " " << text;
        EXPECT_NEAR (parameter->getValueForText (c.typed), c.value, 2.0e-4f) << c.parameter << " " << c.typed;
    }

    // An untouched parameter stays where it is when the text means nothing.
    auto* rate = find ("LFO Rate");
    ASSERT_NE (rate, nullptr);
    EXPECT_NEAR (rate->getValueForText ("fast"), rate->getDefaultValue(), 1.0e-6f);
}

} // namespace zarvo::test

#endif
