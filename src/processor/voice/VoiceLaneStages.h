// The later stages of a group's piece (coloured noise, decimation, low cut, filter with drive,
// gain and pan, the decimator's history) and the piece as a whole: the second half of
// VoiceLaneKernels.h, which includes it at its end, inside the same namespace of one register
// width, hence no include guard.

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
    if (! g.shape.highPass)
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
    return { &runLaneFilter<LaneFilterForm::ofIndex (i).slope, LaneFilterForm::ofIndex (i).driven, LaneFilterForm::ofIndex (i).fedBack,
                            LaneFilterForm::ofIndex (i).tap>... };
}

// Indexed by LaneFilterForm::index.
constexpr auto laneFilters = laneFilterTable (std::make_integer_sequence<int, LaneFilterForm::numForms> {});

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

    const int partAt = laneSourceRenderers[static_cast<std::size_t> (shape.osc1Wave)][static_cast<std::size_t> (shape.osc2Wave)] (
        g, oscillators, history, together);
    storeLaneOscillators (oscillators, g, unisonVoices);

    LaneSignal signal;
    decimateLaneHistory (g, history, partAt, signal);
    storeLaneHistory (g, history, partAt);

    runLaneHighPass (g, signal);
    if (shape.filter.on)
        laneFilters[static_cast<std::size_t> (shape.filter.index())](g, signal);
    finishLaneSamples (g, signal);
}
