#include "ui/editor/EditorFrame.h"

namespace zarvo
{
namespace
{
DisplayAreaSource& displayAreaSource()
{
    static DisplayAreaSource source;
    return source;
}

std::optional<juce::Rectangle<int>> readMainDisplayUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}
} // namespace

float scaleForSizeOption (int option) noexcept
{
    switch (option)
    {
        case 1: return 1.5f;
        case 2: return 2.0f;
        default: return 1.0f;
    }
}

juce::Rectangle<int> getMainDisplayUserArea()
{
    const auto& source = displayAreaSource();
    const auto area = source ? source() : readMainDisplayUserArea();
    return area.value_or (EditorFrame::fallbackDisplayArea);
}

void setMainDisplayAreaSource (DisplayAreaSource source)
{
    displayAreaSource() = std::move (source);
}

} // namespace zarvo
