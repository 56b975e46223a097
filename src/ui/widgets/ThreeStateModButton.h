#pragma once

#include "ui/widgets/RangeArcKnob.h"

#include <functional>

namespace zarvo
{

// The modulation badge laid over a knob: source badges in two columns, a CC (MIDI learn)
// badge, INV, the MIN/MAX value labels under the knob, and a pass-through of drags and wheel
// turns to the knob. It never writes a parameter: every change goes out through its callbacks,
// which the knob cell binds. Message thread only.
class ThreeStateModButton : public juce::Button
{
public:
    // A value label whose text may spill 60 px beyond each side and whose press and wheel
    // are reported to the badge.
    class AdjustableValueLabel : public juce::Label
    {
    public:
        AdjustableValueLabel();

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
        void paint (juce::Graphics& g) override;
        juce::TextEditor* createEditorComponent() override;
        void editorShown (juce::TextEditor* editor) override;
        void editorAboutToBeHidden (juce::TextEditor* editor) override;

        std::function<void (float deltaY)> onWheel;
        std::function<void (const juce::MouseEvent&)> onPress;
    };

    enum class Badge
    {
        pressure,
        wheel,
        expression,
        slide,
        velocity,
        lfo,
        swell,
        controller,
        invert,
        none
    };

    ThreeStateModButton();
    ~ThreeStateModButton() override;

    // Owner's setters.
    void setModulationRange (float minimum, float maximum);
    void setModulationOn (bool on);
    void setHasMinimumParameter (bool hasMinimum);
    void setAccentColour (juce::Colour colour);
    void setCaption (const juce::String& newCaption);
    void setPressureAvailable (bool available) noexcept { pressureAvailable = available; }
    void setSlideAvailable (bool available) noexcept { slideAvailable = available; }
    void setVelocityAvailable (bool available) noexcept { velocityAvailable = available; }
    void setSwellAvailable (bool available) noexcept { swellAvailable = available; }
    void setLfoAvailable (bool available) noexcept { lfoAvailable = available; }
    void setInvert (bool shouldInvert);

    // The knob under the badge and the same knob seen as a range display (may be null).
    void setKnob (juce::Slider* knobToUse, ModulationRangeDisplay* display) noexcept;
    juce::Slider* getKnob() const noexcept { return knob; }

    bool isModulationActive() const noexcept;
    bool hasMinimumParameter() const noexcept { return hasMinimum; }
    bool isMinimumEditing() const noexcept { return minimumEditing; }
    // A press is turning the knob or dragging MIN.
    bool isDragging() const noexcept { return knobDragStarted || minimumDragActive; }
    bool getInvert() const noexcept { return invert; }
    juce::Colour getAccentColour() const noexcept { return accent; }
    const juce::String& getCaption() const noexcept { return caption; }
    float valueToFraction (double value) const;

    // Follow-ups the owner runs after changing state directly.
    void pushRangeToDisplay();
    void endMinimumEditingIfInactive();
    void updateValueLabelColours();

    // Geometry, in the badge's coordinates.
    juce::Rectangle<float> getBadgeArea (Badge badge) const;
    juce::Rectangle<float> getKnobArea() const;
    juce::Rectangle<float> getRangeHandleArea() const;
    bool hitTestRangeHandle (juce::Point<float> point) const;
    juce::Rectangle<float> getMaxLabelArea() const;
    juce::Rectangle<float> getMinLabelArea() const;
    Badge badgeAt (juce::Point<float> point) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    // Label texts and visibility from the knob; run at the start of every paint.
    void updateValueLabels();
    void layoutValueLabels();

    bool modulationOn = false;
    bool pressureOn = false, slideOn = false, wheelOn = false, expressionOn = false, velocityOn = false,
         swellOn = false, lfoOn = false;
    bool pressureAvailable = true, slideAvailable = true, wheelAvailable = true, expressionAvailable = true,
         velocityAvailable = true, swellAvailable = false, lfoAvailable = false;
    bool controllerBadgeShown = true;
    int learnedController = -1;
    bool learning = false;
    bool controllerEnabled = true;
    bool showKnobValue = false;
    bool knobClickTogglesOn = true;
    float minimumFraction = 0.0f;
    float maximumFraction = 1.0f;

    AdjustableValueLabel minLabel, maxLabel;

    std::function<void (bool on, bool pressure, bool slide, bool wheel, bool expression, bool velocity, bool swell,
                        bool lfo)>
        onModeFlagsChanged;
    std::function<void()> onKnobClicked;
    std::function<void()> onRangeHandleClicked;
    std::function<void()> onDoubleClicked;
    std::function<void (float minimumFraction)> onMinimumChanged;
    std::function<void (bool invert)> onInvertChanged;
    std::function<void()> onLearnRequested;
    std::function<void()> onLearnCancelled;
    std::function<void (bool enabled)> onControllerEnabledChanged;
    std::function<void()> onMaxLabelPressed;

private:
    bool isVerticalKnob() const noexcept;
    bool anySourceOn() const noexcept;
    bool isBadgeShown (Badge badge) const noexcept;
    bool* sourceFlag (Badge badge) noexcept;
    double positionOf (float fraction) const;
    juce::Rectangle<float> getKnobBounds() const;
    juce::Range<float> getVerticalTrack() const; // (bottom, top) of a vertical knob's track
    float verticalTrackFraction (float y) const;
    void reportModeFlags();

    void applyMaxToKnob();
    void raiseMaxToMinimum();
    void lowerMinimumToKnob();

    void startMinimumEditing();
    // The knob goes back to showing MAX.
    void stopMinimumEditing();
    void commitMinimumText();
    void commitMaximumText();
    void wheelMinimum (float deltaY);
    void wheelMaximum (float deltaY);

    bool hasMinimum = false;
    bool invert = false;
    juce::String caption;
    bool rangeSet = false;
    bool minimumEditing = false;
    juce::Colour accent { 0xff5aa0d8 };
    juce::Slider* knob = nullptr;
    ModulationRangeDisplay* rangeDisplay = nullptr;

    bool pressBeganOnBadge = false, knobDragStarted = false, knobSetDirectly = false, minimumDragActive = false;
    float dragStartY = 0.0f, dragStartMinimum = 0.0f;
    bool minLabelVisible = false;
    juce::String minTextAtLayout, maxTextAtLayout;

    juce::Label minCaption { {}, "MIN" }, maxCaption { {}, "MAX" };
};

} // namespace zarvo
