/*
 * Keeps the listener registrations, repaint requests and edit path shared by the pattern views,
 * plus their step colours. A parameter change asks for a repaint by a route that depends on the
 * calling thread. An edit notifies the host, so a view listening to that parameter is repainted
 * the same way.
 */
#include "ui/panels/PatternStepView.h"

#include "ui/panels/PatternParameters.h"

namespace zarvo
{

PatternStepView::PatternStepView (const AccentColours& accentColours) : accents (accentColours)
{
}

PatternStepView::~PatternStepView()
{
    // Too late for a view that still listens here: see stopListening.
    jassert (listenedParameters.empty());
    stopListening();
    // Comes after the listeners are removed, so no parameter change can queue another update
    // behind it.
    cancelPendingUpdate();
}

void PatternStepView::stopListening()
{
    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);
    // Emptied so that the base destructor's second call finds nothing to remove.
    listenedParameters.clear();
}

void PatternStepView::triggerAsyncRepaint()
{
    // Posting an update may lock or allocate, which the audio thread must avoid.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else
        markChanged();
}

void PatternStepView::listenTo (juce::AudioProcessorParameter* parameter)
{
    if (parameter == nullptr)
        return;
    listenedParameters.push_back (parameter);
    parameter->addListener (this);
}

void PatternStepView::writeEditedValue (juce::RangedAudioParameter* parameter, float plainValue, bool asGesture)
{
    if (parameter == nullptr)
        return;
    if (asGesture)
        writePatternValueAsGesture (parameter, plainValue);
    else
        writePatternValue (parameter, plainValue);
    if (onPatternEdited)
        onPatternEdited();
}

void PatternStepView::resized()
{
    // 0.0625 is 1/16: a 640 px wide view gets 40 px columns.
    stepWidth = (float) getWidth() * 0.0625f;
}

juce::Colour stepCellColour (int step, bool active)
{
    const auto onBeat = step % 4 == 0;
    if (active)
        return juce::Colour (onBeat ? 0xff2e333bu : 0xff262a30u);
    return getGreyPalette()[onBeat ? 2 : 3];
}

juce::Colour velocityBlockColour (int velocity, const AccentColours& accents, bool active)
{
    const auto level = (float) velocity / 127.0f;
    // Velocity 96 and up takes shade 0, 64..95 shade 1, 32..63 shade 2, lower ones 3.
    const auto shade = level >= 0.75f ? 0 : (level >= 0.5f ? 1 : (level >= 0.25f ? 2 : 3));
    if (! active)
        return getGreyPalette()[shade];
    const juce::Colour shades[] { accents.knobLight, accents.knobBase, accents.knobDim, accents.knobDark };
    return shades[shade];
}

} // namespace zarvo
