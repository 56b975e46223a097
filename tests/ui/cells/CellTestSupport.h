#pragma once

#include "processor/SubtractiveProcessor.h"
#include "ui/UiTestSupport.h"
#include "ui/cells/KnobCell.h"

#include "support/RenderHelper.h"
#include "support/ScopedSettingsFolder.h"

#include <memory>

namespace zarvo::test
{

// A real processor (settings in a folder of its own) and a parent component for cells.
struct CellFixture : ::testing::Test
{
    static constexpr int blockSize = 64;

    CellFixture()
    {
        processor->setRateAndBufferSizeDetails (48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);
        parent.setSize (800, 600);
        // Every shade distinct, so a colour check names the shade it saw.
        accents.accent = juce::Colour (0xff2f9aff);
        accents.accentDim = juce::Colour (0xff164b8a);
        accents.accentDark = juce::Colour (0xff0c2a4a);
        accents.knobLight = juce::Colour (0xff6fb9ff);
        accents.knobBase = juce::Colour (0xff3a8ee0);
        accents.knobDim = juce::Colour (0xff1d4a78);
        accents.knobDark = juce::Colour (0xff10263f);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->findParameter (id); }
    float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
    void setPlain (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    KnobCell makeCell (const juce::String& id, const juce::String& routeId, bool alwaysOn = false,
                       const juce::String& caption = "Level")
    {
        auto cell = makeKnobCell (*processor, parent, accents, id, routeId, caption, alwaysOn);
        cell.setBoundsCompact (20, 20, cards);
        return cell;
    }

    static juce::Point<float> badgeCentre (const KnobCell& cell, ThreeStateModButton::Badge which)
    {
        return cell.badge->getBadgeArea (which).getCentre();
    }
    static juce::Point<float> knobFaceCentre (const KnobCell& cell) { return cell.badge->getKnobArea().getCentre(); }

    static void clickBadge (KnobCell& cell, juce::Point<float> position, int clicks = 1)
    {
        click (*cell.badge, position, { juce::ModifierKeys::leftButtonModifier, clicks });
    }
    static void doubleClickBadge (KnobCell& cell, juce::Point<float> position)
    {
        cell.badge->mouseDoubleClick (makeMouseEvent (*cell.badge, position, { juce::ModifierKeys::leftButtonModifier, 2 }));
    }

    // One block with a controller message, as a host delivers it. The block runs on this
    // (the message) thread, so a cell attached to a parameter the controller sets answers
    // inside the block and may allocate there: no allocation guard here.
    void sendController (int number, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 8);
        RenderOptions options;
        options.prepare = false;
        options.blockSize = blockSize;
        options.guardAllocations = false;
        render (*processor, blockSize, midi, options);
    }

    ScopedSettingsFolder folder;
    std::unique_ptr<SubtractiveProcessor> processor = std::make_unique<SubtractiveProcessor>();
    juce::Component parent;
    AccentColours accents;
    CardList cards;
};

// A route with MIN at 20 % and the parameter at 80 % of its range: what the knob shows at
// an amount, plain and inverted.
struct LiveDisplayRow
{
    float amount;
    bool inverted;
    double shown;
};

inline constexpr LiveDisplayRow liveDisplayRows[] { { 0.5f, false, 50.0 }, { 0.5f, true, 50.0 }, { 1.0f, false, 80.0 },
                                                    { 1.0f, true, 20.0 },  { 0.0f, false, 20.0 }, { 0.0f, true, 80.0 } };

// What a host sees of some parameters: value changes and gesture begins and ends, in order.
// One listener per parameter: the two trees number their parameters independently.
class GestureLog
{
public:
    explicit GestureLog (std::initializer_list<juce::RangedAudioParameter*> watched)
        : GestureLog (std::vector<juce::RangedAudioParameter*> (watched))
    {
    }

    explicit GestureLog (const std::vector<juce::RangedAudioParameter*>& watched)
    {
        for (auto* p : watched)
            watchers.push_back (std::make_unique<Watcher> (*this, *p));
    }

    juce::StringArray entries;

private:
    struct Watcher : juce::AudioProcessorParameter::Listener
    {
        Watcher (GestureLog& logToUse, juce::RangedAudioParameter& p) : log (logToUse), parameter (p) { parameter.addListener (this); }
        ~Watcher() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float value) override
        {
            log.entries.add (parameter.getParameterID() + "=" + juce::String (parameter.convertFrom0to1 (value), 2));
        }
        void parameterGestureChanged (int, bool starting) override
        {
            log.entries.add ((starting ? "begin " : "end ") + parameter.getParameterID());
        }

        GestureLog& log;
        juce::RangedAudioParameter& parameter;
    };

    std::vector<std::unique_ptr<Watcher>> watchers;
};

} // namespace zarvo::test
