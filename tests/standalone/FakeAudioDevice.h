/*
 * Gives a JUCE device manager something to list, open, start and stop with no driver behind it.
 * The device type holds the name lists, the specs by output name and one log; each device it
 * creates takes a copy of its spec and a reference to that log. Opening a device settles its
 * channels, rate and buffer size, which the getters then report, and records names and channels in
 * the log. A test therefore adjusts lists and specs before a device is created, and reads the log
 * after it was opened.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <utility>

// An audio device type with made-up devices, for device pages and windows on machines without
// a sound card. Devices remember what they were opened with; nothing ever calls back audio.
namespace zarvo::test
{

struct FakeDeviceSpec
{
    juce::StringArray outputChannels { "Out 1", "Out 2", "Out 3", "Out 4" };
    juce::StringArray inputChannels { "In 1", "In 2" };
    juce::Array<double> sampleRates { 44100.0, 48000.0 };
    juce::Array<int> bufferSizes { 128, 256, 512 };
    double defaultSampleRate = 48000.0;
    int defaultBufferSize = 256;
    // Some drivers report a rate a little off the one asked for (44099.6 for 44100).
    double reportedRateOffset = 0.0;
    // Not empty: opening fails with this text.
    juce::String openError;
};

// What every device of a type was last opened with, and how often devices were opened.
struct FakeDeviceLog
{
    int opens = 0;
    juce::String lastInputName, lastOutputName;
    juce::BigInteger lastInputChannels, lastOutputChannels;
};

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName,
                     const juce::String& deviceTypeName, FakeDeviceSpec deviceSpec, FakeDeviceLog& deviceLog)
        : juce::AudioIODevice (outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName, deviceTypeName),
          spec (std::move (deviceSpec)), log (deviceLog), inputName (inputDeviceName), outputName (outputDeviceName)
    {
    }

    // A side opened without a name reports no channels, so a device made with only an output name
    // has no inputs even though its spec lists two.
    juce::StringArray getOutputChannelNames() override { return outputName.isNotEmpty() ? spec.outputChannels : juce::StringArray(); }
    juce::StringArray getInputChannelNames() override { return inputName.isNotEmpty() ? spec.inputChannels : juce::StringArray(); }
    juce::Array<double> getAvailableSampleRates() override { return spec.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec.bufferSizes; }
    int getDefaultBufferSize() override { return spec.defaultBufferSize; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int buffer) override
    {
        // Fails before anything is changed: a refused opening is neither counted nor logged, and
        // the device keeps the state it had.
        if (spec.openError.isNotEmpty())
            return spec.openError;

        activeInputs = inputs;
        // Clears 64 bits from the first channel the device lacks. With two inputs, a request for
        // channels 0 to 3 keeps 0 and 1 and drops 2 and 3.
        activeInputs.setRange (spec.inputChannels.size(), 64, false);
        activeOutputs = outputs;
        activeOutputs.setRange (spec.outputChannels.size(), 64, false);
        // A rate of zero or less selects the default, and the offset is added either way. With an
        // offset of -0.4, 44100 becomes 44099.6 and 0 becomes 47999.6.
        currentRate = (rate > 0.0 ? rate : spec.defaultSampleRate) + spec.reportedRateOffset;
        currentBuffer = buffer > 0 ? buffer : spec.defaultBufferSize;
        opened = true;

        ++log.opens;
        log.lastInputName = inputName;
        log.lastOutputName = outputName;
        log.lastInputChannels = activeInputs;
        log.lastOutputChannels = activeOutputs;
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        // The callback is prepared before it is stored, so isPlaying() is still false while
        // audioDeviceAboutToStart runs. Open the device first: rate and buffer size read 0 until
        // an open() has succeeded.
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
        startedCallback = callback;
    }
    void stop() override
    {
        // The pointer is taken out before the call, so a second stop() finds null and tells
        // nobody, and isPlaying() is already false inside audioDeviceStopped.
        if (auto* callback = std::exchange (startedCallback, nullptr))
            callback->audioDeviceStopped();
    }
    bool isPlaying() override { return startedCallback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return currentBuffer; }
    double getCurrentSampleRate() override { return currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    FakeDeviceSpec spec;
    // Owned by the device type, which must therefore outlive the devices it made.
    FakeDeviceLog& log;
    juce::String inputName, outputName;
    juce::BigInteger activeInputs, activeOutputs;
    double currentRate = 0.0;
    int currentBuffer = 0;
    bool opened = false;
    juce::AudioIODeviceCallback* startedCallback = nullptr;
};

class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Fake";

    FakeAudioDeviceType() : juce::AudioIODeviceType (typeName) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? inputNames : outputNames;
    }
    // The first name of either list is the default, so "Fake Speakers" is what a manager picks
    // when nothing was chosen.
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // Refuses only when neither name is known; one known name is enough.
        if (! outputNames.contains (outputName) && ! inputNames.contains (inputName))
            return nullptr;
        // Specs are looked up by output name; an output without an entry gets the default spec.
        // The device copies what is found, so later changes to the map reach only devices created
        // afterwards.
        const auto found = specs.find (outputName);
        return new FakeAudioDevice (outputName, inputName, typeName, found != specs.end() ? found->second : FakeDeviceSpec(),
                                    log);
    }

    // Tells the listeners (the device manager among them) that the lists changed.
    void announceListChange() { callDeviceChangeListeners(); }

    juce::StringArray outputNames { "Fake Speakers", "Fake Headphones" };
    juce::StringArray inputNames { "Fake Microphone" };
    std::map<juce::String, FakeDeviceSpec> specs;
    FakeDeviceLog log;
};

// A device manager that knows only the device types a test gives it (JUCE would otherwise add
// the system's own on first use).
class IsolatedDeviceManager : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override {}
};

} // namespace zarvo::test
