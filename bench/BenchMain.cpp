/*
 * Runs the registered benchmarks with JUCE initialised, then calls the stored clean-ups, newest
 * first, while the JUCE initialiser in main is still alive.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto& cleanUps = zarvo::bench::cleanUpsBeforeShutdown();
    for (auto cleanUp = cleanUps.rbegin(); cleanUp != cleanUps.rend(); ++cleanUp)
        (*cleanUp)();
    return 0;
}
