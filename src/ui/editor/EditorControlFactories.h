#pragma once

#include "ui/browser/PresetDetailCard.h"
#include "ui/browser/PresetLabels.h"
#include "ui/keyboard/VirtualKeyboard.h"
#include "ui/look/Palettes.h"
#include "ui/panels/ArpPanel.h"
#include "ui/panels/SequencerPanel.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/VolumeLevelIndicator.h"

#include <memory>

namespace zarvo
{

// The editor's widgets as its constructor makes them. Each returns a new object for the caller
// to own; nothing is placed, shown or bound here.

std::unique_ptr<CardInfoButton> makeCardInfoButton (juce::Colour accent);
// Nameless: the editor finds it by member, never by name.
std::unique_ptr<VolumeLevelIndicator> makeVolumeLevelIndicator (juce::Colour accent);
std::unique_ptr<PresetDetailCard> makePresetDetailCard (const AccentColours& colours);
// Kind 0 exports the selected user bank, kind 1 imports one.
std::unique_ptr<PresetFileIconButton> makeBankFileButton (int kind, juce::Colour accent);
std::unique_ptr<VirtualKeyboard> makeVirtualKeyboard (juce::Colour accent);
// The editor's own preset name label: nameless and empty, as the layout keeps it hidden.
std::unique_ptr<PresetNameLabel> makeEditorPresetNameLabel();

template <typename Processor>
std::unique_ptr<ArpPanel<Processor>> makeArpPanel (Processor& processor, const AccentColours& colours)
{
    return std::make_unique<ArpPanel<Processor>> (processor, colours);
}

template <typename Processor>
std::unique_ptr<SequencerPanel<Processor>> makeSequencerPanel (Processor& processor, const AccentColours& colours)
{
    return std::make_unique<SequencerPanel<Processor>> (processor, colours);
}

} // namespace zarvo
