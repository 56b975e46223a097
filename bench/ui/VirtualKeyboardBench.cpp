/*
 * Times the on-screen keyboard in two ways: painting it whole at two sizes, and handling one
 * pointer move. Both place their pointers through a helper that turns a position in a key table
 * into a point on that key, which depends on the keyboard's current area, so the size is set
 * first. The paint runs share one prepared keyboard, while the drag run builds a plain one whose
 * messages go to a queue.
 */
#include "processor/MidiMessageFifo.h"
#include "ui/assets/EditorAssets.h"
#include "ui/keyboard/VirtualKeyboard.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using zarvo::VirtualKeyboard;

juce::Point<float> pointOn (const VirtualKeyboard& keyboard, const VirtualKeyboard::RowTable& table, size_t position)
{
    const auto rows = VirtualKeyboard::getRowAreas (keyboard.getKeyboardArea());
    // The row is chosen by the table's address, not its contents: a copy of the upper table would
    // be laid out in the lower row.
    const auto row = &table == &VirtualKeyboard::upperRowKeys ? rows.upper : rows.lower;
    const auto& key = table[position];
    const auto r = VirtualKeyboard::getKeyRectangle (key, row);
    // For a key rectangle 100 high with its top at 20, a black key is touched at 70 and a white
    // one at 105.
    return { VirtualKeyboard::getKeyCentre (key, row), r.getY() + (key.black ? 0.5f : 0.85f) * r.getHeight() };
}

// The keyboard as the editor shows it while played: switched on, the editor's typeface and look-and-feel,
// a chord held by pointers and one latched key.
struct PlayedKeyboard
{
    PlayedKeyboard (int width, int height, bool fullscreen)
    {
        zarvo::installEditorTypeface();
        keyboard.setLookAndFeel (&lookAndFeel);
        keyboard.setSize (width, height);
        keyboard.setFullscreen (fullscreen);
        keyboard.isComputerKeyDown = [] (int) { return false; };
        keyboard.setPlayingEnabled (true);
        keyboard.setHoldEnabled (true);
        keyboard.pointerPressed (0, pointOn (keyboard, VirtualKeyboard::lowerRowKeys, 0));
        keyboard.pointerPressed (1, pointOn (keyboard, VirtualKeyboard::lowerRowKeys, 4));
        keyboard.pointerPressed (2, pointOn (keyboard, VirtualKeyboard::upperRowKeys, 6));
        // Hold is already on, so this release leaves the key latched; pointers 0 and 1 stay down.
        keyboard.pointerReleased (2, pointOn (keyboard, VirtualKeyboard::upperRowKeys, 6));
    }

    ~PlayedKeyboard() { keyboard.setLookAndFeel (nullptr); }

    // Declared before the keyboard, so it is destroyed after the component that uses it.
    zarvo::RoundedTextBoxLookAndFeel lookAndFeel;
    VirtualKeyboard keyboard { juce::Colour (0xffff9a2f) };
};

// One whole repaint of the keyboard and its widgets into a software image.
void paintKeyboard (benchmark::State& state, int width, int height, bool fullscreen)
{
    PlayedKeyboard played (width, height, fullscreen);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        played.keyboard.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
    }
}

void VirtualKeyboardPaint1000x220 (benchmark::State& state) { paintKeyboard (state, 1000, 220, false); }
void VirtualKeyboardPaintFullscreen1280x800 (benchmark::State& state) { paintKeyboard (state, 1280, 800, true); }

// One drag event of a held pointer: the bend from the row position and the slide, both
// pushed into a note queue as the editor binds it.
void VirtualKeyboardDragEvent (benchmark::State& state)
{
    // Outlives the keyboard, whose callback captures it by reference.
    auto queue = std::make_unique<zarvo::MidiMessageFifo>();
    VirtualKeyboard keyboard (juce::Colour (0xffff9a2f));
    keyboard.setSize (1000, 220);
    keyboard.isComputerKeyDown = [] (int) { return false; };
    keyboard.onMidiMessage = [&queue] (const juce::MidiMessage& message) { queue->push (message); };
    keyboard.setPlayingEnabled (true);

    const auto start = pointOn (keyboard, VirtualKeyboard::lowerRowKeys, 4);
    keyboard.pointerPressed (0, start);

    int step = 0;
    for (auto _ : state)
    {
        step = (step + 1) % 64;
        // Offsets are taken from the fixed start, so they don't accumulate: x runs from -32 to 31
        // and y from -8 to 7. Step 40 gives 8 and 0.
        keyboard.pointerDragged (0, start + juce::Point<float> ((float) step - 32.0f, (float) (step % 16) - 8.0f));
        // Emptied on every pass so that messages don't pile up over a long run; this is timed too.
        queue->discardAll();
    }
}

} // namespace

BENCHMARK (VirtualKeyboardPaint1000x220)->Unit (benchmark::kMillisecond);
BENCHMARK (VirtualKeyboardPaintFullscreen1280x800)->Unit (benchmark::kMillisecond);
BENCHMARK (VirtualKeyboardDragEvent)->Unit (benchmark::kMicrosecond);
