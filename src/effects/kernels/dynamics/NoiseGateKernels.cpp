/*
 * Turns a stereo sample down when its level is low, or in one model when no fresh onset holds it
 * open, using one of five processors picked by model number. Each follows the level, derives a
 * target gain, moves its own gain toward it and blends the result with the input. Three models
 * keep an open flag and hold counter, which updateGate must update before heldTarget reads them.
 * This state carries over between calls.
 */
#include "effects/kernels/dynamics/NoiseGateKernels.h"

#include "effects/kernels/dynamics/DynamicsMath.h"

namespace zarvo
{

namespace
{
inline float peakOf (float left, float right) noexcept
{
    return std::max (std::abs (left), std::abs (right));
}

inline float trimDb (float percent) noexcept
{
    return clampPercent (percent) * 0.12f - 6.0f;
}

// A positive counter runs down on every sample the gate is not open, the closing sample
// included; the gate's full gain holds while it is open or the counter is still above 0.
inline float heldTarget (bool open, int& holdCounter, float closedTarget) noexcept
{
    // A loaded count of 3 gives full gain on the closing sample and the next one, then the closed
    // target on the third. While open the count is left alone, and the next closing overwrites it.
    if (! open && holdCounter > 0)
        --holdCounter;
    return open || holdCounter > 0 ? 1.0f : closedTarget;
}

// Opens above `openDb`, closes below `closeDb`; loads the hold on the closing sample.
inline void updateGate (bool& open, int& holdCounter, float level, float openLevel, float closeLevel, float holdSeconds, double rate) noexcept
{
    // Level and both limits must share one unit: Classic passes linear amplitudes, the other
    // callers pass dB. Between the limits the gate keeps its state, which stops chatter around a
    // single threshold.
    if (open && level < closeLevel)
    {
        open = false;
        holdCounter = static_cast<int> (static_cast<double> (holdSeconds) * rate);
    }
    else if (! open && level > openLevel)
    {
        open = true;
    }
}

inline void blend (float& left, float& right, float outputGain, float mix) noexcept
{
    const float m = wetShare (mix);
    left = left * outputGain * m + left * (1.0f - m);
    right = right * outputGain * m + right * (1.0f - m);
}
} // namespace

void ClassicGateState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float threshold = clampPercent (p.a) * 0.6f - 60.0f;
    const float release = clampPercent (p.b) * 0.0099f + 0.01f;
    const float hold = clampPercent (p.c) * 0.005f;
    const float hysteresisDb = clampPercent (p.d) * 0.12f;
    const float range = clampPercent (p.e) * 0.6f - 60.0f;

    envelope += followerCoefficient (0.005, rate) * (peakOf (left, right) - envelope);
    updateGate (open, holdCounter, envelope, dynamicsDbToGain (threshold), dynamicsDbToGain (threshold - hysteresisDb), hold, rate);
    const float target = heldTarget (open, holdCounter, 0.0f);
    gain += (target > gain ? followerCoefficient (0.001, rate) : followerCoefficient (release, rate)) * (target - gain);

    const float floor = dynamicsDbToGain (range);
    // Here gain runs between 0 and 1 and the floor is added at the output, so a change of range
    // acts at once. With E at 50 a closed gate settles at -30 dB, about 0.032.
    blend (left, right, (1.0f - floor) * gain + floor, mix);
}

void DownwardExpanderState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float threshold = clampPercent (p.a) * 0.6f - 70.0f;
    const float ratio = clampPercent (p.b) * 0.07f + 1.0f;
    const float attack = clampPercent (p.c) * 0.00099f + 0.001f;
    const float release = clampPercent (p.d) * 0.0098f + 0.02f;
    const float range = clampPercent (p.e) * 0.54f + 6.0f;
    const float knee = clampPercent (p.g) * 0.18f;
    const float smoothing = clampPercent (p.h) * 0.00049f + 0.001f;
    const float trim = trimDb (p.i);

    detector += followerCoefficient (std::max (smoothing, 1.0e-6f), rate) * (peakOf (left, right) - detector);
    const float level = dynamicsLevelDb (detector);

    const float hardReduction = level < threshold ? (threshold - level) * (ratio - 1.0f) : 0.0f;
    float reduction = hardReduction;
    if (knee >= 0.001f)
    {
        if (level < threshold - knee * 0.5f)
            reduction = hardReduction;
        else if (level < threshold + knee * 0.5f)
        {
            // k falls from 1 at the lower knee edge, where this equals the hard reduction, to 0 at
            // the upper. With threshold -40, knee 12, ratio 3 and level -43, k is 0.75 and the
            // reduction 3.375 dB instead of 6.
            const float k = (threshold + knee * 0.5f - level) / knee;
            reduction = std::max (threshold - level, 0.0f) * (ratio - 1.0f) * k * k;
        }
        else
            reduction = 0.0f;
    }
    reduction = std::min (reduction, range);

    // Trim is added after the range cap, so the cap limits the reduction alone, and it is smoothed
    // along with the gain. Attack times a falling gain here; in the gates it times the opening.
    const float target = dynamicsDbToGain (trim - reduction);
    const float time = gain > target ? attack : release;
    gain += followerCoefficient (std::max (time, 1.0e-6f), rate) * (target - gain);
    blend (left, right, gain, mix);
}

void HysteresisGateState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float threshold = clampPercent (p.a) * 0.65f - 70.0f;
    const float hysteresisDb = clampPercent (p.b) * 0.24f;
    const float attack = clampPercent (p.c) * 0.000498f + 0.0002f;
    const float hold = clampPercent (p.d) * 0.0075f;
    const float release = clampPercent (p.e) * 0.01495f + 0.005f;
    const float range = clampPercent (p.g) * 0.74f + 6.0f;
    const float smoothing = clampPercent (p.h) * 0.00039f + 0.001f;
    const float trim = trimDb (p.i);

    detector += followerCoefficient (std::max (smoothing, 1.0e-6f), rate) * (peakOf (left, right) - detector);
    // The detector level is floored at -100 dB and the lowest closing limit is -70 - 24 = -94 dB,
    // so silence can close the gate at every setting.
    updateGate (open, holdCounter, dynamicsLevelDb (detector), threshold, threshold - hysteresisDb, hold, rate);
    const float target = heldTarget (open, holdCounter, dynamicsDbToGain (-range));
    const float time = target > gain ? attack : release;
    gain += followerCoefficient (std::max (time, 1.0e-6f), rate) * (target - gain);
    blend (left, right, gain * dynamicsDbToGain (trim), mix);
}

void FrequencyConsciousGateState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float threshold = clampPercent (p.a) * 0.65f - 70.0f;
    const float release = clampPercent (p.b) * 0.0099f + 0.01f;
    // The powers give equal frequency ratios per step: C runs from 20 to 1000 Hz, with 50 giving
    // about 141 Hz, and D from 1200 to 18000 Hz.
    const float highPassHz = 20.0f * std::pow (50.0f, percentFraction (p.c));
    const float lowPassHz = 1200.0f * std::pow (15.0f, percentFraction (p.d));
    const float range = clampPercent (p.e) * 0.68f + 12.0f;
    const float hold = clampPercent (p.g) * 0.005f;
    const float hysteresisDb = clampPercent (p.h) * 0.18f;
    const float trim = trimDb (p.i);

    const float input = (left + right) * 0.5f;
    // Subtracting the low-pass output lowCut leaves the high part, which band then low-passes.
    // lowCut must update first because band uses its new value. Only the detector is filtered; the
    // gain acts on the full signal.
    lowCut += static_cast<float> (eqOnePoleCoefficient (rate, highPassHz)) * (input - lowCut);
    band += static_cast<float> (eqOnePoleCoefficient (rate, lowPassHz)) * ((input - lowCut) - band);
    envelope += followerCoefficient (0.004, rate) * (std::abs (band) - envelope);

    updateGate (open, holdCounter, dynamicsLevelDb (envelope), threshold, threshold - hysteresisDb, hold, rate);
    const float target = heldTarget (open, holdCounter, dynamicsDbToGain (-range));
    gain += (target > gain ? followerCoefficient (0.001, rate) : followerCoefficient (release, rate)) * (target - gain);
    blend (left, right, gain * dynamicsDbToGain (trim), mix);
}

void TransientGateState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float threshold = (1.0f - percentFraction (p.a)) * 0.2f + 0.002f;
    const float attack = clampPercent (p.b) * 0.000199f + 0.0001f;
    const float hold = clampPercent (p.c) * 0.00495f + 0.005f;
    const float release = clampPercent (p.d) * 0.00995f + 0.005f;
    const float range = clampPercent (p.e) * 0.68f + 12.0f;
    const float emphasis = clampPercent (p.g) * 0.035f + 0.5f;
    const float retrigger = percentFraction (p.h);
    const float trim = trimDb (p.i);

    const float peak = peakOf (left, right);
    fast += followerCoefficient (0.0015, rate) * (peak - fast);
    slow += followerCoefficient (0.03, rate) * (peak - slow);

    // A sudden rise lifts fast well before slow, so their difference marks an onset; with emphasis
    // 2, fast 0.3 and slow 0.1 it scores 0.4. While open, onsets reload the hold only when H is
    // above 50.
    if (emphasis * std::max (fast - slow, 0.0f) > threshold && (! open || retrigger > 0.5f))
    {
        open = true;
        holdCounter = static_cast<int> (static_cast<double> (hold) * rate);
    }
    else if (open)
    {
        // The hold runs while the gate is open, not after it closes as in the other gates. Then
        // fast must drop below a share of slow: with slow at 0.4, the limit is 0.3 at H 0 and 0.38
        // at H 100.
        if (holdCounter > 0)
            --holdCounter;
        else if (fast < (0.2f * retrigger + 0.75f) * slow)
            open = false;
    }

    const float target = open ? 1.0f : dynamicsDbToGain (-range);
    const float time = target > gain ? attack : release;
    gain += followerCoefficient (std::max (time, 1.0e-6f), rate) * (target - gain);
    blend (left, right, gain * dynamicsDbToGain (trim), mix);
}

void NoiseGateFamilyState::reset (double rate) noexcept
{
    sampleRate = rate;
    classic.reset (rate);
    expander.reset (rate);
    hysteresis.reset (rate);
    frequencyConscious.reset (rate);
    transient.reset (rate);
}

void processNoiseGate (NoiseGateState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept
{
    switch (state.model)
    {
        // Only the selected model advances, at the rate passed with each sample; a number outside
        // 0 to 3 runs the transient gate.
        case 0:  state.classic.processSample (left, right, parameters, mix, sampleRate); return;
        case 1:  state.expander.processSample (left, right, parameters, mix, sampleRate); return;
        case 2:  state.hysteresis.processSample (left, right, parameters, mix, sampleRate); return;
        case 3:  state.frequencyConscious.processSample (left, right, parameters, mix, sampleRate); return;
        default: state.transient.processSample (left, right, parameters, mix, sampleRate); return;
    }
}

} // namespace zarvo
