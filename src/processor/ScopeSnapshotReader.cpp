/*
 * Turns the atomics that the audio thread rewrites into plain floats, so that drawing works on
 * values that no longer move. The combined snapshot takes the expression values as given and adds
 * the voices through the same copy.
 */
#include "processor/ScopeSnapshotReader.h"

namespace zarvo
{
namespace
{
float relaxed (const std::atomic<float>& value) noexcept
{
    return value.load (std::memory_order_relaxed);
}
} // namespace

void copyScopeVoiceSnapshots (const ScopeTap& tap, ScopeVoiceCopy& destination) noexcept
{
    // Both arrays are sized by ScopeTap::numVoiceSnapshots, so one index fits both.
    for (std::size_t v = 0; v < destination.size(); ++v)
    {
        const auto& source = tap.voices[v];
        auto& copy = destination[v];
        copy.noteNumber = relaxed (source.noteNumber);
        copy.pitchBend = relaxed (source.pitchBend);
        copy.pressure = relaxed (source.pressure);
        copy.slide = relaxed (source.slide);
        copy.velocityGain = relaxed (source.velocityGain);
        copy.level = relaxed (source.level);
    }
}

PerformanceVoiceSnapshot readPerformanceVoiceSnapshot (const ScopeTap* tap,
                                                       const PublishedExpressionValues& published) noexcept
{
    PerformanceVoiceSnapshot snapshot;
    static_cast<PublishedExpressionValues&> (snapshot) = published;
    // A null tap leaves the voices at their member defaults.
    if (tap != nullptr)
        copyScopeVoiceSnapshots (*tap, snapshot.voices);
    return snapshot;
}

} // namespace zarvo
