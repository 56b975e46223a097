#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <thread>

namespace zarvo
{

// Parameter values set on the audio thread, where JUCE's own notification must not run: it
// takes the parameter's listener lock, which another thread holds while it adds or removes a
// listener, so the audio thread would wait for it. The value goes into the parameter and
// into the value cell the engine reads at once, both atomics; the parameter's listeners and
// the host hear of it on the message thread, when tellListeners runs (every few
// milliseconds, from the object's own timer). By then the value the cell holds is already
// the parameter's, so JUCE's tree adapter only passes the news on.
//
// One thread writes at a time (the audio thread); tellListeners runs on the message thread.
class AudioThreadParameterWrites : private juce::Timer
{
public:
    AudioThreadParameterWrites();
    ~AudioThreadParameterWrites() override;

    // Sets the parameter to the normalised value and its cell to the plain value, as JUCE's
    // tree computes it from the parameter. Never waits and never allocates. A parameter's
    // own reaction to the new value (a switch's hook) runs inside, on this thread.
    void write (juce::RangedAudioParameter& parameter, std::atomic<float>& cell, float normalisedValue) noexcept;

    // True while this thread is inside write: a parameter's hook asks it before it writes
    // another parameter, which must then go through write too.
    bool isWritingOnThisThread() const noexcept { return writer.load() == std::this_thread::get_id(); }

    // Message thread: every parameter written since the last call tells its listeners and the
    // host the value it holds now, once however often it was written.
    void tellListeners();

    // More different parameters than this between two tells go untold (their values stand);
    // the MIDI-learn table binds at most 64.
    static constexpr int capacity = 128;

private:
    void timerCallback() override { tellListeners(); }

    std::array<std::atomic<juce::RangedAudioParameter*>, capacity> written {};
    std::atomic<std::thread::id> writer {};

    JUCE_DECLARE_NON_COPYABLE (AudioThreadParameterWrites)
};

} // namespace zarvo
