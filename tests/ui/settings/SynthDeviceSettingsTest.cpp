/*
 * Drives the audio device page against a fake device type, so opening, failing and listing devices
 * need no hardware. Most tests build a DevicePageRig, act on the page's boxes and buttons or on
 * the device manager, call settle to deliver the scheduled rebuild, and then compare the page with
 * the manager and the fake type's log. The log's count of opens shows whether an action reached
 * the device at all. Without settle after a change, a test would still see the old rows.
 */
#include "ui/settings/SynthDeviceSettings.h"
#include "ui/assets/EditorAssets.h"

#include "standalone/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
using test::FakeAudioDeviceType;

// Returns the texts in item order, so comparing the lists checks the order as well as the content.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

juce::StringArray buttonTexts (const std::vector<std::unique_ptr<PresetActionButton>>& buttons)
{
    juce::StringArray texts;
    for (auto& button : buttons)
        texts.add (button->getButtonText());
    return texts;
}

// Reads the lit flag of each row in row order, giving a list that can be compared in a single
// expectation.
std::vector<bool> litStates (const std::vector<std::unique_ptr<PresetActionButton>>& buttons)
{
    std::vector<bool> lit;
    for (auto& button : buttons)
        lit.push_back (button->on);
    return lit;
}

void clickCentre (juce::Component& component)
{
    test::click (component, component.getLocalBounds().getCentre().toFloat());
}

// The identifier is derived from the name, so a test can work it out: "Pads" becomes "id-Pads".
// Two devices with the same name would share an identifier.
juce::MidiDeviceInfo midiDevice (const juce::String& name)
{
    return { name, "id-" + name };
}

// A device manager with only the fake device type, its first output opened at 48000 Hz and 256
// samples, and a page on it with its own MIDI input list.
struct DevicePageRig
{
    explicit DevicePageRig (bool openDevice = true, test::FakeDeviceSpec speakers = {})
    {
        auto ownedType = std::make_unique<FakeAudioDeviceType>();
        // The manager takes ownership below, so this raw pointer is kept to reach the specs, the
        // log and the list announcements later. It is valid for as long as the manager holds the
        // type.
        type = ownedType.get();
        type->specs["Fake Speakers"] = speakers;
        test::FakeDeviceSpec headphones;
        // The headphones differ from the speakers in channel names, rates and buffer sizes, so a
        // page still showing the previous device's choices is noticed after a switch.
        headphones.outputChannels = { "Left", "Right" };
        headphones.sampleRates = { 48000.0, 96000.0 };
        headphones.bufferSizes = { 64, 128 };
        headphones.defaultSampleRate = 96000.0;
        headphones.defaultBufferSize = 64;
        type->specs["Fake Headphones"] = headphones;
        manager.addAudioDeviceType (std::move (ownedType));

        if (openDevice)
        {
            manager.setCurrentAudioDeviceType (FakeAudioDeviceType::typeName, true);
            // Starting from the manager's current setup keeps the chosen output and changes just
            // the rate and buffer size. An empty string from setAudioDeviceSetup means success.
            auto setup = manager.getAudioDeviceSetup();
            setup.sampleRate = 48000.0;
            setup.bufferSize = 256;
            EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        }

        // The page asks the callback for MIDI inputs, so a test changes what it finds by editing
        // midiDevices. The callback holds this rig's address, so the rig must stay where it was
        // built.
        page = std::make_unique<SynthDeviceSettings> (manager, AccentColours(), [this] { return midiDevices; });
        page->setSize (400, 700);
        settle();
    }

    // The page refers to the manager and its callback reads midiDevices, so it goes first, while
    // both still exist.
    ~DevicePageRig() { page = nullptr; }

    // Delivers the rebuilds the page scheduled.
    void settle() { test::deliverPendingMessages(); }

    // Valid only while a device is open, because the manager's pointer is null otherwise. Tests
    // that expect no device ask the manager directly.
    juce::AudioIODevice& device() { return *manager.getCurrentAudioDevice(); }

    test::IsolatedDeviceManager manager;
    FakeAudioDeviceType* type = nullptr;
    juce::Array<juce::MidiDeviceInfo> midiDevices { midiDevice ("Keys"), midiDevice ("Pads") };
    std::unique_ptr<SynthDeviceSettings> page;
};

TEST (SynthDeviceSettings, ListsTheOpenDevicesChoicesAndSelectsTheCurrentOnes)
{
    DevicePageRig rig;
    auto& page = *rig.page;

    EXPECT_EQ (itemTexts (page.outputDeviceBox), juce::StringArray ("Fake Speakers", "Fake Headphones"));
    EXPECT_EQ (page.outputDeviceBox.getText(), "Fake Speakers");
    EXPECT_EQ (itemTexts (page.sampleRateBox), juce::StringArray ("44100 Hz", "48000 Hz"));
    EXPECT_EQ (page.sampleRateBox.getText(), "48000 Hz");
    // The milliseconds are the samples divided by the current rate: 256 / 48000 is 5.33 ms, shown
    // as 5.3.
    EXPECT_EQ (itemTexts (page.bufferSizeBox),
               juce::StringArray ("128 samples (2.7 ms)", "256 samples (5.3 ms)", "512 samples (10.7 ms)"));
    EXPECT_EQ (page.bufferSizeBox.getText(), "256 samples (5.3 ms)");

    EXPECT_EQ (buttonTexts (page.outputChannelButtons), juce::StringArray ("Out 1", "Out 2", "Out 3", "Out 4"));
    EXPECT_EQ (litStates (page.outputChannelButtons), (std::vector<bool> { true, true, false, false }));
    EXPECT_EQ (buttonTexts (page.midiInputButtons), juce::StringArray ("Keys", "Pads"));
    // JUCE cannot open made-up MIDI inputs, so none reports enabled.
    EXPECT_EQ (litStates (page.midiInputButtons), (std::vector<bool> { false, false }));

    EXPECT_TRUE (page.sampleRateBox.isEnabled());
    EXPECT_TRUE (page.bufferSizeBox.isEnabled());
    EXPECT_TRUE (page.outputChannelsButton.isEnabled());
    EXPECT_EQ (page.messageLabel.getText(), "");
}

TEST (SynthDeviceSettings, ARateReportedSlightlyOffSelectsTheListedRate)
{
    test::FakeDeviceSpec speakers;
    // The device opens at 48000 but reports 47999.6, so an exact comparison with the listed rates
    // would find no match and leave the box unselected.
    speakers.reportedRateOffset = -0.4;
    DevicePageRig rig (true, speakers);

    ASSERT_NEAR (rig.device().getCurrentSampleRate(), 47999.6, 1.0e-9);
    EXPECT_EQ (rig.page->sampleRateBox.getText(), "48000 Hz");
    // The buffer's length in milliseconds uses the reported rate.
    EXPECT_EQ (rig.page->bufferSizeBox.getText(), "256 samples (5.3 ms)");

    // Listed rates read in whole hertz, however the driver writes them.
    speakers.sampleRates = { 44099.6, 48000.0, 1411200.0 };
    DevicePageRig odd (true, speakers);
    EXPECT_EQ (itemTexts (odd.page->sampleRateBox), juce::StringArray ("44100 Hz", "48000 Hz", "1411200 Hz"));
}

TEST (SynthDeviceSettings, WithoutADeviceOrADeviceTypeThePageShowsNothingToChoose)
{
    struct Case
    {
        const char* name;
        bool withType;
        juce::StringArray outputs;
    };
    // The three cases separate the reasons for an empty page: no type to ask, a type with an empty
    // list, and a list with nothing opened. Only the last one fills the output box, and still
    // selects nothing.
    for (const auto& c : { Case { "no device type", false, {} }, Case { "a type without devices", true, {} },
                           Case { "devices, none open", true, { "Fake Speakers" } } })
    {
        SCOPED_TRACE (c.name);
        test::IsolatedDeviceManager manager;
        if (c.withType)
        {
            auto type = std::make_unique<FakeAudioDeviceType>();
            type->outputNames = c.outputs;
            // With the input names cleared too, the type offers no microphone that could be opened
            // in place of an output.
            type->inputNames.clear();
            manager.addAudioDeviceType (std::move (type));
        }

        SynthDeviceSettings page (manager, AccentColours(), [] { return juce::Array<juce::MidiDeviceInfo>(); });
        page.setSize (300, 500);
        test::deliverPendingMessages();

        EXPECT_EQ (itemTexts (page.outputDeviceBox), c.outputs);
        EXPECT_EQ (page.outputDeviceBox.getSelectedId(), 0);
        EXPECT_EQ (page.outputDeviceBox.getText(), "");
        EXPECT_EQ (page.outputDeviceBox.getTextWhenNothingSelected(), "No output device");
        EXPECT_EQ (page.sampleRateBox.getNumItems(), 0);
        EXPECT_EQ (page.bufferSizeBox.getNumItems(), 0);
        EXPECT_FALSE (page.sampleRateBox.isEnabled());
        EXPECT_FALSE (page.bufferSizeBox.isEnabled());
        EXPECT_FALSE (page.outputChannelsButton.isEnabled());
        EXPECT_TRUE (page.outputChannelButtons.empty());

        // The handlers find nothing to apply.
        page.sampleRateChosen();
        page.bufferSizeChosen();
        page.outputDeviceChosen();
        // With devices listed but none open, this shows that the handlers did not open one by
        // falling back to the first item.
        EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
    }
}

TEST (SynthDeviceSettings, ChoosingAnOutputDeviceOpensItWithItsDefaults)
{
    DevicePageRig rig;
    auto& page = *rig.page;

    // Item ids start at 1 because JUCE keeps 0 for no selection, so id 2 is the second device. The
    // synchronous notification runs the handler before the call returns, and settle then delivers
    // the rebuild.
    page.outputDeviceBox.setSelectedId (2, juce::sendNotificationSync);
    rig.settle();

    EXPECT_EQ (rig.device().getName(), "Fake Headphones");
    EXPECT_EQ (rig.type->log.lastOutputChannels.toInteger(), 0b11);
    EXPECT_EQ (page.outputDeviceBox.getText(), "Fake Headphones");
    EXPECT_EQ (itemTexts (page.sampleRateBox), juce::StringArray ("48000 Hz", "96000 Hz"));
    // The expected text is built from what the device reports, so the check is that page and
    // device agree, whichever listed rate was opened.
    EXPECT_EQ (page.sampleRateBox.getText(), juce::String (rig.device().getCurrentSampleRate(), 0) + " Hz");
    EXPECT_EQ (itemTexts (page.bufferSizeBox).size(), 2);
    EXPECT_EQ (page.bufferSizeBox.getText().upToFirstOccurrenceOf (" ", false, false),
               juce::String (rig.device().getCurrentBufferSizeSamples()));
    EXPECT_EQ (buttonTexts (page.outputChannelButtons), juce::StringArray ("Left", "Right"));
    EXPECT_EQ (page.messageLabel.getText(), "");
}

TEST (SynthDeviceSettings, RateAndBufferChoicesApplyAndAFailureShowsItsText)
{
    DevicePageRig rig;
    auto& page = *rig.page;

    // Id 1 is the first listed rate, 44100. The new rate also changes the buffer texts although
    // the size stays the same: 256 / 44100 is 5.8 ms, where 48000 gave 5.3.
    page.sampleRateBox.setSelectedId (1, juce::sendNotificationSync);
    rig.settle();
    EXPECT_EQ (rig.device().getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (page.sampleRateBox.getText(), "44100 Hz");
    EXPECT_EQ (page.bufferSizeBox.getText(), "256 samples (5.8 ms)");

    page.bufferSizeBox.setSelectedId (3, juce::sendNotificationSync);
    rig.settle();
    EXPECT_EQ (rig.device().getCurrentBufferSizeSamples(), 512);
    EXPECT_EQ (page.bufferSizeBox.getText(), "512 samples (11.6 ms)");

    // A device that will not open: its error shows, and the page shows what is open (nothing).
    test::FakeDeviceSpec broken;
    broken.openError = "The device is busy.";
    // Replacing the spec after the page was built is enough, since the device is opened only when
    // it is chosen.
    rig.type->specs["Fake Headphones"] = broken;
    page.outputDeviceBox.setSelectedId (2, juce::sendNotificationSync);
    rig.settle();
    EXPECT_EQ (page.messageLabel.getText(), "The device is busy.");
    EXPECT_EQ (rig.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_FALSE (page.sampleRateBox.isEnabled());

    // A success clears the earlier message.
    page.outputDeviceBox.setSelectedId (1, juce::sendNotificationSync);
    rig.settle();
    EXPECT_EQ (page.messageLabel.getText(), "");
    EXPECT_EQ (rig.device().getName(), "Fake Speakers");
}

TEST (SynthDeviceSettings, HandlersDoNothingWhileARebuildRuns)
{
    DevicePageRig rig;
    auto& page = *rig.page;
    // The number of opens is compared because a needless reopen with the same settings would leave
    // the name and rate unchanged, yet would interrupt the sound.
    const auto opensBefore = rig.type->log.opens;

    // A rebuild selects items without letting the handlers act on them.
    page.rebuild();
    rig.settle();
    EXPECT_EQ (rig.type->log.opens, opensBefore);

    // Setting the flag by hand stands for a rebuild in progress. Each selection below differs from
    // the current one, since JUCE sends no notification when the same id is selected again and the
    // test would then prove nothing.
    page.isUpdating = true;
    page.sampleRateBox.setSelectedId (1, juce::sendNotificationSync);
    page.bufferSizeBox.setSelectedId (1, juce::sendNotificationSync);
    page.outputDeviceBox.setSelectedId (2, juce::sendNotificationSync);
    // The flag is cleared before messages are delivered, so a handler that had only postponed its
    // work would act now and be noticed.
    page.isUpdating = false;
    rig.settle();

    EXPECT_EQ (rig.type->log.opens, opensBefore);
    EXPECT_EQ (rig.device().getName(), "Fake Speakers");
    EXPECT_EQ (rig.device().getCurrentSampleRate(), 48000.0);
}

TEST (SynthDeviceSettings, EverySetupItAppliesHasAudioInputOff)
{
    DevicePageRig rig;
    auto& page = *rig.page;

    // Someone else opened the microphone too.
    auto setup = rig.manager.getAudioDeviceSetup();
    // The input is opened through the manager, past the page. The two assertions that follow make
    // sure it is really on, because the later checks would also pass if it had never been opened.
    setup.inputDeviceName = "Fake Microphone";
    setup.useDefaultInputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    ASSERT_EQ (rig.manager.setAudioDeviceSetup (setup, true), "");
    ASSERT_EQ (rig.type->log.lastInputChannels.countNumberOfSetBits(), 2);
    rig.settle();

    page.sampleRateBox.setSelectedId (1, juce::sendNotificationSync);
    rig.settle();

    // Both sides are checked: the setup the manager keeps and what the fake type was last asked to
    // open. The default channel flag must be off too, as JUCE ignores the channel set while it is
    // on.
    const auto applied = rig.manager.getAudioDeviceSetup();
    EXPECT_EQ (applied.inputDeviceName, "");
    EXPECT_TRUE (applied.inputChannels.isZero());
    EXPECT_FALSE (applied.useDefaultInputChannels);
    EXPECT_EQ (rig.type->log.lastInputName, "");
    EXPECT_TRUE (rig.device().getActiveInputChannels().isZero());
}

TEST (SynthDeviceSettings, OutputChannelsStayStereoAndNeverAllOff)
{
    DevicePageRig rig;
    auto& page = *rig.page;
    // The channel rows are hidden until this button is lit, so it is clicked first.
    clickCentre (page.outputChannelsButton);
    ASSERT_TRUE (page.outputChannelsButton.on);

    auto clickChannel = [&] (int channel)
    {
        // The button is looked up by index at each click, because a rebuild may have replaced the
        // rows since the last one.
        clickCentre (*page.outputChannelButtons[(size_t) channel]);
        rig.settle();
    };
    // Bit n stands for channel n, so 0b0011 is the first two outputs and 0b1010 the second and
    // fourth.
    auto active = [&] { return (int) rig.device().getActiveOutputChannels().toInteger(); };

    // A third channel is refused and the device left alone.
    const auto opensBefore = rig.type->log.opens;
    clickChannel (2);
    EXPECT_EQ (page.messageLabel.getText(), SynthDeviceSettings::stereoLimitMessage);
    EXPECT_EQ (rig.type->log.opens, opensBefore);
    EXPECT_EQ (active(), 0b0011);

    // Switching one of the pair off is allowed and also clears the refusal message, which would
    // otherwise stay after a valid change.
    clickChannel (0);
    EXPECT_EQ (active(), 0b0010);
    EXPECT_EQ (page.messageLabel.getText(), "");
    EXPECT_EQ (litStates (page.outputChannelButtons), (std::vector<bool> { false, true, false, false }));

    // The last one on stays on.
    const auto opensWithOne = rig.type->log.opens;
    clickChannel (1);
    EXPECT_EQ (active(), 0b0010);
    EXPECT_EQ (rig.type->log.opens, opensWithOne);

    // With one channel on there is room for another, and the two need not be neighbours: 0b0010
    // becomes 0b1010. The default channel flag must end up off, or JUCE would ignore this choice
    // and open the device's default channels.
    clickChannel (3);
    EXPECT_EQ (active(), 0b1010);
    EXPECT_FALSE (rig.manager.getAudioDeviceSetup().useDefaultOutputChannels);
}

TEST (SynthDeviceSettings, TheOutputButtonShowsAndHidesTheChannelRows)
{
    DevicePageRig rig;
    auto& page = *rig.page;
    auto visibleRows = [&]
    {
        int count = 0;
        // isVisible reads the component's own flag and not whether its parents are on screen, so
        // the count works without a window.
        for (auto& button : page.outputChannelButtons)
            count += button->isVisible() ? 1 : 0;
        return count;
    };

    EXPECT_EQ (visibleRows(), 0);
    clickCentre (page.outputChannelsButton);
    EXPECT_EQ (visibleRows(), 4);
    // The lit state survives rebuilds.
    page.rebuild();
    EXPECT_EQ (visibleRows(), 4);
    clickCentre (page.outputChannelsButton);
    EXPECT_EQ (visibleRows(), 0);
}

TEST (SynthDeviceSettings, MidiRowsFollowTheDeviceListThroughThePoll)
{
    DevicePageRig rig;
    auto& page = *rig.page;
    // Kept only to compare addresses: a row at the same address shows that the poll left the rows
    // alone.
    const auto* firstRow = page.midiInputButtons.front().get();

    // The editor's ticks, each the given milliseconds after the last.
    juce::uint32 now = 1000;
    const auto tick = [&] (juce::uint32 milliseconds, bool showing)
    {
        now += milliseconds;
        page.pollMidiDevices (now, showing);
    };
    constexpr auto interval = SynthDeviceSettings::midiPollIntervalMs;

    // Nothing changed: the poll rebuilds nothing.
    tick (0, true);
    // A full interval after the first tick the lists are compared and found equal, so no rebuild
    // follows. This tick also starts the interval that the next steps measure.
    tick (interval, true);
    rig.settle();
    EXPECT_EQ (page.midiInputButtons.front().get(), firstRow);

    rig.midiDevices.add (midiDevice ("Breath"));
    // One millisecond short of the interval the new device is not noticed yet. The next tick
    // completes the interval and the comparison finds three devices against two rows.
    tick (interval - 1, true);
    rig.settle();
    EXPECT_EQ (page.midiInputButtons.size(), 2u) << "compared every half second";
    tick (1, true);
    // The rebuild arrives through the message loop and not inside the poll, so the test waits for
    // the new row count.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return page.midiInputButtons.size() == 3; }));
    EXPECT_EQ (buttonTexts (page.midiInputButtons), juce::StringArray ("Keys", "Pads", "Breath"));

    // A hidden page compares nothing; shown again, it compares at its first tick.
    rig.midiDevices.remove (0);
    tick (interval, false);
    rig.settle();
    EXPECT_EQ (page.midiInputButtons.size(), 3u) << "hidden";
    // Only one millisecond has passed since the hidden tick, so the comparison is caused by the
    // page being shown again and not by the interval.
    tick (1, true);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return page.midiInputButtons.size() == 2; }));
    EXPECT_EQ (buttonTexts (page.midiInputButtons), juce::StringArray ("Pads", "Breath"));

    // A click asks the device manager; a made-up input cannot open, so it stays off.
    clickCentre (*page.midiInputButtons.front());
    rig.settle();
    EXPECT_FALSE (rig.manager.isMidiInputDeviceEnabled ("id-Pads"));
    EXPECT_FALSE (page.midiInputButtons.front()->on);
}

TEST (SynthDeviceSettings, DeviceManagerAndDeviceListChangesRebuildThePage)
{
    DevicePageRig rig;
    auto& page = *rig.page;

    // Adding the name alone tells nobody. The announcement is what makes the manager and then the
    // page read the list again.
    rig.type->outputNames.add ("Fake Monitors");
    rig.type->announceListChange();
    rig.settle();
    EXPECT_EQ (itemTexts (page.outputDeviceBox), juce::StringArray ("Fake Speakers", "Fake Headphones", "Fake Monitors"));

    // A change made elsewhere shows up too.
    auto setup = rig.manager.getAudioDeviceSetup();
    setup.bufferSize = 128;
    ASSERT_EQ (rig.manager.setAudioDeviceSetup (setup, true), "");
    rig.settle();
    EXPECT_EQ (page.bufferSizeBox.getText(), "128 samples (2.7 ms)");

    // Gone pages hear nothing more.
    rig.page = nullptr;
    rig.type->announceListChange();
    rig.manager.sendChangeMessage();
    rig.settle();
}

TEST (SynthDeviceSettings, LayoutStacksExtraRowsSectionsChannelsAndMidiRows)
{
    DevicePageRig rig;
    auto& page = *rig.page;
    juce::Component record, hidden, licences;
    hidden.setVisible (false);
    record.setVisible (true);
    licences.setVisible (true);
    // Each row gives a component, its height and the gap below it. The first ends at 32 + 8 = 40,
    // where the next visible one starts, and that one ends at 40 + 32 + 10 = 82. Hidden and null
    // rows take neither height nor gap.
    page.setExtraRows ({ { &record, 32, 8 }, { &hidden, 50, 50 }, { &licences, 32, 10 }, { nullptr, 10, 10 } });

    // The scroll bar's width is left free even when no bar is shown, so the rows keep their width
    // when one appears.
    const auto w = 400 - page.viewport.getScrollBarThickness();
    EXPECT_EQ (record.getBounds(), juce::Rectangle<int> (0, 0, w, 32));
    EXPECT_EQ (licences.getBounds(), juce::Rectangle<int> (0, 40, w, 32));
    EXPECT_EQ (record.getParentComponent(), &page.content);

    // The sections start where the extra rows end. Each takes 58: a header of 20, a gap of 2, a
    // box of 30 and a gap of 6. The channels button therefore sits at 3 * 58 = 174.
    const int y = 82;
    EXPECT_EQ (page.outputHeader->getBounds(), juce::Rectangle<int> (0, y, w, 20));
    EXPECT_EQ (page.outputDeviceBox.getBounds(), juce::Rectangle<int> (0, y + 22, w, 30));
    EXPECT_EQ (page.sampleRateHeader->getBounds(), juce::Rectangle<int> (0, y + 58, w, 20));
    EXPECT_EQ (page.sampleRateBox.getBounds(), juce::Rectangle<int> (0, y + 80, w, 30));
    EXPECT_EQ (page.bufferSizeHeader->getBounds(), juce::Rectangle<int> (0, y + 116, w, 20));
    EXPECT_EQ (page.bufferSizeBox.getBounds(), juce::Rectangle<int> (0, y + 138, w, 30));
    EXPECT_EQ (page.outputChannelsButton.getBounds(), juce::Rectangle<int> (0, y + 174, w, 28));

    // Channel rows hidden: the MIDI section follows the sections directly.
    EXPECT_EQ (page.midiInputsHeader->getBounds(), juce::Rectangle<int> (0, y + 208, w, 20));
    EXPECT_EQ (page.midiInputButtons[1]->getBounds(), juce::Rectangle<int> (0, y + 232 + 32, w, 28));
    EXPECT_EQ (page.messageLabel.getBounds(), juce::Rectangle<int> (0, y + 232 + 64, w, 44));
    // The rows end well above 700, so the content is stretched to fill the page height.
    EXPECT_EQ (page.content.getHeight(), 700);

    clickCentre (page.outputChannelsButton);
    // Channel rows are 32 apart, so the fourth starts 96 below the first, and all four push the
    // MIDI section down by 128.
    EXPECT_EQ (page.outputChannelButtons[3]->getBounds(), juce::Rectangle<int> (0, y + 208 + 96, w, 28));
    EXPECT_EQ (page.midiInputsHeader->getBounds().getY(), y + 208 + 128);

    // More rows than the page holds: the content grows and only scrolls vertically.
    page.setSize (400, 300);
    // Adds up the channel rows, the MIDI header, two MIDI rows and the message with its gap: 82 +
    // 472 = 554, more than the page height of 300.
    const auto messageBottom = y + 208 + 128 + 24 + 64 + 48;
    EXPECT_EQ (page.content.getHeight(), messageBottom);
    EXPECT_EQ (page.content.getWidth(), w);
    EXPECT_TRUE (page.viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (page.viewport.isHorizontalScrollBarShown());
    // The extra components are locals declared after the rig and so are destroyed before it.
    // Clearing the rows stops the page from keeping pointers to them.
    page.setExtraRows ({});
}

TEST (SynthDeviceSettings, LooksAsExpected)
{
    // The page lives in the editor, which draws every text in its own typeface.
    installEditorTypeface();
    struct Case
    {
        const char* reference;
        bool openDevice;
        bool showChannels;
    };
    for (const auto& c : { Case { "ui/settings/reference/device-page", true, false },
                           Case { "ui/settings/reference/device-page-channels", true, true },
                           Case { "ui/settings/reference/device-page-no-device", false, false } })
    {
        SCOPED_TRACE (c.reference);
        DevicePageRig rig (c.openDevice);
        auto& page = *rig.page;
        // The channel rows start hidden, so the second case opens them with a real click before
        // the picture is taken.
        if (c.showChannels)
            clickCentre (page.outputChannelsButton);
        page.setSize (420, 640);

        // The page is see-through: it is shown on the window colour, as the Settings page has it.
        const auto snapshot = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
        auto image = test::paintWith (420, 640, [&] (juce::Graphics& g)
        {
            g.fillAll (getSynthPalette().windowBackground);
            g.drawImageAt (snapshot, 0, 0);
        });
        // Only the part after the last slash names the kept picture, such as device-page-channels,
        // while the comparison needs the whole reference path.
        test::keepSnapshot (image, juce::String (c.reference).fromLastOccurrenceOf ("/", false, false));
        EXPECT_TRUE (test::matchesReference (image, c.reference));
    }
}

} // namespace
} // namespace zarvo
