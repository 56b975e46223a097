// The spectrum analysis, the oscilloscope and the analytic scenes: spectrum, frequency
// history and stereo field.

#include "ui/visualisation/AnalyticScenes.h"

#include "ui/look/Fonts.h"
#include "ui/visualisation/SceneColours.h"
#include "ui/visualisation/SynthOscilloscope.h"

#include <cmath>
#include <cstring>

namespace zarvo
{
namespace
{
using Complex = std::complex<float>;

// fftInPlace halves and doubles its way through this length, so it must be a power of two.
constexpr int fftSize = SynthOscilloscope::fftSize;
constexpr int numBands = SynthOscilloscope::numBands;
constexpr int historySize = SynthOscilloscope::historySize;
constexpr float lowestHz = 30.0f;
constexpr float highestHz = 16000.0f;
// Written out by hand, so a change to either limit must change it too, or bandEdgeHz and
// spectrumPosition would no longer end at highestHz.
constexpr float spectrumSpan = 533.3333f;  // highestHz / lowestHz
constexpr float levelRange = 78.0f;        // dB from full scale to 0
// A full bar takes about 0.7 s to fall to nothing, a full peak cap about 3.3 s.
constexpr float levelFallPerSecond = 1.4f;
constexpr float peakFallPerSecond = 0.3f;
constexpr int maxHarmonics = 24;

constexpr int scopeTraceLength = ScopeFrame::traceLength;
// Equal to the shortest window oscilloscopeWindow returns, so a trace covers at least 512 real
// samples.
constexpr int minimumScopeHistory = 512;
constexpr float triggerThreshold = 0.002f;
constexpr juce::uint32 persistenceMs = 220;
constexpr juce::uint32 traceLifeMs = 120;
constexpr juce::uint32 textureTurnMs = 5000;
// Together with the centre at 128 this keeps the outermost dot's square, at most 119 texels or so
// from the centre, well inside a 256 texel texture.
constexpr float textureRadius = 118.0f;
constexpr float textureCentre = 128.0f;
constexpr float goldenAngle = 2.3999631f;

constexpr int stereoSamples = 1024;
// Caps the stereo gain at 20. Samples quieter than this draw a small figure instead of being blown
// up to full size.
constexpr float minimumStereoPeak = 0.05f;
constexpr float diagonal = 0.7071f;

constexpr float secondsPerHistoryColumn = 1.0f / 24.0f;

// Dot j of a texture with n dots: the centre texel of its 3 x 3 square, on the golden-angle
// spiral.
juce::Point<int> dotTextureCentre (int j, int n) noexcept
{
    // The square root gives each dot an equal share of the disc's area, so the spiral is evenly
    // dense. The half keeps dot 0 off the exact centre: with 192 dots it lies about 6 texels out.
    const auto r = textureRadius * std::sqrt ((static_cast<float> (j) + 0.5f) / static_cast<float> (n));
    const auto angle = static_cast<float> (j) * goldenAngle;
    return { nearestEven (textureCentre + std::cos (angle) * r), nearestEven (textureCentre + std::sin (angle) * r) };
}

// Draws a dot texture through `toScreen`, its dots' squares alone: the rest of it is clear.
void drawDotTexture (SynthOscilloscope& component, SceneCanvas& g, int textureIndex, const juce::AffineTransform& toScreen,
                     float opacity)
{
    const auto t = static_cast<size_t> (textureIndex);
    g.setColour (juce::Colours::black);
    g.setOpacity (opacity);
    g.drawImageTexels (component.dotTextures[t], toScreen, component.dotSquares[t]);
}

// Edges are spaced by equal ratios, from 30 Hz at edge 0 to 16000 Hz at edge numBands. The middle
// edge is the geometric mean, about 693 Hz. spectrumPosition is the inverse, so bars, grid lines
// and markers line up.
float bandEdgeHz (int edge) noexcept
{
    return lowestHz * std::pow (spectrumSpan, static_cast<float> (edge) / static_cast<float> (numBands));
}

// Complex multiplication without the library's NaN recovery path: the transform's inputs
// are always finite.
inline Complex multiply (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// "50", "500", "1k", "10k".
juce::String frequencyLabel (int hz)
{
    // Integer division drops the hundreds, so 1500 would read "1k". The callers pass whole
    // thousands from 1000 up.
    return hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
}

juce::Colour withAlphaFraction (juce::Colour c, float fraction)
{
    return c.withAlpha (alphaByte (fraction));
}

// Without a tap the frame keeps the default voices that captureOscilloscopeFrame has just filled
// in.
void copyVoicesIntoFrame (SynthOscilloscope& component, ScopeFrame& frame)
{
    if (component.scopeTap != nullptr)
        copyScopeVoiceSnapshots (*component.scopeTap, frame.voices);
}

// Resamples one window of the history, starting at the trigger, to a fixed number of points for
// both channels. The newest samples sit at the end of the history, and the trigger is sought in
// the left channel alone, so both traces share one start and keep their relative timing.
void captureTrace (SynthOscilloscope& component, ScopeFrame& frame)
{
    const auto window = oscilloscopeWindow (static_cast<float> (component.getScopeSampleRate()));
    const auto start = findScopeTriggerStart (component.historyLeft.data(), component.historyCount, window);
    // Shorter than the window only when the history does not yet hold a whole one; otherwise a
    // full window follows the start.
    const auto length = juce::jmin (historySize - start, window);

    auto& left = frame.traceLeft.edit();
    auto& right = frame.traceRight.edit();
    // A path stores a marker and two coordinates for each point, hence three values per point.
    left.preallocateSpace (3 * scopeTraceLength);
    right.preallocateSpace (3 * scopeTraceLength);
    for (int k = 0; k < scopeTraceLength; ++k)
    {
        // Integer steps from the first sample of the window to exactly its last: k = 0 gives
        // start, and the final k gives start + length - 1. No index passes the end of the history.
        const auto i = static_cast<size_t> (start + ((length - 1) * k) / (scopeTraceLength - 1));
        const auto a = juce::jlimit (-1.0f, 1.0f, component.historyLeft[i]);
        const auto b = juce::jlimit (-1.0f, 1.0f, component.historyRight[i]);
        // Only the left channel is kept as samples. orientVoiceTextures reads them to stretch the
        // dots, so it has to run after this.
        frame.traceSamples[static_cast<size_t> (k)] = a;
        const auto x = static_cast<float> (k) / static_cast<float> (scopeTraceLength - 1);
        if (k == 0)
        {
            left.startNewSubPath (x, a);
            right.startNewSubPath (x, b);
        }
        else
        {
            left.lineTo (x, a);
            right.lineTo (x, b);
        }
    }
}

// Picks the dot texture for the number of sounding voices and places it for each voice around the
// origin at unit size, leaving radius and position to orbTextureTransform. Reads the frame's
// timestamp, trace samples and voices, so all three must be set first.
void orientVoiceTextures (ScopeFrame& frame)
{
    int sounding = 0;
    for (const auto& voice : frame.voices)
        if (voice.level > ScopeVoiceValues::soundingThreshold)
            ++sounding;
    // Leaves the old texture index and transforms in the reused frame. They go unread, because a
    // drawable voice needs a level above this same threshold.
    if (sounding == 0)
        return;

    frame.textureIndex = scopeTextureIndex (sounding);
    // The remainder is taken on the integer, before the cast, so a large timestamp loses no
    // precision as a float. A remainder of 1250 ms gives a quarter turn.
    const auto phase = static_cast<float> (frame.timestamp % textureTurnMs) * juce::MathConstants<float>::twoPi
                       / static_cast<float> (textureTurnMs);
    // The texture's centre to the origin and its dot radius to 1.
    const juce::AffineTransform toUnitDisc (1.0f / textureRadius, 0.0f, -textureCentre / textureRadius,
                                            0.0f, 1.0f / textureRadius, -textureCentre / textureRadius);

    for (size_t v = 0; v < frame.voices.size(); ++v)
    {
        const auto& voice = frame.voices[v];
        if (! isDrawableVoice (voice))
            continue;
        // A stride of 31 gives the voices different points of the trace, so their dots do not all
        // pulse alike; the remainder keeps the index in range.
        const auto s = frame.traceSamples[(31 * v) % static_cast<size_t> (scopeTraceLength)];
        // The sample is clamped to -1..1, so the stretch across lies between 1.1 and 2.1. Down, a
        // slide of 0 gives 0.65 of that and a slide of 1 the same.
        const auto sx = s * 0.5f + 1.6f;
        const auto sy = (voice.slide * 0.35f + 0.65f) * sx;
        // Rotation comes before the stretch: the dots turn inside an ellipse whose axes stay level
        // and upright. The other way round, the ellipse itself would spin.
        frame.voiceTransforms[v] = toUnitDisc.followedBy (juce::AffineTransform::rotation (voice.noteNumber * 0.37f + phase))
                                       .followedBy (juce::AffineTransform::scale (sx, sy));
    }
}

// A trace's 0..1 across and -1..1 up to the screen: across the whole component width,
// full-scale samples far outside the scene.
juce::AffineTransform traceTransform (const SynthOscilloscope& component, juce::Rectangle<float> area) noexcept
{
    // Zero lies on the area's middle and a sample of 0.3125 already reaches the top edge (1.6 *
    // 0.3125 = 0.5). A sample of 1 lands 1.1 heights above it, so drawing relies on the clip set
    // by drawOscilloscopeScene.
    const auto h = area.getHeight();
    return { static_cast<float> (component.getWidth()), 0.0f, 0.0f, 0.0f, -1.6f * h, area.getY() + h * 0.5f };
}

juce::AffineTransform orbTextureTransform (const ScopeFrame& frame, size_t voice, const ScopeOrb& orb) noexcept
{
    // Scaling must come before the move: the stored transform has its centre on the origin, and
    // scaling afterwards would shift the orb as well.
    return frame.voiceTransforms[voice].scaled (orb.radius).translated (orb.centre);
}

// A voice's share of its frame's look: how strongly its ring, glow and dots show.
float orbStrength (const ScopeVoiceValues& voice, const ScopeFrameLook& look) noexcept
{
    // A velocity gain of 0 still leaves a quarter of the strength. With gain and level both at 1
    // the strength is the frame's own alpha.
    return (voice.velocityGain * 0.75f + 0.25f) * look.alpha * voice.level;
}

// A frame's traces, and for an older frame its rings, as kept coverages to lay with the other
// frames'; the newest frame's rings lie between its glows and dots (drawNewestOrbs).
void addScopeFrameCoverages (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area,
                             const ScopeFrame& frame, const ScopeFrameLook& look, bool newest,
                             SceneCanvas::KeptFill* fills, size_t& count)
{
    const auto u = component.uiScale;
    const auto accent = component.accentColour;

    // Each entry points at a coverage stored in the frame, so the frame must stay untouched until
    // fillKept has run. An entry is added only when the canvas reports a coverage, and count then
    // moves on by one.
    if (look.traces)
    {
        const auto toScreen = traceTransform (component, area);
        if (g.makeStrokeCoverage (frame.traceLeft, juce::PathStrokeType ((newest ? 1.5f : 1.0f) * u), toScreen, frame.leftCoverage))
            fills[count++] = { &frame.leftCoverage, withAlphaFraction (accent, look.alpha) };
        if (g.makeStrokeCoverage (frame.traceRight, juce::PathStrokeType (u), toScreen, frame.rightCoverage))
            fills[count++] = { &frame.rightCoverage, withAlphaFraction (lightenedChannels (accent, 0.71428573f), look.alpha * 0.55f) };
    }

    if (newest)
        return;
    // Adds at most one ring per voice. With the two traces this is what the size of the caller's
    // array is based on.
    for (size_t v = 0; v < frame.voices.size(); ++v)
    {
        const auto& voice = frame.voices[v];
        if (! isDrawableVoice (voice))
            continue;
        const auto orb = scopeOrb (voice, area, u);
        if (g.makeEllipseCoverage (juce::Rectangle<float> (2.0f * orb.radius, 2.0f * orb.radius).withCentre (orb.centre), 1.3f * u,
                                   frame.olderRingCoverage[v]))
            fills[count++] = { &frame.olderRingCoverage[v], withAlphaFraction (accent, orbStrength (voice, look)) };
    }
}

// Draws each voice in the order glow, ring, dots, so the dots lie on top. The glow and ring pass
// in a cache slot belonging to the voice's index.
void drawNewestOrbs (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area, const ScopeFrame& frame,
                     const ScopeFrameLook& look)
{
    const auto u = component.uiScale;
    const auto accent = component.accentColour;

    for (size_t v = 0; v < frame.voices.size(); ++v)
    {
        const auto& voice = frame.voices[v];
        if (! isDrawableVoice (voice))
            continue;

        const auto k = orbStrength (voice, look);
        const auto orb = scopeOrb (voice, area, u);
        const auto r = orb.radius;

        // The glow's gradient filled at the orb's size: the same picture as a small sprite
        // stretched, at a fraction of a filtered image draw's cost per pixel.
        const auto glowRadius = 1.6f * r;
        // makeOscilloscopeSprites builds the gradient with radius 1 about the origin, so one scale
        // and one move fit it to any orb.
        g.setGradientFill (*component.glowFill.gradient, juce::AffineTransform::scale (glowRadius).translated (orb.centre));
        // Passed through alphaByte and back, which puts the opacity on the same 256 steps as the
        // colours set by withAlphaFraction.
        g.setOpacity (alphaByte (k * 0.5f) / 255.0f);
        g.fillEllipse (juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius).withCentre (orb.centre), component.glowCaches[v]);

        g.setColour (withAlphaFraction (accent, k));
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (orb.centre), 2.0f * u, frame.newestRingCoverage[v]);

        // The dot texture sets its own colour and opacity. The saved state puts back the previous
        // ones at the end of each pass.
        SceneCanvas::ScopedSaveState state (g);
        // The index is clamped to the three values scopeTextureIndex can return before it selects
        // a texture.
        drawDotTexture (component, g, juce::jlimit (0, 2, frame.textureIndex), orbTextureTransform (frame, v, orb),
                        alphaByte (k * 0.8f) / 255.0f);
    }
}

// The frames drawn at `now`, oldest first.
template <typename Visit>
void forEachShownFrame (const SynthOscilloscope& component, juce::uint32 now, Visit&& visit)
{
    // frameIndex is the slot to be written next, so the newest frame is the one before it, and
    // adding the slot count keeps the remainder from going negative. The loop starts one past the
    // newest, which is the oldest, and ends on the newest. With 8 slots and frameIndex 3 the order
    // would be 3 to 7, then 0, 1, 2.
    const auto newest = (component.frameIndex + SynthOscilloscope::numScopeFrames - 1) % SynthOscilloscope::numScopeFrames;
    for (int e = 1; e <= SynthOscilloscope::numScopeFrames; ++e)
    {
        const auto f = (newest + e) % SynthOscilloscope::numScopeFrames;
        const auto& frame = component.scopeFrames[static_cast<size_t> (f)];
        const auto look = scopeFrameLook (frame, f == newest, now);
        if (look.drawn)
            visit (frame, look, f == newest);
    }
}
} // namespace

// Gives 0 at 30 Hz and 1 at 16000 Hz, with 1000 Hz at about 0.56. Anything lower than 30 Hz is
// held at 0, which also keeps the logarithm's argument at 1 or more. There is no upper limit, so a
// higher frequency gives more than 1.
float spectrumPosition (float hz) noexcept
{
    return std::log (juce::jmax (hz, lowestHz) / lowestHz) / std::log (spectrumSpan);
}

// Both ends are inclusive, and the range is never empty, since hi is held at lo or above. Bin 0,
// the constant part of the signal, is left out. A low band narrower than a bin takes the one it
// falls in, so neighbours may share bins: with bins 12 Hz apart, edges at 100 and 112 Hz give
// 8..9. binHz must be above zero.
BandBins bandBinRange (int band, float binHz) noexcept
{
    const auto lastBin = fftSize / 2 - 1;
    const auto lo = juce::jlimit (1, lastBin, static_cast<int> (bandEdgeHz (band) / binHz));
    const auto hi = juce::jmin (lastBin, juce::jmax (lo, static_cast<int> (bandEdgeHz (band + 1) / binHz)));
    return { lo, hi };
}

// Counts multiples up to and including 16000 Hz: a 1000 Hz fundamental gives 16, while 440 Hz
// would fit 36 and is cut to 24. A fundamental above 16000 Hz gives 0. The cap also ends the loop
// for very low fundamentals.
int harmonicMarkerCount (float fundamentalHz) noexcept
{
    int count = 0;
    while (count < maxHarmonics && static_cast<float> (count + 1) * fundamentalHz <= highestHz)
        ++count;
    return count;
}

// The gate before any orb, texture or marker geometry is worked out: one value that is not finite
// would otherwise spread into positions, transforms and repaint bounds. A NaN level already fails
// the first comparison.
bool isDrawableVoice (const ScopeVoiceValues& voice) noexcept
{
    return voice.level > ScopeVoiceValues::soundingThreshold && std::isfinite (voice.level)
           && std::isfinite (voice.noteNumber) && std::isfinite (voice.pitchBend) && std::isfinite (voice.slide)
           && std::isfinite (voice.pressure) && std::isfinite (voice.velocityGain);
}

// About 25 ms of sound: 48000 Hz gives 1200 samples. A rate of 96000 Hz would give 2400 and is
// held at 2048, and 16000 Hz would give 400 and is raised to 512.
int oscilloscopeWindow (float sampleRate) noexcept
{
    return juce::jlimit (512, 2048, nearestEven (sampleRate * 0.025f));
}

// Finds the earliest upward crossing in the last two windows, so a steady tone starts at the same
// point of its cycle from frame to frame. The threshold keeps faint noise around zero from
// counting as a crossing.
int findScopeTriggerStart (const float* left, int historyCount, int window) noexcept
{
    // Only the end of the buffer holds real samples until it has filled, so the search begins no
    // earlier than historyCount samples from the end.
    const auto start = historySize - juce::jmin (historyCount, 2 * window);
    // Stopping at historySize - window leaves a full window after any hit. With less than a window
    // of history the loop does not run and the start is returned.
    for (int j = start + 1; j <= historySize - window; ++j)
        if (left[j - 1] <= 0.0f && left[j] > triggerThreshold)
            return j;
    return start;
}

// Pairs with the 192, 96 and 48 dots that makeOscilloscopeSprites draws. More voices get fewer
// dots each: 4 voices at 192 and 8 at 96 both come to 768.
int scopeTextureIndex (int soundingVoices) noexcept
{
    return soundingVoices <= 4 ? 0 : (soundingVoices <= 8 ? 1 : 2);
}

ScopeFrameLook scopeFrameLook (const ScopeFrame& frame, bool newest, juce::uint32 now) noexcept
{
    // Unsigned: a wrap of the millisecond counter still gives the right age.
    const juce::uint32 age = now - frame.timestamp;
    if (! frame.valid || age >= persistenceMs)
        return {};
    // The newest frame keeps one strength for as long as it lasts, while older ones start from
    // 0.35 and fade to nothing: at an age of 110 ms the alpha is 0.175. Older frames lose their
    // traces at 120 ms but keep their rings until 220 ms.
    const auto alpha = newest ? 0.95f : (1.0f - static_cast<float> (age) / static_cast<float> (persistenceMs)) * 0.35f;
    return { true, newest || age < traceLifeMs, alpha };
}

ScopeOrb scopeOrb (const ScopeVoiceValues& voice, juce::Rectangle<float> area, float u) noexcept
{
    // Note 36 sits at 0.1 of the width, 72 in the middle and 108 at 0.9; pitches beyond are held
    // between 0.025 and 0.975. A slide of 0 lies 0.12 of the height above the bottom and 1 lies at
    // 0.88. At full level the radius runs from 32 units with no pressure to 128 with a pressure of
    // 1.
    const auto pitch = voice.noteNumber + voice.pitchBend;
    const auto across = juce::jlimit (0.025f, 0.975f, (pitch - 36.0f) / 72.0f * 0.8f + 0.1f);
    return { { area.getX() + area.getWidth() * across, area.getBottom() - (voice.slide * 0.76f + 0.12f) * area.getHeight() },
             (voice.pressure * 24.0f + 8.0f) * 4.0f * u * (voice.level * 0.4f + 0.6f) };
}

//==============================================================================
void fftInPlace (std::complex<float>* data) noexcept
{
    // Bit reversal, with r counting in reversed bit order alongside i.
    for (int i = 1, r = 0; i < fftSize; ++i)
    {
        // Adds one to r from its top bit downwards: set bits are cleared until a clear one is
        // found, which is then set. For a length of 8, r would go 4, 2, 6 as i goes 1, 2, 3.
        auto bit = fftSize >> 1;
        for (; (r & bit) != 0; bit >>= 1)
            r ^= bit;
        r |= bit;
        // Each pair comes up twice, once from either side. Swapping only when i is the smaller
        // keeps the second visit from undoing the first.
        if (i < r)
            std::swap (data[i], data[r]);
    }

    // Each pass joins neighbouring transforms of half the length into one of the full length,
    // which works only on the reordered data from the loop above.
    for (int length = 2; length <= fftSize; length <<= 1)
    {
        // The negative angle makes this the forward transform. The step is worked out in double
        // precision because w is built by multiplying it up, where an error in the step would grow
        // along the block.
        const auto angle = -juce::MathConstants<double>::twoPi / static_cast<double> (length);
        const Complex step (static_cast<float> (std::cos (angle)), static_cast<float> (std::sin (angle)));
        const auto half = length / 2;
        for (int s = 0; s < fftSize; s += length)
        {
            Complex w (1.0f, 0.0f);
            for (int k = 0; k < half; ++k)
            {
                const auto t = multiply (w, data[s + k + half]);
                // The upper half is written first, as both results need the old value of data[s +
                // k]; the other order would subtract from the new one.
                data[s + k + half] = data[s + k] - t;
                data[s + k] = data[s + k] + t;
                w = multiply (w, step);
            }
        }
    }
}

// Turns the newest fftSize samples of the history into a level and a held peak per band, which the
// spectrum and frequency history scenes then read. With too little history it returns early, and
// levels and peaks stay as they were without falling.
void analyseSpectrum (SynthOscilloscope& component, float dt)
{
    if (component.historyCount < fftSize)
        return;

    auto& buffer = component.fftBuffer;
    const auto offset = static_cast<size_t> (historySize - fftSize);
    auto silent = true;
    for (size_t i = 0; i < static_cast<size_t> (fftSize); ++i)
    {
        // A Hann window, which tapers both ends of the block to zero, so the cut at its edges does
        // not spread a tone across distant bins.
        const auto window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * static_cast<float> (i)
                                                    / static_cast<float> (fftSize - 1));
        // Analyses the average of the two channels, so sound in opposite phase cancels and shows
        // no level.
        const auto mid = (component.historyLeft[offset + i] + component.historyRight[offset + i]) * 0.5f;
        silent = silent && mid == 0.0f;
        buffer[i] = { mid * window, 0.0f };
    }
    // Silence transforms to silence: the zeros stand as they are.
    if (! silent)
        fftInPlace (buffer.data());

    const auto binHz = static_cast<float> (component.getScopeSampleRate()) / static_cast<float> (fftSize);
    for (size_t j = 0; j < static_cast<size_t> (numBands); ++j)
    {
        // A band shows its loudest bin, not a sum, so wide high bands gain nothing from holding
        // more bins.
        const auto bins = bandBinRange (static_cast<int> (j), binHz);
        auto magnitude = 0.0f;
        for (auto b = bins.lo; b <= bins.hi; ++b)
            magnitude = juce::jmax (magnitude, std::abs (buffer[static_cast<size_t> (b)]));

        // 4 / fftSize undoes the transform's length and the window's gain of one half.
        const auto decibels = 20.0f * std::log10 (magnitude * 4.0f / static_cast<float> (fftSize) + 1.0e-9f);
        // Maps -78 dB to 0 and 0 dB to 1, so -39 dB gives 0.5. In silence the small constant
        // inside the logarithm gives about -180 dB instead of minus infinity, which is then
        // clamped to 0.
        const auto level = juce::jlimit (0.0f, 1.0f, (decibels + levelRange) / levelRange);

        auto& shown = component.bandLevels[j];
        // Rises at once and falls at a fixed rate, about 0.023 per step at 60 steps a second, but
        // never below the current level.
        shown = juce::jmax (shown - levelFallPerSecond * dt, level);
        auto& peak = component.bandPeaks[j];
        // The cap is pushed up by the bar and then sinks more slowly, without a hold. It uses the
        // smoothed level, so it never drops below the bar by more than one step's fall.
        peak = shown > peak ? shown : juce::jmax (0.0f, peak - peakFallPerSecond * dt);
    }
}

//==============================================================================
void makeOscilloscopeSprites (SynthOscilloscope& component)
{
    // The accent is baked into the textures and the gradient, so after a change of accent this has
    // to run again before dots and glows show it.
    const auto accent = component.accentColour;
    const auto dotColour = lightenedChannels (accent, 0.8f);

    for (size_t t = 0; t < component.dotTextures.size(); ++t)
    {
        auto& texture = component.dotTextures[t];
        // The textures are reused, so the dots from an earlier call must be wiped before new ones
        // are drawn.
        texture.clear (texture.getBounds());
        juce::Graphics g (texture);
        g.setColour (dotColour);
        const auto n = 192 >> t;
        auto& squares = component.dotSquares[t];
        squares.clear();
        for (int j = 0; j < n; ++j)
        {
            const auto c = dotTextureCentre (j, n);
            // Records the very square that is filled next. drawDotTexture draws these squares
            // alone, so a dot painted without an entry would not appear.
            squares.emplace_back (c.x - 1, c.y - 1, 3, 3);
            g.fillRect (squares.back());
        }
    }

    // A radial gradient of radius 1 about the origin, stretched to size by drawNewestOrbs. Its
    // alpha halves within the first fifth of the radius and reaches 0 at the rim, so the glow has
    // no visible edge.
    juce::ColourGradient glow (accent.withAlpha (static_cast<juce::uint8> (178)), 0.0f, 0.0f,
                               accent.withAlpha (static_cast<juce::uint8> (0)), 1.0f, 0.0f, true);
    glow.addColour (0.2, accent.withAlpha (static_cast<juce::uint8> (89)));
    glow.addColour (0.55, accent.withAlpha (static_cast<juce::uint8> (20)));
    component.glowFill = glow;
}

// Overwrites the oldest slot of the ring of frames and moves the index on. The slot is used up
// even when nothing new arrived: it stays invalid and is skipped when drawing, while earlier
// frames go on fading.
void captureOscilloscopeFrame (SynthOscilloscope& component, int newSamples)
{
    auto& frame = component.scopeFrames[static_cast<size_t> (component.frameIndex)];
    frame.traceLeft.clear();
    frame.traceRight.clear();
    frame.voices.fill ({});
    frame.valid = false;
    frame.timestamp = component.clock.milliseconds();

    if (newSamples > 0 && component.historyCount >= minimumScopeHistory)
    {
        // The order matters: orientVoiceTextures needs both the trace samples and the voices from
        // the two calls before it.
        captureTrace (component, frame);
        frame.valid = true;
        copyVoicesIntoFrame (component, frame);
        orientVoiceTextures (frame);
    }

    component.frameIndex = (component.frameIndex + 1) % SynthOscilloscope::numScopeFrames;
}

void drawOscilloscopeUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto accent = component.accentColour;
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x11)));
    g.strokePath (component.gridPath, juce::PathStrokeType (1.0f));

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x24)));
    // A filled rectangle one pixel high at a whole y, so the zero line covers a single row and is
    // not smeared over two.
    g.fillRect (juce::Rectangle<float> (area.getX(), static_cast<float> (nearestEven (area.getCentreY())), area.getWidth(), 1.0f));
}

void drawOscilloscopeScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area)
{
    SceneCanvas::ScopedSaveState state (g);
    // Full-scale traces run far above and below the scene, so drawing is held to the scene's
    // height, across the whole component width.
    g.reduceClipRegion ({ 0, static_cast<int> (area.getY()), component.getWidth(), static_cast<int> (area.getHeight()) });

    // Oldest first, as each would be drawn in turn; the traces and rings up to the newest
    // frame's orbs are laid together, a row at a time (they overlap from frame to frame).
    std::array<SceneCanvas::KeptFill, SynthOscilloscope::numScopeFrames * (2 + ScopeTap::numVoiceSnapshots)> fills;
    // Grows by at most two traces and one ring per voice for each frame, which is how the array
    // above is sized.
    size_t count = 0;
    const ScopeFrame* newestFrame = nullptr;
    ScopeFrameLook newestLook;
    forEachShownFrame (component, component.clock.milliseconds(), [&] (const ScopeFrame& frame, const ScopeFrameLook& look, bool newest)
    {
        addScopeFrameCoverages (component, g, area, frame, look, newest, fills.data(), count);
        if (newest)
        {
            // The pointer stays good after the loop because the frames live in the component. It
            // stays null when the newest slot is invalid or too old, and then no orbs are drawn.
            newestFrame = &frame;
            newestLook = look;
        }
    });
    g.fillKept (fills.data(), count);
    if (newestFrame != nullptr)
        drawNewestOrbs (component, g, area, *newestFrame, newestLook);
}

// Follows the shapes drawOscilloscopeScene draws, through the same frame walk, transforms and orb
// geometry, and returns the rectangle that holds them all. A shape added to the drawing has to be
// added here too.
juce::Rectangle<int> oscilloscopeContentBounds (const SynthOscilloscope& component, juce::uint32 now)
{
    const auto area = component.sceneArea();
    const auto u = component.uiScale;
    juce::Rectangle<float> bounds;
    forEachShownFrame (component, now, [&] (const ScopeFrame& frame, const ScopeFrameLook& look, bool newest)
    {
        if (look.traces)
        {
            // The margin of 2 units more than covers half of the widest trace stroke, which is 1.5
            // units.
            const auto toScreen = traceTransform (component, area);
            for (const auto* trace : { &frame.traceLeft, &frame.traceRight })
                if (! trace->isEmpty())
                    bounds = bounds.getUnion (trace->get().getBoundsTransformed (toScreen).expanded (2.0f * u));
        }
        for (size_t v = 0; v < frame.voices.size(); ++v)
        {
            if (! isDrawableVoice (frame.voices[v]))
                continue;
            const auto orb = scopeOrb (frame.voices[v], area, u);
            // Sized for the newest frame's glow at 1.6 radii. Older frames draw only a ring at the
            // radius itself, which fits well inside.
            bounds = bounds.getUnion (juce::Rectangle<float> (2.0f, 2.0f).withCentre (orb.centre)
                                          .expanded (1.6f * orb.radius + 2.0f * u));
            // Only the newest frame draws dots. Their texture can be stretched to 2.1 radii, past
            // the glow, so its whole square is transformed and added.
            if (newest)
                bounds = bounds.getUnion (juce::Rectangle<float> (2.0f * textureCentre, 2.0f * textureCentre)
                                              .transformedBy (orbTextureTransform (frame, v, orb)));
        }
    });
    // Rounded outwards and widened by two pixels, which leaves room for softened edges.
    return bounds.getSmallestIntegerContainer().expanded (2);
}

//==============================================================================
void drawSpectrumUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto u = component.uiScale;
    const auto accent = component.accentColour;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setFont (makeFont (11.0f * u));
    for (const auto hz : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        // Uses the same mapping as the bars and the voice markers, so a grid line stands where a
        // tone of that frequency shows.
        const auto xf = x + w * spectrumPosition (static_cast<float> (hz));
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x12)));
        g.fillRect (juce::Rectangle<float> (static_cast<float> (nearestEven (xf)), y, 1.0f, h));
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x59)));
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (xf - 20.0f, y + h - 14.0f * u, 40.0f, 14.0f * u),
                    juce::Justification::centred, true);
    }
}

void drawSpectrumScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto u = component.uiScale;
    const auto accent = component.accentColour;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const auto bandWidth = w / static_cast<float> (numBands);
    // Leaves a gap of two pixels between bars, but a bar never gets narrower than one pixel when
    // the bands are tight.
    const auto barWidth = juce::jmax (1.0f, bandWidth - 2.0f);
    auto& bars = component.scratchShape;
    bars.clear();
    for (size_t i = 0; i < static_cast<size_t> (numBands); ++i)
    {
        const auto level = component.bandLevels[i];
        // Measured up from the bottom edge; a level of 0 adds a rectangle of no height. All the
        // bars go into one path and are filled in a single call.
        bars.addRectangle (x + static_cast<float> (i) * bandWidth + 1.0f, y + h - h * level, barWidth, h * level);
    }
    // The gradient spans the whole scene height, not each bar, so a colour stands for the same
    // level in every band.
    g.setGradientFill (lightenedChannels (accent, 0.625f), { 0.0f, y }, darkenedChannels (accent, 0.45454544f), { 0.0f, y + h }, false);
    g.fillPath (bars);

    g.setColour (lightenedChannels (accent, 0.5555556f));
    // Each cap is two pixels high and rests on the peak's height, so at a peak of 1 it lies just
    // above the area's top.
    for (size_t i = 0; i < static_cast<size_t> (numBands); ++i)
        g.fillRect (juce::Rectangle<float> (x + static_cast<float> (i) * bandWidth + 1.0f,
                                            y + h - h * component.bandPeaks[i] - 2.0f, barWidth, 2.0f));

    const auto markerColour = lightenedChannels (accent, 0.6666667f);
    for (const auto& voice : component.sceneVoices)
    {
        if (! isDrawableVoice (voice))
            continue;
        // Equal temperament with note 69 at 440 Hz: note 81 gives 880 Hz. The bend is added in
        // semitones.
        const auto fundamental = 440.0f * std::pow (2.0f, (voice.noteNumber + voice.pitchBend - 69.0f) / 12.0f);
        const auto brightness = voice.level * 0.6f + 0.25f;
        const auto count = harmonicMarkerCount (fundamental);
        for (int k = 1; k <= count; ++k)
        {
            // Harmonics below 30 Hz are pinned to the left edge by spectrumPosition;
            // harmonicMarkerCount keeps the others from passing the right one.
            const auto xk = x + w * spectrumPosition (static_cast<float> (k) * fundamental);
            g.setColour (withAlphaFraction (markerColour, k == 1 ? brightness : brightness * 0.35f));
            // The fundamental gets a line over the full height as well as the short tick that
            // every harmonic gets.
            if (k == 1)
                g.drawLine (xk, y, xk, y + h, 1.2f * u);
            g.drawLine (xk, y, xk, y + 10.0f * u, 1.0f);
        }
    }
}

// The bars, their caps and the voice markers are all the picture holds beyond its underlay.
bool spectrumChanged (SynthOscilloscope& component)
{
    auto& shown = component.shownSpectrum;
    // The voices are compared byte by byte, so a field that stays NaN counts as unchanged, which a
    // comparison of floats would not allow.
    const auto same = shown.levels == component.bandLevels && shown.peaks == component.bandPeaks
                      && std::memcmp (shown.voices.data(), component.sceneVoices.data(), sizeof (shown.voices)) == 0;
    // Asking also stores the current values, so a second call in the same step would compare them
    // with themselves. It should be asked once per picture.
    shown.levels = component.bandLevels;
    shown.peaks = component.bandPeaks;
    shown.voices = component.sceneVoices;
    return ! same;
}

// Writes the current band levels as image columns at 24 a second, whatever the frame rate. The
// image is a ring: historyColumn is the next column to write and, once all have been written, the
// oldest. Runs after analyseSpectrum if it is to show the newest levels.
void updateFrequencyHistory (SynthOscilloscope& component, float dt)
{
    auto& image = component.historyImage;
    // Made on the first update, and again after resetAnalyticScenes has dropped the image.
    if (image.isNull())
    {
        image = juce::Image (juce::Image::RGB, SynthOscilloscope::historyColumns, numBands, true);
        component.historyColumn = 0;
        component.historyTimeAccumulator = 0.0f;
        // Black, not the silent colour: every column differs from silence until rewritten.
        component.historyColumnsLit.fill (true);
        component.historyLitCount = SynthOscilloscope::historyColumns;
    }

    const auto accent = component.accentColour;
    const auto dark = darkenedChannels (accent, 0.41666666f);
    const auto bright = lightenedChannels (accent, 0.45454544f);
    // Taken before the columns are written, so that the step which overwrites the last lit column
    // still counts as a change.
    const auto litBefore = component.historyLitCount;
    auto wrote = false;

    component.historyTimeAccumulator += dt;
    // The remainder is carried over, so the average rate holds. A step of 0.1 s writes two columns
    // with the same levels and leaves about 0.017 s.
    while (component.historyTimeAccumulator >= secondsPerHistoryColumn)
    {
        component.historyTimeAccumulator -= secondsPerHistoryColumn;
        wrote = true;

        auto lit = false;
        // Opens a single column, so x is 0 for every pixel written below, and the access ends with
        // each pass of the loop.
        juce::Image::BitmapData pixels (image, component.historyColumn, 0, 1, numBands, juce::Image::BitmapData::writeOnly);
        for (int j = 0; j < numBands; ++j)
        {
            const auto b = juce::jlimit (0.0f, 1.0f, component.bandLevels[static_cast<size_t> (j)]);
            // Runs from background at 0 through dark at 0.45 and accent at 0.8 to bright at 1.
            // Each piece starts on the colour where the last one ended: 0.625 is halfway between
            // dark and accent.
            const auto colour = b < 0.45f  ? SynthOscilloscope::backgroundColour.interpolatedWith (dark, b / 0.45f)
                                : b < 0.8f ? dark.interpolatedWith (accent, (b - 0.45f) / 0.35f)
                                           : accent.interpolatedWith (bright, (b - 0.8f) / 0.2f);
            // Judged by the finished colour, so a level too faint to alter the background still
            // counts as silence.
            lit = lit || colour != SynthOscilloscope::backgroundColour;
            // Rows count from the top, so band 0 goes to the last row and low frequencies lie at
            // the bottom.
            pixels.setPixelColour (0, numBands - 1 - j, colour);
        }

        auto& wasLit = component.historyColumnsLit[static_cast<size_t> (component.historyColumn)];
        // Keeps the count equal to the number of lit flags without recounting: a column going from
        // lit to silent takes one off, and one staying as it was adds nothing.
        component.historyLitCount += (lit ? 1 : 0) - (wasLit ? 1 : 0);
        wasLit = lit;
        component.historyColumn = (component.historyColumn + 1) % SynthOscilloscope::historyColumns;
    }

    // Scrolling an image of nothing but silence shows the same picture.
    component.historyPictureChanged = wrote && (litBefore > 0 || component.historyLitCount > 0);
}

void drawFrequencyHistoryScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area)
{
    // Draws the ring as two pieces, split at the next column to write, so time runs from left to
    // right without moving pixels inside the image.
    const auto& image = component.historyImage;
    if (image.isNull())
        return;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    constexpr auto columns = SynthOscilloscope::historyColumns;

    SceneCanvas::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto columnWidth = w / static_cast<float> (columns);
    const auto col = component.historyColumn;

    // Oldest columns (col..239) from the left, newest (0..col - 1) at the right edge.
    g.drawImage (image, static_cast<int> (x), static_cast<int> (y), static_cast<int> (static_cast<float> (columns - col) * columnWidth),
                 static_cast<int> (h), col, 0, columns - col, numBands);
    // With col at 0 the first draw has already covered every column, and the second piece would
    // have no width.
    if (col > 0)
        g.drawImage (image, static_cast<int> (x + static_cast<float> (columns - col) * columnWidth), static_cast<int> (y),
                     static_cast<int> (static_cast<float> (col) * columnWidth), static_cast<int> (h), 0, 0, col, numBands);
}

void drawFrequencyHistoryOverlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto u = component.uiScale;
    const auto x = area.getX(), y = area.getY(), h = area.getHeight();
    g.setColour (component.accentColour.withAlpha (static_cast<juce::uint8> (0x66)));
    g.setFont (makeFont (11.0f * u));
    // Uses the spectrum's logarithmic mapping up the height, matching the equal-ratio bands of the
    // image: 100 Hz lies about a fifth of the way up. Half the box height, 7 units, is taken off
    // to centre each label on its frequency.
    for (const auto hz : { 100, 1000, 10000 })
        g.drawText (frequencyLabel (hz),
                    juce::Rectangle<float> (x + 4.0f, y + h - spectrumPosition (static_cast<float> (hz)) * h - 7.0f * u, 40.0f, 14.0f * u),
                    juce::Justification::centredLeft, true);
}

// Answers for the last updateFrequencyHistory, or true after a reset, so the update has to come
// first in a step.
bool frequencyHistoryChanged (SynthOscilloscope& component)
{
    return component.historyPictureChanged;
}

// Writes the newest samples as a figure into the next of a small ring of paths, and counts how
// many steps in a row gave the same figure, which stereoFieldChanged reads.
void updateStereoField (SynthOscilloscope& component)
{
    auto& written = component.stereoPaths[static_cast<size_t> (component.stereoPathIndex)];
    // Read before the path is cleared, because the early return below needs to know whether a
    // figure is vanishing from the picture.
    const auto wasEmpty = written.isEmpty();
    auto& path = written.edit();
    path.clear();
    if (component.historyCount < stereoSamples)
    {
        // The index stays: the picture changed only if this path had something in it.
        component.stereoSameSteps = wasEmpty ? SynthOscilloscope::numStereoPaths : 0;
        return;
    }

    const auto first = static_cast<size_t> (historySize - stereoSamples);
    auto peak = minimumStereoPeak;
    // One peak for both channels, so scaling the figure keeps their balance.
    for (auto i = first; i < static_cast<size_t> (historySize); ++i)
        peak = juce::jmax (peak, std::abs (component.historyLeft[i]), std::abs (component.historyRight[i]));

    path.preallocateSpace (3 * stereoSamples);
    for (auto i = first; i < static_cast<size_t> (historySize); ++i)
    {
        // A peak of 0.5 stretches the figure to full size, while samples of 0.02 in near silence
        // are divided by the floor of 0.05 and reach only 0.4.
        const auto l = component.historyLeft[i] / peak;
        const auto r = component.historyRight[i] / peak;
        // Turns the channel axes by 45 degrees: equal channels draw a vertical line and opposite
        // ones a horizontal line. With l = r = 1 the point is (0, -1.41), y growing downwards,
        // which is why the drawing has to clip.
        const juce::Point<float> point ((l - r) * diagonal, -(l + r) * diagonal);
        if (i == first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    // Four paths alike in a row (silence, or no new audio) draw the same picture each frame.
    const auto& previous = component.stereoPaths[static_cast<size_t> ((component.stereoPathIndex + SynthOscilloscope::numStereoPaths - 1)
                                                                      % SynthOscilloscope::numStereoPaths)];
    // Compared before the index moves on, while the slot before it still holds the last step's
    // figure.
    component.stereoSameSteps = written == previous ? component.stereoSameSteps + 1 : 0;
    component.stereoPathIndex = (component.stereoPathIndex + 1) % SynthOscilloscope::numStereoPaths;
}

void drawStereoFieldUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto u = component.uiScale;
    const auto accent = component.accentColour;
    const auto centre = area.getCentre();
    // The 0.46 must match the one in drawStereoFieldScene, or the figures would no longer fit the
    // circle.
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.46f;
    // How far across and down the circle meets the diagonals, so both lines end on its rim.
    const auto m = radius * diagonal;

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1a)));
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.0f);
    g.drawLine (centre.x - m, centre.y - m, centre.x + m, centre.y + m, 1.0f);
    g.drawLine (centre.x + m, centre.y - m, centre.x - m, centre.y + m, 1.0f);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x59)));
    g.setFont (makeFont (11.0f * u));
    const auto labelOffset = 0.75f * radius;
    g.drawText ("L", juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre.translated (-labelOffset, -labelOffset)),
                juce::Justification::centred, false);
    g.drawText ("R", juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre.translated (labelOffset, -labelOffset)),
                juce::Justification::centred, false);
}

void drawStereoFieldScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto u = component.uiScale;
    const auto accent = component.accentColour;
    const auto centre = area.getCentre();
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.46f;

    // In-phase peaks reach 1.41 of the radius: keep the paths inside the band a frame repaints,
    // or their ends would linger over the header and the caption.
    SceneCanvas::ScopedSaveState state (g);
    g.reduceClipRegion ({ 0, static_cast<int> (area.getY()), component.getWidth(), static_cast<int> (area.getHeight()) });
    const auto toScreen = juce::AffineTransform::scale (radius).translated (centre);
    for (int i = 1; i <= SynthOscilloscope::numStereoPaths; ++i)
    {
        // stereoPathIndex is the slot to be written next, so i = 1 is the oldest path and the last
        // i the newest, which is drawn on top.
        const auto index = static_cast<size_t> ((component.stereoPathIndex + i - 1) % SynthOscilloscope::numStereoPaths);
        const auto& path = component.stereoPaths[index];
        if (path.isEmpty())
            continue;

        if (i == SynthOscilloscope::numStereoPaths)
        {
            // The newest path is stroked twice, a wide faint pass as its glow and then a narrow
            // bright one over it.
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1f)));
            g.strokePath (path.get(), juce::PathStrokeType (5.0f * u), toScreen);
            g.setColour (withAlphaFraction (lightenedChannels (accent, 0.6666667f), 0.85f));
            g.strokePath (path.get(), juce::PathStrokeType (1.3f * u), toScreen);
        }
        else
        {
            // Older paths are fainter: i = 1, 2 and 3 give 0.075, 0.1 and 0.15. The 5 goes with a
            // ring of four paths, and i must stay below it.
            g.setColour (withAlphaFraction (accent, 0.3f / static_cast<float> (5 - i)));
            g.strokePath (path, juce::PathStrokeType (u), toScreen, component.stereoCoverage[index]);
        }
    }
}

bool stereoFieldChanged (SynthOscilloscope& component)
{
    // With four paths, a count of 3 is the first picture in which all four are alike and still has
    // to be drawn. At 4 it equals the one before and can stay.
    return component.stereoSameSteps < SynthOscilloscope::numStereoPaths;
}

// Drops what both scenes have built up and marks both pictures as changed, so the emptied scenes
// get drawn. The stereo index may stay where it is, since with every path empty any slot can come
// first.
void resetAnalyticScenes (SynthOscilloscope& component)
{
    component.historyImage = {};
    component.historyPictureChanged = true;
    for (auto& path : component.stereoPaths)
        path.clear();
    component.stereoSameSteps = 0;
}

} // namespace zarvo
