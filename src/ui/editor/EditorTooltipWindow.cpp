/*
 * Picks the text of the tooltip window. A held mouse button, a modal component or a covering
 * overlay silences it; otherwise the component's own tip is tried, then that of a child that lets
 * clicks through. That last search relies on the screen position the mouse-move handler stored.
 */
#include "ui/editor/EditorTooltipWindow.h"

namespace zarvo
{

EditorTooltipWindow::EditorTooltipWindow (juce::Component& parent)
    : juce::TooltipWindow (&parent, hoverDelayMs)
{
    // The look draws a rounded panel: what lies behind shows at its corners.
    setOpaque (false);
}

juce::String EditorTooltipWindow::getTipFor (juce::Component& component)
{
    if (juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers().isAnyMouseButtonDown())
        return {};

    // Pop-up menus and alerts are modal: nothing under them gives a tip.
    if (component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (isCoveredByOverlay != nullptr && isCoveredByOverlay (component))
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        if (auto tip = client->getTooltip(); tip.isNotEmpty())
            return tip;

    return getClickThroughTip (component);
}

juce::String EditorTooltipWindow::getClickThroughTip (juce::Component& component) const
{
    const auto position = component.getLocalPoint (nullptr, lastMousePosition);

    // Children are stored back to front, so counting down meets the topmost one first.
    for (auto index = component.getNumChildComponents(); --index >= 0;)
    {
        auto* child = component.getChildComponent (index);
        if (! child->isVisible() || ! child->getBounds().contains (position))
            continue;

        // A child that takes clicks is found by the mouse on its own, so the parent answers just
        // for the others.
        bool takesClicks = true, childrenTakeClicks = true;
        child->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        if (takesClicks)
            continue;

        if (auto* client = dynamic_cast<juce::TooltipClient*> (child))
            if (auto tip = client->getTooltip(); tip.isNotEmpty())
                return tip;
    }

    return {};
}

void EditorTooltipWindow::mouseMove (const juce::MouseEvent& event)
{
    lastMousePosition = event.getScreenPosition();
}

} // namespace zarvo
