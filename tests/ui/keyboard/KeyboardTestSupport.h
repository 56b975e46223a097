#pragma once

#include "ui/keyboard/VirtualKeyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zarvo::test
{

// "90 3C 60": the bytes of a message in upper-case hex, so that a failing sequence reads
// like a MIDI monitor.
inline std::string describe (const juce::MidiMessage& message)
{
    std::string text;
    for (int i = 0; i < message.getRawDataSize(); ++i)
        text += (i > 0 ? " " : "") + juce::String::toHexString (message.getRawData()[i]).paddedLeft ('0', 2).toUpperCase().toStdString();
    return text;
}

using Messages = std::vector<std::string>;

// A switched-on keyboard laid out at a common editor size, recording what it sends, with
// the computer keyboard's state and layout under the test's control.
struct KeyboardRig
{
    explicit KeyboardRig (int width = 1000, int height = 320)
    {
        keyboard.setSize (width, height);
        keyboard.onMidiMessage = [this] (const juce::MidiMessage& message) { sent.push_back (describe (message)); };
        keyboard.isComputerKeyDown = [this] (int keyCode) { return keysDown.count (keyCode) != 0; };
        keyboard.hasComputerKey = [this] (int keyCode) { return missingFromLayout.count (keyCode) == 0; };
        keyboard.setPlayingEnabled (true);
    }

    // The messages since the last call.
    Messages take()
    {
        auto result = std::move (sent);
        sent.clear();
        return result;
    }

    juce::Rectangle<int> rowOf (int keyCode) const
    {
        const auto rows = VirtualKeyboard::getRowAreas (keyboard.getKeyboardArea());
        return VirtualKeyboard::findRowTable (keyCode) == &VirtualKeyboard::upperRowKeys ? rows.upper : rows.lower;
    }

    static const VirtualKeyboard::RowKey& rowKey (int keyCode)
    {
        const auto& table = *VirtualKeyboard::findRowTable (keyCode);
        return *std::find_if (table.begin(), table.end(), [keyCode] (const auto& key) { return key.keyCode == keyCode; });
    }

    // A point that hits only this key: a white key below the black ones, a black key's middle.
    juce::Point<float> pointOn (int keyCode) const
    {
        const auto& key = rowKey (keyCode);
        const auto rectangle = VirtualKeyboard::getKeyRectangle (key, rowOf (keyCode));
        return { VirtualKeyboard::getKeyCentre (key, rowOf (keyCode)),
                 rectangle.getY() + (key.black ? 0.5f : 0.85f) * rectangle.getHeight() };
    }

    // The pressed point moved to the centre line of another key of the same row.
    juce::Point<float> besideKey (juce::Point<float> start, int keyCode) const
    {
        return { VirtualKeyboard::getKeyCentre (rowKey (keyCode), rowOf (keyCode)), start.y };
    }

    void press (int source, int keyCode) { keyboard.pointerPressed (source, pointOn (keyCode)); }
    void release (int source, int keyCode) { keyboard.pointerReleased (source, pointOn (keyCode)); }

    void keyDown (int keyCode)
    {
        keysDown.insert (keyCode);
        keyboard.pollComputerKeyboard();
    }

    void keyUp (int keyCode)
    {
        keysDown.erase (keyCode);
        keyboard.pollComputerKeyboard();
    }

    VirtualKeyboard keyboard { juce::Colour (0xffff9a2f) };
    std::set<int> keysDown;
    std::set<int> missingFromLayout;
    Messages sent;
};

} // namespace zarvo::test
