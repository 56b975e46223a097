#include "ui/settings/SynthDeviceSettings.h"

#include "../../tests/standalone/FakeAudioDevice.h"

#include <benchmark/benchmark.h>

namespace
{
// One rebuild of the device page with two output devices, eight channels on the open one and
// eight MIDI inputs: what every device change, device-list change and MIDI change costs.
void devicePageRebuild (benchmark::State& state)
{
    zarvo::test::IsolatedDeviceManager manager;
    auto type = std::make_unique<zarvo::test::FakeAudioDeviceType>();
    zarvo::test::FakeDeviceSpec eightChannels;
    eightChannels.outputChannels.clear();
    for (int channel = 1; channel <= 8; ++channel)
        eightChannels.outputChannels.add ("Out " + juce::String (channel));
    // Not specs[...] = ...: with the map's default-built spec inlined, GCC's optimised build
    // warns of an uninitialised read that is not there (-Wmaybe-uninitialized).
    type->specs.insert_or_assign ("Fake Speakers", eightChannels);
    manager.addAudioDeviceType (std::move (type));
    manager.setCurrentAudioDeviceType (zarvo::test::FakeAudioDeviceType::typeName, true);

    juce::Array<juce::MidiDeviceInfo> midiInputs;
    for (int input = 1; input <= 8; ++input)
        midiInputs.add ({ "Controller " + juce::String (input), "controller-" + juce::String (input) });

    zarvo::SynthDeviceSettings page (manager, zarvo::AccentColours(), [&midiInputs] { return midiInputs; });
    page.setSize (420, 640);
    page.outputChannelsButton.on = true;

    for (auto _ : state)
        page.rebuild();
}
BENCHMARK (devicePageRebuild)->Unit (benchmark::kMillisecond);
} // namespace
