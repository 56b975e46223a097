// The wave shapes and phase steps of the oscillators on four values at once, whatever the
// four are (four sub-samples of one voice, or one sub-sample of four unison voices or of
// four notes). Included once per register width, each time inside a namespace that first
// brings in one width of Quad and its operations (dsp/QuadLanes.h), hence no include
// guard. Every lane runs exactly the arithmetic of the scalar forms in Oscillators.h, so
// every value is the same to the bit.

inline Quad wrapAdvanced (Quad phase) noexcept
{
    return select (cmpge (phase, all (1.0)), sub (phase, all (1.0)), phase);
}

// The rare lanes outside the fast ranges, one at a time; kept out of line so that the
// fast paths inline.
ZARVO_NO_INLINE inline Quad wrapPhaseByLane (Quad phase) noexcept
{
    alignas (64) double p[quadLanes];
    lanesOf (phase, p);
    for (auto& x : p)
        x = zarvo::wrapPhaseIntoTurn (x);
    return loadQuad (p);
}

ZARVO_NO_INLINE inline Quad sinTurnsByLane (Quad t) noexcept
{
    alignas (64) double p[quadLanes];
    lanesOf (t, p);
    for (auto& x : p)
        x = zarvo::sinTurns (x);
    return loadQuad (p);
}

// wrapPhase: from -1 to 2, subtracting the floor is adding or taking 1; any lane outside
// takes the one-lane path.
ZARVO_FORCE_INLINE Quad wrapPhase (Quad phase) noexcept
{
    if (! allOf (andMask (cmpge (phase, all (-1.0)), cmplt (phase, all (2.0)))))
        return wrapPhaseByLane (phase);
    const Mask below = cmplt (phase, all (0.0));
    const Mask above = cmpge (phase, all (1.0));
    return select (below, add (phase, all (1.0)), select (above, sub (phase, all (1.0)), phase));
}

ZARVO_NO_INLINE inline Quad polyBlepNearWrap (Quad t, double dt, Mask low, Mask high) noexcept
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
    const Mask low = cmplt (t, all (dt));
    const Mask high = cmpgt (t, all (1.0 - dt));
    if (! anyOf (orMask (low, high)))
        return all (0.0);
    return polyBlepNearWrap (t, dt, low, high);
}

ZARVO_NO_INLINE inline Quad polyBlepNearWrap (Quad t, Quad dt, Mask low, Mask high) noexcept
{
    const Quad x1 = sub (all (1.0), div (t, dt));
    const Quad x2 = add (div (sub (t, all (1.0)), dt), all (1.0));
    const Mask moving = cmpgt (dt, all (0.0));
    return select (andMask (moving, low), negate (mul (x1, x1)), select (andMask (moving, high), mul (x2, x2), all (0.0)));
}

// polyBlep with each lane's own increment (lanes being unison voices): the same per lane
// as the one-increment form, a lane that does not move included.
ZARVO_FORCE_INLINE Quad polyBlep (Quad t, Quad dt) noexcept
{
    const Mask low = cmplt (t, dt);
    const Mask high = cmpgt (t, sub (all (1.0), dt));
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

inline Quad asQuad (Quad x) noexcept
{
    return x;
}

inline Quad asQuad (double x) noexcept
{
    return all (x);
}

template <typename Width>
inline Quad squareOf (Quad t, Width q) noexcept
{
    return select (cmplt (t, asQuad (q)), all (1.0), all (-1.0));
}

// The pulse width clamped again inside the wave, as std::clamp does it: one width for every
// lane or each lane's own.
inline double clampPulseWidth (double width) noexcept
{
    return std::clamp (width, 0.05, 0.95);
}

inline Quad clampPulseWidth (Quad width) noexcept
{
    width = select (cmplt (width, all (0.05)), all (0.05), width);
    return select (cmplt (all (0.95), width), all (0.95), width);
}

// `mayNeedBlep` false promises that no lane of t lies within an increment of a wrap (the
// lanes rise from one sub-sample to the next and the first and last are clear of it), so
// the saw's correction is 0 without looking; the other waves look anyway. The increment
// and the pulse width are either one for all lanes or each lane's own.
template <int Wave, typename Increment, typename Width>
ZARVO_FORCE_INLINE Quad waveAt (Quad t, Increment dt, Width pulseWidth, bool mayNeedBlep = true) noexcept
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
        // Without its mean 2q - 1, as the scalar wave.
        const auto q = clampPulseWidth (pulseWidth);
        const Quad mean = sub (mul (all (2.0), asQuad (q)), all (1.0));
        return sub (sub (add (squareOf (t, q), polyBlep (t, dt)), polyBlep (wrapAdvanced (add (sub (t, asQuad (q)), all (1.0))), dt)), mean);
    }
}

inline Quad clampIncrement (Quad x) noexcept
{
    x = select (cmplt (x, all (0.0)), all (0.0), x);
    return select (cmplt (all (maxPhaseIncrement), x), all (maxPhaseIncrement), x);
}

// The synced phases of the voices whose oscillator 1 wrapped, one at a time (once a cycle).
ZARVO_NO_INLINE inline Quad resync (int wrapped, Quad phase1, Quad dt1, Quad dt2, Quad synced) noexcept
{
    alignas (64) double p[quadLanes], d1[quadLanes], d2[quadLanes], s[quadLanes];
    lanesOf (phase1, p);
    lanesOf (dt1, d1);
    lanesOf (dt2, d2);
    lanesOf (synced, s);
    for (int lane = 0; lane < quadLanes; ++lane)
        if ((wrapped & (1 << lane)) != 0)
            s[lane] = d1[lane] > 0.0 ? std::fmod (p[lane] / d1[lane] * d2[lane], 1.0) : 0.0;
    return loadQuad (s);
}

// applyEdge of four values for an edge above 0: one edge for all lanes or each lane's own.
inline Quad edgeAmount (double edge) noexcept
{
    return all (std::min (edge, 1.0));
}

inline Quad edgeAmount (Quad edge) noexcept
{
    return select (cmplt (all (1.0), edge), all (1.0), edge);
}

template <typename Edge>
inline Quad applyEdge (Quad x, Edge edge) noexcept
{
    const Quad y = minOf (maxOf (x, all (-1.0)), all (1.0));
    const Quad q = div (add (y, mul (mul (mul (all (0.65), y), y), y)), all (1.65));
    return add (x, mul (sub (q, x), edgeAmount (edge)));
}

// Which phases may lie next to a wrap (see waveAt): bits for oscillator 1, oscillator 2
// and the synced oscillator 2.
constexpr int blepOsc1 = 1, blepOsc2 = 2, blepSynced = 4, blepAny = 7;

// Which parts of the blend a sub-sample context asks for; a context of four notes answers
// for all four.
inline bool syncOn (const SubSampleContext& c) noexcept { return c.sync != 0.0; }
inline bool crossModOn (const SubSampleContext& c) noexcept { return c.crossMod != 0.0; }
inline bool narrow (const SubSampleContext& c) noexcept { return c.width == 0.0; }

inline Quad onePlus (double x) noexcept { return all (1.0 + x); }
inline Quad onePlus (Quad x) noexcept { return add (all (1.0), x); }
inline Quad oneMinus (double x) noexcept { return all (1.0 - x); }
inline Quad oneMinus (Quad x) noexcept { return sub (all (1.0), x); }

// What unison voices add to the two sides, from their phases: one voice's four sub-samples
// (one increment and gain each), one sub-sample of four unison voices or one sub-sample of
// four notes (the increments and gains lane by lane, and for notes the blend too).
template <int Wave1, int Wave2, typename Value, typename Context>
ZARVO_FORCE_INLINE void unisonParts (Quad phase1, Quad phase2, Quad synced, Value dt1, Value dt2, Value leftGain, Value rightGain,
                                     const Context& c, Quad& leftPart, Quad& rightPart, int mayNeedBlep = blepAny) noexcept
{
    Quad osc2 = waveAt<Wave2> (phase2, dt2, c.pulseWidth, (mayNeedBlep & blepOsc2) != 0);
    // At sync 0 the blend is exactly the free oscillator; skip the second wave.
    if (syncOn (c))
        osc2 = add (osc2, mul (sub (waveAt<Wave2> (synced, dt2, c.pulseWidth, (mayNeedBlep & blepSynced) != 0), osc2), asQuad (c.sync)));

    // Cross-modulation bends only the phase read, so oscillator 1 keeps its pitch.
    Quad osc1;
    if (crossModOn (c))
        osc1 = waveAt<Wave1> (wrapPhase (add (phase1, mul (asQuad (c.crossMod), osc2))), dt1, c.pulseWidth);
    else
        osc1 = waveAt<Wave1> (phase1, dt1, c.pulseWidth, (mayNeedBlep & blepOsc1) != 0);

    const Quad a = mul (osc1, oneMinus (c.mix));
    const Quad b = mul (osc2, asQuad (c.mix));
    if (narrow (c))
    {
        // Both sides take 1 x a + 1 x b, and multiplying by 1 changes no value.
        const Quad both = add (a, b);
        leftPart = mul (both, asQuad (leftGain));
        rightPart = mul (both, asQuad (rightGain));
        return;
    }
    const Quad widePlus = onePlus (c.width);
    const Quad wideMinus = oneMinus (c.width);
    leftPart = mul (add (mul (widePlus, a), mul (wideMinus, b)), asQuad (leftGain));
    rightPart = mul (add (mul (wideMinus, a), mul (widePlus, b)), asQuad (rightGain));
}
