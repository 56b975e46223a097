#pragma once

#include "ui/look/Palettes.h"
#include "ui/widgets/IconButtons.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo
{

// A device list: a combo box that a click opens without taking the keyboard focus, so that
// once the list closes (a choice, Escape, a click elsewhere) the keys go where they went before
// the click: to the editor, whose arrow keys step presets rather than this box's entry. Tab
// still reaches it for the keyboard's own use of the list.
class DeviceListBox : public juce::ComboBox
{
public:
    DeviceListBox();
    // The look makes the box's text label afresh, and a click on that label would hand the
    // focus on to the box.
    void lookAndFeelChanged() override;

private:
    void keepFocusOnClick();
};

// The standalone program's audio and MIDI device page, shown on the editor's Settings page:
// output device, sample rate, buffer size, at most two output channels and the MIDI inputs.
// Audio input is always off. What it shows is always read back from the device manager: every
// change there, in any device list or in the MIDI input list schedules one rebuild. The device
// manager outlives the page. Message thread only.
class SynthDeviceSettings : public juce::Component,
                            public juce::ChangeListener,
                            public juce::AudioIODeviceType::Listener,
                            public juce::AsyncUpdater
{
public:
    // A row the editor shows above the device sections; the component is not owned.
    struct ExtraRow
    {
        juce::Component* component = nullptr;
        int height = 0;
        int gap = 0;
    };

    // Where the MIDI input list comes from (JUCE's device list unless a test gives its own).
    using MidiDeviceListSource = std::function<juce::Array<juce::MidiDeviceInfo>()>;

    static constexpr const char* stereoLimitMessage =
        "Stereo output: select at most two channels. Deselect an output first.";
    // JUCE 7 tells of no MIDI device list change: the list is compared this often.
    static constexpr juce::uint32 midiPollIntervalMs = 500;

    SynthDeviceSettings (juce::AudioDeviceManager& manager, const AccentColours& accentColours,
                         MidiDeviceListSource midiDeviceListSource = {});
    ~SynthDeviceSettings() override;

    void setExtraRows (std::vector<ExtraRow> rows);

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void audioDeviceListChanged() override;
    void handleAsyncUpdate() override;

    // Reads everything back from the device manager and lays the page out.
    void rebuild();

    // The editor's polling tick (millisecond counter): while the page shows, the MIDI input list
    // is compared at once when the page comes into view and then every 500 ms; a change
    // schedules a rebuild. Nothing while the page is hidden.
    void pollMidiDevices (juce::uint32 nowMs, bool pageShowing);

    // The combo boxes' handlers; none of them acts while a rebuild runs.
    void outputDeviceChosen();
    void sampleRateChosen();
    void bufferSizeChosen();

    // Applies the setup with audio input switched off and shows the error text (empty on success).
    void applySetup (juce::AudioDeviceManager::AudioDeviceSetup setup);
    // Flips one output channel: never the last one on, never a third one.
    void toggleOutputChannel (int channel);

    juce::AudioDeviceManager& deviceManager;
    // The light, base, dim and dark knob shades of the accent colours.
    std::array<juce::Colour, 4> shades;

    juce::Component content;
    juce::Viewport viewport;
    std::vector<ExtraRow> extraRows;

    std::unique_ptr<juce::Label> outputHeader, sampleRateHeader, bufferSizeHeader, midiInputsHeader;
    DeviceListBox outputDeviceBox, sampleRateBox, bufferSizeBox;
    PresetActionButton outputChannelsButton;
    juce::Label messageLabel;

    juce::Array<double> sampleRates;
    juce::Array<int> bufferSizes;
    std::vector<std::unique_ptr<PresetActionButton>> midiInputButtons;
    std::vector<std::unique_ptr<PresetActionButton>> outputChannelButtons;

    bool isUpdating = false;

private:
    // The rate or size handlers: the box's chosen value written into the current setup.
    template <typename Value, typename Write>
    void applyChosenValue (const juce::ComboBox& box, const juce::Array<Value>& values, Write write);
    void rebuildOutputChannelRows (juce::AudioIODevice& device);
    void rebuildMidiRows();
    std::unique_ptr<PresetActionButton> makeRowButton (const juce::String& text, bool lit);
    void clearRowButtons (std::vector<std::unique_ptr<PresetActionButton>>& buttons);

    MidiDeviceListSource midiDeviceList;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;
    std::optional<juce::uint32> lastMidiPollMs;  // none while the page is hidden
    // The device types listened to, so the destructor lets go of exactly these.
    juce::Array<juce::AudioIODeviceType*> listenedTypes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthDeviceSettings)
};

// The device manager of the standalone program's holder when the component sits inside the
// program's main window; null in a host. The Settings page builds the device page with it.
juce::AudioDeviceManager* findStandaloneDeviceManager (juce::Component& component);

} // namespace zarvo
