#pragma once

#include <vector>

namespace zarvo
{

// The processor's fixed flanger: a 1 to 1 + 8 x depth ms delay swept by one sine LFO,
// the right channel a quarter period ahead, linear interpolation, no feedback.
struct BuiltInFlanger
{
    std::vector<float> leftLine;
    std::vector<float> rightLine;
    int writePosition = 0;  // shared by both lines
    double lfoPhase = 0.0;  // survives prepare so a re-prepared flanger keeps its sweep

    // Sizes both lines to 20 ms of zeros and rewinds the write position.
    // The only call that allocates; prepareToPlay paths only.
    void prepare (double sampleRate);

    // One stereo sample in place; depth and mix are fractions 0..1. Before prepare the
    // samples pass unchanged. Audio thread only.
    void processSample (float& left, float& right, double rateHz, float depth, float mix,
                        double sampleRate) noexcept;
};

} // namespace zarvo
