/*
 * Compares two ways of rendering the same held voices, in lanes or one by one, for the default
 * patch and the worst one. The processor only serves to start the notes; after that the loop works
 * directly on its engine, and so takes over the steps needed around each piece: refreshing the
 * route inputs, rendering, then moving every voice forward. The result is given as time per voice
 * and sample.
 */
#include "BenchSupport.h"
#include "HeldVoices.h"

#include "processor/voice/VoiceLanePlan.h"
#include "processor/voice/VoiceLanes.h"
#include "support/SynthEngineAccess.h"

#include <benchmark/benchmark.h>

#include <array>

namespace voicePiecesBench
{
namespace
{

using namespace zarvo;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int piecesPerIteration = 1500;  // 1 s of audio

// Sixteen held voices' pieces straight through the voice chain, without the processor around
// them: all at once (voices of the same form side by side in lanes) or one voice after the
// other. The engine block and the voices are the processor's after its first block.
void renderSixteenPieces (benchmark::State& state, bool worstCase, bool inLanes)
{
    auto processor = zarvo::bench::processorHoldingSixteenVoices (sampleRate, blockSize, worstCase);

    auto& engine = test::engineOf (*processor);
    // These point into the engine inside the processor, so the processor has to stay alive for the
    // whole run.
    std::array<SynthVoice*, numPlayableVoices> voices {};
    for (int i = 0; i < numPlayableVoices; ++i)
        voices[static_cast<std::size_t> (i)] = &engine.engine.voices[static_cast<std::size_t> (i)];
    // Each voice writes to a buffer of its own, and nothing is mixed, so summing is not part of
    // the measured time.
    std::array<std::array<StereoSample, maxLanePieceSamples>, numPlayableVoices> pieces {};
    std::array<StereoSample*, numPlayableVoices> outs {};
    for (std::size_t i = 0; i < outs.size(); ++i)
        outs[i] = pieces[i].data();

    // The loop bypasses processBlock, so denormals are switched off here for this thread. Decaying
    // values could otherwise slow the arithmetic and distort the timing.
    const juce::ScopedNoDenormals noDenormals;
    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        for (int piece = 0; piece < piecesPerIteration; ++piece)
        {
            // Runs once per piece, ahead of both branches, so its cost is in both results and all
            // voices of a piece share one generation.
            const auto generation = engine.updateRouteInputs();
            if (inLanes)
                renderVoicePieces (engine.engine, voices.data(), numPlayableVoices, sampleRate, generation, maxLanePieceSamples,
                                   outs.data());
            else
                for (std::size_t i = 0; i < voices.size(); ++i)
                    renderVoicePiece (engine.engine, *voices[i], voices[i]->samplesSinceStart, sampleRate, generation,
                                      maxLanePieceSamples, outs[i]);
            // Moves on only after all voices have rendered. The one-by-one call takes this count
            // as its position, which would otherwise be the same for every piece.
            for (auto* voice : voices)
                voice->samplesSinceStart += maxLanePieceSamples;
            benchmark::DoNotOptimize (pieces[0][0]);
        }
    const double cpu = zarvo::bench::threadCpuSeconds() - start;
    // The cast comes first so that the whole product is computed in double and cannot overflow an
    // integer.
    const double voiceSamples = static_cast<double> (state.iterations()) * piecesPerIteration * maxLanePieceSamples * numPlayableVoices;
    state.counters["ns_per_voice_sample"] = cpu * 1.0e9 / voiceSamples;
}

void VoicePiecesDefaultPatchInLanes (benchmark::State& state) { renderSixteenPieces (state, false, true); }
void VoicePiecesDefaultPatchOneByOne (benchmark::State& state) { renderSixteenPieces (state, false, false); }
void VoicePiecesWorstPatchInLanes (benchmark::State& state) { renderSixteenPieces (state, true, true); }
void VoicePiecesWorstPatchOneByOne (benchmark::State& state) { renderSixteenPieces (state, true, false); }

} // namespace

BENCHMARK (VoicePiecesDefaultPatchInLanes)->Unit (benchmark::kMillisecond);
BENCHMARK (VoicePiecesDefaultPatchOneByOne)->Unit (benchmark::kMillisecond);
BENCHMARK (VoicePiecesWorstPatchInLanes)->Unit (benchmark::kMillisecond);
BENCHMARK (VoicePiecesWorstPatchOneByOne)->Unit (benchmark::kMillisecond);
} // namespace voicePiecesBench
