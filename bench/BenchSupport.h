#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace zarvo::bench
{

// Clean-ups that must run before JUCE shuts down at the end of main: fixtures kept for the
// whole run (a preset library built once) hold processors and editors.
inline std::vector<std::function<void()>>& cleanUpsBeforeShutdown()
{
    static std::vector<std::function<void()>> cleanUps;
    return cleanUps;
}

inline double threadCpuSeconds() noexcept
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + static_cast<double> (ts.tv_nsec) * 1.0e-9;
}

// Every thread of the process together.
inline double processCpuSeconds() noexcept
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + static_cast<double> (ts.tv_nsec) * 1.0e-9;
}

// Reports "realtime": seconds of audio rendered per CPU second. Call once per state,
// after the loop, with the number of samples rendered in one iteration.
inline void reportRealtimeFactor (benchmark::State& state, double samplesPerIteration,
                                  double sampleRate, double cpuSecondsUsed)
{
    const double audioSeconds = samplesPerIteration * static_cast<double> (state.iterations()) / sampleRate;
    state.counters["realtime"] = cpuSecondsUsed > 0.0 ? audioSeconds / cpuSecondsUsed : 0.0;
}

} // namespace zarvo::bench
