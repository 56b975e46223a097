// The oscillator block of one output sample with its four sub-samples side by side in a
// Quad. Oscillators.cpp includes this file once per register width, each time inside a
// namespace that first defines Quad and its operations (all, add, sub, mul, div, negate,
// select, the comparisons, anyOf, allOf, maskBits, minOf, maxOf, quadOf, loadQuad,
// storeQuad, lanesOf, laneOf, storeLanes, transpose) and the decimator's (quadPath,
// sameSides, writeLeftCopies, decimateLeftSide, writePairCopies, decimateBothSides), hence
// no include guard. Every lane runs exactly the arithmetic of the one-sub-sample-at-a-time
// code in Oscillators.cpp, so every sample is the same to the bit.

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
    decimator.countSameSides (sameSides (left, right), oversamplingFactor);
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

inline Quad wrapAdvanced (Quad phase) noexcept
{
    return select (cmpge (phase, all (1.0)), sub (phase, all (1.0)), phase);
}

// The rare lanes outside the fast ranges, one at a time; kept out of line so that the
// fast paths inline.
ZARVO_NO_INLINE inline Quad wrapPhaseByLane (Quad phase) noexcept
{
    alignas (32) double p[4];
    lanesOf (phase, p);
    return quadOf (zarvo::wrapPhase (p[0]), zarvo::wrapPhase (p[1]), zarvo::wrapPhase (p[2]), zarvo::wrapPhase (p[3]));
}

ZARVO_NO_INLINE inline Quad sinTurnsByLane (Quad t) noexcept
{
    alignas (32) double p[4];
    lanesOf (t, p);
    return quadOf (zarvo::sinTurns (p[0]), zarvo::sinTurns (p[1]), zarvo::sinTurns (p[2]), zarvo::sinTurns (p[3]));
}

// wrapPhase: from -1 to 2, subtracting the floor is adding or taking 1; any lane outside
// takes the one-lane path.
ZARVO_FORCE_INLINE Quad wrapPhase (Quad phase) noexcept
{
    if (! allOf (andMask (cmpge (phase, all (-1.0)), cmplt (phase, all (2.0)))))
        return wrapPhaseByLane (phase);
    const Quad below = cmplt (phase, all (0.0));
    const Quad above = cmpge (phase, all (1.0));
    return select (below, add (phase, all (1.0)), select (above, sub (phase, all (1.0)), phase));
}

ZARVO_NO_INLINE inline Quad polyBlepNearWrap (Quad t, double dt, Quad low, Quad high) noexcept
{
    const Quad x1 = sub (all (1.0), div (t, all (dt)));
    const Quad x2 = add (div (sub (t, all (1.0)), all (dt)), all (1.0));
    return select (low, negate (mul (x1, x1)), select (high, mul (x2, x2), all (0.0)));
}

// polyBlep with one increment for all four sub-samples; the divisions only run when a
// sub-sample lies next to a wrap, a few times a cycle.
ZARVO_FORCE_INLINE Quad polyBlep (Quad t, double dt) noexcept
{
    if (dt <= 0.0)
        return all (0.0);
    const Quad low = cmplt (t, all (dt));
    const Quad high = cmpgt (t, all (1.0 - dt));
    if (! anyOf (orMask (low, high)))
        return all (0.0);
    return polyBlepNearWrap (t, dt, low, high);
}

ZARVO_NO_INLINE inline Quad polyBlepNearWrap (Quad t, Quad dt, Quad low, Quad high) noexcept
{
    const Quad x1 = sub (all (1.0), div (t, dt));
    const Quad x2 = add (div (sub (t, all (1.0)), dt), all (1.0));
    const Quad moving = cmpgt (dt, all (0.0));
    return select (andMask (moving, low), negate (mul (x1, x1)), select (andMask (moving, high), mul (x2, x2), all (0.0)));
}

// polyBlep with each lane's own increment (lanes being unison voices): the same per lane
// as the one-increment form, a lane that does not move included.
ZARVO_FORCE_INLINE Quad polyBlep (Quad t, Quad dt) noexcept
{
    const Quad low = cmplt (t, dt);
    const Quad high = cmpgt (t, sub (all (1.0), dt));
    if (! anyOf (orMask (low, high)))
        return all (0.0);
    return polyBlepNearWrap (t, dt, low, high);
}

// Coefficient i of the sine series in every lane.
ZARVO_FORCE_INLINE Quad sineCoefficient (int i) noexcept
{
    return loadQuad (vectorConstants::sineSeries[i].lanes);
}

// sinTurns of phases known to lie within the turn, 0 included, 1 not.
ZARVO_FORCE_INLINE Quad sinTurnsWithinTurn (Quad t) noexcept
{
    Quad u = select (cmpge (t, all (0.5)), sub (t, all (1.0)), t);
    u = select (cmpgt (u, all (0.25)), sub (all (0.5), u), select (cmplt (u, all (-0.25)), sub (all (-0.5), u), u));

    const Quad u2 = mul (u, u);
    const Quad u4 = mul (u2, u2);
    const Quad u8 = mul (u4, u4);
    const Quad u16 = mul (u8, u8);
    const Quad c0 = add (add (sineCoefficient (0), mul (sineCoefficient (1), u2)),
                         mul (add (sineCoefficient (2), mul (sineCoefficient (3), u2)), u4));
    const Quad c1 = add (add (sineCoefficient (4), mul (sineCoefficient (5), u2)),
                         mul (add (sineCoefficient (6), mul (sineCoefficient (7), u2)), u4));
    const Quad c2 = add (add (sineCoefficient (8), mul (sineCoefficient (9), u2)), mul (sineCoefficient (10), u4));
    return mul (add (add (c0, mul (c1, u8)), mul (c2, u16)), u);
}

ZARVO_FORCE_INLINE Quad sinTurns (Quad t) noexcept
{
    if (! allOf (andMask (cmpge (t, all (0.0)), cmplt (t, all (1.0)))))
        return sinTurnsByLane (t);
    return sinTurnsWithinTurn (t);
}

inline Quad squareOf (Quad t, double q) noexcept
{
    return select (cmplt (t, all (q)), all (1.0), all (-1.0));
}

// `mayNeedBlep` false promises that no lane of t lies within an increment of a wrap (the
// lanes rise from one sub-sample to the next and the first and last are clear of it), so
// the saw's correction is 0 without looking; the other waves look anyway.
template <int Wave, typename Increment>
ZARVO_FORCE_INLINE Quad waveAt (Quad t, Increment dt, double pulseWidth, bool mayNeedBlep = true) noexcept
{
    if constexpr (Wave == waveSine)
    {
        return sinTurns (t);
    }
    else if constexpr (Wave == waveTriangle)
    {
        const Quad rising = sub (mul (all (4.0), t), all (1.0));
        const Quad falling = sub (all (3.0), mul (all (4.0), t));
        return select (cmplt (t, all (0.5)), rising, falling);
    }
    else if constexpr (Wave == waveSaw)
    {
        const Quad naive = sub (mul (all (2.0), t), all (1.0));
        // Taking 0 away leaves every value as it is, -0 included.
        return mayNeedBlep ? sub (naive, polyBlep (t, dt)) : naive;
    }
    else if constexpr (Wave == waveSquare)
    {
        return sub (add (squareOf (t, 0.5), polyBlep (t, dt)), polyBlep (wrapAdvanced (add (t, all (0.5))), dt));
    }
    else
    {
        const double q = std::clamp (pulseWidth, 0.05, 0.95);
        return sub (add (squareOf (t, q), polyBlep (t, dt)), polyBlep (wrapAdvanced (add (sub (t, all (q)), all (1.0))), dt));
    }
}

inline Quad asQuad (Quad x) noexcept
{
    return x;
}

inline Quad asQuad (double x) noexcept
{
    return all (x);
}

// What unison voices add to the two sides, from their phases: either one voice's four
// sub-samples (one increment and gain each) or one sub-sample of four voices (the
// increments and gains lane by lane).
// Which phases may lie next to a wrap (see waveAt): bits for oscillator 1, oscillator 2
// and the synced oscillator 2.
constexpr int blepOsc1 = 1, blepOsc2 = 2, blepSynced = 4, blepAny = 7;

template <int Wave1, int Wave2, typename Value>
ZARVO_FORCE_INLINE void unisonParts (Quad phase1, Quad phase2, Quad synced, Value dt1, Value dt2, Value leftGain, Value rightGain,
                                          const SubSampleContext& c, Quad& leftPart, Quad& rightPart, int mayNeedBlep = blepAny) noexcept
{
    Quad osc2 = waveAt<Wave2> (phase2, dt2, c.pulseWidth, (mayNeedBlep & blepOsc2) != 0);
    // At sync 0 the blend is exactly the free oscillator; skip the second wave.
    if (c.sync != 0.0)
        osc2 = add (osc2, mul (sub (waveAt<Wave2> (synced, dt2, c.pulseWidth, (mayNeedBlep & blepSynced) != 0), osc2), all (c.sync)));

    // Cross-modulation bends only the phase read, so oscillator 1 keeps its pitch.
    Quad osc1;
    if (c.crossMod != 0.0)
        osc1 = waveAt<Wave1> (wrapPhase (add (phase1, mul (all (c.crossMod), osc2))), dt1, c.pulseWidth);
    else
        osc1 = waveAt<Wave1> (phase1, dt1, c.pulseWidth, (mayNeedBlep & blepOsc1) != 0);

    const Quad a = mul (osc1, all (1.0 - c.mix));
    const Quad b = mul (osc2, all (c.mix));
    if (c.width == 0.0)
    {
        // Both sides take 1 x a + 1 x b, and multiplying by 1 changes no value.
        const Quad both = add (a, b);
        leftPart = mul (both, asQuad (leftGain));
        rightPart = mul (both, asQuad (rightGain));
        return;
    }
    const Quad widePlus = all (1.0 + c.width);
    const Quad wideMinus = all (1.0 - c.width);
    leftPart = mul (add (mul (widePlus, a), mul (wideMinus, b)), asQuad (leftGain));
    rightPart = mul (add (mul (wideMinus, a), mul (widePlus, b)), asQuad (rightGain));
}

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

inline Quad clampIncrement (Quad x) noexcept
{
    x = select (cmplt (x, all (0.0)), all (0.0), x);
    return select (cmplt (all (maxPhaseIncrement), x), all (maxPhaseIncrement), x);
}

// The synced phases of the voices whose oscillator 1 wrapped, one at a time (once a cycle).
ZARVO_NO_INLINE inline Quad resync (int wrapped, Quad phase1, Quad dt1, Quad dt2, Quad synced) noexcept
{
    alignas (32) double p[4], d1[4], d2[4], s[4];
    lanesOf (phase1, p);
    lanesOf (dt1, d1);
    lanesOf (dt2, d2);
    lanesOf (synced, s);
    for (int lane = 0; lane < 4; ++lane)
        if ((wrapped & (1 << lane)) != 0)
            s[lane] = d1[lane] > 0.0 ? std::fmod (p[lane] / d1[lane] * d2[lane], 1.0) : 0.0;
    return loadQuad (s);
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
        phase = subPhase = zarvo::wrapPhase (subPhase + subIncrement);
    state.subPhase = subPhase;
    return quadOf (subPhases[0], subPhases[1], subPhases[2], subPhases[3]);
}

// applyEdge of four sub-samples of one side.
inline Quad applyEdge (Quad x, double edge) noexcept
{
    const Quad y = minOf (maxOf (x, all (-1.0)), all (1.0));
    const Quad q = div (add (y, mul (mul (mul (all (0.65), y), y), y)), all (1.65));
    return add (x, mul (sub (q, x), all (std::min (edge, 1.0))));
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
