// The sound of a group of voices' pieces, one voice per lane: oscillators with their
// sub-samples, sub, noise and edge, decimation, low cut, filter with drive, gain and pan,
// stage after stage over the piece. VoiceLanes.cpp includes this file once per register
// width, each time inside a namespace that first brings in one width of Quad and its
// operations (dsp/QuadLanes.h), hence no include guard. Every lane runs exactly the
// arithmetic the voice runs on its own (renderVoicePiece), so every sample is the same to
// the bit; each voice's control has already run and left its values in the plan.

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
                          rowQuad (plan.width),      shape.sync(),         shape.crossMod(),        narrowAll };
    const Quad subLevel = rowQuad (plan.subLevel);
    const Quad subFactor = rowQuad (plan.subFactor);
    const Quad edge = rowQuad (plan.edge);
    const int subMode = shape.subMode();
    const bool edgeOn = shape.edge();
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

//==============================================================================
// Coloured noise: every lane's pink bands and dark state move on from the lane's white
// value, as colourNoiseAtItsRate moves them (band after band summed from 0), in the lanes
// whose noise is coloured; their rows then hold the coloured noise times its level.

ZARVO_NO_INLINE inline void colourLaneNoise (const LaneGroup& g) noexcept
{
    auto& plan = *g.plan;
    int colouredMask = 0;
    int pinkMask = 0;
    for (int l = 0; l < quadLanes; ++l)
    {
        colouredMask |= plan.noiseColour[l] > noiseWhite ? 1 << l : 0;
        pinkMask |= plan.noiseColour[l] == noisePink ? 1 << l : 0;
    }
    if (colouredMask == 0)
        return;

    SynthVoice* const* v = g.voices;
    Quad pinkA[numPinkNoiseBands], pinkB[numPinkNoiseBands], pink[numPinkNoiseBands];
    for (int i = 0; i < numPinkNoiseBands; ++i)
    {
        const auto band = static_cast<std::size_t> (i);
        pinkA[i] = gatherLanes (v, [band] (const SynthVoice& s) { return s.noise.pinkA[band]; });
        pinkB[i] = gatherLanes (v, [band] (const SynthVoice& s) { return s.noise.pinkB[band]; });
        pink[i] = gatherLanes (v, [band] (const SynthVoice& s) { return s.noise.pinkState[band]; });
    }
    const Quad darkA = gatherLanes (v, [] (const SynthVoice& s) { return s.noise.darkA; });
    const Quad darkB = gatherLanes (v, [] (const SynthVoice& s) { return s.noise.darkB; });
    Quad dark = gatherLanes (v, [] (const SynthVoice& s) { return s.noise.darkState; });
    const Quad level = rowQuad (plan.noiseLevel);

    const auto lanesIn = [] (int mask) noexcept
    {
        Row bits;
        for (int l = 0; l < quadLanes; ++l)
            bits.lane[l] = (mask & (1 << l)) != 0 ? 1.0 : 0.0;
        return bits;
    };
    const Row colouredBits = lanesIn (colouredMask);
    const Row pinkBits = lanesIn (pinkMask);
    const Mask coloured = cmpgt (rowQuad (colouredBits), all (0.5));
    const Mask pinkLanes = cmpgt (rowQuad (pinkBits), all (0.5));

    for (int j = 0; j < g.numSamples; ++j)
    {
        const Quad white = rowQuad (plan.noise[j]);
        Quad sum = all (0.0);
        for (int i = 0; i < numPinkNoiseBands; ++i)
        {
            pink[i] = select (coloured, add (mul (pinkA[i], pink[i]), mul (pinkB[i], white)), pink[i]);
            sum = add (sum, pink[i]);
        }
        dark = select (coloured, add (mul (darkA, dark), mul (darkB, white)), dark);
        const Quad colouredNoise = mul (select (pinkLanes, mul (all (pinkNoiseGain), sum), mul (all (darkNoiseGain), dark)), level);
        storeQuad (plan.noise[j].lane, select (coloured, colouredNoise, white));
    }

    alignas (64) double lanes[numPinkNoiseBands + 1][quadLanes];
    for (int i = 0; i < numPinkNoiseBands; ++i)
        lanesOf (pink[i], lanes[i]);
    lanesOf (dark, lanes[numPinkNoiseBands]);
    for (int l = 0; l < g.lanes; ++l)
    {
        if ((colouredMask & (1 << l)) == 0)
            continue;
        auto& noise = v[l]->noise;
        for (int i = 0; i < numPinkNoiseBands; ++i)
            noise.pinkState[static_cast<std::size_t> (i)] = lanes[i][l];
        noise.darkState = lanes[numPinkNoiseBands][l];
    }
}

//==============================================================================
// Decimation: decimateFir lane by lane. `window` is the 127 entries ending at the newest,
// oldest first; pair sum k is window[126 - k] + window[k].
ZARVO_FORCE_INLINE Quad decimateLanes (const Row* window) noexcept
{
    constexpr int partials = decimatorKernels::partialSums;
    constexpr int last = decimatorKernelSize - 1;
    const auto tap = [] (int k) noexcept { return decimatorKernels::tapLanes[static_cast<std::size_t> (k)].data(); };
    Quad acc[partials];
    acc[0] = mul (loadQuad (tap (decimatorCentreTap)), rowQuad (window[decimatorCentreTap]));
    for (int j = 1; j < partials; ++j)
        acc[j] = all (0.0);
    for (int k = 0; k < decimatorCentreTap; k += partials)
        for (int j = 0; j < partials && k + j < decimatorCentreTap; ++j)
            acc[j] = add (acc[j], mul (loadQuad (tap (k + j)), add (rowQuad (window[last - k - j]), rowQuad (window[k + j]))));
    return add (add (add (acc[0], acc[1]), add (acc[2], acc[3])), add (add (acc[4], acc[5]), add (acc[6], acc[7])));
}

ZARVO_NO_INLINE inline void decimateLaneHistory (const LaneGroup& g, const LaneHistory& h, int partAt, LaneSignal& out) noexcept
{
    for (int j = 0; j < g.numSamples; ++j)
    {
        const int oldest = laneHistoryPast + oversamplingFactor * j + oversamplingFactor - decimatorKernelSize;
        const Quad left = decimateLanes (h.left + oldest);
        setRow (out.left[j], left);
        setRow (out.right[j], j < partAt ? left : decimateLanes (h.right + oldest));
    }
}

//==============================================================================
// Low cut, filter, gain and pan.

ZARVO_NO_INLINE inline void runLaneHighPass (const LaneGroup& g, LaneSignal& x) noexcept
{
    const auto& plan = *g.plan;
    SynthVoice* const* v = g.voices;
    if (! g.shape.highPass())
    {
        // Only the last input is kept, for when the low cut comes on.
        const int last = g.numSamples - 1;
        for (int l = 0; l < g.lanes; ++l)
        {
            v[l]->highPassPreviousInLeft = x.left[last].lane[l];
            v[l]->highPassPreviousInRight = x.right[last].lane[l];
        }
        return;
    }

    Quad inLeft = gatherLanes (v, [] (const SynthVoice& voice) { return voice.highPassPreviousInLeft; });
    Quad inRight = gatherLanes (v, [] (const SynthVoice& voice) { return voice.highPassPreviousInRight; });
    Quad outLeft = gatherLanes (v, [] (const SynthVoice& voice) { return voice.highPassPreviousOutLeft; });
    Quad outRight = gatherLanes (v, [] (const SynthVoice& voice) { return voice.highPassPreviousOutRight; });

    for (int j = 0; j < g.numSamples; ++j)
    {
        const Quad coefficient = rowQuad (plan.highPass[j]);
        const Quad left = rowQuad (x.left[j]);
        const Quad right = rowQuad (x.right[j]);
        outLeft = mul (coefficient, sub (add (outLeft, left), inLeft));
        outRight = mul (coefficient, sub (add (outRight, right), inRight));
        inLeft = left;
        inRight = right;
        setRow (x.left[j], outLeft);
        setRow (x.right[j], outRight);
    }

    alignas (64) double lanes[4][quadLanes];
    lanesOf (inLeft, lanes[0]);
    lanesOf (inRight, lanes[1]);
    lanesOf (outLeft, lanes[2]);
    lanesOf (outRight, lanes[3]);
    for (int l = 0; l < g.lanes; ++l)
    {
        v[l]->highPassPreviousInLeft = lanes[0][l];
        v[l]->highPassPreviousInRight = lanes[1][l];
        v[l]->highPassPreviousOutLeft = lanes[2][l];
        v[l]->highPassPreviousOutRight = lanes[3][l];
    }
}

// One side's core states in every lane.
struct LaneCores
{
    Quad s0, s1, s2, s3;
};

// What one side's cores take for a sample besides their input and states.
struct LaneCoreInputs
{
    Quad g;
    Quad gain;  // 24 dB: the stage gain; 12 dB: the state-variable scale
    Quad damping;
    Quad inputFeedback;
    bool gainWithinUnit = false;  // 24 dB: every stage gain lies within 0 to 1
};

// The output tap, as selectOutput reads the mode.
template <int tap>
ZARVO_FORCE_INLINE Quad tapOf (Quad lowPass, Quad bandPass, Quad highPass) noexcept
{
    if constexpr (tap <= filterLowPass)
        return lowPass;
    else if constexpr (tap == filterBandPass)
        return bandPass;
    else if constexpr (tap == filterHighPass)
        return highPass;
    else
        return add (lowPass, highPass);
}

// The coefficients that follow from the tangent, made again only when it moved.
template <int slope>
ZARVO_FORCE_INLINE void updateLaneCoreGain (LaneCoreInputs& c, Quad g) noexcept
{
    c.g = g;
    if constexpr (slope == filterSlope24)
    {
        c.gain = div (g, add (all (1.0), g));
        c.gainWithinUnit = allOf (andMask (cmpge (c.gain, all (0.0)), cmpge (all (1.0), c.gain)));
    }
    else
    {
        c.gain = div (all (1.0), add (mul (add (c.damping, g), g), all (1.0)));
    }
}

// The 24 dB ladder's four stages for one side, from its saturated input u and the
// feedback tanh(s3); states below 4 keep every stage's output below 8 (the stage gain lies
// within 0 to 1), inside the polynomial's range.
template <int tap>
ZARVO_FORCE_INLINE Quad runLaneLadder (Quad x, Quad u, Quad feedback, Quad G, LaneCores& state) noexcept
{
    const Quad s0 = state.s0, s1 = state.s1, s2 = state.s2, s3 = state.s3;
    Quad v = mul (sub (u, tanhInRange (s0)), G);
    const Quad y1 = add (v, s0);
    const Quad n0 = add (y1, v);

    v = mul (sub (tanhInRange (y1), tanhInRange (s1)), G);
    const Quad y2 = add (v, s1);
    const Quad n1 = add (y2, v);

    v = mul (sub (tanhInRange (y2), tanhInRange (s2)), G);
    const Quad y3 = add (v, s2);
    const Quad n2 = add (y3, v);

    v = mul (sub (tanhInRange (y3), feedback), G);
    const Quad y4 = add (v, s3);
    state = { n0, n1, n2, add (y4, v) };

    const Quad highPass = add (sub (add (sub (x, mul (all (4.0), y1)), mul (all (6.0), y2)), mul (all (4.0), y3)), y4);
    return tapOf<tap> (y4, sub (y2, y4), highPass);
}

// The 12 dB state-variable core for one side from its saturated input u.
template <int tap>
ZARVO_FORCE_INLINE Quad runLaneStateVariable (Quad u, const LaneCoreInputs& c, LaneCores& state) noexcept
{
    const Quad s0 = state.s0, s1 = state.s1;
    const Quad band = mul (add (mul (sub (u, s1), c.g), s0), c.gain);
    state.s0 = sub (mul (all (2.0), band), s0);
    const Quad low = add (mul (band, c.g), s1);
    state.s1 = sub (mul (all (2.0), low), s1);
    const Quad high = sub (sub (u, mul (c.damping, band)), low);
    return tapOf<tap> (low, band, high);
}

inline bool allStatesBelow (const LaneCores& c, double bound) noexcept
{
    return allBelow (c.s0, bound) && allBelow (c.s1, bound) && allBelow (c.s2, bound) && allBelow (c.s3, bound);
}

// One sample of both sides' steady cores in every lane, the filter's steady form for the
// group's slope, feedback and tap, from the inputs after the drive. False (nothing
// written) where some saturator's input lies beyond the polynomial's range: the caller then
// runs the lanes one by one. Both sides in one straight run, so that their chains overlap.
template <int slope, bool fedBack, int tap>
ZARVO_FORCE_INLINE bool runLaneCorePair (Quad xLeft, Quad xRight, const LaneCoreInputs& left, const LaneCoreInputs& right,
                                         LaneCores& stateLeft, LaneCores& stateRight, Quad& outLeft, Quad& outRight) noexcept
{
    if constexpr (slope == filterSlope24)
    {
        constexpr double bound = 4.0;
        if (! (left.gainWithinUnit && right.gainWithinUnit && allStatesBelow (stateLeft, bound) && allStatesBelow (stateRight, bound)))
            return false;
        const Quad feedbackLeft = tanhInRange (stateLeft.s3);
        const Quad feedbackRight = tanhInRange (stateRight.s3);
        const Quad inputLeft = fedBack ? sub (xLeft, mul (left.inputFeedback, feedbackLeft)) : xLeft;
        const Quad inputRight = fedBack ? sub (xRight, mul (right.inputFeedback, feedbackRight)) : xRight;
        if (! (tanhPolynomialCovers (inputLeft) && tanhPolynomialCovers (inputRight)))
            return false;
        outLeft = runLaneLadder<tap> (xLeft, tanhOfTanhInRange (inputLeft), feedbackLeft, left.gain, stateLeft);
        outRight = runLaneLadder<tap> (xRight, tanhOfTanhInRange (inputRight), feedbackRight, right.gain, stateRight);
        return true;
    }
    else
    {
        Quad inputLeft = xLeft, inputRight = xRight;
        if constexpr (fedBack)
        {
            if (! (tanhPolynomialCovers (stateLeft.s0) && tanhPolynomialCovers (stateRight.s0)))
                return false;
            inputLeft = sub (xLeft, mul (left.inputFeedback, tanhInRange (stateLeft.s0)));
            inputRight = sub (xRight, mul (right.inputFeedback, tanhInRange (stateRight.s0)));
        }
        if (! (tanhPolynomialCovers (inputLeft) && tanhPolynomialCovers (inputRight)))
            return false;
        outLeft = runLaneStateVariable<tap> (tanhInRange (inputLeft), left, stateLeft);
        outRight = runLaneStateVariable<tap> (tanhInRange (inputRight), right, stateRight);
        return true;
    }
}

// One side's sample lane by lane through the scalar core, for inputs beyond the polynomial.
ZARVO_NO_INLINE inline Quad runLaneCoresOneByOne (Quad in, Quad g, const VoiceLanePlan& plan, int mode, int slope,
                                                   LaneCores& state) noexcept
{
    alignas (64) double x[quadLanes], gs[quadLanes], s[4][quadLanes];
    lanesOf (in, x);
    lanesOf (g, gs);
    lanesOf (state.s0, s[0]);
    lanesOf (state.s1, s[1]);
    lanesOf (state.s2, s[2]);
    lanesOf (state.s3, s[3]);
    for (int l = 0; l < quadLanes; ++l)
    {
        FilterCoreState core { s[0][l], s[1][l], s[2][l], s[3][l] };
        x[l] = processFilterCore (x[l], gs[l], plan.resonance.lane[l], plan.drive.lane[l], mode, slope, core);
        s[0][l] = core.s0;
        s[1][l] = core.s1;
        s[2][l] = core.s2;
        s[3][l] = core.s3;
    }
    state = { loadQuad (s[0]), loadQuad (s[1]), loadQuad (s[2]), loadQuad (s[3]) };
    return loadQuad (x);
}

inline LaneCores loadLaneCores (SynthVoice* const* v, bool rightSide) noexcept
{
    const auto side = [rightSide] (DoublePair state) { return rightSide ? state.right() : state.left(); };
    return { gatherLanes (v, [&side] (const SynthVoice& s) { return side (s.filter.current.s0); }),
             gatherLanes (v, [&side] (const SynthVoice& s) { return side (s.filter.current.s1); }),
             gatherLanes (v, [&side] (const SynthVoice& s) { return side (s.filter.current.s2); }),
             gatherLanes (v, [&side] (const SynthVoice& s) { return side (s.filter.current.s3); }) };
}

template <int slope, bool driven, bool fedBack, int tap>
ZARVO_NO_INLINE void runLaneFilter (const LaneGroup& g, LaneSignal& x) noexcept
{
    const auto& plan = *g.plan;
    const int numSamples = g.numSamples;
    SynthVoice* const* v = g.voices;

    // The drive saturates each input before anything reads a state, so it runs over the
    // whole piece first; a sample whose drive leaves the polynomial's range runs its cores
    // lane by lane (which drive it themselves).
    bool oneByOne[maxLanePieceSamples] {};
    LaneSignal saturated;
    if constexpr (driven)
    {
        const Quad driveGain = rowQuad (plan.driveGain);
        const Quad driveNormaliser = rowQuad (plan.driveNormaliser);
        for (int j = 0; j < numSamples; ++j)
        {
            const Quad scaledLeft = mul (driveGain, rowQuad (x.left[j]));
            const Quad scaledRight = mul (driveGain, rowQuad (x.right[j]));
            if (! (tanhPolynomialCovers (scaledLeft) && tanhPolynomialCovers (scaledRight)))
            {
                oneByOne[j] = true;
                continue;
            }
            setRow (saturated.left[j], div (tanhInRange (scaledLeft), driveNormaliser));
            setRow (saturated.right[j], div (tanhInRange (scaledRight), driveNormaliser));
        }
    }
    const LaneSignal& in = driven ? saturated : x;

    LaneCores left = loadLaneCores (v, false);
    LaneCores right = loadLaneCores (v, true);
    LaneCoreInputs inputsLeft, inputsRight;
    for (auto* c : { &inputsLeft, &inputsRight })
    {
        c->damping = rowQuad (plan.damping);
        c->inputFeedback = rowQuad (plan.inputFeedback);
    }
    updateLaneCoreGain<slope> (inputsLeft, rowQuad (plan.filterLeft[0]));
    updateLaneCoreGain<slope> (inputsRight, rowQuad (plan.filterRight[0]));

    for (int j = 0; j < numSamples; ++j)
    {
        const Quad gLeft = rowQuad (plan.filterLeft[steadyRow (plan, j)]);
        const Quad gRight = rowQuad (plan.filterRight[steadyRow (plan, j)]);
        if (! plan.allRowsSteady)
        {
            if (! sameBits (gLeft, inputsLeft.g))
                updateLaneCoreGain<slope> (inputsLeft, gLeft);
            if (! sameBits (gRight, inputsRight.g))
                updateLaneCoreGain<slope> (inputsRight, gRight);
        }

        Quad outLeft, outRight;
        if (oneByOne[j]
            || ! runLaneCorePair<slope, fedBack, tap> (rowQuad (in.left[j]), rowQuad (in.right[j]), inputsLeft, inputsRight, left,
                                                       right, outLeft, outRight))
        {
            outLeft = runLaneCoresOneByOne (rowQuad (x.left[j]), gLeft, plan, tap, slope, left);
            outRight = runLaneCoresOneByOne (rowQuad (x.right[j]), gRight, plan, tap, slope, right);
        }
        setRow (x.left[j], outLeft);
        setRow (x.right[j], outRight);
    }

    alignas (64) double lanes[2][4][quadLanes];
    for (int side = 0; side < 2; ++side)
    {
        const auto& cores = side == 0 ? left : right;
        lanesOf (cores.s0, lanes[side][0]);
        lanesOf (cores.s1, lanes[side][1]);
        lanesOf (cores.s2, lanes[side][2]);
        lanesOf (cores.s3, lanes[side][3]);
    }
    for (int l = 0; l < g.lanes; ++l)
    {
        auto& filter = v[l]->filter;
        filter.current.s0 = DoublePair (lanes[0][0][l], lanes[1][0][l]);
        filter.current.s1 = DoublePair (lanes[0][1][l], lanes[1][1][l]);
        filter.current.s2 = DoublePair (lanes[0][2][l], lanes[1][2][l]);
        filter.current.s3 = DoublePair (lanes[0][3][l], lanes[1][3][l]);
        // The coefficients moved past what its own steady path holds for them.
        filter.leaveSteady();
    }
}

using LaneFilter = void (*) (const LaneGroup&, LaneSignal&) noexcept;

template <int... i>
constexpr std::array<LaneFilter, sizeof... (i)> laneFilterTable (std::integer_sequence<int, i...>) noexcept
{
    return { &runLaneFilter<(i >> 4) & 1, ((i >> 3) & 1) != 0, ((i >> 2) & 1) != 0, i & 3>... };
}

// Indexed by slope, drive, feedback and output tap, in that order of weight.
constexpr auto laneFilters = laneFilterTable (std::make_integer_sequence<int, 32> {});

// Gain in single precision, then the pan law, into each voice's samples: a block of as many
// samples as lanes turned round at a time, so that each voice's samples leave in a row.
ZARVO_NO_INLINE inline void finishLaneSamples (const LaneGroup& g, const LaneSignal& x) noexcept
{
    const auto& plan = *g.plan;
    int j = 0;
    for (; j + quadLanes <= g.numSamples; j += quadLanes)
    {
        Quad left[quadLanes], right[quadLanes];
        for (int i = 0; i < quadLanes; ++i)
        {
            const int k = steadyRow (plan, j + i);
            const Quad gain = rowQuad (plan.gain[k]);
            left[i] = mul (roundedToFloat (mul (rowQuad (x.left[j + i]), gain)), rowQuad (plan.panLeft[k]));
            right[i] = mul (roundedToFloat (mul (rowQuad (x.right[j + i]), gain)), rowQuad (plan.panRight[k]));
        }
        transposeLanes (left);
        transposeLanes (right);
        for (int l = 0; l < g.lanes; ++l)
            storeInterleaved (left[l], right[l], &g.outs[l][j].left);
    }
    for (; j < g.numSamples; ++j)
    {
        const int k = steadyRow (plan, j);
        const Quad gain = rowQuad (plan.gain[k]);
        const Quad left = mul (roundedToFloat (mul (rowQuad (x.left[j]), gain)), rowQuad (plan.panLeft[k]));
        const Quad right = mul (roundedToFloat (mul (rowQuad (x.right[j]), gain)), rowQuad (plan.panRight[k]));
        // A spare lane's pair goes to a scratch pair.
        alignas (16) double scratch[2];
        double* samples[quadLanes];
        for (int l = 0; l < quadLanes; ++l)
            samples[l] = l < g.lanes ? &g.outs[l][j].left : scratch;
        storePairs (left, right, samples);
    }
}

//==============================================================================
// The decimator's history in and out of the lanes.

// The 128 entries before the piece, oldest first, of each lane's side: runs of four, which
// never wrap round the history's end (the write index moves four at a time).
ZARVO_NO_INLINE inline void loadLaneHistory (Row* history, SynthVoice* const* voices, bool rightSide) noexcept
{
    const double* sides[quadLanes];
    int starts[quadLanes];
    for (int l = 0; l < quadLanes; ++l)
    {
        const auto& decimator = voices[l]->decimator;
        sides[l] = (rightSide ? decimator.right : decimator.left).data();
        starts[l] = decimator.writeIndex;
    }
    for (int b = 0; b < decimatorHistorySize; b += oversamplingFactor)
    {
        const double* runs[quadLanes];
        for (int l = 0; l < quadLanes; ++l)
            runs[l] = sides[l] + ((starts[l] + b) & decimatorHistoryMask);
        Quad rows[oversamplingFactor];
        rowsFromRuns (runs, rows);
        for (int i = 0; i < oversamplingFactor; ++i)
            setRow (history[b + i], rows[i]);
    }
}

// The piece's entries back into each voice's history (the right side the left's before the
// sides part), and the run of entries whose sides hold the same bits.
ZARVO_NO_INLINE inline void storeLaneHistory (const LaneGroup& g, const LaneHistory& h, int partAt) noexcept
{
    const int entries = oversamplingFactor * g.numSamples;
    const int together = oversamplingFactor * partAt;
    // A spare lane's runs go to a scratch run.
    alignas (32) double scratch[oversamplingFactor];
    double* lefts[quadLanes];
    double* rights[quadLanes];
    int starts[quadLanes];
    for (int l = 0; l < quadLanes; ++l)
    {
        auto& decimator = g.voices[l]->decimator;
        lefts[l] = decimator.left.data();
        rights[l] = decimator.right.data();
        starts[l] = decimator.writeIndex;
    }
    for (int b = 0; b < entries; b += oversamplingFactor)
    {
        double* leftRuns[quadLanes];
        double* rightRuns[quadLanes];
        for (int l = 0; l < quadLanes; ++l)
        {
            const int at = (starts[l] + b) & decimatorHistoryMask;
            leftRuns[l] = l < g.lanes ? lefts[l] + at : scratch;
            rightRuns[l] = l < g.lanes ? rights[l] + at : scratch;
        }
        Quad rows[oversamplingFactor];
        for (int i = 0; i < oversamplingFactor; ++i)
            rows[i] = rowQuad (h.left[laneHistoryPast + b + i]);
        if (b < together)
        {
            runsFromRows (rows, leftRuns, rightRuns);
            continue;
        }
        runsFromRows (rows, leftRuns);
        for (int i = 0; i < oversamplingFactor; ++i)
            rows[i] = rowQuad (h.right[laneHistoryPast + b + i]);
        runsFromRows (rows, rightRuns);
    }

    for (int l = 0; l < g.lanes; ++l)
    {
        auto& decimator = g.voices[l]->decimator;
        decimator.writeIndex = (decimator.writeIndex + entries) & decimatorHistoryMask;
        if (partAt >= g.numSamples)
        {
            decimator.countSameSides (true, entries);
        }
        else
        {
            int run = 0;
            for (int i = laneHistoryPast + entries - 1; i >= entries && run < decimatorHistorySize; --i, ++run)
                if (! DecimatorState::sameBits (h.left[i].lane[l], h.right[i].lane[l]))
                    break;
            decimator.sameSidesRun = run;
        }
        // Only the plain histories are current: the copies a voice's own decimation reads
        // are rebuilt from them when it next runs on its own.
        decimator.pairsCurrent = false;
        decimator.leftCopiesCurrent = false;
    }
}

//==============================================================================

// The piece of a group whose voices' control has filled the plan.
inline void renderLaneGroup (LaneGroup& g) noexcept
{
    const auto& shape = g.shape;
    const int unisonVoices = shape.unisonVoices();

    colourLaneNoise (g);

    LaneOscillators oscillators;
    loadLaneOscillators (oscillators, g.voices, unisonVoices);

    // The sides run as one while they hold the same bits over the decimation's window in
    // every lane and keep doing so.
    bool together = true;
    for (int l = 0; l < quadLanes; ++l)
        together = together && g.voices[l]->decimator.sidesMatchOverWindow();

    LaneHistory history;
    loadLaneHistory (history.left, g.voices, false);
    if (! together)
        loadLaneHistory (history.right, g.voices, true);

    const int partAt = laneSourceRenderers[static_cast<std::size_t> (shape.osc1Wave())][static_cast<std::size_t> (shape.osc2Wave())] (
        g, oscillators, history, together);
    storeLaneOscillators (oscillators, g, unisonVoices);

    LaneSignal signal;
    decimateLaneHistory (g, history, partAt, signal);
    storeLaneHistory (g, history, partAt);

    runLaneHighPass (g, signal);
    if (shape.filter())
        laneFilters[static_cast<std::size_t> ((shape.filterSlope() << 4) | (shape.driven() ? 8 : 0) | (shape.fedBack() ? 4 : 0)
                                              | shape.filterTap())](g, signal);
    finishLaneSamples (g, signal);
}
