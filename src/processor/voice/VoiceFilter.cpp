#include "processor/voice/VoiceFilter.h"

#include "processor/voice/FastTanh.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{
constexpr double ladderFeedback = 4.15;
constexpr double svfDamping = 1.92;
constexpr double svfFeedback = 1.6;
constexpr double crossfadeSeconds = 0.01;

inline double selectOutput (int mode, double lowPass, double bandPass, double highPass) noexcept
{
    if (mode <= filterLowPass)
        return lowPass;
    if (mode == filterBandPass)
        return bandPass;
    if (mode == filterHighPass)
        return highPass;
    return lowPass + highPass;
}

// The input saturation: gain n = 1 + 8 q and its normaliser tanh(n); gain 0 means no drive.
struct DriveShape
{
    double gain = 0.0;
    double normaliser = 1.0;
};

inline DriveShape driveShape (double drive) noexcept
{
    const double q = drive * 0.01;
    if (! (q > 0.0))
        return {};
    const double n = 1.0 + 8.0 * std::min (q, 1.0);
    return { n, fastTanh (n) };
}

// Worked out before the state is touched, so that only the state recursion itself stays
// on the sample-to-sample dependency chain.
inline FilterCoreCoefficients coreCoefficients (double g, double r, int slope) noexcept
{
    FilterCoreCoefficients c;
    c.slope = slope;
    c.g = g;
    c.resonance = r;
    if (slope == filterSlope24)
    {
        c.stageGain = g / (1.0 + g);
        c.inputFeedback = ladderFeedback * r;
    }
    else
    {
        c.damping = 2.0 - svfDamping * r;
        c.svfScale = 1.0 / ((c.damping + g) * g + 1.0);
        c.inputFeedback = svfFeedback * r;
    }
    return c;
}

inline const FilterCoreCoefficients& heldCoefficients (FilterCoreCoefficients& held, double g, double r, int slope) noexcept
{
    if (held.slope != slope || held.g != g || held.resonance != r)
        held = coreCoefficients (g, r, slope);
    return held;
}

inline double runCore (double x, const FilterCoreCoefficients& c, const DriveShape& drive, int mode, FilterCoreState& s) noexcept
{
    if (drive.gain > 0.0)
        x = fastTanh (drive.gain * x) / drive.normaliser;

    if (c.slope == filterSlope24)
    {
        const double G = c.stageGain;
        // Without resonance the feedback term is exactly zero; leaving it out takes the
        // saturated state off the input's path, which shortens the per-sample chain.
        const double feedback = fastTanh (s.s3);
        const double u = fastTanh (fastTanh (c.inputFeedback != 0.0 ? x - c.inputFeedback * feedback : x));

        double v = (u - fastTanh (s.s0)) * G;
        const double y1 = v + s.s0;
        s.s0 = y1 + v;

        v = (fastTanh (y1) - fastTanh (s.s1)) * G;
        const double y2 = v + s.s1;
        s.s1 = y2 + v;

        v = (fastTanh (y2) - fastTanh (s.s2)) * G;
        const double y3 = v + s.s2;
        s.s2 = y3 + v;

        v = (fastTanh (y3) - feedback) * G;
        const double y4 = v + s.s3;
        s.s3 = y4 + v;

        return selectOutput (mode, y4, y2 - y4, x - 4.0 * y1 + 6.0 * y2 - 4.0 * y3 + y4);
    }

    s.s2 = 0.0;
    s.s3 = 0.0;

    const double g = c.g;
    const double u = fastTanh (c.inputFeedback != 0.0 ? x - c.inputFeedback * fastTanh (s.s0) : x);
    const double band = ((u - s.s1) * g + s.s0) * c.svfScale;
    s.s0 = 2.0 * band - s.s0;
    const double low = band * g + s.s1;
    s.s1 = 2.0 * low - s.s1;
    const double high = u - c.damping * band - low;

    return selectOutput (mode, low, band, high);
}
} // namespace

double processFilterCore (double x, double g, double resonance, double drive, int mode, int slope,
                          FilterCoreState& s) noexcept
{
    const double r = std::clamp (resonance, 0.0, 1.0);
    return runCore (x, coreCoefficients (g, r, slope), driveShape (drive), mode, s);
}

void processVoiceFilter (double& left, double& right, VoiceFilter& filter, double resonance, double drive,
                         int mode, int slope, double sampleRate) noexcept
{
    if (filter.currentMode == -1)
    {
        filter.currentMode = mode;
        filter.currentSlope = slope;
    }

    if (filter.crossfade >= 1.0 && (mode != filter.currentMode || slope != filter.currentSlope))
    {
        filter.previousMode = filter.currentMode;
        filter.previousSlope = filter.currentSlope;
        filter.previousLeft = filter.currentLeft;
        filter.previousRight = filter.currentRight;

        // A new slope is a different circuit: it starts from rest. A new mode is another
        // tap of the same circuit and carries on from its state.
        if (slope != filter.currentSlope)
        {
            filter.currentLeft = {};
            filter.currentRight = {};
        }

        filter.crossfade = 0.0;
        filter.currentMode = mode;
        filter.currentSlope = slope;
    }

    const double inLeft = left;
    const double inRight = right;
    const double gL = filter.leftCoefficient;
    const double gR = filter.rightCoefficient;
    const double r = std::clamp (resonance, 0.0, 1.0);
    if (drive != filter.driveFor)
    {
        const auto newShape = driveShape (drive);
        filter.driveFor = drive;
        filter.driveGain = newShape.gain;
        filter.driveNormaliser = newShape.normaliser;
    }
    const DriveShape shape { filter.driveGain, filter.driveNormaliser };

    left = runCore (inLeft, heldCoefficients (filter.leftCore, gL, r, filter.currentSlope), shape, filter.currentMode,
                    filter.currentLeft);
    right = runCore (inRight, heldCoefficients (filter.rightCore, gR, r, filter.currentSlope), shape, filter.currentMode,
                     filter.currentRight);

    if (filter.crossfade < 1.0)
    {
        const double oldLeft = runCore (inLeft, coreCoefficients (gL, r, filter.previousSlope), shape,
                                        filter.previousMode, filter.previousLeft);
        const double oldRight = runCore (inRight, coreCoefficients (gR, r, filter.previousSlope), shape,
                                         filter.previousMode, filter.previousRight);
        left = oldLeft + (left - oldLeft) * filter.crossfade;
        right = oldRight + (right - oldRight) * filter.crossfade;
        filter.crossfade = std::min (1.0, filter.crossfade + 1.0 / (crossfadeSeconds * sampleRate));
    }
}

} // namespace zarvo
