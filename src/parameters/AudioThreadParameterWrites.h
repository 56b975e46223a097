#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zarvo
{

// Parameter values set on the audio thread, where JUCE's own notification must not run: it
// takes the parameter's listener lock, which another thread holds while it adds or removes a
// listener, so the audio thread would wait for it. The value goes into the parameter and
// into the value cell the engine reads at once, both atomics; the parameter's listeners, the
// host and the value tree hear of it on the message thread, when tellListeners runs (every
// few milliseconds, from the object's own timer).
//
// JUCE's tree adapter learns nothing from the tell: the cell it compares with already holds
// the value, so it neither calls the tree state's own parameter listeners nor copies the value
// into the tree. The tree's copy is set here instead, after each tell. Nothing in the program
// listens through the tree state's parameter listeners; they still hear only values set on
// other threads.
//
// One thread writes at a time (the audio thread); tellListeners runs on the message thread.
class AudioThreadParameterWrites : private juce::Timer
{
public:
    // The trees that hold the parameters written here, and the lock that keeps whole-state
    // changes (a restore replacing a tree's state) away from them while a copy is set.
    AudioThreadParameterWrites (std::initializer_list<juce::AudioProcessorValueTreeState*> parameterTrees,
                                juce::CriticalSection& wholeStateLock);
    ~AudioThreadParameterWrites() override;

    // Sets the parameter to the normalised value and its cell to the plain value, as JUCE's
    // tree computes it from the parameter. Never waits and never allocates. A parameter's
    // own reaction to the new value (a switch's hook) runs inside, on this thread.
    void write (juce::RangedAudioParameter& parameter, std::atomic<float>& cell, float normalisedValue) noexcept;

    // True while this thread is inside write: a parameter's hook asks it before it writes
    // another parameter, which must then go through write too.
    bool isWritingOnThisThread() const noexcept { return writer.load() == std::this_thread::get_id(); }

    // Message thread: every parameter written since the last call tells its listeners and the
    // host the value it holds now, once however often it was written; then its tree's copy
    // takes that value, unless a whole-state change holds the trees (the next call sets it).
    void tellListeners();

    // Message thread: runs after each tell of the timer, whether anything was written or not,
    // for what the owner keeps in step with the audio thread (the MIDI-learn file follows the
    // controllers the audio thread captures, with or without an editor).
    std::function<void()> afterEachTell;

    // More different parameters than this between two tells go untold (their values stand);
    // the MIDI-learn table binds at most 64.
    static constexpr int capacity = 128;

private:
    void timerCallback() override;
    void copyIntoTree (juce::RangedAudioParameter& parameter);

    std::array<std::atomic<juce::RangedAudioParameter*>, capacity> written {};
    std::atomic<std::thread::id> writer {};

    // Message thread only.
    std::vector<juce::AudioProcessorValueTreeState*> trees;
    juce::CriticalSection& stateLock;
    // Told, and waiting for their trees' copies.
    std::vector<juce::RangedAudioParameter*> toCopy;
    // Where each parameter's copy was found: a search of the tree costs thousands of
    // comparisons, and a learned knob is told a hundred times a second.
    std::unordered_map<const juce::RangedAudioParameter*, juce::ValueTree> copies;

    JUCE_DECLARE_NON_COPYABLE (AudioThreadParameterWrites)
};

} // namespace zarvo
