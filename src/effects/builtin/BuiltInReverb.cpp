/*
 * Turns a mono sum of the input into a stereo tail: parallel recirculating delays build two bank
 * sums, then four delay stages in series cross-mix them into different left and right outputs.
 * prepare allocates the lines and must come first; processSample recomputes lengths and gains
 * through updateParameters when size or decay has moved, and every line then advances by one slot
 * per sample.
 */
#include "effects/builtin/BuiltInReverb.h"

#include "effects/builtin/BuiltInDsp.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// Base lengths in seconds, in processing order; the even combs feed one bank, the odd the other.
constexpr std::array<double, BuiltInReverb::numCombs> combBaseSeconds {
    0.0297, 0.0371, 0.0411, 0.0437, 0.0309, 0.0329, 0.0401, 0.0453
};
// processSample tests index 1 as the shortest line, so a shorter entry elsewhere must move that
// test with it.
constexpr std::array<double, BuiltInReverb::numAllPasses> allPassBaseSeconds {
    0.005, 0.0017, 0.0061, 0.0023
};

constexpr double lineHeadroom = 2.0;  // lines hold the longest scaled length (1.5 x base)
constexpr float shortestDecaySeconds = 0.2f;
constexpr float parameterTolerance = 0.0001f;
constexpr float bankGain = 0.22f;
constexpr float allPassGain = 0.55f;
// Cross-mix weights between the two banks' paths; the outputs reuse them.
constexpr float keep = 0.68f;
constexpr float bleed = 0.24f;
constexpr float blend = 0.28f;
constexpr float hold = 0.72f;

int scaledLength (double sampleRate, double baseSeconds, double scale, const std::vector<float>& line) noexcept
{
    const double wanted = std::max (1.0, std::trunc (sampleRate * baseSeconds * scale));
    return static_cast<int> (std::min (wanted, static_cast<double> (line.size()) - 1.0));
}

float delayedSample (const std::vector<float>& line, int writePosition, int length) noexcept
{
    int i = writePosition - length;
    if (i < 0)
        i += static_cast<int> (line.size());
    return line[static_cast<size_t> (i)];
}

void store (std::vector<float>& line, int& writePosition, float value) noexcept
{
    line[static_cast<size_t> (writePosition)] = value;
    if (++writePosition >= static_cast<int> (line.size()))
        writePosition = 0;
}
} // namespace

void BuiltInReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto size = [newSampleRate] (double baseSeconds)
    {
        const double wanted = std::trunc (lineHeadroom * baseSeconds * newSampleRate);
        return static_cast<size_t> (wanted > 0.0 ? wanted : 0.0);
    };
    for (int k = 0; k < numCombs; ++k)
    {
        combLines[static_cast<size_t> (k)].assign (size (combBaseSeconds[static_cast<size_t> (k)]), 0.0f);
        combWritePositions[static_cast<size_t> (k)] = 0;
    }
    for (int k = 0; k < numAllPasses; ++k)
    {
        allPassLines[static_cast<size_t> (k)].assign (size (allPassBaseSeconds[static_cast<size_t> (k)]), 0.0f);
        allPassWritePositions[static_cast<size_t> (k)] = 0;
    }
    // Lengths from an earlier rate could exceed the new lines. No size or decay of zero or more
    // comes near -1, so the next sample recomputes them.
    lastSize = -1.0f;
    lastDecay = -1.0f;
}

void BuiltInReverb::updateParameters (float size, float decay) noexcept
{
    lastSize = size;
    lastDecay = decay;

    // Size 0 gives 0.55 and size 100 gives 1.5, which must stay below lineHeadroom.
    const double scale = static_cast<double> (std::clamp (size, 0.0f, 100.0f)) * 0.0095 + 0.55;
    // With 2 s at 48 kHz this is 96000, and a 2138-sample comb then gets a gain of about 0.857.
    const double decaySamples = static_cast<double> (std::max (decay, shortestDecaySeconds)) * sampleRate;

    for (size_t k = 0; k < combLines.size(); ++k)
    {
        combLengths[k] = scaledLength (sampleRate, combBaseSeconds[k], scale, combLines[k]);
        // Every comb loses 60 dB over the decay time, whatever its length.
        combGains[k] = static_cast<float> (std::pow (0.001, combLengths[k] / decaySamples));
    }
    for (size_t k = 0; k < allPassLines.size(); ++k)
        allPassLengths[k] = scaledLength (sampleRate, allPassBaseSeconds[k], scale, allPassLines[k]);
}

void BuiltInReverb::processSample (float& left, float& right, float size, float decay, float mix) noexcept
{
    left = builtin::finiteOrZero (left);
    right = builtin::finiteOrZero (right);

    // The 1.7 ms all-pass has the shortest line: once it holds a sample, every line does.
    if (combLines[0].empty() || allPassLines[1].empty())
        return;

    // The last values change only on a recompute, so a slow drift adds up until it passes the
    // tolerance instead of being missed.
    if (std::abs (size - lastSize) > parameterTolerance || std::abs (decay - lastDecay) > parameterTolerance)
        updateParameters (size, decay);

    const float x = (left + right) * 0.5f;
    std::array<float, numCombs> combOut {};
    for (size_t k = 0; k < combLines.size(); ++k)
    {
        // The read comes before store, which advances the write position and would make the delay
        // one sample shorter.
        const float y = delayedSample (combLines[k], combWritePositions[k], combLengths[k]);
        store (combLines[k], combWritePositions[k], y * combGains[k] + x);
        combOut[k] = y;
    }
    const float b = bankGain * (combOut[0] + combOut[2] + combOut[4] + combOut[6]);
    float d = bankGain * (combOut[1] + combOut[3] + combOut[5] + combOut[7]);

    const auto allPass = [this] (size_t k, float u)
    {
        const float y = delayedSample (allPassLines[k], allPassWritePositions[k], allPassLengths[k]);
        store (allPassLines[k], allPassWritePositions[k], y * allPassGain + u);
        return y - allPassGain * u;
    };

    // Each stage is fed the average of both paths, and its output is added into e but subtracted
    // from d, which drives the two channels apart. e starts from b; later stages build on the
    // previous e.
    const float o1 = allPass (0, (d + b) * 0.5f);
    d = keep * d - bleed * o1;
    float e = blend * o1 + hold * b;
    const float o2 = allPass (1, (d + e) * 0.5f);
    d = keep * d - bleed * o2;
    e = blend * o2 + hold * e;
    const float o3 = allPass (2, (d + e) * 0.5f);
    d = keep * d - bleed * o3;
    e = blend * o3 + hold * e;
    const float o4 = allPass (3, (d + e) * 0.5f);

    const float m = builtin::clampUnit (mix);
    left += (blend * o4 + hold * e) * m;
    right += (keep * d - bleed * o4) * m;
}

} // namespace zarvo
