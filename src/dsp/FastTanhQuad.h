// fastTanh and fastTanhOfTanh (dsp/FastTanh.h) on four lanes, with each lane's bits those of
// the scalar forms. Included once per register width, each time inside a namespace that
// first brings in one width of Quad and its operations (dsp/QuadLanes.h), hence no include
// guard; the includer includes dsp/FastTanh.h itself.
//
// Each lane reads its own segment of the tables: the four rows' coefficients are turned
// round into one vector per coefficient, then the polynomial runs on all four at once, in
// the order of the pair forms, so it rounds as they do.

// The sign bit of every lane, the rest cleared.
inline Quad signOf (Quad x) noexcept
{
    return andBits (all (-0.0), x);
}

// Whether every lane lies where the polynomial holds (below 8 in magnitude; NaN does not).
inline bool tanhPolynomialCovers (Quad x) noexcept
{
    return allOf (cmplt (absOf (x), all (fastTanhPolynomialLimit)));
}

// Every lane below `limit` in magnitude (NaN is not).
inline bool allBelow (Quad x, double limit) noexcept
{
    return allOf (cmplt (absOf (x), all (limit)));
}

// The rare lanes beyond the polynomial's range, through the scalar forms; out of line, so
// that the common path keeps its registers.
ZARVO_NO_INLINE inline Quad tanhEachLane (Quad x) noexcept
{
    alignas (64) double lanes[quadLanes];
    lanesOf (x, lanes);
    for (auto& lane : lanes)
        lane = zarvo::fastTanh (lane);
    return loadQuad (lanes);
}

ZARVO_NO_INLINE inline Quad tanhOfTanhEachLane (Quad x) noexcept
{
    alignas (64) double lanes[quadLanes];
    lanesOf (x, lanes);
    for (auto& lane : lanes)
        lane = zarvo::fastTanhOfTanh (lane);
    return loadQuad (lanes);
}

// The coefficients of the four lanes' segments, coefficient k in columns[fastTanhCoefficientSlot[k]].
template <typename Rows>
ZARVO_FORCE_INLINE void segmentColumns (const Rows& table, Quad shifted, Quad* columns) noexcept
{
    alignas (32) std::uint32_t index[quadLanes];
    lowWords (shifted, index);
    const double* rows[quadLanes];
    for (int l = 0; l < quadLanes; ++l)
        rows[l] = table[index[l]].data();
    rowColumns (rows, columns);
}

// fastTanhLowLatency of lanes that tanhPolynomialCovers: the signed table's segment around
// each lane, so the sign needs no transfer but that of a zero.
ZARVO_FORCE_INLINE Quad tanhInRange (Quad x) noexcept
{
    const Quad shifter = all (fastTanhSignedShifter);
    const Quad shifted = add (x, shifter);
    const Quad d = sub (x, sub (shifted, shifter));
    Quad columns[fastTanhCoefficients];
    segmentColumns (fastTanhSignedTable, shifted, columns);

    const Quad d2 = mul (d, d);
    const Quad d4 = mul (d2, d2);
    const Quad p0 = add (columns[fastTanhCoefficientSlot[0]], mul (columns[fastTanhCoefficientSlot[1]], d));
    const Quad p1 = add (columns[fastTanhCoefficientSlot[2]], mul (columns[fastTanhCoefficientSlot[3]], d));
    const Quad p2 = add (columns[fastTanhCoefficientSlot[4]], mul (columns[fastTanhCoefficientSlot[5]], d));
    const Quad p3 = add (columns[fastTanhCoefficientSlot[6]], mul (columns[fastTanhCoefficientSlot[7]], d));
    const Quad q0 = add (p0, mul (p1, d2));
    const Quad q1 = add (p2, mul (p3, d2));
    const Quad y = add (q0, mul (q1, d4));
    return orBits (y, signOf (x));
}

// fastTanhOfTanh of lanes that tanhPolynomialCovers.
ZARVO_FORCE_INLINE Quad tanhOfTanhInRange (Quad x) noexcept
{
    const Quad a = absOf (x);
    const Quad shifter = all (fastTanhGridShifter);
    const Quad shifted = add (a, shifter);
    const Quad d = sub (a, sub (shifted, shifter));
    alignas (32) std::uint32_t index[quadLanes];
    lowWords (shifted, index);
    const auto& table = fastTanhOfTanhTable;
    const double* rows[quadLanes];
    alignas (64) double eighths[quadLanes];
    for (int l = 0; l < quadLanes; ++l)
    {
        rows[l] = table.low[index[l]].data();
        eighths[l] = table.eighth[index[l]];
    }
    Quad columns[fastTanhCoefficients];
    rowColumns (rows, columns);
    const Quad eighth = loadQuad (eighths);

    const Quad d2 = mul (d, d);
    const Quad d4 = mul (d2, d2);
    const Quad p0 = add (columns[fastTanhCoefficientSlot[0]], mul (columns[fastTanhCoefficientSlot[1]], d));
    const Quad p1 = add (columns[fastTanhCoefficientSlot[2]], mul (columns[fastTanhCoefficientSlot[3]], d));
    const Quad p2 = add (columns[fastTanhCoefficientSlot[4]], mul (columns[fastTanhCoefficientSlot[5]], d));
    const Quad p3 = add (add (columns[fastTanhCoefficientSlot[6]], mul (columns[fastTanhCoefficientSlot[7]], d)), mul (eighth, d2));
    const Quad q0 = add (p0, mul (p1, d2));
    const Quad q1 = add (p2, mul (p3, d2));
    const Quad y = add (q0, mul (q1, d4));
    return orBits (absOf (y), signOf (x));
}

// Any lanes: the polynomial where all four allow it, else each lane on its own.
ZARVO_FORCE_INLINE Quad tanhOf (Quad x) noexcept
{
    if (fastTanhRare (! tanhPolynomialCovers (x)))
        return tanhEachLane (x);
    return tanhInRange (x);
}

ZARVO_FORCE_INLINE Quad tanhOfTanhOf (Quad x) noexcept
{
    if (fastTanhRare (! tanhPolynomialCovers (x)))
        return tanhOfTanhEachLane (x);
    return tanhOfTanhInRange (x);
}
