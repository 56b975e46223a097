#include "processor/voice/VoiceFilter.h"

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

double selectOutput (int mode, double lowPass, double bandPass, double highPass) noexcept
{
    if (mode <= filterLowPass)
        return lowPass;
    if (mode == filterBandPass)
        return bandPass;
    if (mode == filterHighPass)
        return highPass;
    return lowPass + highPass;
}
} // namespace

double processFilterCore (double x, double g, double resonance, double drive, int mode, int slope,
                          FilterCoreState& s) noexcept
{
    const double r = std::clamp (resonance, 0.0, 1.0);

    const double q = drive * 0.01;
    if (q > 0.0)
    {
        const double n = 1.0 + 8.0 * std::min (q, 1.0);
        x = std::tanh (n * x) / std::tanh (n);
    }

    if (slope == filterSlope24)
    {
        const double G = g / (1.0 + g);
        const double feedback = std::tanh (s.s3);
        const double u = std::tanh (std::tanh (x - ladderFeedback * r * feedback));

        double v = (u - std::tanh (s.s0)) * G;
        const double y1 = v + s.s0;
        s.s0 = y1 + v;

        v = (std::tanh (y1) - std::tanh (s.s1)) * G;
        const double y2 = v + s.s1;
        s.s1 = y2 + v;

        v = (std::tanh (y2) - std::tanh (s.s2)) * G;
        const double y3 = v + s.s2;
        s.s2 = y3 + v;

        v = (std::tanh (y3) - feedback) * G;
        const double y4 = v + s.s3;
        s.s3 = y4 + v;

        return selectOutput (mode, y4, y2 - y4, x - 4.0 * y1 + 6.0 * y2 - 4.0 * y3 + y4);
    }

    s.s2 = 0.0;
    s.s3 = 0.0;

    const double k = 2.0 - svfDamping * r;
    const double u = std::tanh (x - svfFeedback * r * std::tanh (s.s0));
    const double band = ((u - s.s1) * g + s.s0) / ((k + g) * g + 1.0);
    s.s0 = 2.0 * band - s.s0;
    const double low = band * g + s.s1;
    s.s1 = 2.0 * low - s.s1;
    const double high = u - k * band - low;

    return selectOutput (mode, low, band, high);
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

    left = processFilterCore (inLeft, gL, resonance, drive, filter.currentMode, filter.currentSlope, filter.currentLeft);
    right = processFilterCore (inRight, gR, resonance, drive, filter.currentMode, filter.currentSlope, filter.currentRight);

    if (filter.crossfade < 1.0)
    {
        const double oldLeft = processFilterCore (inLeft, gL, resonance, drive, filter.previousMode,
                                                  filter.previousSlope, filter.previousLeft);
        const double oldRight = processFilterCore (inRight, gR, resonance, drive, filter.previousMode,
                                                   filter.previousSlope, filter.previousRight);
        left = oldLeft + (left - oldLeft) * filter.crossfade;
        right = oldRight + (right - oldRight) * filter.crossfade;
        filter.crossfade = std::min (1.0, filter.crossfade + 1.0 / (crossfadeSeconds * sampleRate));
    }
}

} // namespace zarvo
