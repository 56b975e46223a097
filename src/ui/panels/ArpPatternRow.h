#pragma once

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/panels/PatternParameters.h"
#include "ui/panels/PatternStepView.h"

#include <cmath>

namespace zarvo
{

// The arpeggiator's 32-step pattern, 16 steps at a time: one block per step showing the held
// note it plays, its octave, its velocity (colour) and its gate (bar). Edits go straight into
// the "arpStep…" parameters, one host gesture per written value:
//   click          next note, 16 wraps to a rest and a rest to note 1
//   right click    octave up, 2 wraps to -2 (also a press in the top strip of a note)
//   vertical drag  velocity; horizontal drag  gate length (one column is one step)
// Steps at or beyond "arpPatternLength" are dark and ignore the mouse. Message thread only,
// apart from the parameter callback (see PatternStepView).
template <typename Processor>
class ArpPatternRow : public PatternStepView
{
public:
    static constexpr float octaveStripHeight = 14.0f;
    static constexpr float velocityPerPixel = 0.8f;
    static constexpr int numNotes = 17;  // 0 rest, then notes 1..16

    ArpPatternRow (Processor& processorToUse, const AccentColours& accentColours)
        : PatternStepView (accentColours), processor (processorToUse)
    {
        listenTo (processor.findParameter ("arpPatternLength"));
        for (int step = 0; step < numSteps; ++step)
            for (auto* field : { "Note", "Velocity", "Length", "Octave" })
                listenTo (processor.findParameter (makeStepParameterId ("arpStep", step, field)));
    }

    ~ArpPatternRow() override { stopListening(); }

    // "arpPatternLength" rounded; 0 when it is missing.
    int getPatternLength() const
    {
        return juce::roundToInt (readFiniteValue (processor.findRawParameterValue ("arpPatternLength")));
    }

    // The plain value of "arpStep" + step + field; 0 when missing or not a number.
    float getStepValue (int step, const char* field) const
    {
        return readFiniteValue (processor.findRawParameterValue (makeStepParameterId ("arpStep", step, field)));
    }

    int getStepValueRounded (int step, const char* field) const { return juce::roundToInt (getStepValue (step, field)); }

    // One host gesture, then onPatternEdited. A missing parameter changes and calls nothing.
    void setStepValue (int step, const char* field, float plainValue)
    {
        writeEditedValue (processor.findParameter (makeStepParameterId ("arpStep", step, field)), plainValue, true);
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (stepWidth <= 0.0f)
        {
            dragStep = -1;
            return;
        }

        const auto column = juce::jlimit (0, stepsPerPage - 1, (int) (event.position.x / stepWidth));
        const auto step = stepOfColumn (column);
        if (step >= getPatternLength())
        {
            dragStep = -1;
            return;
        }

        dragStep = step;
        if (event.mods.isRightButtonDown()
            || (event.position.y < octaveStripHeight && getStepValueRounded (step, "Note") > 0))
        {
            cycleOctave (step);
            dragStep = -1;
            repaint();
            return;
        }

        dragStartPosition = event.position;
        dragStartVelocity = getStepValueRounded (step, "Velocity");
        dragStartLength = getStepValue (step, "Length");
        dragging = false;
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (dragStep < 0)
            return;

        const auto delta = event.position - dragStartPosition;
        const auto dx = std::abs (delta.x), dy = std::abs (delta.y);
        if (! dragging && dx < dragThreshold && dy < dragThreshold)
            return;
        dragging = true;

        // Decided anew on every event from the whole movement since the press.
        if (dy > dx)
        {
            const auto velocity = dragStartVelocity + (int) std::lround (-delta.y * velocityPerPixel);
            setStepValue (dragStep, "Velocity", (float) juce::jlimit (1, 127, velocity));
        }
        else
        {
            const auto length = delta.x / stepWidth + dragStartLength;
            setStepValue (dragStep, "Length", juce::jlimit (minimumLength, maximumLength, length));
        }
        repaint();
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        if (dragStep >= 0 && ! dragging)
            setStepValue (dragStep, "Note", (float) ((getStepValueRounded (dragStep, "Note") + 1) % numNotes));
        dragStep = -1;
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        const auto& palette = getSynthPalette();
        const auto length = getPatternLength();
        const auto w = stepWidth;
        const auto h = (float) getHeight();
        const auto font = makeFont (12.0f, juce::Font::bold);
        g.setFont (font);

        for (int column = 0; column < stepsPerPage; ++column)
        {
            const auto step = stepOfColumn (column);
            const auto x = (float) column * w;

            g.setColour (stepCellColour (step, active));
            g.fillRoundedRectangle (x + 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 2.0f);

            if (step == playingStep)
            {
                g.setColour (palette.outline);
                g.fillRect (x, 0.0f, w, h);
            }

            if (step >= length)
            {
                // Outside the pattern: dark over everything, the playing highlight included.
                g.setColour (palette.shadow);
                g.fillRect (x, 0.0f, w, h);
                continue;
            }

            const auto note = getStepValueRounded (step, "Note");
            if (note < 1)
                continue;

            const auto innerWidth = juce::jmax (w - 4.0f, 0.0f);
            const auto innerHeight = juce::jmax (h - 4.0f, 0.0f);
            const auto block = velocityBlockColour (getStepValueRounded (step, "Velocity"), accents, active);
            g.setColour (block);
            g.fillRoundedRectangle (x + 2.0f, 2.0f, innerWidth, innerHeight, 3.0f);

            g.setColour (textColourOn (block));
            g.drawText (juce::String (note), juce::Rectangle<float> (x + 2.0f, 7.0f, innerWidth, juce::jmax (innerHeight - 5.0f, 0.0f)),
                        juce::Justification::centred, true);

            const auto octave = getStepValueRounded (step, "Octave");
            g.drawText (octave > 0 ? "+" + juce::String (octave) : juce::String (octave),
                        juce::Rectangle<float> (x + 3.0f, 3.0f, juce::jmax (innerWidth - 2.0f, 0.0f),
                                                juce::jmax (innerHeight - 2.0f, 0.0f)),
                        juce::Justification::topLeft, true);

            const auto gate = juce::jlimit (minimumLength, maximumLength, getStepValue (step, "Length"));
            g.setColour (palette.primaryText);
            g.fillRoundedRectangle (x + 2.0f, innerHeight - 1.0f, juce::jmin (innerWidth * gate * 0.5f, innerWidth), 2.0f, 1.0f);
        }
    }

    Processor& processor;
    int dragStep = -1;  // the step armed by the last press, -1 when none
    int dragStartVelocity = 100;
    float dragStartLength = 0.5f;
    juce::Point<float> dragStartPosition;
    bool dragging = false;  // kept until the next arming press

private:
    void cycleOctave (int step)
    {
        const auto octave = getStepValueRounded (step, "Octave");
        setStepValue (step, "Octave", (float) (octave >= 2 ? -2 : octave + 1));
    }
};

} // namespace zarvo
