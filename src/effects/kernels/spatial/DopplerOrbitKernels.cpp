#include "effects/kernels/spatial/DopplerOrbitKernels.h"

#include "dsp/Inlining.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
double pct (float letter) noexcept
{
    return static_cast<double> (letterFraction (letter));
}

// Runs every sample; GCC stops inlining it once the cached law is folded in, which costs the
// orbits about 3 %.
ZARVO_FORCE_INLINE double pathRate (DopplerOrbitState& state, const EffectSlotParameters& p, float tempoBpm, int path) noexcept
{
    const auto range = dopplerPathRateRanges[static_cast<std::size_t> (path)];
    // The synced rate bypasses the cache, so state.freeRate only holds rates formed with the sync
    // flag off.
    if (p.e >= 50.0f)
        return syncableRateHz (p.a, true, tempoBpm, range.lowHz, range.highHz);
    // A cached rate belongs to one path's frequency range. Without this reset a path change could
    // go on using a rate formed from the previous path's limits.
    if (state.freeRatePath != path)
    {
        state.freeRatePath = path;
        state.freeRate = {};
    }
    return cachedSyncableRateHz (state.freeRate, p.a, false, tempoBpm, range.lowHz, range.highHz);
}

void moveForward (DopplerOrbitState& state, double rate, double sampleRate, double direction = 1.0) noexcept
{
    // Hz divided by samples per second gives cycles per sample: at 0.5 Hz and 48000 Hz one pass
    // takes 96000 samples. A direction of -1 runs the same path backwards.
    state.position = wrapCycles (state.position + direction * rate / sampleRate);
    // Each step builds on the last, so a single NaN or infinity would otherwise stay in the
    // position for good.
    if (! std::isfinite (state.position))
        state.position = 0.0;
}

// Smoothstep over the first and last 20 ms of travel, hiding the jump back to the start.
float edgeFade (double q, double rate) noexcept
{
    // 0.02 * rate is the number of cycles covered in 20 ms. At 0.5 Hz that is 0.01, so q = 0.005
    // gives e = 0.5 and a fade of 0.5. The 0.001 floor takes over below 0.05 Hz, where it
    // lengthens the fade and prevents a division by zero.
    const double e = std::clamp (std::min (q, 1.0 - q) / std::max (0.02 * rate, 0.001), 0.0, 1.0);
    return static_cast<float> (e * e * (3.0 - 2.0 * e));
}

void blend (float& left, float& right, float wetL, float wetR, float mix) noexcept
{
    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = w * wetL + (1.0f - w) * left;
    right = w * wetR + (1.0f - w) * right;
}
} // namespace

void prepareDopplerOrbitState (DopplerOrbitState& state, double sampleRate)
{
    // The clamps in dopplerGeometry keep its delays under 34 ms, and the extreme path stretches
    // them about 3.5 times at a letter fraction of 1, to roughly 116 ms, so 0.28 s leaves room.
    // The floor of 128 covers very low rates.
    const int n = std::max (128, 16 + static_cast<int> (0.28 * sampleRate));
    for (auto& line : state.lines)
        line.setSize (n, sampleRate);
    resetDopplerOrbitState (state, sampleRate);
}

void resetDopplerOrbitState (DopplerOrbitState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    for (auto& line : state.lines)
        line.clear();
    state.position = 0.0;
    // One sample to go means the random orbit draws its first target on its first call.
    state.countdown = 1.0;
    // The same seeds as the struct's defaults, so a reset replays the same random path. They must
    // not be zero, because an xorshift generator never leaves zero.
    state.xGenerator = 0x83a51d27u;
    state.yGenerator = 0x4b729ce1u;
    state.currentX = state.currentY = state.targetX = state.targetY = 0.0f;
}

void listDopplerOrbitLongBuffers (DopplerOrbitState& state, LongBufferVisitor& visitor) noexcept
{
    for (auto& line : state.lines)
        line.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
}

// The ears sit at -e and +e on a line, the source at x and depth in front of it. With x = 0, y =
// 0, scale = 1 and width = 1, e is 0.34, depth 0.22 and both distances 0.405, which gives 3.83 ms
// and a gain of about 1.0 per ear.
DopplerGeometry dopplerGeometry (double x, double y, double scale, double width) noexcept
{
    x = std::clamp (x, -1.5, 1.5);
    const double e = std::clamp (width, 0.0, 1.5) * 0.24 + 0.1;
    // The 0.22 offset keeps the distance above zero even when the source passes right in front of
    // an ear.
    const double depth = std::clamp (y, 0.0, 2.0) * 1.25 + 0.22;
    const double depth2 = depth * depth;
    const double dL = std::sqrt ((x + e) * (x + e) + depth2);
    const double dR = std::sqrt ((x - e) * (x - e) + depth2);
    const double s = std::clamp (scale, 0.0, 1.5);
    const double pan = 0.65 * x;
    // The 1.2 ms offset is a minimum delay. At scale 0 both ears stay at it, so the Doppler shift
    // vanishes and only the gains move.
    return { s * 6.5 * dL + 1.2, s * 6.5 * dR + 1.2,
             static_cast<float> (std::sqrt (std::clamp ((1.0 - pan) / 2.0, 0.0, 1.0)) * 1.45 / (dL + 0.62)),
             static_cast<float> (std::sqrt (std::clamp ((1.0 + pan) / 2.0, 0.0, 1.0)) * 1.45 / (dR + 0.62)) };
}

// The inputs are taken by value, so callers may pass the same variables as input and output. Both
// lines store the same mono sum; the two ears differ only through g.
void renderDopplerPair (DopplerOrbitState& state, float leftIn, float rightIn, const DopplerGeometry& g, float mix, float& leftOut, float& rightOut) noexcept
{
    const float mono = (leftIn + rightIn) * 0.5f;
    // Read before push: the current sample is first available to the next call, and pushing first
    // would change each delay by one sample.
    const float wetL = state.lines[0].readCubicMs (g.leftDelayMs) * g.leftGain;
    const float wetR = state.lines[1].readCubicMs (g.rightDelayMs) * g.rightGain;
    state.lines[0].push (mono);
    state.lines[1].push (mono);
    const float w = std::clamp (mix, 0.0f, 1.0f);
    leftOut = w * wetL + (1.0f - w) * leftIn;
    rightOut = w * wetR + (1.0f - w) * rightIn;
}

void processLinearPass (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    const double rate = pathRate (state, p, tempoBpm, 0);
    moveForward (state, rate, sampleRate, p.g >= 50.0f ? 1.0 : -1.0);
    const double span = pct (p.h) * 1.35 + 0.45;
    const double x = (2.0 * state.position - 1.0) * span;
    // The curve is deepest at both ends and nearest in the middle: at position 0.25, |x| / span is
    // 0.5 and the power gives 0.354. The 0.45 in span keeps the division away from zero.
    const double y = std::pow (std::abs (x) / span, 1.5) * (pct (p.i) * 0.85 + 0.35) + pct (p.c);
    auto g = dopplerGeometry (x, y, pct (p.b), pct (p.d));
    const float fade = edgeFade (state.position, rate);
    // Fading the gains rather than the line input leaves the stored signal and the dry share
    // untouched.
    g.leftGain *= fade;
    g.rightGain *= fade;
    renderDopplerPair (state, left, right, g, mix, left, right);
}

void processCircularOrbit (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    // The circle closes on itself when position wraps, so no edge fade is needed.
    moveForward (state, pathRate (state, p, tempoBpm, 1), sampleRate, p.i >= 50.0f ? 1.0 : -1.0);
    const double theta = MathConstants<double>::twoPi * state.position;
    const double x = std::cos (theta) * (pct (p.g) * 1.15 + 0.35);
    const double y = (0.5 * std::sin (theta) + 0.5) * pct (p.h) * 0.75 + pct (p.c);
    renderDopplerPair (state, left, right, dopplerGeometry (x, y, pct (p.b), pct (p.d)), mix, left, right);
}

void processEllipticalOrbit (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    moveForward (state, pathRate (state, p, tempoBpm, 2), sampleRate);
    const double theta = MathConstants<double>::twoPi * state.position + (pct (p.i) - 0.5) * MathConstants<double>::pi / 2.0;
    const double x = std::cos (theta) * (pct (p.g) * 1.35 + 0.25);
    const double y = (0.5 * std::sin (theta) + 0.5) * (pct (p.h) * 1.15 + 0.1) + pct (p.c);
    renderDopplerPair (state, left, right, dopplerGeometry (x, y, pct (p.b), pct (p.d)), mix, left, right);
}

void processFigureEight (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    moveForward (state, pathRate (state, p, tempoBpm, 3), sampleRate);
    const double theta = MathConstants<double>::twoPi * state.position;
    const double s = std::sin (theta);
    const double x = s * (pct (p.g) * 1.2 + 0.35);
    // s * cos (theta) swings twice per cycle while x swings once, which draws the eight. The
    // bracket stays between 0.25 and 0.75, and the last term adds at most 0.12.
    const double y = (0.5 * s * std::cos (theta) + 0.5) * (pct (p.h) + 0.15) + pct (p.c)
                   + 0.12 * std::abs (std::sin (theta + 1.2 * (pct (p.i) - 0.5)));
    renderDopplerPair (state, left, right, dopplerGeometry (x, y, pct (p.b), pct (p.d)), mix, left, right);
}

// The left input feeds one source and the right input another. Each needs its own pair of lines,
// since the pairs store different signals.
void processStereoFlyby (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    const double rate = pathRate (state, p, tempoBpm, 4);
    moveForward (state, rate, sampleRate);
    const double span = pct (p.g) * 1.25 + 0.55;
    // The second source runs up to half a cycle ahead of the first, at an H fraction of 1.
    double second = wrapCycles (state.position + pct (p.h) * 0.5);
    if (p.i >= 50.0f)
        second = 1.0 - second; // the sources pass in opposite directions

    const double x1 = (2.0 * state.position - 1.0) * span;
    const double x2 = (2.0 * second - 1.0) * span;
    const auto g1 = dopplerGeometry (x1, std::pow (std::abs (x1) / span, 1.4) * 0.8 + pct (p.c), pct (p.b), pct (p.d));
    const auto g2 = dopplerGeometry (x2, std::pow (std::abs (x2) / span, 1.4) * 0.8 + pct (p.c), pct (p.b), pct (p.d));
    const float fade1 = edgeFade (state.position, rate);
    // The sources reach their ends at different moments, so each fades by its own position.
    const float fade2 = edgeFade (second, rate);

    auto& lines = state.lines;
    const float leftOf1 = lines[2].readCubicMs (g1.leftDelayMs) * fade1 * g1.leftGain;
    const float rightOf1 = lines[3].readCubicMs (g1.rightDelayMs) * fade1 * g1.rightGain;
    const float leftOf2 = lines[4].readCubicMs (g2.leftDelayMs) * fade2 * g2.leftGain;
    const float rightOf2 = lines[5].readCubicMs (g2.rightDelayMs) * fade2 * g2.rightGain;
    lines[2].push (left);
    lines[3].push (left);
    lines[4].push (right);
    lines[5].push (right);

    // The factor holds down the sum of two sources: two reads of 0.5 give 0.72 instead of 1.0.
    blend (left, right, (leftOf1 + leftOf2) * 0.72f, (rightOf1 + rightOf2) * 0.72f, mix);
}

void processRandomOrbit (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    const double rate = pathRate (state, p, tempoBpm, 5);
    state.countdown -= 1.0;
    // A non-finite countdown would never reach zero, so it forces a new draw.
    if (state.countdown <= 0.0 || ! std::isfinite (state.countdown))
    {
        state.targetX = 2.0f * xorshiftUnit (state.xGenerator) - 1.0f;
        state.targetY = xorshiftUnit (state.yGenerator);
        // The wait is 0.65 to 1.4 periods of rate: at 0.5 Hz and 48000 Hz, 62400 to 134400
        // samples. It draws again from xGenerator, so changing the order of the draws changes the
        // path.
        state.countdown = (0.75 * static_cast<double> (xorshiftUnit (state.xGenerator)) + 0.65) * sampleRate / rate;
    }

    const float seconds = std::max (letterFraction (p.h) * 1.25f + 0.08f, 0.00001f);
    // One-pole glide toward the target, which turns the target's jumps into smooth motion. For
    // 0.08 s at 48000 Hz, k is about 0.00026. The floor of one sample holds k to 0.632 or less, so
    // the glide cannot overshoot.
    const float k = 1.0f - std::exp (-1.0f / std::max (seconds * static_cast<float> (sampleRate), 1.0f));
    state.currentX += k * (state.targetX - state.currentX);
    state.currentY += k * (state.targetY - state.currentY);

    const double range = pct (p.g) * 1.25 + 0.3;
    const double x = std::clamp (static_cast<double> (state.currentX) * range + (pct (p.i) - 0.5) * 0.8, -1.5, 1.5);
    const double y = static_cast<double> (state.currentY) * (0.65 * range + 0.25) + pct (p.c);
    renderDopplerPair (state, left, right, dopplerGeometry (x, y, pct (p.b), pct (p.d)), mix, left, right);
}

void processExtremeDoppler (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    moveForward (state, pathRate (state, p, tempoBpm, 6), sampleRate);
    const double u = 2.0 * state.position - 1.0;
    const double n = pct (p.i) * 3.5 + 0.5;
    const double g = pct (p.g);
    // A large n makes the source whip through the centre and a small n makes it linger: for u =
    // 0.5, n = 4 gives 0.84 and n = 0.5 gives 0.25, before the width factor.
    const double x = (u < 0.0 ? -1.0 : 1.0) * std::pow (std::abs (u), 1.0 / n) * (g * 1.5 + 0.8);
    const double y = pct (p.c) + (0.7 * g + 0.25) * std::abs (u);
    const double h = pct (p.h);
    const auto geometry = dopplerGeometry (x, y, std::min ((h * 1.4 + 0.8) * pct (p.b), 1.5), std::min (pct (p.d) * 1.25, 1.5));

    const double stretch = h * 2.5 + 1.0;
    const float mono = (left + right) * 0.5f;
    // Stretching around 1 ms magnifies the delay's movement, and with it the pitch shift: 11 ms at
    // a stretch of 3.5 becomes 36 ms. The lines are read here directly because renderDopplerPair
    // has no place for the stretch or the saturation.
    const float wetL = state.lines[0].readCubicMs ((geometry.leftDelayMs - 1.0) * stretch + 1.0) * geometry.leftGain;
    const float wetR = state.lines[1].readCubicMs ((geometry.rightDelayMs - 1.0) * stretch + 1.0) * geometry.rightGain;
    state.lines[0].push (mono);
    state.lines[1].push (mono);
    // Near passes can have gains above 1, so tanh keeps the wet signal within ±1. A wet value of
    // 1.0 comes out at about 0.82.
    blend (left, right, std::tanh (1.15f * wetL), std::tanh (1.15f * wetR), mix);
}

void processDopplerOrbit (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    // An index outside 0..6 runs the nearest path, so default stands for 6 alone.
    switch (std::clamp (state.path, 0, 6))
    {
        case 0:  processLinearPass (state, left, right, p, mix, sampleRate, tempoBpm); return;
        case 1:  processCircularOrbit (state, left, right, p, mix, sampleRate, tempoBpm); return;
        case 2:  processEllipticalOrbit (state, left, right, p, mix, sampleRate, tempoBpm); return;
        case 3:  processFigureEight (state, left, right, p, mix, sampleRate, tempoBpm); return;
        case 4:  processStereoFlyby (state, left, right, p, mix, sampleRate, tempoBpm); return;
        case 5:  processRandomOrbit (state, left, right, p, mix, sampleRate, tempoBpm); return;
        default: processExtremeDoppler (state, left, right, p, mix, sampleRate, tempoBpm); return;
    }
}

} // namespace zarvo
