// Compiled on its own with JUCE_GUI_BASICS_INCLUDE_XHEADERS (CMakeLists.txt), which gives JUCE's
// X11 declarations; their macros (None, Status, Bool ...) stay inside this file.

#include "ui/widgets/OnScreenTimer.h"

#if (JUCE_LINUX || JUCE_BSD) && ! JUCE_GUI_BASICS_INCLUDE_XHEADERS
 #error "OnScreenCheck.cpp needs JUCE_GUI_BASICS_INCLUDE_XHEADERS=1"
#endif

namespace zarvo
{
namespace
{
// Whether the window and all its ancestors are mapped. A failed query counts as viewable, so a
// timer never stops for a window that cannot be asked about.
bool isNativeWindowViewable (const juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || window == 0)
        return true;

    XWindowAttributes attributes {};
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (windowSystem->getDisplay(), window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
   #else
    juce::ignoreUnused (peer);
    return true;
   #endif
}
} // namespace

bool isOnScreen (const juce::Component& component)
{
    if (! component.isShowing())
        return false;
    const auto* peer = component.getPeer();
    return peer != nullptr && isNativeWindowViewable (*peer);
}

} // namespace zarvo
