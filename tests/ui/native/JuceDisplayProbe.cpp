// Compiled on its own with JUCE_GUI_BASICS_INCLUDE_XHEADERS (tests/CMakeLists.txt).

#include "ui/native/JuceDisplayProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo::test
{

#if JUCE_LINUX || JUCE_BSD

void* getJuceDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

bool juceAsksWhetherInside (unsigned long window, unsigned long possibleChild)
{
    return juce::XWindowSystem::getInstance()->isParentWindowOf ((::Window) window, (::Window) possibleChild);
}

#else

void* getJuceDisplay() { return nullptr; }
bool juceAsksWhetherInside (unsigned long, unsigned long) { return false; }

#endif

} // namespace zarvo::test
