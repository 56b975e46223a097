#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo
{

// The one dark colour scheme every editor component draws with. Entries are read by name
// in code; the index order is kept for the callers that walk the table.
struct SynthPalette
{
    juce::Colour windowBackground  { 0xff1a1d21 };
    juce::Colour panelBackground   { 0xff22262c };
    juce::Colour insetBackground   { 0xff23262c };
    juce::Colour controlBackground { 0xff111318 };
    juce::Colour shadow            { 0xff0c0e11 };
    // Same value as controlBackground, but a different role: kept as its own entry.
    juce::Colour buttonFace        { 0xff111318 };
    juce::Colour brightText        { 0xfff0f2f5 };
    juce::Colour primaryText       { 0xffd4d7dc };
    juce::Colour secondaryText     { 0xffa7abb2 };
    juce::Colour outline           { 0xff3b3f46 };
    juce::Colour knobTrack         { 0xff30343a };

    static constexpr int numColours = 11;

    // Entry by table index 0..10; out-of-range indices assert and give transparent black.
    juce::Colour operator[] (int index) const noexcept;
};

// Neutral greys for disabled and inactive states, lightest first.
struct GreyPalette
{
    static constexpr int numColours = 4;

    std::array<juce::Colour, numColours> colours { juce::Colour (0xff8a8e96), juce::Colour (0xff6a6e76),
                                                   juce::Colour (0xff45484d), juce::Colour (0xff2f3136) };

    juce::Colour operator[] (int index) const noexcept;
};

// Created on first use (thread-safe) and alive until the program ends.
const SynthPalette& getSynthPalette();
const GreyPalette& getGreyPalette();

// Four shades of one colour, always through juce::Colour::brighter/darker so the integer
// truncation matches everywhere a shade is drawn.
struct ShadeSet
{
    juce::Colour light;   // brighter (0.45)
    juce::Colour base;
    juce::Colour dark;    // darker (0.28)
    juce::Colour darker;  // darker (0.55)
};

ShadeSet makeShadeSet (juce::Colour colour);

// How well one colour reads on the other: the ratio of their relative luminances (sRGB), each
// plus 0.05, from 1 (alike) to 21 (black on white). Alpha is not looked at.
float contrastRatio (juce::Colour a, juce::Colour b);

// The palette's dark text (the button face) or bright text, whichever reads better on the
// background: small text on the accent's light shades is dark, on its dark shades bright.
juce::Colour textColourOn (juce::Colour background);

// The editor's accent colours; the editor owns one record and hands it to the widgets.
struct AccentColours
{
    juce::Colour accent     { 0xffff9a2f };
    juce::Colour accentDim  { 0xff8a4b16 };
    juce::Colour accentDark { 0xff4a2c16 };
    juce::Colour knobLight  { 0xffffb96f };
    juce::Colour knobBase   { 0xffff9a2f };
    juce::Colour knobDim    { 0xff8a4b16 };
    juce::Colour knobDark   { 0xff4a2c16 };
};

} // namespace zarvo
