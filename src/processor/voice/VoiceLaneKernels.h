// The sound of a group of voices' pieces, one voice per lane: oscillators with their
// sub-samples, sub, noise and edge, decimation, low cut, filter with drive, gain and pan,
// stage after stage over the piece. VoiceLanes.cpp includes this file once per register
// width, each time inside a namespace that first brings in one width of Quad and its
// operations (dsp/QuadLanes.h), hence no include guard; the stages after the oscillators
// are in VoiceLaneStages.h, included at the end. Every lane runs exactly the arithmetic the
// voice runs on its own (renderVoicePiece), so every sample is the same to the bit; each
// voice's control has already run and left its values in the plan.

#include "dsp/FastTanhQuad.h"
#include "processor/voice/QuadWaves.h"

// The oscillators' blend for four notes, each lane its own values; the parts it asks for
// are those of the group's shape, the same in every lane.
struct LaneContext
{
    Quad pulseWidth;
    Quad sync;
    Quad crossMod;
    Quad mix;
    Quad width;
    bool syncOn;
    bool crossModOn;
    bool narrow;
};

inline bool syncOn (const LaneContext& c) noexcept { return c.syncOn; }
inline bool crossModOn (const LaneContext& c) noexcept { return c.crossModOn; }
inline bool narrow (const LaneContext& c) noexcept { return c.narrow; }

// One value for each of this width's lanes, in a row that loads as one vector.
struct alignas (8 * quadLanes) Row
{
    double lane[quadLanes];
};

inline Quad rowQuad (const Row& row) noexcept
{
    return loadQuad (row.lane);
}

inline void setRow (Row& row, Quad x) noexcept
{
    storeQuad (row.lane, x);
}

// A row of the plan: its first lanes are this width's.
inline Quad rowQuad (const LaneRow& row) noexcept
{
    return loadQuad (row.lane);
}

// The row of sample j of the plan's rows that may hold one value over the piece.
inline int steadyRow (const VoiceLanePlan& plan, int j) noexcept
{
    return plan.allRowsSteady ? 0 : j;
}

// A group's voices and their plan. Lanes past `lanes` repeat the last voice's values and
// are never written back; their samples are not kept (nor their `outs` read).
struct LaneGroup
{
    SynthVoice* voices[quadLanes];
    StereoSample* outs[quadLanes];
    int lanes;
    int numSamples;
    double sampleRate;
    VoicePieceShape shape;
    VoiceLanePlan* plan;
};

// The oscillators' state of the group over the piece, lane by lane.
struct LaneOscillators
{
    Row phase1[maxUnisonVoices];
    Row phase2[maxUnisonVoices];
    Row synced[maxUnisonVoices];
    Row ratio[maxUnisonVoices];
    Row leftGain[maxUnisonVoices];
    Row rightGain[maxUnisonVoices];
    Row ratioStep[maxUnisonVoices];
    Row leftGainStep[maxUnisonVoices];
    Row rightGainStep[maxUnisonVoices];
    Row osc2Ratio;
    Row osc2RatioStep;
    Row subPhase;
    int countdown[quadLanes];
    bool ramping[quadLanes];
};

// The decimator's history of the group in time order: the 128 entries before the piece,
// oldest first, then the piece's own, so no window wraps round.
constexpr int laneHistoryPast = decimatorHistorySize;
constexpr int laneHistorySize = decimatorHistorySize + oversamplingFactor * maxLanePieceSamples;

struct LaneHistory
{
    Row left[laneHistorySize];
    Row right[laneHistorySize];
};

// The piece's sound between the stages, lane by lane.
struct LaneSignal
{
    Row left[maxLanePieceSamples];
    Row right[maxLanePieceSamples];
};

//==============================================================================
// Oscillators.

template <typename Get>
inline Quad gatherLanes (SynthVoice* const* voices, Get&& get) noexcept
{
    Row row;
    for (int l = 0; l < quadLanes; ++l)
        row.lane[l] = get (*voices[l]);
    return rowQuad (row);
}

inline void loadUnisonRamps (LaneOscillators& o, const OscillatorState& state, int l, int voices) noexcept
{
    for (int v = 0; v < voices; ++v)
    {
        const auto i = static_cast<std::size_t> (v);
        o.ratio[v].lane[l] = state.unisonRatio[i];
        o.leftGain[v].lane[l] = state.unisonLeftGain[i];
        o.rightGain[v].lane[l] = state.unisonRightGain[i];
        o.ratioStep[v].lane[l] = state.unisonRatioStep[i];
        o.leftGainStep[v].lane[l] = state.unisonLeftGainStep[i];
        o.rightGainStep[v].lane[l] = state.unisonRightGainStep[i];
    }
    o.osc2Ratio.lane[l] = state.osc2Ratio;
    o.osc2RatioStep.lane[l] = state.osc2RatioStep;
    o.countdown[l] = state.unisonCountdown;
    o.ramping[l] = state.unisonRamping;
}

ZARVO_NO_INLINE inline void loadLaneOscillators (LaneOscillators& o, SynthVoice* const* voices, int unisonVoices) noexcept
{
    for (int l = 0; l < quadLanes; ++l)
    {
        const auto& state = voices[l]->oscillators;
        for (int v = 0; v < unisonVoices; ++v)
        {
            const auto i = static_cast<std::size_t> (v);
            o.phase1[v].lane[l] = state.osc1Phase[i];
            o.phase2[v].lane[l] = state.osc2Phase[i];
            o.synced[v].lane[l] = state.syncedOsc2Phase[i];
        }
        o.subPhase.lane[l] = state.subPhase;
        loadUnisonRamps (o, state, l, unisonVoices);
    }
}

// The values the lanes moved, back into the voice's state.
inline void storeUnisonRamps (const LaneOscillators& o, OscillatorState& state, int l, int voices) noexcept
{
    for (int v = 0; v < voices; ++v)
    {
        const auto i = static_cast<std::size_t> (v);
        state.unisonRatio[i] = o.ratio[v].lane[l];
        state.unisonLeftGain[i] = o.leftGain[v].lane[l];
        state.unisonRightGain[i] = o.rightGain[v].lane[l];
    }
    state.osc2Ratio = o.osc2Ratio.lane[l];
}

ZARVO_NO_INLINE inline void storeLaneOscillators (const LaneOscillators& o, const LaneGroup& g, int unisonVoices) noexcept
{
    for (int l = 0; l < g.lanes; ++l)
    {
        auto& state = g.voices[l]->oscillators;
        for (int v = 0; v < unisonVoices; ++v)
        {
            const auto i = static_cast<std::size_t> (v);
            state.osc1Phase[i] = o.phase1[v].lane[l];
            state.osc2Phase[i] = o.phase2[v].lane[l];
            state.syncedOsc2Phase[i] = o.synced[v].lane[l];
        }
        state.subPhase = o.subPhase.lane[l];
        storeUnisonRamps (o, state, l, unisonVoices);
        state.unisonCountdown = o.countdown[l] - g.numSamples;
    }
}

// Whether the lanes' unison voices all sit with the same gain on both sides and keep it over
// their ramps: with no stereo width both sides then get the same bits.
inline bool sidesStayTogether (const LaneOscillators& o, int lanes, int voices) noexcept
{
    for (int l = 0; l < lanes; ++l)
        for (int v = 0; v < voices; ++v)
            if (! DecimatorState::sameBits (o.leftGain[v].lane[l], o.rightGain[v].lane[l])
                || ! DecimatorState::sameBits (o.leftGainStep[v].lane[l], o.rightGainStep[v].lane[l]))
                return false;
    return true;
}

// Four additions of an increment to a phase round by less than this in all, so a phase this
// far below 1 after them, by their sum, has not wrapped at any of them.
constexpr double wrapMargin = 1.0e-12;

// The lanes whose four sub-sample phases from `phase` on may reach a wrap.
inline Mask mayWrap (Quad phase, Quad dt) noexcept
{
    return cmpge (add (phase, mul (all (4.0), dt)), all (1.0 - wrapMargin));
}

// Whether some lane's phase, rising from `phase` by dt four times, comes within an increment
// of a wrap (where a saw's step correction is not 0), on the safe side.
inline bool nearWrap (Quad phase, Quad dt) noexcept
{
    const Quad first = add (phase, dt);
    const Quad lastBound = add (phase, mul (all (4.0), dt));
    return anyOf (orMask (cmplt (first, dt), cmpgt (lastBound, sub (all (1.0 - wrapMargin), dt))));
}

// One unison voice's four sub-samples in every lane added to the sums: its phases step one
// sub-sample after the other, as the voice steps them, and wrap where they reach 1.
template <int Wave1, int Wave2>
ZARVO_FORCE_INLINE void addLaneUnisonVoice (LaneOscillators& o, int v, Quad increment, Quad osc2Ratio, const LaneContext& c,
                                            bool bothSides, Quad* left, Quad* right) noexcept
{
    const Quad base = mul (increment, rowQuad (o.ratio[v]));
    const Quad dt1 = clampIncrement (base);
    const Quad dt2 = clampIncrement (mul (base, osc2Ratio));
    const Quad leftGain = rowQuad (o.leftGain[v]);
    const Quad rightGain = rowQuad (o.rightGain[v]);
    Quad phase1 = rowQuad (o.phase1[v]);
    Quad phase2 = rowQuad (o.phase2[v]);
    Quad synced = rowQuad (o.synced[v]);

    if (! anyOf (orMask (orMask (mayWrap (phase1, dt1), mayWrap (phase2, dt2)), mayWrap (synced, dt2))))
    {
        // Nothing wraps: the steps are plain additions, and a saw needs its correction only
        // where a lane comes near a wrap.
        const int mayNeedBlep = (Wave1 == waveSaw && nearWrap (phase1, dt1) ? blepOsc1 : 0)
                                | (Wave2 == waveSaw && nearWrap (phase2, dt2) ? blepOsc2 : 0)
                                | (Wave2 == waveSaw && c.syncOn && nearWrap (synced, dt2) ? blepSynced : 0);
        for (int s = 0; s < oversamplingFactor; ++s)
        {
            phase1 = add (phase1, dt1);
            phase2 = add (phase2, dt2);
            synced = add (synced, dt2);
            Quad leftPart, rightPart;
            unisonParts<Wave1, Wave2> (phase1, phase2, synced, dt1, dt2, leftGain, rightGain, c, leftPart, rightPart, mayNeedBlep);
            left[s] = add (left[s], leftPart);
            if (bothSides)
                right[s] = add (right[s], rightPart);
        }
    }
    else
    {
        const Quad one = all (1.0);
        for (int s = 0; s < oversamplingFactor; ++s)
        {
            const Quad advanced1 = add (phase1, dt1);
            phase1 = wrapAdvanced (advanced1);
            phase2 = wrapAdvanced (add (phase2, dt2));
            synced = wrapAdvanced (add (synced, dt2));
            if (const int wrapped = maskBits (cmpge (advanced1, one)); wrapped != 0)
                synced = resync (wrapped, phase1, dt1, dt2, synced);
            Quad leftPart, rightPart;
            unisonParts<Wave1, Wave2> (phase1, phase2, synced, dt1, dt2, leftGain, rightGain, c, leftPart, rightPart);
            left[s] = add (left[s], leftPart);
            if (bothSides)
                right[s] = add (right[s], rightPart);
        }
    }
    setRow (o.phase1[v], phase1);
    setRow (o.phase2[v], phase2);
    setRow (o.synced[v], synced);
}

// The sub's four sub-sample phases in every lane: wrapped as the voice wraps them, as plain
// additions where no lane reaches 1 (the common case). Returns whether they lie within the turn.
ZARVO_FORCE_INLINE bool stepLaneSubPhases (Quad& phase, Quad increment, Quad* phases) noexcept
{
    const bool withinTurn = allOf (andMask (andMask (cmpge (phase, all (0.0)), cmpge (increment, all (0.0))),
                                            cmplt (add (phase, mul (all (4.0), increment)), all (1.0 - wrapMargin))));
    for (int s = 0; s < oversamplingFactor; ++s)
    {
        phase = withinTurn ? add (phase, increment) : wrapPhase (add (phase, increment));
        phases[s] = phase;
    }
    return withinTurn;
}

// The unison set-up of a lane that is due (at most once a piece: a set-up sets the
// countdown to 32), on the voice's own state. The lanes keep each countdown as it will
// stand after the piece's last sample plus the piece's length.
inline void updateLaneUnison (LaneOscillators& o, const LaneGroup& g, int l, int j, int voices) noexcept
{
    auto& state = g.voices[l]->oscillators;
    const auto& plan = *g.plan;
    storeUnisonRamps (o, state, l, voices);
    state.unisonCountdown = o.countdown[l] - j;
    auto unison = plan.unison[l];
    unison.time = (plan.firstSample[l] + j) / g.sampleRate;
    updateUnison (state, unison, plan.unisonIndex[l]);
    loadUnisonRamps (o, state, l, voices);
    o.countdown[l] = state.unisonCountdown + j;
}

// The sample at which each lane's set-up falls due within the piece, or the piece's length.
inline void scheduleLaneUnison (const LaneOscillators& o, const LaneGroup& g, int* dueAt) noexcept
{
    for (int l = 0; l < quadLanes; ++l)
    {
        dueAt[l] = g.numSamples;
        if (l >= g.lanes)
            continue;
        if (g.plan->unisonIndex[l] != g.voices[l]->oscillators.unisonIndex || o.countdown[l] <= 0)
            dueAt[l] = 0;
        else if (o.countdown[l] < g.numSamples)
            dueAt[l] = o.countdown[l];
    }
}

// The oscillators of every sample of the piece into the history: the unison voices, the
// sub, the noise and the edge, four sub-samples per sample. While `together` the right side
// is the left's and is not written; returns the sample from which the sides part (the
// piece's length when they never do), from which on both sides are written.
template <int Wave1, int Wave2>
ZARVO_NO_INLINE int renderLaneSources (LaneGroup& g, LaneOscillators& o, LaneHistory& h, bool together) noexcept
{
    const auto& plan = *g.plan;
    const auto& shape = g.shape;
    const int voices = shape.unisonVoices();
    const int numSamples = g.numSamples;
    bool narrowAll = true;
    for (int l = 0; l < quadLanes; ++l)
        narrowAll = narrowAll && plan.width.lane[l] == 0.0;
    const LaneContext c { rowQuad (plan.pulseWidth), rowQuad (plan.sync), rowQuad (plan.crossMod), rowQuad (plan.mix),
                          rowQuad (plan.width),      shape.sync,           shape.crossMod,          narrowAll };
    const Quad subLevel = rowQuad (plan.subLevel);
    const Quad subFactor = rowQuad (plan.subFactor);
    const Quad edge = rowQuad (plan.edge);
    const int subMode = shape.subMode;
    const bool edgeOn = shape.edge;
    int partAt = together ? numSamples : 0;

    int dueAt[quadLanes];
    scheduleLaneUnison (o, g, dueAt);
    int nextDue = *std::min_element (dueAt, dueAt + quadLanes);
    bool ramping = false;

    for (int j = 0; j < numSamples; ++j)
    {
        const bool updated = j == nextDue;
        if (updated)
        {
            nextDue = numSamples;
            for (int l = 0; l < quadLanes; ++l)
            {
                if (dueAt[l] == j)
                    updateLaneUnison (o, g, l, j, voices);
                else if (dueAt[l] > j)
                    nextDue = std::min (nextDue, dueAt[l]);
            }
        }
        if (j == 0 || updated)
        {
            ramping = false;
            for (int l = 0; l < quadLanes; ++l)
                ramping = ramping || o.ramping[l];
        }
        if (together && (j == 0 || updated) && ! (narrowAll && sidesStayTogether (o, g.lanes, voices)))
        {
            // From here on the sides differ: the right history so far is the left's.
            together = false;
            partAt = j;
            for (int i = 0; i < laneHistoryPast + oversamplingFactor * j; ++i)
                h.right[i] = h.left[i];
        }

        const Quad increment = rowQuad (plan.increment[steadyRow (plan, j)]);
        Quad left[oversamplingFactor], right[oversamplingFactor];
        for (int s = 0; s < oversamplingFactor; ++s)
            left[s] = right[s] = all (0.0);

        const Quad osc2Ratio = rowQuad (o.osc2Ratio);
        for (int v = 0; v < voices; ++v)
            addLaneUnisonVoice<Wave1, Wave2> (o, v, increment, osc2Ratio, c, ! together, left, right);

        // The sub steps beside the oscillators, whatever its level.
        const Quad subIncrement = mul (increment, subFactor);
        Quad subPhase = rowQuad (o.subPhase);
        Quad subSamples[oversamplingFactor];
        const bool subWithinTurn = stepLaneSubPhases (subPhase, subIncrement, subSamples);
        setRow (o.subPhase, subPhase);
        if (subMode == 1 && subWithinTurn)
            for (auto& sample : subSamples)
                sample = mul (sinTurnsWithinTurn (sample), subLevel);
        else if (subMode == 1)
            for (auto& sample : subSamples)
                sample = mul (sinTurns (sample), subLevel);
        else if (subMode == 2)
            for (auto& sample : subSamples)
                sample = mul (waveAt<waveSquare> (sample, subIncrement, 0.5), subLevel);
        else
            for (auto& sample : subSamples)
                sample = all (0.0);

        const Quad noise = rowQuad (plan.noise[j]);
        const int at = laneHistoryPast + oversamplingFactor * j;
        for (int s = 0; s < oversamplingFactor; ++s)
        {
            Quad leftSample = add (add (subSamples[s], left[s]), noise);
            if (edgeOn)
                leftSample = applyEdge (leftSample, edge);
            setRow (h.left[at + s], leftSample);
            if (! together)
            {
                Quad rightSample = add (add (subSamples[s], right[s]), noise);
                if (edgeOn)
                    rightSample = applyEdge (rightSample, edge);
                setRow (h.right[at + s], rightSample);
            }
        }

        // The oscillator-2 ratio and the unison ramps step on; a lane without a ramp has
        // steps of 0, which leave its values as they are.
        setRow (o.osc2Ratio, add (osc2Ratio, rowQuad (o.osc2RatioStep)));
        if (ramping)
            for (int v = 0; v < voices; ++v)
            {
                setRow (o.ratio[v], add (rowQuad (o.ratio[v]), rowQuad (o.ratioStep[v])));
                setRow (o.leftGain[v], add (rowQuad (o.leftGain[v]), rowQuad (o.leftGainStep[v])));
                setRow (o.rightGain[v], add (rowQuad (o.rightGain[v]), rowQuad (o.rightGainStep[v])));
            }
    }
    return partAt;
}

using LaneSourceRenderer = int (*) (LaneGroup&, LaneOscillators&, LaneHistory&, bool) noexcept;

template <int Wave1, int... Waves2>
constexpr std::array<LaneSourceRenderer, sizeof... (Waves2)> laneSourceRenderersFor (std::integer_sequence<int, Waves2...>) noexcept
{
    return { &renderLaneSources<Wave1, Waves2>... };
}

template <int... Waves1>
constexpr auto laneSourceRendererTable (std::integer_sequence<int, Waves1...> waves) noexcept
{
    return std::array<std::array<LaneSourceRenderer, sizeof... (Waves1)>, sizeof... (Waves1)> { laneSourceRenderersFor<Waves1> (waves)... };
}

// Indexed by oscillator 1's wave, then oscillator 2's.
constexpr auto laneSourceRenderers = laneSourceRendererTable (std::make_integer_sequence<int, wavePulse + 1> {});

#include "processor/voice/VoiceLaneStages.h"
