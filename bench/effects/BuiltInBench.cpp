/*
 * Measures single effect kernels on their own, without the slot code around them. Each benchmark
 * prepares one kernel and hands renderTenSeconds a per-sample callable that changes the left and
 * right sample in place. That template owns the input, the block loop and the timing, so the
 * figures of the kernels can be compared with each other.
 */
#include "BenchSupport.h"

#include "effects/builtin/BuiltInFlanger.h"
#include "effects/builtin/BuiltInPhaser.h"
#include "effects/builtin/BuiltInReverb.h"
#include "effects/kernels/common/LookaheadBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
// Must divide samplesPerIteration, since the loop copies whole blocks only: 480000 / 256 is
// exactly 1875. With a remainder the last copy would read past the end of the source.
constexpr int blockSize = 256;
constexpr int samplesPerIteration = 10 * 48000;  // 10 s of audio

// Ten seconds of a stereo test signal, made before timing, rendered block by block.
template <typename Process>
void renderTenSeconds (benchmark::State& state, Process&& process)
{
    std::vector<float> sourceLeft (samplesPerIteration), sourceRight (samplesPerIteration);
    for (size_t i = 0; i < sourceLeft.size(); ++i)
    {
        sourceLeft[i] = 0.3f * std::sin (0.031f * static_cast<float> (i));
        sourceRight[i] = 0.3f * std::sin (0.017f * static_cast<float> (i));
    }

    std::vector<float> left (blockSize), right (blockSize);
    // Taken after the sines are made, so only the copies and the kernel count; the kernel keeps
    // its state from one iteration to the next.
    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        for (size_t offset = 0; offset < sourceLeft.size(); offset += blockSize)
        {
            std::copy_n (sourceLeft.begin() + static_cast<std::ptrdiff_t> (offset), blockSize, left.begin());
            std::copy_n (sourceRight.begin() + static_cast<std::ptrdiff_t> (offset), blockSize, right.begin());
            for (size_t i = 0; i < left.size(); ++i)
                process (left[i], right[i]);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
    }
    zarvo::bench::reportRealtimeFactor (state, samplesPerIteration, sampleRate,
                                        zarvo::bench::threadCpuSeconds() - start);
}

void BuiltInPhaserTenSeconds (benchmark::State& state)
{
    // Has no prepare step: the state object and the sample rate go into each static call.
    zarvo::BuiltInPhaser phaser;
    renderTenSeconds (state, [&] (float& l, float& r)
                      { zarvo::BuiltInPhaser::processSample (phaser, l, r, 0.5, 0.5f, 0.3f, sampleRate); });
}

void BuiltInFlangerTenSeconds (benchmark::State& state)
{
    zarvo::BuiltInFlanger flanger;
    flanger.prepare (sampleRate);
    renderTenSeconds (state, [&] (float& l, float& r) { flanger.processSample (l, r, 0.5, 0.5f, 0.3f, sampleRate); });
}

void BuiltInReverbTenSeconds (benchmark::State& state)
{
    zarvo::BuiltInReverb reverb;
    reverb.prepare (sampleRate);
    renderTenSeconds (state, [&] (float& l, float& r) { reverb.processSample (l, r, 50.0f, 2.0f, 0.3f); });
}

// The master output limiter's use: one push and one fractional read per channel.
void LookaheadPushAndCubicReadTenSeconds (benchmark::State& state)
{
    zarvo::LookaheadBuffer buffer;
    buffer.prepare (sampleRate, 0.006);
    renderTenSeconds (state, [&] (float& l, float& r)
                      {
                          // The push comes first because the two reads overwrite l and r. Position
                          // 240.5 falls halfway between samples, so the interpolation has real
                          // work to do.
                          buffer.push (l, r);
                          l = buffer.readCubic (buffer.left, 240.5);
                          r = buffer.readCubic (buffer.right, 240.5);
                      });
}

} // namespace

// One iteration is 10000 ms of audio, so 20 ms of CPU time per iteration reads as a realtime
// factor of 500.
BENCHMARK (BuiltInPhaserTenSeconds)->Unit (benchmark::kMillisecond);
BENCHMARK (BuiltInFlangerTenSeconds)->Unit (benchmark::kMillisecond);
BENCHMARK (BuiltInReverbTenSeconds)->Unit (benchmark::kMillisecond);
BENCHMARK (LookaheadPushAndCubicReadTenSeconds)->Unit (benchmark::kMillisecond);
