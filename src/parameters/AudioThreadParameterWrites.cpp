#include "parameters/AudioThreadParameterWrites.h"

namespace zarvo
{
namespace
{
// Soon enough for a host recording automation, rare enough to cost nothing while idle.
constexpr int tellIntervalMs = 10;

static_assert (std::atomic<std::thread::id>::is_always_lock_free);
static_assert (std::atomic<juce::RangedAudioParameter*>::is_always_lock_free);
} // namespace

AudioThreadParameterWrites::AudioThreadParameterWrites()
{
    startTimer (tellIntervalMs);
}

AudioThreadParameterWrites::~AudioThreadParameterWrites()
{
    stopTimer();
}

void AudioThreadParameterWrites::write (juce::RangedAudioParameter& parameter, std::atomic<float>& cell,
                                        float normalisedValue) noexcept
{
    const auto outer = writer.exchange (std::this_thread::get_id());
    parameter.setValue (normalisedValue);
    writer.store (outer);

    // From the parameter's own value, as JUCE's tree adapter computes it: both hold the same bits.
    cell.store (parameter.convertFrom0to1 (parameter.getValue()));

    // Written before it is listed, so a tell that takes it from the list reads the new value.
    for (auto& entry : written)
        if (entry.load() == &parameter)
            return;

    for (auto& entry : written)
    {
        juce::RangedAudioParameter* empty = nullptr;
        if (entry.compare_exchange_strong (empty, &parameter))
            return;
    }
}

void AudioThreadParameterWrites::tellListeners()
{
    for (auto& entry : written)
        if (auto* parameter = entry.exchange (nullptr))
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

} // namespace zarvo
