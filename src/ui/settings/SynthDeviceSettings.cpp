/*
 * Shows the device manager's state as combo boxes and rows of buttons, and turns clicks on them
 * into new device setups. Data runs in a circle: a handler copies the current setup, changes it
 * and passes it to applySetup, which schedules an update, and rebuild() then reads the outcome
 * back into the controls. Notices from the manager and its device types, and a polled MIDI list,
 * end in the same rebuild. Box entries and the stored rates and sizes are tied by position, so
 * they are always refilled together. Layout is a separate pass in resized(), which rebuild() calls
 * last.
 */
#include "ui/settings/SynthDeviceSettings.h"

#include "ui/settings/JuceStandaloneHolder.h"
#include "ui/look/Fonts.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"

#include <cmath>

namespace zarvo
{

namespace
{
// Page geometry, in pixels.
constexpr int headerHeight = 20;
// Within a section the box starts at 22 and ends at 52, which leaves 6 pixels before the next
// section at 58.
constexpr int boxOffset = 22;
constexpr int boxHeight = 30;
constexpr int sectionStep = 58;
constexpr int channelsButtonOffset = 174;
constexpr int channelsButtonHeight = 28;
// Three sections of 58 end at 174, where the channels button starts; it ends at 202, and 6 pixels
// of gap make 208.
constexpr int sectionsHeight = 208;
constexpr int rowHeight = 28;
constexpr int rowStep = 32;
constexpr int midiHeaderStep = 24;
constexpr int messageHeight = 44;
constexpr int bottomMargin = 48;

void styleDeviceBox (juce::ComboBox& box, const std::array<juce::Colour, 4>& shades)
{
    box.setColour (juce::ComboBox::backgroundColourId, getSynthPalette().panelBackground);
    box.setColour (juce::ComboBox::textColourId, shades[0]);
    box.setColour (juce::ComboBox::outlineColourId, shades[2]);
    box.setColour (juce::ComboBox::arrowColourId, shades[1]);
}

// Whole hertz: JUCE's default double text would give "44099.6" or "1.4112e+06".
juce::String sampleRateText (double rate)
{
    return juce::String ((juce::int64) std::llround (rate)) + " Hz";
}

juce::String bufferSizeText (int samples, double sampleRate)
{
    // 512 samples at 48000 Hz give 10.7 ms. The floor of 1 keeps a rate of zero from dividing by
    // zero.
    const auto milliseconds = samples * 1000.0 / juce::jmax (sampleRate, 1.0);
    return juce::String (samples) + " samples (" + juce::String (milliseconds, 1) + " ms)";
}
} // namespace

DeviceListBox::DeviceListBox()
{
    keepFocusOnClick();
}

void DeviceListBox::lookAndFeelChanged()
{
    // The base class goes first: flags set before it would be lost with the label it replaces.
    juce::ComboBox::lookAndFeelChanged();
    keepFocusOnClick();
}

void DeviceListBox::keepFocusOnClick()
{
    setMouseClickGrabsKeyboardFocus (false);
    // The box's own flag does not cover its children, and the text label is one of them.
    for (auto* child : getChildren())
        child->setMouseClickGrabsKeyboardFocus (false);
}

SynthDeviceSettings::SynthDeviceSettings (juce::AudioDeviceManager& manager, const AccentColours& accentColours,
                                          MidiDeviceListSource midiDeviceListSource)
    : deviceManager (manager),
      shades { accentColours.knobLight, accentColours.knobBase, accentColours.knobDim, accentColours.knobDark },
      outputChannelsButton ("OUTPUT", accentColours.accent),
      midiDeviceList (midiDeviceListSource ? std::move (midiDeviceListSource)
                                           : MidiDeviceListSource { [] { return juce::MidiInput::getAvailableDevices(); } })
{
    // The false keeps the viewport from deleting content, which is a member of this page.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    outputHeader = createCaptionLabel (content, "OUTPUT", shades[1]);
    sampleRateHeader = createCaptionLabel (content, "SAMPLE RATE", shades[1]);
    bufferSizeHeader = createCaptionLabel (content, "AUDIO BUFFER SIZE", shades[1]);
    midiInputsHeader = createCaptionLabel (content, "MIDI INPUTS", shades[1]);

    for (auto* box : { &outputDeviceBox, &sampleRateBox, &bufferSizeBox })
    {
        styleDeviceBox (*box, shades);
        content.addAndMakeVisible (*box);
    }
    outputDeviceBox.setTextWhenNothingSelected ("No output device");

    content.addAndMakeVisible (outputChannelsButton);
    messageLabel.setColour (juce::Label::textColourId, shades[0]);
    messageLabel.setFont (makeFont (12.0f, juce::Font::plain));
    messageLabel.setJustificationType (juce::Justification::topLeft);
    content.addAndMakeVisible (messageLabel);

    outputDeviceBox.onChange = [this] { outputDeviceChosen(); };
    sampleRateBox.onChange = [this] { sampleRateChosen(); };
    bufferSizeBox.onChange = [this] { bufferSizeChosen(); };
    // The button's on state is what resized() reads to show or fold the channel rows. The rows
    // exist either way, so a new layout is enough and no rebuild is needed.
    outputChannelsButton.onClick = [this]
    {
        outputChannelsButton.on = ! outputChannelsButton.on;
        outputChannelsButton.repaint();
        resized();
    };

    deviceManager.addChangeListener (this);
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        type->addListener (this);
        listenedTypes.add (type);
    }

    lastMidiDevices = midiDeviceList();

    rebuild();
}

SynthDeviceSettings::~SynthDeviceSettings()
{
    // Listening stops before the pending update is cancelled, so that no late notice can queue
    // another rebuild for a page being destroyed.
    deviceManager.removeChangeListener (this);
    for (auto* type : listenedTypes)
        type->removeListener (this);
    cancelPendingUpdate();

    clearRowButtons (midiInputButtons);
    clearRowButtons (outputChannelButtons);
    viewport.setViewedComponent (nullptr, false);
}

void SynthDeviceSettings::setExtraRows (std::vector<ExtraRow> rows)
{
    extraRows = std::move (rows);
    // The rows keep the visibility their owner gives them.
    for (auto& row : extraRows)
        if (row.component != nullptr)
            content.addChildComponent (*row.component);
    // Space is given by visibility at the time of layout, so a row shown or hidden later moves the
    // sections only at the next resized().
    resized();
}

void SynthDeviceSettings::changeListenerCallback (juce::ChangeBroadcaster*)
{
    triggerAsyncUpdate();
}

void SynthDeviceSettings::audioDeviceListChanged()
{
    triggerAsyncUpdate();
}

void SynthDeviceSettings::handleAsyncUpdate()
{
    rebuild();
}

void SynthDeviceSettings::pollMidiDevices (juce::uint32 nowMs, bool pageShowing)
{
    if (! pageShowing)
    {
        // Forgetting the last poll lets the first tick after the page returns pass the interval
        // test.
        lastMidiPollMs.reset();
        return;
    }
    // The unsigned difference survives the counter's wrap: from 0xffffff00 to 0x00000100 it is
    // 512, so the poll is due.
    if (lastMidiPollMs.has_value() && nowMs - *lastMidiPollMs < midiPollIntervalMs)
        return;

    lastMidiPollMs = nowMs;
    // The stored list is left alone here and renewed by the rebuild. Ticks before then may trigger
    // again, but pending triggers merge into one update.
    if (midiDeviceList() != lastMidiDevices)
        triggerAsyncUpdate();
}

void SynthDeviceSettings::rebuild()
{
    // The handlers test this flag, so filling the boxes cannot be taken for a user's choice. It is
    // restored on every way out.
    const juce::ScopedValueSetter<bool> updating (isUpdating, true);

    outputDeviceBox.clear (juce::dontSendNotification);
    const auto setup = deviceManager.getAudioDeviceSetup();
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
    {
        // False asks for the output names. Item ids start at 1 because JUCE keeps 0 for "nothing
        // selected".
        const auto names = type->getDeviceNames (false);
        for (int i = 0; i < names.size(); ++i)
            outputDeviceBox.addItem (names[i], i + 1);
        // A name not in the list gives index -1 and so id 0, and the box shows its "No output
        // device" text.
        outputDeviceBox.setSelectedId (names.indexOf (setup.outputDeviceName) + 1, juce::dontSendNotification);
    }

    sampleRateBox.clear (juce::dontSendNotification);
    bufferSizeBox.clear (juce::dontSendNotification);
    // The handlers look values up by id - 1, so these arrays must be emptied and refilled in step
    // with their boxes.
    sampleRates.clear();
    bufferSizes.clear();
    clearRowButtons (outputChannelButtons);

    auto* device = deviceManager.getCurrentAudioDevice();
    const auto hasDevice = device != nullptr;
    // Without an open device these have nothing to offer; the output box stays enabled so that one
    // can be picked.
    sampleRateBox.setEnabled (hasDevice);
    bufferSizeBox.setEnabled (hasDevice);
    outputChannelsButton.setEnabled (hasDevice);

    if (device != nullptr)
    {
        const auto currentRate = device->getCurrentSampleRate();
        sampleRates = device->getAvailableSampleRates();
        for (int i = 0; i < sampleRates.size(); ++i)
        {
            sampleRateBox.addItem (sampleRateText (sampleRates[i]), i + 1);
            // Drivers report rates such as 44099.6 for 44100.
            if (std::abs (sampleRates[i] - currentRate) < 1.0)
                sampleRateBox.setSelectedId (i + 1, juce::dontSendNotification);
        }

        bufferSizes = device->getAvailableBufferSizes();
        for (int i = 0; i < bufferSizes.size(); ++i)
        {
            bufferSizeBox.addItem (bufferSizeText (bufferSizes[i], currentRate), i + 1);
            if (bufferSizes[i] == device->getCurrentBufferSizeSamples())
                bufferSizeBox.setSelectedId (i + 1, juce::dontSendNotification);
        }

        rebuildOutputChannelRows (*device);
    }

    rebuildMidiRows();

    // The new row buttons have no bounds until this runs.
    resized();
    repaint();
}

void SynthDeviceSettings::rebuildOutputChannelRows (juce::AudioIODevice& device)
{
    const auto names = device.getOutputChannelNames();
    const auto active = device.getActiveOutputChannels();
    for (int i = 0; i < names.size(); ++i)
    {
        auto button = makeRowButton (names[i], active[i]);
        // The row's position is also the channel's bit in the setup's channel mask, so rows must
        // keep the device's order.
        button->onClick = [this, i] { toggleOutputChannel (i); };
        outputChannelButtons.push_back (std::move (button));
    }
}

void SynthDeviceSettings::rebuildMidiRows()
{
    clearRowButtons (midiInputButtons);

    lastMidiDevices = midiDeviceList();
    for (const auto& info : lastMidiDevices)
    {
        auto button = makeRowButton (info.name, deviceManager.isMidiInputDeviceEnabled (info.identifier));
        // The identifier is copied because lastMidiDevices is replaced at each rebuild. The state
        // is read at the click, not taken from the button's look.
        button->onClick = [this, identifier = info.identifier]
        {
            deviceManager.setMidiInputDeviceEnabled (identifier, ! deviceManager.isMidiInputDeviceEnabled (identifier));
        };
        midiInputButtons.push_back (std::move (button));
    }
}

std::unique_ptr<PresetActionButton> SynthDeviceSettings::makeRowButton (const juce::String& text, bool lit)
{
    auto button = std::make_unique<PresetActionButton> (text, shades[1]);
    button->on = lit;
    // Content only shows the button; the caller's vector owns it, and deleting it takes it out of
    // content.
    content.addAndMakeVisible (*button);
    return button;
}

void SynthDeviceSettings::clearRowButtons (std::vector<std::unique_ptr<PresetActionButton>>& buttons)
{
    // Actions go before their buttons, so none can run on a half-deleted row.
    for (auto& button : buttons)
        button->onClick = nullptr;
    buttons.clear();
}

void SynthDeviceSettings::outputDeviceChosen()
{
    if (isUpdating || outputDeviceBox.getSelectedId() <= 0)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = outputDeviceBox.getText();
    // Channels, rate and buffer size belong to the old device and may not suit the new one.
    // Default channels and zeros leave the choice to the device manager.
    setup.useDefaultOutputChannels = true;
    setup.sampleRate = 0.0;
    setup.bufferSize = 0;
    applySetup (setup);
}

void SynthDeviceSettings::sampleRateChosen()
{
    applyChosenValue (sampleRateBox, sampleRates, [] (auto& setup, double rate) { setup.sampleRate = rate; });
}

void SynthDeviceSettings::bufferSizeChosen()
{
    applyChosenValue (bufferSizeBox, bufferSizes, [] (auto& setup, int size) { setup.bufferSize = size; });
}

template <typename Value, typename Write>
void SynthDeviceSettings::applyChosenValue (const juce::ComboBox& box, const juce::Array<Value>& values, Write write)
{
    // Ids are indices + 1; id 0 (nothing selected) wraps round to no index.
    const auto index = (unsigned int) (box.getSelectedId() - 1);
    // One comparison covers both ends: id 0 becomes 4294967295 and is refused like an id past the
    // array, while id 3 reads values[2].
    if (isUpdating || index >= (unsigned int) values.size())
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    write (setup, values[(int) index]);
    applySetup (setup);
}

void SynthDeviceSettings::applySetup (juce::AudioDeviceManager::AudioDeviceSetup setup)
{
    setup.inputDeviceName = {};
    setup.inputChannels.clear();
    setup.useDefaultInputChannels = false;

    // True marks the setup as the user's own choice, which the manager keeps in its saved state.
    const auto error = deviceManager.setAudioDeviceSetup (setup, true);
    // An empty error also wipes an earlier message, the stereo limit's included.
    messageLabel.setText (error, juce::dontSendNotification);
    // This is asked for after a failure too, so a box showing a refused choice returns to the real
    // state. Being deferred, it does not delete a channel button while that button's click is
    // still running.
    triggerAsyncUpdate();
}

void SynthDeviceSettings::toggleOutputChannel (int channel)
{
    // This is a copy, so the early returns below leave the device and the button's look unchanged.
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputChannels.setBit (channel, ! setup.outputChannels[channel]);

    const auto lit = setup.outputChannels.countNumberOfSetBits();
    if (lit == 0)
        return;

    // With channels 0 and 1 on, clicking 2 makes three and is refused. The first test lets
    // channels be switched off even above the limit: from four on, turning one off leaves three
    // and is applied.
    if (setup.outputChannels[channel] && lit >= 3)
    {
        messageLabel.setText (stereoLimitMessage, juce::dontSendNotification);
        return;
    }

    // With the default flag left on, the manager would replace the chosen channel mask with its
    // own.
    setup.useDefaultOutputChannels = false;
    applySetup (setup);
}

void SynthDeviceSettings::resized()
{
    viewport.setBounds (getLocalBounds());

    // The scroll bar's width is set aside even when no bar shows, so the rows keep their width as
    // the page grows. The floor of 1 covers a page not yet sized.
    const auto w = juce::jmax (getWidth() - viewport.getScrollBarThickness(), 1);
    int y = 0;

    for (const auto& row : extraRows)
    {
        if (row.component == nullptr || ! row.component->isVisible())
            continue;
        row.component->setBounds (0, y, w, row.height);
        // Hidden rows are skipped before this, so they leave neither height nor gap.
        y += row.height + row.gap;
    }

    const std::array<std::pair<juce::Label*, juce::ComboBox*>, 3> sections {
        { { outputHeader.get(), &outputDeviceBox },
          { sampleRateHeader.get(), &sampleRateBox },
          { bufferSizeHeader.get(), &bufferSizeBox } }
    };
    for (int k = 0; k < (int) sections.size(); ++k)
    {
        sections[(size_t) k].first->setBounds (0, y + sectionStep * k, w, headerHeight);
        sections[(size_t) k].second->setBounds (0, y + sectionStep * k + boxOffset, w, boxHeight);
    }

    outputChannelsButton.setBounds (0, y + channelsButtonOffset, w, channelsButtonHeight);
    y += sectionsHeight;

    for (auto& button : outputChannelButtons)
    {
        // Folded rows are hidden and add nothing to y, so the MIDI section moves up under the
        // channels button.
        button->setVisible (outputChannelsButton.on);
        if (! outputChannelsButton.on)
            continue;
        button->setBounds (0, y, w, rowHeight);
        y += rowStep;
    }

    midiInputsHeader->setBounds (0, y, w, headerHeight);
    y += midiHeaderStep;

    for (auto& button : midiInputButtons)
    {
        button->setBounds (0, y, w, rowHeight);
        y += rowStep;
    }

    messageLabel.setBounds (0, y, w, messageHeight);
    // The bottom margin of 48 holds the 44 pixel message and 4 to spare. Content is never shorter
    // than the page, and its new size sets the viewport's scroll range.
    content.setSize (w, juce::jmax (y + bottomMargin, getHeight()));
}

juce::AudioDeviceManager* findStandaloneDeviceManager (juce::Component& component)
{
    // The search climbs the parents, so it finds nothing until the component has been added to the
    // window. The pointer returned belongs to the holder.
    if (auto* window = component.findParentComponentOfClass<juce::StandaloneFilterWindow>())
        if (auto* holder = window->getPluginHolder())
            return &holder->deviceManager;

    return nullptr;
}

} // namespace zarvo
