/*
 * Lets the user edit a slider's modulation range and switch its sources with badges around the
 * knob. MIN and MAX are kept as fractions of the slider's value range; mouse, wheel and typed
 * input change them, and raiseMaxToMinimum and lowerMinimumToKnob let the end being moved push the
 * other along. A press is classified in mouseDown, followed in mouseDrag and finished in mouseUp,
 * where badge and knob clicks take effect. Changes go to the owner through optional callbacks, and
 * the owner sends its range back through setModulationRange. Label texts are derived while
 * painting, so a state change mostly needs just a repaint.
 */
#include "ui/widgets/ThreeStateModButton.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/look/PixelAwareGraphics.h"

#include <cmath>

namespace zarvo
{

namespace
{
constexpr float badgeWidth = 26.0f, badgeHeight = 13.0f;
// A label's text may spill this far beyond each side of the label.
constexpr int labelSpill = 60;
// Pixels of upward MIN drag that cover the whole range on a rotary knob.
constexpr float minimumDragSpan = 130.0f;

// The controller badge has no fixed text: paintButton builds it from the learn state and the
// controller number.
const char* badgeText (ThreeStateModButton::Badge badge)
{
    using Badge = ThreeStateModButton::Badge;
    switch (badge)
    {
        case Badge::pressure: return "PRS";
        case Badge::wheel: return "WHL";
        case Badge::expression: return "EXP";
        case Badge::slide: return "SLD";
        case Badge::velocity: return "VEL";
        case Badge::lfo: return "LFO";
        case Badge::swell: return "SWL";
        case Badge::invert: return "INV";
        case Badge::controller:
        case Badge::none: break;
    }
    return "";
}
} // namespace

//==============================================================================
ThreeStateModButton::AdjustableValueLabel::AdjustableValueLabel() : juce::Label ({}, {})
{
    setFont (makeFont (15.0f));
    setJustificationType (juce::Justification::centred);
    for (const auto id : { juce::Label::backgroundColourId, juce::Label::backgroundWhenEditingColourId,
                           juce::Label::outlineWhenEditingColourId })
        setColour (id, juce::Colours::transparentBlack);
    // A double click opens the editor, a single click does not, and losing the focus keeps the
    // typed text instead of discarding it.
    setEditable (false, true, false);
    // paint writes up to labelSpill pixels outside the bounds, which clipping would cut off.
    setPaintingIsUnclipped (true);
}

void ThreeStateModButton::AdjustableValueLabel::mouseDown (const juce::MouseEvent& event)
{
    if (onPress)
        onPress (event);
}

void ThreeStateModButton::AdjustableValueLabel::mouseWheelMove (const juce::MouseEvent& event,
                                                                const juce::MouseWheelDetails& wheel)
{
    // Without a handler the base class passes the wheel on to the parent component.
    if (onWheel)
        onWheel (wheel.deltaY);
    else
        juce::Component::mouseWheelMove (event, wheel);
}

void ThreeStateModButton::AdjustableValueLabel::paint (juce::Graphics& graphics)
{
    // The open editor draws the text itself; painting here as well would show it twice.
    if (isBeingEdited())
        return;

    PixelAwareGraphics g (graphics, *this);
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (getFont());
    // The text area reaches 60 pixels beyond both sides, so a label 30 wide gets 150 pixels, still
    // centred on the label.
    g.drawText (getText(), { (float) -labelSpill, 0.0f, (float) (getWidth() + 2 * labelSpill), (float) getHeight() },
                juce::Justification::centred, false);
}

juce::TextEditor* ThreeStateModButton::AdjustableValueLabel::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setJustification (juce::Justification::centred);
    // Without indents and border a narrow label leaves its whole width to the typed text.
    textEditor->setIndents (0, 0);
    textEditor->setBorder ({});
    // The badge colours selection and caret on the label; the editor looks only at itself.
    for (const int id : { (int) juce::TextEditor::highlightColourId, (int) juce::TextEditor::highlightedTextColourId,
                          (int) juce::CaretComponent::caretColourId })
        if (isColourSpecified (id))
            textEditor->setColour (id, findColour (id));
    return textEditor;
}

void ThreeStateModButton::AdjustableValueLabel::editorShown (juce::TextEditor* textEditor)
{
    juce::Label::editorShown (textEditor);
    // Widens a narrow label around its centre to give room for typing: one at x = 10 and 36 wide
    // moves to x = -2 and becomes 60 wide.
    if (getWidth() < labelSpill)
        setBounds (getX() + (getWidth() - labelSpill) / 2, getY(), labelSpill, getHeight());
}

void ThreeStateModButton::AdjustableValueLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    // The badge commits the typed value from the label's text when the editor hides.
    if (textEditor != nullptr)
        setText (textEditor->getText(), juce::dontSendNotification);
    // The base class calls onEditorHide from here, so the label must already hold the typed text.
    juce::Label::editorAboutToBeHidden (textEditor);
}

//==============================================================================
ThreeStateModButton::ThreeStateModButton() : juce::Button ({})
{
    for (auto* valueCaption : { &minCaption, &maxCaption })
    {
        valueCaption->setFont (makeFont (8.0f, juce::Font::bold));
        valueCaption->setJustificationType (juce::Justification::centred);
        valueCaption->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    }

    for (juce::Component* child : { (juce::Component*) &minLabel, (juce::Component*) &maxLabel,
                                    (juce::Component*) &minCaption, (juce::Component*) &maxCaption })
        addAndMakeVisible (child);
    setAccentColour (accent); // captions and value labels in the default accent until the owner sets one

    minLabel.onPress = [this] (const juce::MouseEvent&) { startMinimumEditing(); };
    minLabel.onWheel = [this] (float deltaY) { wheelMinimum (deltaY); };
    minLabel.onEditorHide = [this] { commitMinimumText(); };

    maxLabel.onPress = [this] (const juce::MouseEvent&)
    {
        // Pressing MAX leaves MIN editing first, so the owner's callback finds the knob back at
        // MAX.
        if (minimumEditing)
            stopMinimumEditing();
        if (onMaxLabelPressed)
            onMaxLabelPressed();
    };
    maxLabel.onWheel = [this] (float deltaY) { wheelMaximum (deltaY); };
    maxLabel.onEditorHide = [this] { commitMaximumText(); };
}

ThreeStateModButton::~ThreeStateModButton() = default;

//==============================================================================
void ThreeStateModButton::setKnob (juce::Slider* knobToUse, ModulationRangeDisplay* display) noexcept
{
    // Neither pointer is owned and both may be null. Nothing is pushed to the display here; it
    // gets the range at the next pushRangeToDisplay.
    knob = knobToUse;
    rangeDisplay = display;
}

bool ThreeStateModButton::anySourceOn() const noexcept
{
    return pressureOn || slideOn || wheelOn || expressionOn || velocityOn || swellOn || lfoOn;
}

// Learning and an enabled, learned controller count even while modulationOn is false. A negative
// learnedController means that none is learned, so 0 is a usable number.
bool ThreeStateModButton::isModulationActive() const noexcept
{
    return (modulationOn && anySourceOn()) || learning || (controllerEnabled && learnedController >= 0);
}

bool ThreeStateModButton::isVerticalKnob() const noexcept
{
    return knob != nullptr
           && (knob->getSliderStyle() == juce::Slider::LinearVertical
               || knob->getSliderStyle() == juce::Slider::LinearBarVertical);
}

// Linear in the value, with no regard to the slider's skew. On a range of -24..24 the value 12
// gives 36 / 48 = 0.75. Values outside are clamped, and a missing knob or an empty range gives 0,
// which avoids a division by zero.
float ThreeStateModButton::valueToFraction (double value) const
{
    if (knob == nullptr)
        return 0.0f;

    const auto start = knob->getMinimum(), end = knob->getMaximum();
    if (end <= start)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (float) ((value - start) / (end - start)));
}

// The inverse of valueToFraction: 0.75 on -24..24 gives 12. It uses the knob unchecked, so callers
// must test for null first.
double ThreeStateModButton::positionOf (float fraction) const
{
    return knob->getMinimum() + (knob->getMaximum() - knob->getMinimum()) * (double) fraction;
}

//==============================================================================
void ThreeStateModButton::setModulationRange (float minimum, float maximum)
{
    minimum = juce::jlimit (0.0f, 1.0f, minimum);
    maximum = juce::jlimit (0.0f, 1.0f, maximum);

    // A MIN drag owns MIN until it ends; the owner's echo must not pull it back.
    const auto minimumMoved = ! minimumDragActive && std::abs (minimum - minimumFraction) > 0.0001f;
    // Differences up to 0.0001 do not count as a move, so an owner repeating the same range causes
    // no repaint.
    const auto maximumMoved = std::abs (maximum - maximumFraction) > 0.0001f;
    if (! minimumDragActive)
        minimumFraction = minimum;
    maximumFraction = maximum;
    // Until this is set, applyMaxToKnob leaves the knob alone, because maximumFraction has not yet
    // come from the owner.
    rangeSet = true;

    if (minimumMoved || maximumMoved)
    {
        pushRangeToDisplay();
        repaint();
    }
}

void ThreeStateModButton::setModulationOn (bool on)
{
    modulationOn = on;
    // Runs after modulationOn is stored, since it asks isModulationActive whether MIN editing may
    // go on.
    endMinimumEditingIfInactive();
    pushRangeToDisplay();
    updateValueLabelColours();
    repaint();
}

void ThreeStateModButton::setHasMinimumParameter (bool flag)
{
    hasMinimum = flag;
    // hasMinimum is half of the condition for showing the range, so the display has to hear of a
    // change.
    pushRangeToDisplay();
    repaint();
}

void ThreeStateModButton::setAccentColour (juce::Colour colour)
{
    accent = colour;
    for (auto* label : { &minCaption, &maxCaption })
        label->setColour (juce::Label::textColourId, colour.darker (0.35f));
    // The value labels take shades of the accent that depend on the mode, so they are worked out
    // separately from the captions.
    updateValueLabelColours();
}

void ThreeStateModButton::setInvert (bool shouldInvert)
{
    invert = shouldInvert;
    repaint();
}

void ThreeStateModButton::setCaption (const juce::String& newCaption)
{
    if (newCaption == caption)
        return;

    caption = newCaption;
    repaint();
}

//==============================================================================
void ThreeStateModButton::pushRangeToDisplay()
{
    if (rangeDisplay == nullptr)
        return;

    rangeDisplay->setModulationRange (minimumFraction, maximumFraction, hasMinimum && isModulationActive());
    rangeDisplay->setMinimumEditing (minimumEditing);
}

// Puts the knob back at MAX before a gesture turns it, because it may be showing another value,
// such as MIN after a MIN drag. No notification is sent, since this is not a change by the user.
void ThreeStateModButton::applyMaxToKnob()
{
    if (knob != nullptr && rangeSet && isModulationActive())
        knob->setValue (positionOf (maximumFraction), juce::dontSendNotification);
}

void ThreeStateModButton::raiseMaxToMinimum()
{
    if (knob == nullptr || minimumFraction <= maximumFraction)
        return;

    knob->setValue (positionOf (minimumFraction), juce::sendNotificationAsync);
    maximumFraction = minimumFraction;
    pushRangeToDisplay();
}

// The counterpart for a turned knob: if it now stands at 0.3 while MIN is 0.5, MIN becomes 0.3 and
// the owner is told. An equal or higher knob leaves MIN as it is and calls nothing.
void ThreeStateModButton::lowerMinimumToKnob()
{
    if (knob == nullptr)
        return;

    const auto fraction = valueToFraction (knob->getValue());
    if (fraction >= minimumFraction)
        return;

    minimumFraction = fraction;
    pushRangeToDisplay();
    repaint();
    if (onMinimumChanged)
        onMinimumChanged (minimumFraction);
}

// Call this after anything that can switch modulation off; MIN editing makes sense only while
// modulation is active.
void ThreeStateModButton::endMinimumEditingIfInactive()
{
    if (! isModulationActive() && minimumEditing)
        stopMinimumEditing();
}

// A rotary MIN drag leaves the knob showing MIN, so MAX is put back, without notification because
// the stored range did not change. The flag is cleared first, as updateValueLabelColours reads it.
void ThreeStateModButton::stopMinimumEditing()
{
    minimumEditing = false;
    if (knob != nullptr)
        knob->setValue (positionOf (maximumFraction), juce::dontSendNotification);
    updateValueLabelColours();
    if (rangeDisplay != nullptr)
        rangeDisplay->setMinimumEditing (false);
}

// The end being edited gets the light shade and the other the darker one. MAX turns grey whenever
// modulationOn is false, even if a learned controller keeps modulation active.
void ThreeStateModButton::updateValueLabelColours()
{
    const auto shades = makeShadeSet (accent);
    minLabel.setColour (juce::Label::textColourId, minimumEditing ? shades.light : shades.darker);
    maxLabel.setColour (juce::Label::textColourId,
                        ! modulationOn ? getGreyPalette()[1] : (minimumEditing ? shades.darker : shades.light));

    for (auto* label : { &minLabel, &maxLabel })
    {
        // These colours are for typing; createEditorComponent copies the selection and caret
        // colours to the editor, so they must be set on the label beforehand.
        label->setColour (juce::Label::textWhenEditingColourId, shades.light);
        label->setColour (juce::TextEditor::highlightColourId, shades.light.withAlpha ((juce::uint8) 0x40));
        label->setColour (juce::TextEditor::highlightedTextColourId, shades.light);
        label->setColour (juce::CaretComponent::caretColourId, shades.light);
    }
}

// Does nothing if there is no MIN to edit or modulation is inactive. From here on, a press on the
// knob drags MIN instead of turning it.
void ThreeStateModButton::startMinimumEditing()
{
    if (minimumEditing || ! hasMinimum || ! isModulationActive())
        return;

    minimumEditing = true;
    updateValueLabelColours();
    if (rangeDisplay != nullptr)
        rangeDisplay->setMinimumEditing (true);
}

// A deltaY of 1 moves MIN by 0.02, so 0.5 becomes 0.52. This works without a knob too, but then
// MAX is not pushed along.
void ThreeStateModButton::wheelMinimum (float deltaY)
{
    minimumFraction = juce::jlimit (0.0f, 1.0f, minimumFraction + 0.02f * deltaY);
    raiseMaxToMinimum();
    repaint();
    if (onMinimumChanged)
        onMinimumChanged (minimumFraction);
}

void ThreeStateModButton::wheelMaximum (float deltaY)
{
    if (knob == nullptr)
        return;

    // The step has to start from MAX, not from whatever the knob is showing.
    applyMaxToKnob();
    const auto start = knob->getMinimum(), end = knob->getMaximum();
    // The step is 2% of the value range: on 0..100 a deltaY of 1 takes 50 to 52.
    const auto value = knob->getValue() + (end - start) * 0.02 * (double) deltaY;
    knob->setValue (juce::jlimit (start, end, value), juce::sendNotificationAsync);
    // Read back instead of computed, because the slider may have snapped the value to its
    // interval. The asynchronous notification delays just the listeners, not the value.
    maximumFraction = valueToFraction (knob->getValue());
    lowerMinimumToKnob();
}

void ThreeStateModButton::commitMinimumText()
{
    if (knob == nullptr)
        return;

    // The slider's own text parser reads the entry, and valueToFraction clamps it, so typing 150
    // on a 0..100 knob gives a MIN of 1.
    minimumFraction = valueToFraction (knob->getValueFromText (minLabel.getText()));
    raiseMaxToMinimum();
    repaint();
    if (onMinimumChanged)
        onMinimumChanged (minimumFraction);
}

void ThreeStateModButton::commitMaximumText()
{
    if (knob == nullptr)
        return;

    // The slider limits the typed value to its own range, and lowerMinimumToKnob then works from
    // that limited value.
    knob->setValue (knob->getValueFromText (maxLabel.getText()), juce::sendNotificationAsync);
    lowerMinimumToKnob();
}

//==============================================================================
juce::Rectangle<float> ThreeStateModButton::getKnobBounds() const
{
    if (knob == nullptr)
        return getLocalBounds().toFloat();
    // Converts from the knob's coordinates to this component's, so the knob need not be a child of
    // the button.
    return getLocalArea (knob, knob->getLocalBounds()).toFloat();
}

juce::Rectangle<float> ThreeStateModButton::getKnobArea() const
{
    const auto bounds = getKnobBounds();
    if (knob == nullptr || isVerticalKnob())
        return bounds;

    // A rotary knob is drawn round, so its area is the centred square: bounds of 80 by 60 give 60
    // by 60.
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    return bounds.withSizeKeepingCentre (side, side);
}

juce::Range<float> ThreeStateModButton::getVerticalTrack() const
{
    const auto top = getKnobBounds().getY();
    return { top + knob->getPositionOfValue (knob->getMinimum()), top + knob->getPositionOfValue (knob->getMaximum()) };
}

float ThreeStateModButton::verticalTrackFraction (float y) const
{
    const auto track = getVerticalTrack(); // start = bottom, end = top
    if (juce::approximatelyEqual (track.getStart(), track.getEnd()))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (y - track.getStart()) / (track.getEnd() - track.getStart()));
}

juce::Rectangle<float> ThreeStateModButton::getRangeHandleArea() const
{
    const juce::Rectangle<float> handle (34.0f, 16.0f);
    const auto area = getKnobArea();
    // Without a vertical slider the handle sits in the middle of the knob, where paintButton also
    // writes the caption.
    if (! isVerticalKnob())
        return handle.withCentre (area.getCentre());

    const auto track = getVerticalTrack();
    const auto proportion = (float) knob->valueToProportionOfLength (knob->getValue());
    return handle.withCentre ({ area.getCentreX(), track.getStart() + proportion * (track.getEnd() - track.getStart()) });
}

bool ThreeStateModButton::hitTestRangeHandle (juce::Point<float> point) const
{
    const auto area = getKnobArea();
    if (isVerticalKnob())
        return area.contains (point);
    // Tests the circle inside the square, so clicks in the corners do not count as the knob: a
    // side of 60 accepts points up to 30 pixels from the centre.
    return point.getDistanceFrom (area.getCentre()) <= 0.5f * juce::jmin (area.getWidth(), area.getHeight());
}

juce::Rectangle<float> ThreeStateModButton::getMaxLabelArea() const
{
    if (knob == nullptr)
        return { (float) getWidth() / 2.0f - 30.0f, (float) getHeight() - 20.0f, 60.0f, 16.0f };

    const auto bounds = getKnobBounds();
    // MAX narrows to 36 pixels to make room for MIN at its left. The result depends on
    // minLabelVisible, so that flag must be current before a layout.
    const auto width = minLabelVisible ? 36.0f : bounds.getWidth();
    return { bounds.getCentreX() - width / 2.0f, bounds.getBottom(), width, 16.0f };
}

juce::Rectangle<float> ThreeStateModButton::getMinLabelArea() const
{
    const auto maxArea = getMaxLabelArea();
    // MIN takes the space from x = 6 to 4 pixels before MAX. With MAX starting at 32 it is 22
    // wide; if MAX starts too far left, the width becomes 0, not negative.
    return { 6.0f, maxArea.getY(), juce::jmax (maxArea.getX() - 4.0f, 6.0f) - 6.0f, maxArea.getHeight() };
}

juce::Rectangle<float> ThreeStateModButton::getBadgeArea (Badge badge) const
{
    const auto leftX = 4.0f, rightX = (float) getWidth() - 30.0f;
    // Four rows of 13 pixels, 15 apart, cover -29 to +29 around the middle, so the block is
    // centred vertically. If a row is added or its height changes, the 29 has to change with it.
    const auto row = [this] (int index) { return (float) getHeight() / 2.0f - 29.0f + 15.0f * (float) index; };
    const auto at = [] (float x, float y) { return juce::Rectangle<float> (x, y, badgeWidth, badgeHeight); };

    switch (badge)
    {
        case Badge::pressure: return at (leftX, row (0));
        case Badge::wheel: return at (leftX, row (1));
        case Badge::expression: return at (leftX, row (2));
        case Badge::slide: return at (leftX, row (3));
        case Badge::velocity: return at (rightX, row (0));
        case Badge::lfo: return at (rightX, row (1));
        case Badge::swell: return at (rightX, row (2));
        case Badge::controller: return at (rightX, row (3));
        case Badge::invert: return at (rightX, getMaxLabelArea().getBottom() - badgeHeight);
        case Badge::none: break;
    }
    return {};
}

// Tells whether a badge is drawn and can be clicked, not whether it is lit. getBadgeArea returns a
// place even for a hidden badge, so callers need this test as well.
bool ThreeStateModButton::isBadgeShown (Badge badge) const noexcept
{
    switch (badge)
    {
        case Badge::pressure: return pressureAvailable;
        case Badge::wheel: return wheelAvailable;
        case Badge::expression: return expressionAvailable;
        case Badge::slide: return slideAvailable;
        case Badge::velocity: return velocityAvailable;
        case Badge::lfo: return lfoAvailable;
        case Badge::swell: return swellAvailable;
        case Badge::controller: return controllerBadgeShown;
        case Badge::invert: return hasMinimum && isModulationActive();
        case Badge::none: break;
    }
    return false;
}

// Gives the on/off flag behind a source badge, for paintButton to read and mouseUp to flip. The
// controller and invert badges keep their state elsewhere and give null, so test the result unless
// the badge is known to be a source.
bool* ThreeStateModButton::sourceFlag (Badge badge) noexcept
{
    switch (badge)
    {
        case Badge::pressure: return &pressureOn;
        case Badge::wheel: return &wheelOn;
        case Badge::expression: return &expressionOn;
        case Badge::slide: return &slideOn;
        case Badge::velocity: return &velocityOn;
        case Badge::lfo: return &lfoOn;
        case Badge::swell: return &swellOn;
        case Badge::controller:
        case Badge::invert:
        case Badge::none: break;
    }
    return nullptr;
}

ThreeStateModButton::Badge ThreeStateModButton::badgeAt (juce::Point<float> point) const
{
    // The 8 pixels of slack make neighbouring badges overlap, so the nearest centre decides. A
    // point 10 pixels below the centre of one row is 5 above the next, and the lower badge wins.
    // The loop ends at Badge::none, so a badge placed after it in the enum would not be found.
    auto nearest = Badge::none;
    auto nearestDistance = std::numeric_limits<float>::max();

    // Candidates in order; an equal distance keeps the earlier one.
    for (int index = 0; index < (int) Badge::none; ++index)
    {
        const auto badge = (Badge) index;
        const auto area = getBadgeArea (badge);
        if (! isBadgeShown (badge) || ! area.expanded (8.0f).contains (point))
            continue;

        const auto distance = area.getCentre().getDistanceFrom (point);
        if (distance < nearestDistance)
        {
            nearest = badge;
            nearestDistance = distance;
        }
    }
    return nearest;
}

//==============================================================================
void ThreeStateModButton::updateValueLabels()
{
    // Without a knob there is no way to turn fractions into text, so the labels and captions are
    // hidden.
    if (knob == nullptr)
    {
        for (juce::Component* label : { (juce::Component*) &minLabel, (juce::Component*) &maxLabel,
                                        (juce::Component*) &minCaption, (juce::Component*) &maxCaption })
            label->setVisible (false);
        return;
    }

    maxLabel.setVisible (true);
    // Painting can happen during typing, and setting the text then would disturb the entry.
    if (! maxLabel.isBeingEdited())
        maxLabel.setText (stripTrailingPointZero (knob->getTextFromValue (showKnobValue ? knob->getValue()
                                                                                         : positionOf (maximumFraction))),
                          juce::dontSendNotification);

    const auto minimumVisible = hasMinimum && isModulationActive();
    minLabel.setVisible (minimumVisible);
    minCaption.setVisible (minimumVisible);
    maxCaption.setVisible (minimumVisible);
    // Lays out again only when the visibility really changes, not at every paint. The flag is
    // stored before resized, because getMaxLabelArea reads it.
    if (minimumVisible != minLabelVisible)
    {
        minLabelVisible = minimumVisible;
        resized();
    }

    if (minimumVisible && ! minLabel.isBeingEdited())
        minLabel.setText (stripTrailingPointZero (knob->getTextFromValue (positionOf (minimumFraction))),
                          juce::dontSendNotification);
}

// Gives both labels their bounds and settles overlaps. With MIN's area at 6..28 and MAX's at
// 32..68, widened labels of -3..37 and 25..75 would collide; the midpoint of the gap is 30, so
// they become -3..30 and 30..75.
void ThreeStateModButton::layoutValueLabels()
{
    const auto minArea = getMinLabelArea(), maxArea = getMaxLabelArea();

    // A text wider than its area widens it around the area's centre.
    const auto widened = [] (juce::Rectangle<float> area, const juce::Label& label)
    {
        // The 6 extra pixels leave 3 on either side of the text.
        const auto textWidth = measureTextWidth (label.getFont(), label.getText()) + 6.0f;
        return textWidth > area.getWidth() ? area.withSizeKeepingCentre (textWidth, area.getHeight()) : area;
    };
    auto minBounds = widened (minArea, minLabel);
    auto maxBounds = widened (maxArea, maxLabel);

    if (minLabelVisible && minBounds.intersects (maxBounds))
    {
        // Overlapping labels share the gap between their own areas at its midpoint.
        const auto minIsLeft = ! (maxArea.getCentreX() < minArea.getCentreX());
        auto& leftBounds = minIsLeft ? minBounds : maxBounds;
        auto& rightBounds = minIsLeft ? maxBounds : minBounds;
        const auto& leftArea = minIsLeft ? minArea : maxArea;
        const auto& rightArea = minIsLeft ? maxArea : minArea;
        const auto midpoint = (leftArea.getRight() + rightArea.getX()) / 2.0f;

        // The edge stops at the midpoint, but does not move back into the label's own area.
        const auto leftRight = juce::jmax (juce::jmin (leftBounds.getRight(), midpoint), leftArea.getRight());
        leftBounds = leftBounds.withLeft (juce::jmin (leftBounds.getX(), leftRight)).withRight (leftRight);

        // The mirror image for the right label. Its width is held at 0 or more in case the
        // midpoint lies beyond its right edge.
        const auto rightLeft = juce::jmin (juce::jmax (rightBounds.getX(), midpoint), rightArea.getX());
        rightBounds = juce::Rectangle<float> (rightLeft, rightBounds.getY(),
                                              juce::jmax (rightBounds.getRight() - rightLeft, 0.0f), rightBounds.getHeight());
    }

    minLabel.setBounds (minBounds.toNearestInt());
    maxLabel.setBounds (maxBounds.toNearestInt());
    // paintButton compares against these texts to see when a label needs new bounds.
    minTextAtLayout = minLabel.getText();
    maxTextAtLayout = maxLabel.getText();
}

void ThreeStateModButton::resized()
{
    layoutValueLabels();
    const auto minArea = getMinLabelArea(), maxArea = getMaxLabelArea();
    // The captions hang below the unwidened areas, so they stay put while the value texts change
    // length.
    minCaption.setBounds (juce::Rectangle<float> (minArea.getX(), minArea.getBottom(), minArea.getWidth(), 8.0f).toNearestInt());
    maxCaption.setBounds (juce::Rectangle<float> (maxArea.getX(), maxArea.getBottom(), maxArea.getWidth(), 8.0f).toNearestInt());
}

void ThreeStateModButton::paintButton (juce::Graphics& graphics, bool, bool)
{
    // Must come before the text comparison below. It may call resized before it has set a new MIN
    // text, and that comparison then catches the difference.
    updateValueLabels();
    if (minLabel.getText() != minTextAtLayout || maxLabel.getText() != maxTextAtLayout)
        layoutValueLabels();

    PixelAwareGraphics g (graphics, *this);
    for (const auto badge : { Badge::pressure, Badge::slide, Badge::wheel, Badge::expression, Badge::swell, Badge::lfo,
                              Badge::velocity })
        if (isBadgeShown (badge))
            g.drawBadge (getBadgeArea (badge), accent, badgeText (badge), modulationOn && *sourceFlag (badge));

    if (controllerBadgeShown)
    {
        // Learning shows "...", no controller shows "LRN", and controller 74 shows "C74". Unlike
        // the source badges, this one can be lit while modulationOn is false.
        const auto controllerText = learning ? juce::String ("...")
                                             : (learnedController < 0 ? juce::String ("LRN")
                                                                      : "C" + juce::String (learnedController));
        g.drawBadge (getBadgeArea (Badge::controller), accent, controllerText,
                     learning || (controllerEnabled && learnedController >= 0));
    }

    if (isBadgeShown (Badge::invert))
        g.drawBadge (getBadgeArea (Badge::invert), accent, badgeText (Badge::invert), invert);

    if (caption.isNotEmpty())
    {
        g.setFont (makeFont (9.0f, juce::Font::bold));
        g.setColour (modulationOn ? makeShadeSet (accent).base : getGreyPalette()[3]);
        // "OFF" replaces the caption, so a button without a caption does not show it either.
        g.drawText (modulationOn ? caption : juce::String ("OFF"), getRangeHandleArea(), juce::Justification::centred,
                    false);
    }
}

//==============================================================================
void ThreeStateModButton::reportModeFlags()
{
    // The callback gets the complete set of flags, not just the changed one. They are passed by
    // position, so the order here must match the receiver's parameters.
    if (onModeFlagsChanged)
        onModeFlagsChanged (modulationOn, pressureOn, slideOn, wheelOn, expressionOn, velocityOn, swellOn, lfoOn);
}

void ThreeStateModButton::mouseDown (const juce::MouseEvent& event)
{
    knobDragStarted = false;
    minimumDragActive = false;
    // Remembered for the whole gesture, so a press that starts on a badge does not turn the knob
    // even if the pointer leaves the badge.
    pressBeganOnBadge = badgeAt (event.position) != Badge::none;

    if (minimumEditing && ! pressBeganOnBadge && hitTestRangeHandle (event.position))
    {
        minimumDragActive = true;
        // The drag is measured from these two values, so repeated drag events do not add up
        // rounding errors.
        dragStartY = event.position.y;
        dragStartMinimum = minimumFraction;
    }
}

void ThreeStateModButton::mouseDrag (const juce::MouseEvent& event)
{
    if (minimumDragActive)
    {
        if (isVerticalKnob())
        {
            minimumFraction = verticalTrackFraction (event.position.y);
            raiseMaxToMinimum();
            pushRangeToDisplay();
        }
        else
        {
            // Moving up raises MIN, as y grows downwards: from 0.2, a drag of 26 pixels up adds 26
            // / 130 and gives 0.4.
            minimumFraction = juce::jlimit (0.0f, 1.0f, dragStartMinimum + (dragStartY - event.position.y) / minimumDragSpan);
            raiseMaxToMinimum();
            if (knob != nullptr)
                knob->setValue (positionOf (minimumFraction), juce::dontSendNotification);
        }
        repaint();
        return;
    }

    if (isVerticalKnob() && ! pressBeganOnBadge)
    {
        knob->setValue (knob->proportionOfLengthToValue (verticalTrackFraction (event.position.y)),
                        juce::sendNotificationAsync);
        knobDragStarted = true;
        knobSetDirectly = true;
    }
    else
    {
        if (event.mods.isRightButtonDown() || knob == nullptr || pressBeganOnBadge)
            return;

        if (! knobDragStarted)
        {
            // A small wobble of a click is not a turn of the knob.
            if (juce::roundToInt (event.getDistanceFromDragStart()) <= 4)
                return;

            knobDragStarted = true;
            // The slider takes its value at mouse down as the start of the turn, so MAX has to be
            // in place before the press is passed on.
            applyMaxToKnob();
            // The press was held back until the pointer had moved far enough, and is now replayed
            // at its original position, so the first pixels of movement still count.
            knob->mouseDown (event.withNewPosition (event.mouseDownPosition).getEventRelativeTo (knob));
        }
        knob->mouseDrag (event.getEventRelativeTo (knob));
    }

    // Runs for every drag event that reaches this point, so MIN follows as soon as the knob goes
    // below it.
    lowerMinimumToKnob();
}

void ThreeStateModButton::mouseUp (const juce::MouseEvent& event)
{
    if (minimumDragActive)
    {
        // Cleared before the callback, so that a range the owner sends back from it can set MIN
        // again. The owner hears of the new MIN here, at the end of the drag, not during it.
        minimumDragActive = false;
        if (onMinimumChanged)
            onMinimumChanged (minimumFraction);
        return;
    }

    if (event.mods.isRightButtonDown())
        return;

    if (knobDragStarted)
    {
        knobDragStarted = false;
        // The slider gets a mouse up only if it was given the matching mouse down; a value set
        // directly involved no press on the slider.
        if (! knobSetDirectly && knob != nullptr)
            knob->mouseUp (event.getEventRelativeTo (knob));
        knobSetDirectly = false;
        return;
    }

    // Releasing outside the button cancels the click.
    if (! getLocalBounds().toFloat().contains (event.position))
        return;

    const auto badge = badgeAt (event.position);
    if (auto* flag = sourceFlag (badge))
    {
        // With modulation off, source badges ignore clicks; returning also keeps the click from
        // reaching the knob underneath.
        if (! modulationOn)
            return;

        *flag = ! *flag;
        // Switching off the last source can make modulation inactive, and MIN editing must then
        // end.
        endMinimumEditingIfInactive();
        repaint();
        reportModeFlags();
        return;
    }

    if (badge == Badge::controller)
    {
        // The second click of a double click is left to mouseDoubleClick, which starts learning.
        if (event.getNumberOfClicks() != 1)
            return;

        // A click during learning cancels it; otherwise it switches a learned controller on or
        // off. Both branches require their callback, so the state does not change without the
        // owner hearing of it.
        if (learning && onLearnCancelled)
        {
            learning = false;
            learnedController = -1;
            repaint();
            onLearnCancelled();
        }
        else if (learnedController >= 0 && onControllerEnabledChanged)
        {
            controllerEnabled = ! controllerEnabled;
            repaint();
            onControllerEnabledChanged (controllerEnabled);
        }
        return;
    }

    if (badge == Badge::invert)
    {
        // modulationOn is required here even if a controller alone keeps modulation active and the
        // badge visible.
        if (modulationOn && hasMinimum && (anySourceOn() || learning || (controllerEnabled && learnedController >= 0)))
        {
            invert = ! invert;
            repaint();
            if (onInvertChanged)
                onInvertChanged (invert);
        }
        return;
    }

    // Tested before the knob, because the handle lies inside a rotary knob's circle and would
    // otherwise lose its clicks. Without a handler the click goes on to the knob.
    if (onRangeHandleClicked && getRangeHandleArea().expanded (3.0f).contains (event.position))
    {
        onRangeHandleClicked();
        return;
    }

    if (! hitTestRangeHandle (event.position))
        return;

    // An owner's click handler replaces the on/off toggle; the two do not both run.
    if (onKnobClicked)
    {
        onKnobClicked();
    }
    else if (knobClickTogglesOn)
    {
        modulationOn = ! modulationOn;
        endMinimumEditingIfInactive();
        repaint();
        reportModeFlags();
    }
}

void ThreeStateModButton::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (badgeAt (event.position) == Badge::controller && controllerBadgeShown && onLearnRequested)
    {
        // The state is set after the call, so it overrules anything the owner changed in it, and
        // the badge shows "..." until learning ends.
        onLearnRequested();
        learning = true;
        learnedController = -1;
        repaint();
        return;
    }

    // MAX is tried first, so it wins where the two labels overlap.
    for (auto* label : { &maxLabel, &minLabel })
        if (label->isVisible() && label->getBounds().toFloat().contains (event.position))
        {
            label->showEditor();
            return;
        }

    if (onDoubleClicked)
        onDoubleClicked();
}

void ThreeStateModButton::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (knob == nullptr || badgeAt (event.position) != Badge::none)
        return;

    // As with a drag, the turn has to start from MAX.
    applyMaxToKnob();
    const auto interval = knob->getInterval();
    // A slider without an interval has no step to count in, so its own wheel handling is used.
    if (interval <= 0.0)
    {
        knob->mouseWheelMove (event.getEventRelativeTo (knob), wheel);
    }
    else
    {
        // Falls back to horizontal scrolling with its sign reversed. Only the sign matters below,
        // so a fast wheel event still moves one step.
        const auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : -wheel.deltaX;
        if (delta == 0.0f)
            return;

        // One notch is one step of the knob's interval, from the step nearest its value.
        const auto step = delta > 0.0f ? 1.0 : -1.0;
        // With an interval of 0.5 and a value of 3.2, 6.4 steps round to 6, and one notch up gives
        // 7 * 0.5 = 3.5.
        const auto steps = std::round (knob->getValue() / interval);
        knob->setValue (juce::jlimit (knob->getMinimum(), knob->getMaximum(), (steps + step) * interval),
                        juce::sendNotificationAsync);
    }

    maximumFraction = valueToFraction (knob->getValue());
    // Turning the knob below MIN drags MIN down with it.
    lowerMinimumToKnob();
}

} // namespace zarvo
