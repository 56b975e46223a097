#include "processor/voice/VoiceLanes.h"

#include "dsp/FastTanh.h"
#include "dsp/Inlining.h"
#include "dsp/QuadLanes.h"
#include "processor/voice/DecimatorKernels.h"
#include "processor/voice/Oscillators.h"
#include "processor/voice/VectorConstants.h"
#include "processor/voice/VoiceFilter.h"
#include "processor/voice/VoiceLanePlan.h"
#include "processor/voice/VoiceSampleChain.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zarvo
{
namespace
{
// One voice after the other, one value at a time: the lanes' plain twin, which the vector
// widths are held to.
namespace plainLanes
{
using namespace quadPlain;
#include "processor/voice/VoiceLaneKernels.h"
} // namespace plainLanes

#if ZARVO_SSE2
namespace sse2Lanes
{
using namespace quadSse2;
#include "processor/voice/VoiceLaneKernels.h"
} // namespace sse2Lanes
#endif

#if ZARVO_AVX2
ZARVO_TARGET_REGION_BEGIN ("avx2")
// Every function here is built for AVX2 and only runs where the CPU has it.
namespace avx2Lanes
{
using namespace quadAvx2;
#include "processor/voice/VoiceLaneKernels.h"
} // namespace avx2Lanes
ZARVO_TARGET_REGION_END
#endif

#if ZARVO_AVX512
ZARVO_TARGET_REGION_BEGIN ("avx512f,avx512dq")
// Eight voices a group; every function here is built for AVX-512 and only runs where the CPU
// has it.
namespace avx512Lanes
{
using namespace quadAvx512;
#include "processor/voice/VoiceLaneKernels.h"
} // namespace avx512Lanes
ZARVO_TARGET_REGION_END
#endif

using GroupRenderer = void (*) (SynthVoice* const*, StereoSample* const*, int, int, double, const VoicePieceShape&, VoiceLanePlan&) noexcept;

template <typename Group, void (*render) (Group&) noexcept>
void renderGroupWith (SynthVoice* const* voices, StereoSample* const* outs, int lanes, int numSamples, double sampleRate,
                      const VoicePieceShape& shape, VoiceLanePlan& plan) noexcept
{
    Group group;
    for (int l = 0; l < static_cast<int> (std::size (group.voices)); ++l)
    {
        group.voices[l] = voices[l];
        group.outs[l] = l < lanes ? outs[l] : nullptr;
    }
    group.lanes = lanes;
    group.numSamples = numSamples;
    group.sampleRate = sampleRate;
    group.shape = shape;
    group.plan = &plan;
    render (group);
}

// The group renderer for a path and the number of voices its groups take.
struct LaneWidth
{
    GroupRenderer render;
    int lanes;
};

LaneWidth laneWidthFor ([[maybe_unused]] SimdPath path) noexcept
{
#if ZARVO_AVX512
    if (path == SimdPath::avx512 && avx512Available)
        return { &renderGroupWith<avx512Lanes::LaneGroup, &avx512Lanes::renderLaneGroup>, quadAvx512::quadLanes };
#endif
#if ZARVO_AVX2
    if ((path == SimdPath::avx2 || path == SimdPath::avx512) && avx2Available)
        return { &renderGroupWith<avx2Lanes::LaneGroup, &avx2Lanes::renderLaneGroup>, quadAvx2::quadLanes };
#endif
#if ZARVO_SSE2
    if (path != SimdPath::plain)
        return { &renderGroupWith<sse2Lanes::LaneGroup, &sse2Lanes::renderLaneGroup>, quadSse2::quadLanes };
#endif
    return { &renderGroupWith<plainLanes::LaneGroup, &plainLanes::renderLaneGroup>, quadPlain::quadLanes };
}

// The per-sample rows of a plan that a group of this shape reads (the others are not
// written), and how many of them hold one value per lane where the lane's rows are steady.
struct PlanRows
{
    std::array<LaneRow*, 8> rows;
    int count;
    int steadyCount;
};

PlanRows planRowsFor (VoiceLanePlan& plan, const VoicePieceShape& shape) noexcept
{
    PlanRows p { { plan.increment, plan.gain, plan.panLeft, plan.panRight }, 4, 4 };
    if (shape.filter.on)
    {
        p.rows[static_cast<std::size_t> (p.count++)] = plan.filterLeft;
        p.rows[static_cast<std::size_t> (p.count++)] = plan.filterRight;
        p.steadyCount = p.count;
    }
    p.rows[static_cast<std::size_t> (p.count++)] = plan.noise;
    if (shape.highPass)
        p.rows[static_cast<std::size_t> (p.count++)] = plan.highPass;
    return p;
}

// Whether the group's rows hold one value over the piece; where some lane's move, the
// steady lanes' first rows are copied down.
void settleSteadyRows (VoiceLanePlan& plan, const PlanRows& rows, int lanes, int numSamples) noexcept
{
    plan.allRowsSteady = std::all_of (plan.steadyRows, plan.steadyRows + lanes, [] (bool steady) { return steady; });
    if (plan.allRowsSteady)
        return;
    for (int l = 0; l < lanes; ++l)
        if (plan.steadyRows[l])
            for (int r = 0; r < rows.steadyCount; ++r)
                for (int j = 1; j < numSamples; ++j)
                    rows.rows[static_cast<std::size_t> (r)][j].lane[l] = rows.rows[static_cast<std::size_t> (r)][0].lane[l];
}

// A lane past the group's voices repeats the last voice's column, so that it computes on
// sound values; what it computes is never kept.
void fillSpareLanes (VoiceLanePlan& plan, const PlanRows& rows, int lanes, int numSamples, const VoicePieceShape& shape) noexcept
{
    const int last = lanes - 1;
    const auto repeat = [lanes, last] (LaneRow& row)
    {
        for (int l = lanes; l < maxVoiceLanes; ++l)
            row.lane[l] = row.lane[last];
    };
    for (int r = 0; r < rows.count; ++r)
    {
        const int used = r < rows.steadyCount && plan.allRowsSteady ? 1 : numSamples;
        for (int j = 0; j < used; ++j)
            repeat (rows.rows[static_cast<std::size_t> (r)][j]);
    }
    for (auto* row : { &plan.pulseWidth, &plan.sync, &plan.crossMod, &plan.mix, &plan.width, &plan.subLevel, &plan.subFactor,
                       &plan.edge, &plan.noiseLevel })
        repeat (*row);
    if (shape.filter.on)
        for (auto* row : { &plan.resonance, &plan.drive, &plan.driveGain, &plan.driveNormaliser, &plan.inputFeedback, &plan.damping })
            repeat (*row);
    for (int l = lanes; l < maxVoiceLanes; ++l)
    {
        plan.noiseColour[l] = plan.noiseColour[last];
        plan.unison[l] = plan.unison[last];
        plan.unisonIndex[l] = plan.unisonIndex[last];
        plan.firstSample[l] = plan.firstSample[last];
    }
}
} // namespace

int renderVoicePieces (const EngineParameters& engine, SynthVoice* const* voices, int count, double sampleRate,
                       std::uint32_t routeInputsGeneration, int numSamples, StereoSample* const* outs) noexcept
{
    return renderVoicePieces (engine, voices, count, sampleRate, routeInputsGeneration, numSamples, outs,
                              widestSimdPathWithAvx512());
}

int renderVoicePieces (const EngineParameters& engine, SynthVoice* const* voices, int count, double sampleRate,
                       std::uint32_t routeInputsGeneration, int numSamples, StereoSample* const* outs, SimdPath path) noexcept
{
    if (numSamples <= 0 || count <= 0)
        return 0;

    constexpr int maxVoices = numVoiceSlots;
    count = std::min (count, maxVoices);
    const auto renderAlone = [&] (int i)
    { renderVoicePiece (engine, *voices[i], voices[i]->samplesSinceStart, sampleRate, routeInputsGeneration, numSamples, outs[i]); };

    if (numSamples > maxLanePieceSamples)
    {
        for (int i = 0; i < count; ++i)
            renderAlone (i);
        return 0;
    }

    std::array<VoicePieceShape, maxVoices> shapes;
    for (int i = 0; i < count; ++i)
        shapes[static_cast<std::size_t> (i)] = prepareVoicePiece (engine, *voices[i], routeInputsGeneration);

    const auto width = laneWidthFor (path);
    std::array<bool, maxVoices> done {};
    // Its rows are written before they are read, and only those the group's shape reads.
    VoiceLanePlan plan;
    int inLanes = 0;
    for (int first = 0; first < count; ++first)
    {
        const auto& shape = shapes[static_cast<std::size_t> (first)];
        if (done[static_cast<std::size_t> (first)])
            continue;
        done[static_cast<std::size_t> (first)] = true;

        // The voices after it whose pieces take the same form, up to a group's worth.
        int members[maxVoiceLanes] { first };
        int lanes = 1;
        if (shape.lanes)
            for (int i = first + 1; i < count && lanes < width.lanes; ++i)
            {
                const auto& other = shapes[static_cast<std::size_t> (i)];
                if (! done[static_cast<std::size_t> (i)] && other.lanes && other.sameForm (shape))
                {
                    done[static_cast<std::size_t> (i)] = true;
                    members[lanes++] = i;
                }
            }

        // A voice alone renders faster on its own path, which spreads its sub-samples over
        // the vector lanes instead.
        if (lanes == 1)
        {
            renderAlone (first);
            continue;
        }

        SynthVoice* groupVoices[maxVoiceLanes];
        StereoSample* groupOuts[maxVoiceLanes];
        for (int l = 0; l < maxVoiceLanes; ++l)
        {
            const int i = members[std::min (l, lanes - 1)];
            groupVoices[l] = voices[i];
            groupOuts[l] = outs[i];
        }
        for (int l = 0; l < lanes; ++l)
            planVoicePiece (engine, *groupVoices[l], groupVoices[l]->samplesSinceStart, sampleRate, routeInputsGeneration,
                            numSamples, plan, l);
        const auto rows = planRowsFor (plan, shape);
        settleSteadyRows (plan, rows, lanes, numSamples);
        fillSpareLanes (plan, rows, lanes, numSamples, shape);
        width.render (groupVoices, groupOuts, lanes, numSamples, sampleRate, shape, plan);
        inLanes += lanes;
    }
    return inLanes;
}

} // namespace zarvo
