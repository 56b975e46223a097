#pragma once

#include <array>
#include <cstddef>

namespace zarvo
{

// The cells beside which the editor puts an "i" button, in the order of its buttons.
enum class EditorInfoCell
{
    main,
    inst,
    mode,
    glide,
    velRange,
    transpose,
    tuneLock,
    pitchSlide,
    attack,
    decay,
    sustain,
    release,
    vibrato,
    vibratoRate,
    cutoff,
    resonance,
    drive,
    tempo,
    lfoWave,
    swellLength,
};

constexpr std::size_t numEditorInfoCells = 20;

// What a cell's "i" button says in its toast. The title is not always the caption: the LFO Wave
// cell explains the LFO, and Drive keeps its short name although its caption reads "Filter Drive".
struct EditorInfoText
{
    const char* title;
    const char* text;
};

const EditorInfoText& getEditorInfoText (EditorInfoCell cell);

} // namespace zarvo
