#pragma once

#include "parameters/SettingsFiles.h"
#include "support/ScopedSettingsFolder.h"
#include "ui/SubtractiveEditor.h"
#include "ui/editor/EditorFrame.h"

#include <memory>
#include <optional>

// What every editor test needs: a processor of a chosen wrapper type, a settings folder of its
// own (the help-seen marker lives there) and a fixed main display, so the first size does not
// depend on the machine. Headless: nothing here needs a display.
namespace zarvo::test
{

// JUCE copies the wrapper type when the processor is constructed; the next processor made
// anywhere is an ordinary one again.
inline std::unique_ptr<SubtractiveProcessor> makeProcessor (juce::AudioProcessor::WrapperType wrapperType)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapperType);
    auto processor = std::make_unique<SubtractiveProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// The main display's user area seen by the editor for the life of the object; nothing stands
// for a machine without a main display.
class ScopedDisplayArea
{
public:
    explicit ScopedDisplayArea (std::optional<juce::Rectangle<int>> area)
    {
        setMainDisplayAreaSource ([area] { return area; });
    }

    ~ScopedDisplayArea() { setMainDisplayAreaSource (nullptr); }

    ScopedDisplayArea (const ScopedDisplayArea&) = delete;
    ScopedDisplayArea& operator= (const ScopedDisplayArea&) = delete;
};

// Every effect slot in use, as in a busy patch (a Reverb at index 1): each slot's card then
// follows its switch and model.
inline void useEveryEffectSlot (SubtractiveProcessor& processor)
{
    int slot = 0;
    for (auto type : { InstrumentEffectType::Delay, InstrumentEffectType::Reverb, InstrumentEffectType::Chorus,
                       InstrumentEffectType::Tremolo, InstrumentEffectType::Filter, InstrumentEffectType::ParametricEQ,
                       InstrumentEffectType::GraphicEQ, InstrumentEffectType::Compressor })
        processor.setEffectType (slot++, static_cast<int> (type));
}

// The virtual display's default screen.
const juce::Rectangle<int> testDisplayArea { 0, 0, 1280, 1024 };

// A processor and its editor. The help-seen marker is written first unless the test asks for
// a first opening, so the tutorial does not cover the pages.
struct EditorRig
{
    explicit EditorRig (bool standalone = false, std::optional<juce::Rectangle<int>> displayArea = testDisplayArea,
                        bool helpSeen = true)
        : display (displayArea),
          processor (makeProcessor (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                               : juce::AudioProcessor::wrapperType_VST3))
    {
        if (helpSeen)
            writeHelpSeenMarker();
    }

    ~EditorRig() { editor.reset(); }

    SubtractiveEditor& open()
    {
        editor.reset();
        editor.reset (dynamic_cast<SubtractiveEditor*> (processor->createEditor()));
        return *editor;
    }

    void close() { editor.reset(); }

    ScopedSettingsFolder settings;
    ScopedDisplayArea display;
    std::unique_ptr<SubtractiveProcessor> processor;
    std::unique_ptr<SubtractiveEditor> editor;
};

} // namespace zarvo::test
