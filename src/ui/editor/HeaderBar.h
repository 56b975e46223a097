#pragma once

#include "ui/browser/PresetLabels.h"
#include "ui/editor/PageNavBar.h"
#include "ui/look/Palettes.h"
#include "ui/widgets/IconButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace zarvo
{

// What the header's controls do; a control is built only when its slot holds a function
// (the category arrows need both of theirs, the random-preset dice those and its own).
struct HeaderCallbacks
{
    enum Slot
    {
        power = 0,
        previousPreset = 1,
        nextPreset = 2,
        settings = 5,
        randomSound = 7,
        previousCategory = 8,
        nextCategory = 9,
        randomPreset = 10,
        numSlots = 11
    };

    std::array<std::function<void()>, numSlots> slots;
};

// The header band's widgets, owned here and added to the editor; destroyed last to first.
struct HeaderBar
{
    HeaderBar() = default;
    HeaderBar (HeaderBar&&) = default;
    HeaderBar& operator= (HeaderBar&&) = default;

    // Base placement and visibility, in layout units, before the tab rows are known.
    void placeControls (int width, bool standalone);

    std::unique_ptr<MinimalPowerButton> powerButton;
    std::unique_ptr<PresetNameLabel> presetNameLabel;
    std::unique_ptr<juce::Label> categoryLabel;
    std::unique_ptr<PresetActionButton> previousPresetButton;
    std::unique_ptr<PresetActionButton> nextPresetButton;
    std::unique_ptr<MinimalDiceButton> randomSoundButton;
    std::unique_ptr<PresetActionButton> previousCategoryButton;
    std::unique_ptr<PresetActionButton> nextCategoryButton;
    std::unique_ptr<MinimalDiceButton> randomPresetButton;
    std::unique_ptr<MinimalSettingsButton> settingsButton;
    std::unique_ptr<juce::Label> cpuLabel;
    std::unique_ptr<juce::Label> versionLabel;
    bool showCpu = true;
    std::unique_ptr<PresetMeasurementStrip> measurementStrip;
};

// Builds the header's controls with the logo in the power button and the version text in its
// label, each added to the editor.
HeaderBar buildHeader (juce::Component& editor, const AccentColours& accent, const juce::String& presetName,
                       const juce::String& versionText, HeaderCallbacks callbacks);

// The final placement: the two tab rows right-aligned to the edge (each extra button placed
// in its row before Effects and Arp, when given), then the logo, read-outs and the two preset
// rows ending 7 units before their tab row.
void layoutHeader (HeaderBar& header, PageNavBar& pageBar, juce::Component* extraRow1Button,
                   juce::Component* extraRow2Button, int rightEdge);

// The name an edited label text stands for: trimmed, and only the part after the first " - ".
juce::String presetNameFromEditedText (const juce::String& text);

// The "power" parameter's new normalised value after a click: off from 0.5 up, else on.
float toggledPowerValue (const juce::RangedAudioParameter& power);

} // namespace zarvo
