#include "ui/keyboard/ComputerKeyState.h"

#include "ui/native/KeyboardLayout.h"

namespace zarvo
{

ComputerKeyDownFunction makeFocusBoundKeyState (const juce::Component& component,
                                                ComputerKeyDownFunction rawKeyState)
{
    if (rawKeyState == nullptr)
        rawKeyState = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };

    return [&component, raw = std::move (rawKeyState)] (int keyCode)
    {
        // A window that lost the focus has no focused component left (JUCE clears it), so
        // this also turns false when another application comes to the front.
        const auto* window = component.getTopLevelComponent();
        return window->hasKeyboardFocus (true) && raw (keyCode);
    };
}

ComputerKeyLayoutFunction makeDisplayKeyLayout()
{
    return [layout = juce::SharedResourcePointer<KeyboardLayout>()] (int keyCode) { return layout->hasKeyFor (keyCode); };
}

} // namespace zarvo
