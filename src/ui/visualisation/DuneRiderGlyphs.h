#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zarvo
{

// The walking camel of the dunes scene: eight frames of 40 rows by 43 cells, '#' filled
// (DuneRiderGlyphData.cpp holds the artwork).
constexpr int duneRiderGlyphFrames = 8;
constexpr int duneRiderGlyphRowsPerFrame = 40;
constexpr int duneRiderGlyphColumns = 43;
extern const char* const duneRiderGlyphRows[duneRiderGlyphFrames][duneRiderGlyphRowsPerFrame];

// One frame in glyph units, the origin at the bottom centre (cell column c, row r at
// x = c - 21.5, y = r - 40): the body as one rectangle per horizontal run of filled cells, the
// outline as a unit line along every filled cell's edge that borders no filled cell.
struct DuneRiderGlyph
{
    juce::Path body;
    juce::Path outline;
};

// Built from the cell data on first use and shared by every component. Message thread.
const std::array<DuneRiderGlyph, duneRiderGlyphFrames>& getDuneRiderGlyphs();

} // namespace zarvo
