#pragma once

#include "ui/cells/PolledChange.h"
#include "ui/look/Palettes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace zarvo
{

// What the arpeggiator's pattern row and the sequencer's step grid have in common: 32 steps
// shown 16 at a time, the page and the playing step, the active look, and an asynchronous
// repaint whenever one of the parameters the view registered with changes.
//
// parameterValueChanged may come from any thread. On the message thread (menus, preset loads,
// editing) it triggers an asynchronous update, so a burst of changes repaints once. On any
// other thread (host automation on the audio thread) it only marks the
// view, and the editor's polling tick turns the mark into a repaint (PolledChange). Everything
// else is message thread only.
class PatternStepView : public juce::Component,
                        public juce::AudioProcessorParameter::Listener,
                        public juce::AsyncUpdater,
                        private PolledChange
{
public:
    static constexpr int numSteps = 32;
    static constexpr int stepsPerPage = 16;
    static constexpr int numPages = numSteps / stepsPerPage;
    static constexpr float dragThreshold = 4.0f;  // pixels a press moves before it is a drag
    static constexpr float minimumLength = 0.02f, maximumLength = 2.0f;  // gate length in steps

    ~PatternStepView() override;

    // Absolute step index of a visible column.
    int stepOfColumn (int column) const noexcept { return page * stepsPerPage + column; }

    // Sets stepWidth from the width; owners of further geometry extend it.
    void resized() override;

    void parameterValueChanged (int, float) override { triggerAsyncRepaint(); }
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override { repaint(); }

    // Called after every edit the view wrote; the owning panel sets it.
    std::function<void()> onPatternEdited;

    AccentColours accents;
    float stepWidth = 0.0f;  // one of the 16 visible columns
    int playingStep = -1;    // written by the editor's timer; -1 (or a step not shown) shows none
    bool active = true;      // accent colours; false draws in greys
    int page = 0;            // 0 shows steps 0..15, 1 shows 16..31

    // The parameters the view registered with (those found), until stopListening.
    std::vector<juce::AudioProcessorParameter*> listenedParameters;

protected:
    explicit PatternStepView (const AccentColours& accentColours);

    // Lock- and allocation-free off the message thread.
    void triggerAsyncRepaint();

    // Registers with the parameter and remembers it; null (a missing parameter) is skipped.
    void listenTo (juce::AudioProcessorParameter* parameter);

    // Removes the view from every parameter it listens to; once it returns, no call from
    // another thread is running or can start. The destructor of each concrete view calls it
    // first: removed only by this base's destructor, the view would still be called (through
    // its virtual table) while the concrete part of it is already gone.
    void stopListening();

    // An edit of one step value, with or without a host gesture of its own, then
    // onPatternEdited. A missing parameter changes and calls nothing.
    void writeEditedValue (juce::RangedAudioParameter* parameter, float plainValue, bool asGesture);

private:
    void handlePolledChange() override { repaint(); }

    JUCE_DECLARE_NON_COPYABLE (PatternStepView)
};

// The cell behind a step: every fourth step (a beat of sixteenths) lighter; greys while off.
juce::Colour stepCellColour (int step, bool active);

// A note block's colour by velocity: the knob shades from light (loud) to dark (soft), or the
// greys from light to dark while off.
juce::Colour velocityBlockColour (int velocity, const AccentColours& accents, bool active);

} // namespace zarvo
