// Compiled on its own with JUCE_GUI_BASICS_INCLUDE_XHEADERS (CMakeLists.txt), which gives JUCE's
// X11 declarations; their macros (None, Status, Bool ...) stay inside this file.

#include "ui/native/NativeWindow.h"

#if (JUCE_LINUX || JUCE_BSD) && ! JUCE_GUI_BASICS_INCLUDE_XHEADERS
 #error "NativeWindow.cpp needs JUCE_GUI_BASICS_INCLUDE_XHEADERS=1"
#endif

namespace zarvo
{

bool isNativeWindowViewable (const juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE's own connection and lock: the window is one of its windows.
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

} // namespace zarvo
