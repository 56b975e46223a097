#pragma once

#include "processor/ScopeSnapshotReader.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>

namespace zarvo
{

// The expression keyboard: a wide piano strip that shows every sounding voice (note plus
// bend, slide and pressure) and plays as an MPE controller, seven controller strips on its
// left and a column with the last started note and the range controls. Every message leaves
// through onMidiMessage. Message thread only; the voice snapshot it draws is a copy the
// owner hands in.
class PerformanceKeysOverlay : public juce::Component
{
public:
    static constexpr int numStrips = 7;
    static constexpr int numPlayableStrips = 5;  // LFO and SWL only show
    static constexpr int pitchBendCentre = 8192;
    static constexpr int lowestBaseNote = 24;
    static constexpr int highestBaseNote = 60;
    static constexpr int fullRangeFirst = 21;
    static constexpr int fullRangeLast = 108;

    enum Strip
    {
        bendStrip,
        wheelStrip,
        expressionStrip,
        pressureStrip,
        slideStrip,
        lfoStrip,
        swellStrip
    };

    // One pressed pointer, keyed by its source index.
    struct OverlayPointerNote
    {
        int note = 0;
        int channel = 1;
        float startX = 0.0f, startY = 0.0f;      // press position
        float currentX = 0.0f, currentY = 0.0f;  // last position, held inside the keys area
    };

    // The side column below the note box, top to bottom.
    struct RangeButtonAreas
    {
        juce::Rectangle<float> up, octaveLabel, down, fullRange;
    };

    explicit PerformanceKeysOverlay (juce::Colour accent);

    // Receives every message; key playing is off while it is unset.
    std::function<void (const juce::MidiMessage&)> onMidiMessage;
    // Channel of a new pointer note from the pointer's source index; 1 when unset.
    std::function<int (int)> channelForPointer;
    // Bend range in semitones; below 2 counts as 1; 48 when unset.
    std::function<int()> pointerBendRange;
    // Slide controller, its low 7 bits; 74 when unset.
    std::function<int()> slideControllerNumber;
    // After the range controls changed the range.
    std::function<void (bool fullRange, int baseNote)> onRangeChanged;

    // value / 12 picks the base: 2 or less 24, 3 gives 36, 4 gives 48, 5 or more 60.
    void setRange (bool shouldShowFullRange, int value);
    bool isFullRange() const noexcept { return fullRange; }
    int getBaseNote() const noexcept { return baseNote; }
    int getFirstNote() const noexcept { return fullRange ? fullRangeFirst : baseNote; }
    int getLastNote() const noexcept { return fullRange ? fullRangeLast : baseNote + 48; }

    // The editor's timer, while the overlay is shown.
    void updateFromProcessor (const PerformanceVoiceSnapshot& newSnapshot);
    // Ends the overlay's pointer notes and returns a dragged strip to its rest value.
    void releaseAllNotes();

    // Pointer entry points (the mouse overrides only unpack their events).
    void pointerPressed (int sourceIndex, juce::Point<float> position);
    void pointerDragged (int sourceIndex, juce::Point<float> position);
    void pointerReleased (int sourceIndex, juce::Point<float> position);

    void setStripValue (int strip, float value);

    // The width at the right end that the keys leave free (the window's resize grip stands in
    // the corner there); the margin when less.
    void setKeysRightClearance (float width);

    int getShownNote() const noexcept { return lastNote; }
    int getActiveStrip() const noexcept { return activeStrip; }
    float getStripValue (int strip) const noexcept { return stripValues[static_cast<std::size_t> (strip)]; }
    const std::map<int, OverlayPointerNote>& getPointerNotes() const noexcept { return pointerNotes; }
    const PerformanceVoiceSnapshot& getSnapshot() const noexcept { return snapshot; }

    //==============================================================================
    // Geometry at the current size and range.
    float stripsPanelWidth() const noexcept;
    float stripColumnWidth() const noexcept { return stripsPanelWidth() / static_cast<float> (numStrips); }
    float sideColumnWidth() const noexcept;
    juce::Rectangle<float> noteBoxArea() const noexcept;
    RangeButtonAreas rangeButtonAreas() const noexcept;
    juce::Rectangle<float> keysArea() const noexcept;
    float whiteKeyWidth() const noexcept;
    float xForPitch (float pitch) const noexcept;
    juce::Rectangle<float> keyBounds (int note) const noexcept;
    juce::Rectangle<float> stripArea (int strip) const noexcept;
    // Every bar spans the same heights: 1 at the top, 0 at the bottom.
    float stripValueAt (float y) const noexcept;
    // Black keys first (their rectangles), then white notes over their full pitch width and
    // the whole keys height; -1 for none.
    int noteAt (juce::Point<float> point) const noexcept;

    static bool isBlackNote (int note) noexcept;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void send (const juce::MidiMessage& message);
    void pressRangeColumn (float y);
    void releasePointerNote (const OverlayPointerNote& pointer);
    int slideController() const;
    float labelBandHeight() const noexcept;
    float whitePosition (int note) const noexcept;

    void paintStrips (juce::Graphics& g) const;
    void paintHeader (juce::Graphics& g) const;
    void paintKeys (juce::Graphics& g) const;
    void paintArrow (juce::Graphics& g, juce::Rectangle<float> cell, bool up, bool enabled) const;
    void paintDot (juce::Graphics& g, int note, juce::Point<float> centre, float pressure) const;

    juce::Colour accentColour;
    float keysRightClearance = 0.0f;
    PerformanceVoiceSnapshot snapshot;
    std::map<int, OverlayPointerNote> pointerNotes;
    std::array<float, numStrips> stripValues { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    int activeStrip = -1;
    bool fullRange = false;
    int baseNote = 48;
    int lastNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceKeysOverlay)
};

// The piano-icon button with which the editor shows and hides the overlay; its toggle state
// shows whether the overlay is visible, its click belongs to the editor.
class KeysToggleButton : public juce::Button
{
public:
    explicit KeysToggleButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
};

} // namespace zarvo
