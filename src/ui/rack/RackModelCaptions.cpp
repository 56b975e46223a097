/*
 * Looks up knob captions by model number: a fixed table for Reverb's pair and a single comparison
 * for Tremolo, with an empty string standing for no caption.
 */
#include "ui/rack/RackModelCaptions.h"

#include <iterator>

namespace zarvo
{

namespace
{
struct ReverbCaptionRow
{
    const char* g;
    const char* h;
};

// In Reverb model order.
constexpr ReverbCaptionRow reverbCaptionRows[] {
    { "Character", "Motion" },     // Hall
    { "Diffusion", "Motion" },     // Plate
    { "Boing", "Motion" },         // Spring
    { "Shimmer", "Motion" },       // Shimmer
    { "Diffusion", "Motion" },     // Cloud
    { "Rise", "Smear" },           // Reverse
    { "Character", "Density" },    // Convolution
    { "Gate Length", "Gate Shape" }, // Gated
};

constexpr int tremoloPatternModel = 3;
} // namespace

VariantCaptions<2> getReverbVariantControlNames (int model)
{
    // Checked before the cast to size_t, where -1 would become a huge index. A new model needs a
    // row in the table, or it gets two empty captions.
    if (model < 0 || model >= static_cast<int> (std::size (reverbCaptionRows)))
        return {};

    const auto& row = reverbCaptionRows[static_cast<size_t> (model)];
    return { juce::String (row.g), juce::String (row.h) };
}

juce::String getTremoloShapeCaption (int model)
{
    return model == tremoloPatternModel ? juce::String() : juce::String ("SHAPE");
}

} // namespace zarvo
