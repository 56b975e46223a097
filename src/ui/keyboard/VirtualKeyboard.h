#pragma once

#include "ui/cells/PolledParameterAttachment.h"
#include "ui/keyboard/ComputerKeyState.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/OnScreenTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace zarvo
{

// The editor's on-screen keyboard: two rows of 17 keys, played with up to ten pointers (each
// an MPE note on the channel the owner assigns, bent by horizontal and slid by vertical
// movement) and from the computer keyboard, with a HOLD latch and bend, wheel and expression
// strips. Every message leaves through onMidiMessage; nothing else of the keyboard reaches
// the audio thread. Message thread only.
//
// The owner ends sounding notes before it lets go of the keyboard: releaseAllNotes(), then
// clearCallbacks(), then destruction (which itself sends nothing).
class VirtualKeyboard : public juce::Component,
                        private juce::KeyListener
{
public:
    // A key is named by the character code of the computer key that plays it.
    struct RowKey
    {
        int keyCode;
        int semitone;
        bool black;
    };

    static constexpr int keysPerRow = 17;
    using RowTable = std::array<RowKey, keysPerRow>;

    // Drawn below, played with the lower octave and velocity.
    static constexpr RowTable lowerRowKeys { {
        { 'z', 0, false }, { 's', 1, true },   { 'x', 2, false }, { 'd', 3, true },   { 'c', 4, false },
        { 'v', 5, false }, { 'g', 6, true },   { 'b', 7, false }, { 'h', 8, true },   { 'n', 9, false },
        { 'j', 10, true }, { 'm', 11, false }, { ',', 12, false }, { 'l', 13, true }, { '.', 14, false },
        { 0xf6, 15, true }, { '-', 16, false } } };

    // Drawn on top, played with the upper octave and velocity.
    static constexpr RowTable upperRowKeys { {
        { 'q', 12, false }, { '2', 13, true },  { 'w', 14, false }, { '3', 15, true },  { 'e', 16, false },
        { 'r', 17, false }, { '5', 18, true },  { 't', 19, false }, { '6', 20, true },  { 'y', 21, false },
        { '7', 22, true },  { 'u', 23, false }, { 'i', 24, false }, { '9', 25, true },  { 'o', 26, false },
        { '0', 27, true },  { 'p', 28, false } } };

    // Keys that sit where a piano has no black key: swallowed without playing.
    static constexpr std::array<int, 6> gapKeys { '1', '4', '8', 'a', 'f', 'k' };

    static constexpr int maxPointers = 10;
    static constexpr int pitchBendCentre = 8192;

    // One pressed pointer.
    struct PointerNote
    {
        int key = 0;
        float startX = 0.0f, startY = 0.0f;   // press position, keyboard coordinates
        juce::Rectangle<int> row;              // the pressed key's row at the press
        float startPosition = 0.0f;            // row position of the press, in semitones
        int channel = 1;                       // as channelForPointer gave it
        int bendRange = 2;                     // as pointerBendRange gave it
    };

    struct RowAreas
    {
        juce::Rectangle<int> upper, lower;
    };

    //==============================================================================
    // The fullscreen toggle: four corner brackets on a button face.
    class FullscreenButton : public juce::Button
    {
    public:
        explicit FullscreenButton (juce::Colour accent);
        void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

        juce::Colour accentColour;
        bool active = false;
    };

    // The BEND strip: a track with a fill from its centre to the thumb.
    class CenteredWheelLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;

        juce::Colour colour;
    };

    // The controls beside one key row: octave and velocity steppers and the last note.
    struct RowControls
    {
        explicit RowControls (juce::Colour accent);

        PresetActionButton octaveUp, octaveDown, velocityUp, velocityDown;
        juce::Label octaveValue, velocityValue, lastNote;
    };

    struct Widgets
    {
        explicit Widgets (juce::Colour accent);

        MinimalPowerButton power;
        PresetActionButton hold;
        juce::Label title, help;
        FullscreenButton fullscreen;
        RowControls upper, lower;
        juce::Slider bend, wheel, expression;
        juce::Label bendLabel, wheelLabel, expressionLabel;
    };

    //==============================================================================
    explicit VirtualKeyboard (juce::Colour accent);
    ~VirtualKeyboard() override;

    // Receives every message; unset, nothing is produced but the bookkeeping goes on.
    std::function<void (const juce::MidiMessage&)> onMidiMessage;
    std::function<void (bool)> onEnabledChanged;
    std::function<void (bool)> onFullscreenChanged;
    // MIDI channel of a new pointer note from the pointer's source index (1 when unset).
    std::function<int (int)> channelForPointer;
    // Pitch-bend range in semitones of a new pointer note (2 when unset).
    std::function<int()> pointerBendRange;
    // Controller number of slide messages (74 when unset).
    std::function<int()> slideControllerNumber;

    // Whether a computer key that reads down is the owner's now, not a note (the R of the
    // standalone program's Ctrl+R, every key while a dialog of the owner is open): it plays no
    // note, then or later, until it has been seen up. Unset, no key is.
    std::function<bool (int)> isKeyTakenByOwner;

    // Unsets the callbacks above; the key state and layout sources below stay.
    void clearCallbacks();

    // Where the computer keyboard's key state comes from; the focus-bound state of the
    // keyboard's window unless replaced (tests put their own in).
    ComputerKeyDownFunction isComputerKeyDown;
    // Which row and gap keys the current layout has; the display's layout unless replaced.
    // A key without one never counts as down, whatever the key state says (its on-screen key
    // still plays with a pointer). Unset, every key counts as present.
    ComputerKeyLayoutFunction hasComputerKey;

    // Binds the rows' octaves and velocities to the tree's four "virtualKeyboard..."
    // parameters; a missing id leaves that value in the keyboard only.
    void attachRowParameters (juce::AudioProcessorValueTreeState& tree);

    void setUpperOctave (int octave);
    void setLowerOctave (int octave);
    void setUpperVelocity (int velocity);
    void setLowerVelocity (int velocity);
    int getUpperOctave() const noexcept { return upperOctave; }
    int getLowerOctave() const noexcept { return lowerOctave; }
    int getUpperVelocity() const noexcept { return upperVelocity; }
    int getLowerVelocity() const noexcept { return lowerVelocity; }

    // What the power, HOLD and fullscreen buttons do, each only when the state changes.
    void setPlayingEnabled (bool shouldBeOn);
    void setHoldEnabled (bool shouldHold);
    void setFullscreen (bool shouldBeFullscreen);
    bool isPlayingEnabled() const noexcept { return playingEnabled; }
    bool isHoldEnabled() const noexcept { return hold; }
    bool isFullscreen() const noexcept { return fullscreen; }

    // Ends every on-screen note: bends and slides of the pointers back to rest, note-offs of
    // held, then latched keys, a centred bend on channel 1, BEND back to 0. HOLD stays.
    void releaseAllNotes();

    // Pointer entry points (mouseDown, mouseDrag and mouseUp only unpack their events).
    void pointerPressed (int sourceIndex, juce::Point<float> position);
    void pointerDragged (int sourceIndex, juce::Point<float> position);
    void pointerReleased (int sourceIndex, juce::Point<float> position);

    // Computer-keyboard playing: the key events that reach the keyboard (its own, as key
    // listener of its window, or forwarded by the editor while it is hidden).
    bool handlePlayingKey (const juce::KeyPress& key);
    bool handlePlayingKeyState (bool isKeyDown);
    void pollComputerKeyboard();

    // Note of a row key with the current octaves; -1 for any other code.
    int noteForKey (int keyCode) const noexcept;

    const std::set<int>& getHeldKeys() const noexcept { return heldKeys; }
    const std::set<int>& getLatchedKeys() const noexcept { return latchedKeys; }
    const std::set<int>& getComputerHeldKeys() const noexcept { return computerHeldKeys; }
    const std::map<int, PointerNote>& getPointerNotes() const noexcept { return pointerNotes; }
    juce::Rectangle<int> getKeyboardArea() const noexcept { return keyboardArea; }
    juce::Component* getKeyListenerHost() const noexcept { return keyListenerHost.getComponent(); }
    Widgets& getWidgets() noexcept { return *widgets; }

    //==============================================================================
    // Row geometry, shared by the hit test, the pitch position and the painting.
    static RowAreas getRowAreas (juce::Rectangle<int> keyboardArea);
    static juce::Rectangle<float> getKeyRectangle (const RowKey& key, juce::Rectangle<int> row);
    static float getKeyCentre (const RowKey& key, juce::Rectangle<int> row);
    // The key under the point, or 0; black keys first, the gaps belong to no key.
    static int hitTestKey (const RowTable& table, juce::Rectangle<int> row, juce::Point<float> point);
    // Continuous pitch of x along the key's row in that row's semitones, extrapolated past
    // both ends.
    static float keyPositionAt (int keyCode, juce::Rectangle<int> row, float x);
    // The table holding the code, or null.
    static const RowTable* findRowTable (int keyCode) noexcept;

    // Strip columns: label above slider, BEND, WHL, EXP from left to right.
    void layoutStrips (int x, int y, int w, int h);
    static void layoutRowControls (juce::Rectangle<int> area, RowControls& controls);
    static void layoutControlStack (juce::Rectangle<int> area, juce::Component& top, juce::Component& middle,
                                    juce::Component& bottom);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // Every 16 ms while playing is on: polls the computer keyboard while the keyboard is on
    // screen, or while computer keys sound (so that a hidden keyboard still ends them); the
    // poll pauses otherwise. Keys held back wait for the poll to see them up.
    void pollKeysTick();
    bool isKeyPollTicking() const noexcept { return keyPoll.isTicking(); }
    int getKeyPollInterval() const noexcept { return keyPoll.getPeriod(); }

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    void send (const juce::MidiMessage& message);
    int slideController() const;
    void sendSlide (const PointerNote& note, float y);
    void pressNote (int keyCode, int channel);
    void releaseMouseNote (int keyCode);
    void releaseNote (int keyCode);
    void releaseLatchedNotes();
    void releaseHeldKeys();
    void endHeldKey (int keyCode);
    int channelOfHeldKey (int keyCode) const;
    int velocityForKey (int keyCode) const noexcept;
    bool isRowOrGapKeyDown() const;
    bool isPlayableKeyDown (int keyCode) const;
    void holdBackDownKeys();
    void pollComputerKeys (bool onTimerTick);
    void updateKeyListenerHost();

    void configureStrip (juce::Slider& slider, double minimum, double maximum, double start);
    void applyEnabledColours();
    void updateOctaveLabels();
    void updateVelocityLabels();
    void writeParameter (juce::RangedAudioParameter* parameter, int value);
    void showNormalModeWidgets (bool shouldShow);
    void layoutNormal();
    void layoutFullscreen();
    void paintRow (juce::Graphics& g, const RowTable& table, juce::Rectangle<int> row) const;

    // Stopped by the destructor; declared first, so a late visibility or paint call finds it.
    OnScreenTimer keyPoll { *this, [this] { pollKeysTick(); } };
    juce::Colour accentColour;
    bool playingEnabled = false;
    bool fullscreen = false;
    bool hold = false;
    int upperOctave = 5, lowerOctave = 4;
    int upperVelocity = 96, lowerVelocity = 96;

    juce::RangedAudioParameter* upperOctaveParameter = nullptr;
    juce::RangedAudioParameter* lowerOctaveParameter = nullptr;
    juce::RangedAudioParameter* upperVelocityParameter = nullptr;
    juce::RangedAudioParameter* lowerVelocityParameter = nullptr;

    // Outlives the BEND strip that draws with it.
    CenteredWheelLookAndFeel wheelLookAndFeel;
    std::unique_ptr<Widgets> widgets;
    std::array<std::unique_ptr<PolledParameterAttachment>, 4> attachments;

    std::set<int> latchedKeys;
    juce::Rectangle<int> keyboardArea;
    std::set<int> heldKeys;
    std::set<int> computerHeldKeys;
    // Computer keys that stay silent until they have been seen up (see holdBackDownKeys),
    // with the number of timer ticks in a row that read them up.
    std::map<int, int> keysAwaitingRelease;
    std::set<int> bentKeys;
    std::map<int, PointerNote> pointerNotes;
    std::map<int, int> noteForHeldKey;
    std::map<int, int> channelForHeldKey;
    juce::Component::SafePointer<juce::Component> keyListenerHost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualKeyboard)
};

} // namespace zarvo
