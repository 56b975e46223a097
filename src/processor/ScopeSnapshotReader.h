#pragma once

#include "processor/ScopeTap.h"

#include <array>
#include <atomic>

namespace zarvo
{

// One voice of the scope tap's snapshot as a plain copy. The defaults are a voice at rest.
struct ScopeVoiceValues
{
    float noteNumber = 0.0f;
    float pitchBend = 0.0f;     // semitones
    float pressure = 0.0f;      // 0..1
    float slide = 0.5f;         // 0..1, 0.5 at rest
    float velocityGain = 0.0f;  // 0..1
    float level = 0.0f;         // 0 when silent

    // Above this level a voice counts as sounding.
    static constexpr float soundingThreshold = 0.001f;
};

using ScopeVoiceCopy = std::array<ScopeVoiceValues, ScopeTap::numVoiceSnapshots>;

// Message thread. Copies the 16 voice records field by field with relaxed loads: the audio
// thread rewrites them meanwhile, so a copied record may mix two blocks, and no field may be
// derived from another.
void copyScopeVoiceSnapshots (const ScopeTap& tap, ScopeVoiceCopy& destination) noexcept;

// The processor's published expression values as read once (0..1).
struct PublishedExpressionValues
{
    float wheel = 0.0f;
    float expression = 0.0f;
    float pressure = 0.0f;
    float slide = 0.0f;
    float lfo = 0.0f;
    float swell = 0.0f;
};

// The six global expression values (0..1 as published) and the first 16 voices, as the
// expression keys overlay draws them.
struct PerformanceVoiceSnapshot : PublishedExpressionValues
{
    ScopeVoiceCopy voices {};
};

// Message thread. The six values and the tap's voices; without a tap the voices are at rest.
PerformanceVoiceSnapshot readPerformanceVoiceSnapshot (const ScopeTap* tap,
                                                       const PublishedExpressionValues& published) noexcept;

// The one place that knows which of a processor's public values the snapshot is made of.
template <typename Processor>
PerformanceVoiceSnapshot readPerformanceVoiceSnapshot (const Processor& processor) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    return readPerformanceVoiceSnapshot (processor.getScopeTap(),
                                         { processor.publishedWheel.load (relaxed), processor.publishedExpression.load (relaxed),
                                           processor.publishedPressure.load (relaxed), processor.publishedSlide.load (relaxed),
                                           processor.getLfoLevel(), processor.getSwellLevel() });
}

} // namespace zarvo
