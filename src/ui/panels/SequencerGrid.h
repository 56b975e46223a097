#pragma once

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/panels/PatternParameters.h"
#include "ui/panels/PatternStepView.h"

#include <cmath>

namespace zarvo
{

// The step sequencer's 32 steps as a small piano roll, 16 steps at a time: 12 rows, the top
// one an offset of 11 semitones above the played note, the bottom one the note itself, and
// one note block per enabled step, as wide as its gate (cut at the page's end). Edits go
// straight into the "seqStep…" parameters:
//   press on an empty cell   a note there (the step's old note, if any, moves and is reset)
//   click on a note          deletes it
//   right click on a note    octave up, 2 wraps to -2
//   drag a note              vertical: velocity, horizontal: gate length; the first movement
//                            past 4 px decides which, for the whole drag, one host gesture
// Steps at or beyond "seqLength" are dark but edited like any other. Message thread only,
// apart from the parameter callback (see PatternStepView).
template <typename Processor>
class SequencerGrid : public PatternStepView
{
public:
    static constexpr int numRows = 12;
    static constexpr float laidOutRowHeight = 16.0f;
    static constexpr float velocityPerPixel = 0.6f;
    static constexpr float minimumBlockWidth = 3.0f;  // a very short note stays clickable

    enum DragMode
    {
        noDrag = 0,
        velocityDrag = 1,
        lengthDrag = 2
    };

    SequencerGrid (Processor& processorToUse, const AccentColours& accentColours)
        : PatternStepView (accentColours), processor (processorToUse)
    {
        listenTo (processor.findParameter ("seqLength"));
        for (int step = 0; step < numSteps; ++step)
            for (auto* field : { "Enabled", "Offset", "Octave", "Velocity", "Length" })
                listenTo (processor.findParameter (makeStepParameterId ("seqStep", step, field)));
    }

    // A grid that goes away in the middle of a drag still closes the gesture it opened, so a
    // host does not keep the parameter in its touched state.
    ~SequencerGrid() override
    {
        stopListening();
        endDragGesture();
    }

    void resized() override
    {
        PatternStepView::resized();
        rowHeight = laidOutRowHeight;
        gridOrigin = {};
    }

    // The plain value of "seqStep" + step + field; 0 when missing or not a number.
    float getStepValue (int step, const char* field) const
    {
        return readFiniteValue (processor.findRawParameterValue (makeStepParameterId ("seqStep", step, field)));
    }

    // The same truncated toward zero, as the grid reads offsets, octaves and velocities.
    int getStepValueTruncated (int step, const char* field) const
    {
        return (int) juce::jlimit (-1000.0f, 1000.0f, getStepValue (step, field));
    }

    // One host gesture, then onPatternEdited. A missing parameter changes and calls nothing.
    void setStepValueGesture (int step, const char* field, float plainValue)
    {
        writeEditedValue (findStepParameter (step, field), plainValue, true);
    }

    // Without a gesture: inside a drag, whose gesture the grid opens and closes itself.
    void setStepValue (int step, const char* field, float plainValue)
    {
        writeEditedValue (findStepParameter (step, field), plainValue, false);
    }

    // "seqLength" of the host-visible tree, truncated and clamped to 1..32; 32 when it is
    // missing or not a number.
    int getSequenceLength() const
    {
        const auto* cell = processor.getParameterTree().getRawParameterValue ("seqLength");
        if (cell == nullptr || ! std::isfinite (cell->load (std::memory_order_relaxed)))
            return numSteps;
        return (int) juce::jlimit (1.0f, (float) numSteps, cell->load (std::memory_order_relaxed));
    }

    // The parameter a drag writes: the armed step's velocity or length. Derived from dragStep
    // and dragMode, which stay fixed from the gesture's begin to its end.
    juce::RangedAudioParameter* getDraggedParameter() const
    {
        if (dragStep < 0)
            return nullptr;
        return findStepParameter (dragStep, dragMode == velocityDrag ? "Velocity" : "Length");
    }

    // The area of a visible, enabled step's note block (x0 <= x < x0 + B, y0 <= y < y0 + row
    // height); empty for a step that is not shown or not enabled.
    juce::Rectangle<float> getNoteBlock (int step) const
    {
        const auto firstStep = page * stepsPerPage;
        if (step < firstStep || step >= firstStep + stepsPerPage || getStepValue (step, "Enabled") < 0.5f)
            return {};

        const auto x0 = (float) (step - firstStep) * stepWidth + gridOrigin.x;
        const auto y0 = (float) (numRows - 1 - getStepValueTruncated (step, "Offset")) * rowHeight + gridOrigin.y;
        const auto fullWidth = stepWidth * getStepValue (step, "Length");
        const auto roomToPageEnd = (float) (firstStep + stepsPerPage - step) * stepWidth;
        const auto width = fullWidth < minimumBlockWidth
                               ? minimumBlockWidth
                               : juce::jmin (juce::jmax (roomToPageEnd, minimumBlockWidth), fullWidth);
        return { x0, y0, width, rowHeight };
    }

    // The first visible step (in ascending order) whose block holds the point, or -1: a long
    // note catches presses in the following columns of its row.
    int findNoteAt (juce::Point<float> point) const
    {
        for (int column = 0; column < stepsPerPage; ++column)
        {
            const auto step = stepOfColumn (column);
            const auto block = getNoteBlock (step);
            if (! block.isEmpty() && block.contains (point))
                return step;
        }
        return -1;
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        // A press that arrives while an earlier drag is still open ends that drag first.
        endDragGesture();
        resetDrag();

        const auto at = event.position;
        if (stepWidth <= 0.0f || rowHeight <= 0.0f)
            return;
        const auto column = (at.x - gridOrigin.x) / stepWidth;
        const auto row = (at.y - gridOrigin.y) / rowHeight;
        if (! (column >= 0.0f && column < (float) stepsPerPage && row >= 0.0f && row < (float) numRows))
            return;

        const auto note = findNoteAt (at);
        if (event.mods.isRightButtonDown())
        {
            if (note >= 0)
            {
                const auto octave = getStepValueTruncated (note, "Octave");
                setStepValueGesture (note, "Octave", (float) (octave >= 2 ? -2 : octave + 1));
                repaint();
            }
            return;
        }

        if (note >= 0)
        {
            arm (note, at, getStepValueTruncated (note, "Velocity"), getStepValue (note, "Length"), false);
            return;
        }

        const auto step = stepOfColumn ((int) column);
        setStepValueGesture (step, "Offset", (float) (numRows - 1 - (int) row));
        setStepValueGesture (step, "Octave", 0.0f);
        setStepValueGesture (step, "Velocity", (float) defaultVelocity);
        setStepValueGesture (step, "Length", defaultLength);
        setStepValueGesture (step, "Enabled", 1.0f);
        arm (step, at, defaultVelocity, defaultLength, true);
        repaint();
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (dragStep < 0)
            return;

        const auto delta = event.position - dragStartPosition;
        if (dragMode == noDrag)
        {
            if (std::abs (delta.x) < dragThreshold && std::abs (delta.y) < dragThreshold)
                return;
            dragMode = std::abs (delta.y) > std::abs (delta.x) ? velocityDrag : lengthDrag;
            if (auto* parameter = getDraggedParameter())
                parameter->beginChangeGesture();
        }

        if (dragMode == velocityDrag)
        {
            const auto velocity = dragStartVelocity + (int) std::lround (-delta.y * velocityPerPixel);
            setStepValue (dragStep, "Velocity", (float) juce::jlimit (1, 127, velocity));
        }
        else
        {
            const auto columns = stepWidth > 0.0f ? delta.x / stepWidth : 0.0f;
            setStepValue (dragStep, "Length", juce::jlimit (minimumLength, maximumLength, columns + dragStartLength));
        }
        repaint();
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        if (dragStep < 0)
            return;

        if (dragMode != noDrag)
            endDragGesture();
        else if (! noteJustCreated)
            setStepValueGesture (dragStep, "Enabled", 0.0f);  // a click on a note deletes it

        resetDrag();
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        if (stepWidth <= 0.0f)
            return;

        const auto& palette = getSynthPalette();
        const auto length = getSequenceLength();
        const auto columnHeight = (float) numRows * rowHeight;

        for (int column = 0; column < stepsPerPage; ++column)
        {
            const auto step = stepOfColumn (column);
            const auto x = columnX (column);
            g.setColour (stepCellColour (step, active));
            for (int row = 0; row < numRows; ++row)
                g.fillRoundedRectangle (x + 1.0f, (float) row * rowHeight + gridOrigin.y + 1.0f,
                                        juce::jmax (stepWidth - 2.0f, 0.0f), juce::jmax (rowHeight - 2.0f, 0.0f), 2.0f);

            if (step >= length)
            {
                g.setColour (palette.shadow);
                g.fillRect (x, gridOrigin.y, stepWidth, columnHeight);
            }
        }

        // The playing column over its cells, inside the sequence or beyond it.
        const auto playingColumn = playingStep - page * stepsPerPage;
        if (playingStep >= 0 && playingColumn >= 0 && playingColumn < stepsPerPage)
        {
            g.setColour (palette.outline);
            g.fillRect (columnX (playingColumn), gridOrigin.y, stepWidth, columnHeight);
        }

        const auto& greys = getGreyPalette();
        g.setFont (makeFont (juce::jmin (rowHeight * 0.7f, 11.0f), juce::Font::bold));
        for (int column = 0; column < stepsPerPage; ++column)
        {
            const auto step = stepOfColumn (column);
            const auto block = getNoteBlock (step);
            if (block.isEmpty())
                continue;

            const auto area = block.reduced (1.0f);
            const auto lengthDragged = step == dragStep && dragMode == lengthDrag;
            const auto blockColour = lengthDragged ? (active ? accents.knobBase : greys[1])
                                                   : velocityBlockColour (getStepValueTruncated (step, "Velocity"), accents, active);
            g.setColour (blockColour);
            g.fillRoundedRectangle (area, 3.0f);
            g.setColour (palette.buttonFace);
            g.drawRoundedRectangle (area, 3.0f, 1.0f);

            const auto octave = getStepValueTruncated (step, "Octave");
            if (octave != 0)
            {
                g.setColour (textColourOn (blockColour));
                g.drawText (octave > 0 ? "+" + juce::String (octave) : juce::String (octave),
                            juce::Rectangle<float> (block.getX() + 2.0f, block.getY() + 2.0f,
                                                    juce::jmax (block.getWidth() - 4.0f, 0.0f),
                                                    juce::jmax (rowHeight - 4.0f, 0.0f)),
                            juce::Justification::topLeft, true);
            }
        }
    }

    Processor& processor;
    float rowHeight = 0.0f;           // 16 once laid out
    juce::Point<float> gridOrigin;    // top left of the cells
    int dragStep = -1;                // the step armed by the last press, -1 when none
    bool noteJustCreated = false;     // the armed note was made by that press
    int dragMode = noDrag;
    juce::Point<float> dragStartPosition;
    int dragStartVelocity = defaultVelocity;
    float dragStartLength = defaultLength;

private:
    static constexpr int defaultVelocity = 100;
    static constexpr float defaultLength = 0.5f;

    float columnX (int column) const noexcept { return (float) column * stepWidth + gridOrigin.x; }

    juce::RangedAudioParameter* findStepParameter (int step, const char* field) const
    {
        return processor.findParameter (makeStepParameterId ("seqStep", step, field));
    }

    void arm (int step, juce::Point<float> at, int velocity, float length, bool created)
    {
        dragStep = step;
        dragMode = noDrag;
        dragStartPosition = at;
        dragStartVelocity = velocity;
        dragStartLength = length;
        noteJustCreated = created;
    }

    void resetDrag()
    {
        dragStep = -1;
        dragMode = noDrag;
        noteJustCreated = false;
    }

    // Ends the gesture an open drag began; the state that named its parameter is left alone.
    void endDragGesture()
    {
        if (dragStep >= 0 && dragMode != noDrag)
            if (auto* parameter = getDraggedParameter())
                parameter->endChangeGesture();
    }
};

} // namespace zarvo
