// The oscillator block of one output sample with its four sub-samples side by side in a
// Quad. Oscillators.cpp includes this file once per register width, each time inside a
// namespace that first brings in one width of Quad and its operations (dsp/QuadLanes.h) and
// defines the decimator's (quadPath, writeLeftCopies, decimateLeftSide, writePairCopies,
// decimateBothSides), hence no include guard. Every lane runs exactly the arithmetic of the
// one-sub-sample-at-a-time code in Oscillators.cpp, so every sample is the same to the bit.

// DecimatorState::write of the four sub-samples and the decimated sample. Where the four
// entries lie in a row (always, from a reset on), the plain histories take them in place
// and the copies the decimation reads take them as pairs or as the left side alone.
ZARVO_FORCE_INLINE StereoSample writeAndDecimate (DecimatorState& decimator, Quad left, Quad right) noexcept
{
    const auto i = static_cast<std::size_t> (decimator.writeIndex);
    if ((i & 3) != 0)
    {
        // Lane by lane as values: a local whose address were taken would keep every call
        // here from being a tail call, and the caller would set up a stack frame.
        return writeOneByOneAndDecimate (decimator, laneOf (left, 0), laneOf (left, 1), laneOf (left, 2), laneOf (left, 3),
                                         laneOf (right, 0), laneOf (right, 1), laneOf (right, 2), laneOf (right, 3),
                                         quadPath);
    }

    lanesOf (left, decimator.left.data() + i);
    lanesOf (right, decimator.right.data() + i);
    decimator.countSameSides (sameBits (left, right), oversamplingFactor);
    decimator.writeIndex = static_cast<int> ((i + oversamplingFactor) & decimatorHistoryMask);
    const int newest = static_cast<int> (i) + oversamplingFactor - 1;

    if (decimator.sidesMatchOverWindow())
    {
        if (! decimator.leftCopiesCurrent)
            return rebuildCopiesAndDecimate (decimator, quadPath);
        writeLeftCopies (decimator, i, left);
        decimator.pairsCurrent = false;
        return decimateLeftSide (decimator, newest);
    }

    if (! decimator.pairsCurrent)
        return rebuildCopiesAndDecimate (decimator, quadPath);
    writePairCopies (decimator, i, left, right);
    decimator.leftCopiesCurrent = false;
    return decimateBothSides (decimator, newest);
}

#include "processor/voice/QuadWaves.h"

// One unison voice's four sub-samples added to the sums, from its phases at the four.
template <int Wave1, int Wave2>
ZARVO_FORCE_INLINE void addUnisonWaves (Quad phase1, Quad phase2, Quad synced, double dt1, double dt2, double leftGain, double rightGain,
                                             const SubSampleContext& c, Quad& left, Quad& right, int mayNeedBlep = blepAny) noexcept
{
    Quad leftPart, rightPart;
    unisonParts<Wave1, Wave2> (phase1, phase2, synced, dt1, dt2, leftGain, rightGain, c, leftPart, rightPart, mayNeedBlep);
    left = add (left, leftPart);
    right = add (right, rightPart);
}

// A lone voice: its phases run one sub-sample after the other, as they must to round the
// same; the waves then take all four at once.
template <int Wave1, int Wave2>
inline void addUnisonVoice (OscillatorState& state, std::size_t v, const SubSampleContext& c, Quad& left, Quad& right) noexcept
{
    const double ratio = state.unisonRatio[v];
    const double dt1 = zarvo::clampIncrement (c.perSubSample * ratio);
    const double dt2 = zarvo::clampIncrement (c.perSubSample * ratio * c.osc2Ratio);
    double phase1 = state.osc1Phase[v];
    double phase2 = state.osc2Phase[v];
    double synced = state.syncedOsc2Phase[v];

    double p1[oversamplingFactor], p2[oversamplingFactor], ps[oversamplingFactor];
    for (int sub = 0; sub < oversamplingFactor; ++sub)
    {
        const double advanced1 = phase1 + dt1;
        phase1 = zarvo::wrapAdvanced (advanced1);
        phase2 = zarvo::wrapAdvanced (phase2 + dt2);
        synced = zarvo::wrapAdvanced (synced + dt2);
        if (advanced1 >= 1.0)
            synced = dt1 > 0.0 ? std::fmod (phase1 / dt1 * dt2, 1.0) : 0.0;
        p1[sub] = phase1;
        p2[sub] = phase2;
        ps[sub] = synced;
    }
    state.osc1Phase[v] = phase1;
    state.osc2Phase[v] = phase2;
    state.syncedOsc2Phase[v] = synced;

    addUnisonWaves<Wave1, Wave2> (quadOf (p1[0], p1[1], p1[2], p1[3]), quadOf (p2[0], p2[1], p2[2], p2[3]),
                                  quadOf (ps[0], ps[1], ps[2], ps[3]), dt1, dt2, state.unisonLeftGain[v],
                                  state.unisonRightGain[v], c, left, right);
}

// Whether the sub phase may step beside a lone voice's phases: from a phase within the
// turn, an increment below half a turn never leaves 0 to 2, where wrapping it is what
// wrapping an oscillator phase is. Only frequencies far past any note fail.
inline bool subStepsBeside (double subPhase, double subIncrement) noexcept
{
    return subPhase >= 0.0 && subPhase <= 1.0 && subIncrement >= 0.0 && subIncrement <= 0.5;
}

// The four sub-steps of a lone voice where some phase wraps: one step at a time, each lane
// wrapping on its own, and the synced phase restarting where oscillator 1 wrapped.
ZARVO_NO_INLINE inline void stepWrappingPhases (Quad phases, Quad steps, double dt1, double dt2, Quad* out) noexcept
{
    for (int step = 0; step < oversamplingFactor; ++step)
    {
        const Quad advanced = add (phases, steps);
        const Quad wrapped = cmpge (advanced, all (1.0));
        phases = select (wrapped, sub (advanced, all (1.0)), advanced);
        if ((maskBits (wrapped) & 1) != 0)
        {
            alignas (32) double p[4];
            lanesOf (phases, p);
            p[2] = dt1 > 0.0 ? std::fmod (p[0] / dt1 * dt2, 1.0) : 0.0;
            phases = loadQuad (p);
        }
        out[step] = phases;
    }
}

// A lone voice with the sub: oscillator 1, oscillator 2, the synced oscillator 2 and the
// sub phase step side by side in the four lanes, each lane one sub-sample after the other
// as it must to round the same. Mostly nothing wraps within the four, and a phase that
// only grows is below 1 at every step when it is at the last; then the steps are plain
// additions. The steps' values are members rather than arrays, so that the compiler keeps
// them all in registers.
struct LoneVoiceSteps
{
    double dt1, dt2;
    Quad steps;
    Quad p0, p1, p2, p3;  // sub-samples 0 to 3; lanes: oscillator 1, oscillator 2, synced, sub
};

ZARVO_FORCE_INLINE LoneVoiceSteps stepLoneVoice (const OscillatorState& state, double subIncrement, const SubSampleContext& c) noexcept
{
    LoneVoiceSteps s;
    const double ratio = state.unisonRatio[0];
    s.dt1 = zarvo::clampIncrement (c.perSubSample * ratio);
    s.dt2 = zarvo::clampIncrement (c.perSubSample * ratio * c.osc2Ratio);
    s.steps = quadOf (s.dt1, s.dt2, s.dt2, subIncrement);
    const Quad start = quadOf (state.osc1Phase[0], state.osc2Phase[0], state.syncedOsc2Phase[0], state.subPhase);
    s.p0 = add (start, s.steps);
    s.p1 = add (s.p0, s.steps);
    s.p2 = add (s.p1, s.steps);
    s.p3 = add (s.p2, s.steps);
    return s;
}

ZARVO_FORCE_INLINE bool anyWraps (const LoneVoiceSteps& s) noexcept
{
    return anyOf (cmpge (s.p3, all (1.0)));
}

// The last sub-sample's phases back into the state; turned round, the lanes then give
// each phase's four sub-samples for the waves, and the lone voice's waves go to the sums.
// Returns the sub phases.
template <int Wave1, int Wave2>
ZARVO_FORCE_INLINE Quad addLoneVoiceWaves (OscillatorState& state, LoneVoiceSteps& s, const SubSampleContext& c, Quad& left,
                                           Quad& right, int mayNeedBlep = blepAny) noexcept
{
    storeLanes (s.p3, state.osc1Phase[0], state.osc2Phase[0], state.syncedOsc2Phase[0], state.subPhase);

    transpose (s.p0, s.p1, s.p2, s.p3);
    addUnisonWaves<Wave1, Wave2> (s.p0, s.p1, s.p2, s.dt1, s.dt2, state.unisonLeftGain[0], state.unisonRightGain[0], c, left, right,
                                  mayNeedBlep);
    return s.p3;
}

// The lone voice and the sub whether or not a phase wraps within the four. Returns the sub
// phases.
template <int Wave1, int Wave2>
inline Quad addLoneVoiceAndSub (OscillatorState& state, double subIncrement, const SubSampleContext& c, Quad& left,
                                Quad& right) noexcept
{
    LoneVoiceSteps s = stepLoneVoice (state, subIncrement, c);
    if (anyWraps (s))
    {
        Quad p[oversamplingFactor];
        stepWrappingPhases (quadOf (state.osc1Phase[0], state.osc2Phase[0], state.syncedOsc2Phase[0], state.subPhase), s.steps, s.dt1,
                            s.dt2, p);
        s.p0 = p[0];
        s.p1 = p[1];
        s.p2 = p[2];
        s.p3 = p[3];
    }
    return addLoneVoiceWaves<Wave1, Wave2> (state, s, c, left, right);
}

// Up to four unison voices from `first` on, side by side: their phases step one sub-sample
// after the other. Four voices then work out each sub-sample's waves at once and turn
// their parts round, so that they add to the sums voice after voice, as one voice at a
// time adds them. Voices past `count` keep their phases and add nothing.
template <int Wave1, int Wave2>
ZARVO_FORCE_INLINE void addUnisonGroup (OscillatorState& state, std::size_t first, int count, const SubSampleContext& c, Quad& left,
                                             Quad& right) noexcept
{
    const Quad active = cmplt (quadOf (0.0, 1.0, 2.0, 3.0), all (static_cast<double> (count)));
    const Quad ratio = loadQuad (&state.unisonRatio[first]);
    Quad dt1 = clampIncrement (mul (all (c.perSubSample), ratio));
    Quad dt2 = clampIncrement (mul (mul (all (c.perSubSample), ratio), all (c.osc2Ratio)));
    const Quad start1 = loadQuad (&state.osc1Phase[first]);
    const Quad start2 = loadQuad (&state.osc2Phase[first]);
    const Quad startSynced = loadQuad (&state.syncedOsc2Phase[first]);
    Quad phase1 = start1;
    Quad phase2 = start2;
    Quad synced = startSynced;
    if (count < 4)
    {
        // Voices past the count stand still a quarter into their cycle, where they neither
        // wrap nor take a step correction; what they would play is never added.
        dt1 = select (active, dt1, all (0.0));
        dt2 = select (active, dt2, all (0.0));
        phase1 = select (active, phase1, all (0.25));
        phase2 = select (active, phase2, all (0.25));
        synced = select (active, synced, all (0.25));
    }

    // As with a lone voice: a phase that only grows is below 1 at every step when it is at
    // the last, and then the steps are plain additions.
    Quad p1[oversamplingFactor], p2[oversamplingFactor], ps[oversamplingFactor];
    p1[0] = add (phase1, dt1);
    p2[0] = add (phase2, dt2);
    ps[0] = add (synced, dt2);
    for (int sub = 1; sub < oversamplingFactor; ++sub)
    {
        p1[sub] = add (p1[sub - 1], dt1);
        p2[sub] = add (p2[sub - 1], dt2);
        ps[sub] = add (ps[sub - 1], dt2);
    }
    constexpr int last = oversamplingFactor - 1;
    if (anyOf (orMask (orMask (cmpge (p1[last], all (1.0)), cmpge (p2[last], all (1.0))), cmpge (ps[last], all (1.0)))))
    {
        for (int sub = 0; sub < oversamplingFactor; ++sub)
        {
            const Quad advanced1 = add (phase1, dt1);
            phase1 = wrapAdvanced (advanced1);
            phase2 = wrapAdvanced (add (phase2, dt2));
            synced = wrapAdvanced (add (synced, dt2));
            if (const int wrapped = maskBits (cmpge (advanced1, all (1.0))); wrapped != 0)
                synced = resync (wrapped, phase1, dt1, dt2, synced);
            p1[sub] = phase1;
            p2[sub] = phase2;
            ps[sub] = synced;
        }
    }

    storeQuad (&state.osc1Phase[first], select (active, p1[last], start1));
    storeQuad (&state.osc2Phase[first], select (active, p2[last], start2));
    storeQuad (&state.syncedOsc2Phase[first], select (active, ps[last], startSynced));

    if (count < 4)
    {
        // Fewer voices than lanes: side by side the waves would be worked out for all four
        // lanes, so each voice takes its four sub-samples at once instead.
        alignas (32) double increments[2][4];
        lanesOf (dt1, increments[0]);
        lanesOf (dt2, increments[1]);
        transpose (p1[0], p1[1], p1[2], p1[3]);
        transpose (p2[0], p2[1], p2[2], p2[3]);
        transpose (ps[0], ps[1], ps[2], ps[3]);
        for (std::size_t voice = 0; voice < static_cast<std::size_t> (count); ++voice)
            addUnisonWaves<Wave1, Wave2> (p1[voice], p2[voice], ps[voice], increments[0][voice], increments[1][voice],
                                          state.unisonLeftGain[first + voice], state.unisonRightGain[first + voice], c, left, right);
        return;
    }

    const Quad leftGain = loadQuad (&state.unisonLeftGain[first]);
    const Quad rightGain = loadQuad (&state.unisonRightGain[first]);
    // Written out, so that the four sub-samples' chains of dependent steps interleave.
    Quad leftParts[oversamplingFactor], rightParts[oversamplingFactor];
    unisonParts<Wave1, Wave2> (p1[0], p2[0], ps[0], dt1, dt2, leftGain, rightGain, c, leftParts[0], rightParts[0]);
    unisonParts<Wave1, Wave2> (p1[1], p2[1], ps[1], dt1, dt2, leftGain, rightGain, c, leftParts[1], rightParts[1]);
    unisonParts<Wave1, Wave2> (p1[2], p2[2], ps[2], dt1, dt2, leftGain, rightGain, c, leftParts[2], rightParts[2]);
    unisonParts<Wave1, Wave2> (p1[3], p2[3], ps[3], dt1, dt2, leftGain, rightGain, c, leftParts[3], rightParts[3]);

    transpose (leftParts[0], leftParts[1], leftParts[2], leftParts[3]);
    transpose (rightParts[0], rightParts[1], rightParts[2], rightParts[3]);
    for (std::size_t voice = 0; voice < 4; ++voice)
    {
        left = add (left, leftParts[voice]);
        right = add (right, rightParts[voice]);
    }
}

// Every other case: the unison voices group by group (a lone voice alone when the sub
// cannot step beside it), then the sub phases one after the other. Out of line, so that
// the lone voice's path keeps its values in registers. Returns the sub phases.
template <int Wave1, int Wave2>
ZARVO_NO_INLINE Quad addUnisonVoicesAndSub (OscillatorState& state, int voices, double subIncrement,
                                                      const SubSampleContext& c, Quad& left, Quad& right) noexcept
{
    // The sums in locals: through the references every store to a phase could be a store
    // to them, and they would go to memory and back for every voice.
    Quad leftSum = left;
    Quad rightSum = right;
    if (voices == 1)
        addUnisonVoice<Wave1, Wave2> (state, 0, c, leftSum, rightSum);
    else
        for (int first = 0; first < voices; first += 4)
            addUnisonGroup<Wave1, Wave2> (state, static_cast<std::size_t> (first), std::min (voices - first, 4), c, leftSum, rightSum);
    left = leftSum;
    right = rightSum;

    double subPhases[oversamplingFactor];
    double subPhase = state.subPhase;
    for (auto& phase : subPhases)
        phase = subPhase = zarvo::wrapPhaseIntoTurn (subPhase + subIncrement);
    state.subPhase = subPhase;
    return quadOf (subPhases[0], subPhases[1], subPhases[2], subPhases[3]);
}

// The sub, the noise and the edge added to the voices' sums, into the decimator, and the
// decimated sample.
ZARVO_FORCE_INLINE StereoSample finishSubSamples (DecimatorState& decimator, const OscillatorSettings& settings, Quad subSamples,
                                                  Quad left, Quad right) noexcept
{
    left = add (add (subSamples, left), all (settings.noise));
    right = add (add (subSamples, right), all (settings.noise));
    if (settings.edge > 0.0)
    {
        left = applyEdge (left, settings.edge);
        right = applyEdge (right, settings.edge);
    }
    return writeAndDecimate (decimator, left, right);
}

inline double subIncrementOf (const OscillatorSettings& settings, const SubSampleContext& context) noexcept
{
    return context.perSubSample * (settings.subOctave == 0 ? 0.5 : 0.25);
}

// The unison voices, the sub, the noise and the edge of one output sample into the
// decimator, and the decimated sample: every case.
template <int Wave1, int Wave2>
ZARVO_NO_INLINE StereoSample renderAnySubSamples (OscillatorState& state, DecimatorState& decimator, const OscillatorSettings& settings,
                                                  const SubSampleContext& context, int voices) noexcept
{
    // Sums taken voice by voice, each sub-sample in its own lane.
    Quad left = all (0.0);
    Quad right = all (0.0);
    const double subIncrement = subIncrementOf (settings, context);
    const Quad phases = voices == 1 && subStepsBeside (state.subPhase, subIncrement)
                            ? addLoneVoiceAndSub<Wave1, Wave2> (state, subIncrement, context, left, right)
                            : addUnisonVoicesAndSub<Wave1, Wave2> (state, voices, subIncrement, context, left, right);

    Quad subSamples = all (0.0);
    if (settings.subLevel != 0.0)
    {
        subSamples = settings.subWave == subWaveSine ? sinTurns (phases) : waveAt<waveSquare> (phases, subIncrement, 0.5);
        subSamples = mul (subSamples, all (settings.subLevel));
    }
    return finishSubSamples (decimator, settings, subSamples, left, right);
}

// The same, with the most common case first: a lone voice without cross-modulation whose
// phases neither wrap within the four sub-samples nor come within an increment of a wrap
// where a saw reads them. Its phases then rise from one sub-sample to the next, so the
// first and the last tell where they lie, and the sub's lie within the turn. This path
// calls nothing for a saw (a call would make every vector value live across it go to
// memory and back); everything else goes to the renderer of every case.
template <int Wave1, int Wave2>
StereoSample renderSubSamples (OscillatorState& state, DecimatorState& decimator, const OscillatorSettings& settings,
                               const SubSampleContext& sharedContext, int voices) noexcept
{
    // Copies, so that the stores to the phases cannot be stores to them: what was tested
    // stays known.
    const SubSampleContext context = sharedContext;
    const double subLevel = settings.subLevel;
    const double subIncrement = subIncrementOf (settings, context);
    if (voices == 1 && context.crossMod == 0.0 && (subLevel == 0.0 || settings.subWave == subWaveSine)
        && subStepsBeside (state.subPhase, subIncrement))
    {
        LoneVoiceSteps s = stepLoneVoice (state, subIncrement, context);
        // polyBlep's tests on the first and the last sub-sample, all four phases at once.
        const Quad nearLow = cmplt (s.p0, s.steps);
        const Quad nearHigh = cmpgt (s.p3, sub (all (1.0), s.steps));
        const int nearWrap = maskBits (andMask (cmpgt (s.steps, all (0.0)), orMask (nearLow, nearHigh)));
        const int sawPhases = (Wave1 == waveSaw ? blepOsc1 : 0) | (Wave2 == waveSaw ? blepOsc2 : 0)
                              | (Wave2 == waveSaw && context.sync != 0.0 ? blepSynced : 0);
        if (! anyWraps (s) && (nearWrap & sawPhases) == 0)
        {
            Quad left = all (0.0);
            Quad right = all (0.0);
            const Quad phases = addLoneVoiceWaves<Wave1, Wave2> (state, s, context, left, right, 0);
            const Quad subSamples = subLevel != 0.0 ? mul (sinTurnsWithinTurn (phases), all (subLevel)) : all (0.0);
            return finishSubSamples (decimator, settings, subSamples, left, right);
        }
    }
    return renderAnySubSamples<Wave1, Wave2> (state, decimator, settings, sharedContext, voices);
}

using SubSampleRenderer = StereoSample (*) (OscillatorState&, DecimatorState&, const OscillatorSettings&,
                                            const SubSampleContext&, int) noexcept;

template <int Wave1, int... Waves2>
constexpr std::array<SubSampleRenderer, sizeof... (Waves2)> subSampleRenderersFor (std::integer_sequence<int, Waves2...>) noexcept
{
    return { &renderSubSamples<Wave1, Waves2>... };
}

template <int... Waves1>
constexpr auto subSampleRendererTable (std::integer_sequence<int, Waves1...> waves) noexcept
{
    return std::array<std::array<SubSampleRenderer, sizeof... (Waves1)>, sizeof... (Waves1)> { subSampleRenderersFor<Waves1> (waves)... };
}

// Indexed by oscillator 1's wave, then oscillator 2's.
constexpr auto subSampleRenderers = subSampleRendererTable (std::make_integer_sequence<int, wavePulse + 1> {});
