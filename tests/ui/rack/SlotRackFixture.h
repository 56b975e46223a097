#pragma once

#include "effects/catalogue/EffectDefaults.h"
#include "parameters/ParameterIds.h"
#include "ui/rack/RackBuilderSupport.h"
#include "ui/rack/SlotNaming.h"

#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace zarvo::test
{

// A processor and its headless editor; the slots are written through their parameters.
class SlotRackFixture : public ::testing::Test
{
protected:
    void SetUp() override { editor = &rig.open(); }
    void TearDown() override
    {
        rig.close();
        deliverPendingMessages();
    }

    SubtractiveProcessor& processor() { return *rig.processor; }
    void setPlain (const juce::String& id, float value) { setPlainValueNotifyingHost (processor().findParameter (id), value); }
    float plain (const juce::String& id) { return processor().findRawParameterValue (id)->load(); }

    // The slots from the first on take the types with their defaults; the others are emptied.
    void setSlots (std::initializer_list<InstrumentEffectType> types)
    {
        for (int slot = 0; slot < numRackSlots; ++slot)
            setPlain (makeEffectSlotId (slot) + "Type", 0.0f);
        int slot = 0;
        for (auto type : types)
            processor().setEffectType (slot++, static_cast<int> (type));
        editor->rebuildEffectRack();
        editor->resized();
        deliverPendingMessages();
    }

    EffectGroup& card (int slot)
    {
        if (auto* group = editor->findEffectGroup (slot))
            return *group;
        throw std::runtime_error ("no card for the slot");
    }

    // Every parameter of the slot, in either tree, by id: Type, Device, Mix, A to P and the
    // modulation companions of Mix and A to P.
    std::map<juce::String, float> slotValues (int slot)
    {
        const auto prefix = makeEffectSlotId (slot);
        juce::StringArray suffixes { "Type", "Device" };
        for (int letter = -1; letter < numEffectValueLetters; ++letter)
        {
            const auto base = letter < 0 ? juce::String ("Mix") : juce::String::charToString ((juce::juce_wchar) ('A' + letter));
            suffixes.add (base);
            for (const auto& companion : getModulationCompanionSuffixes())
                suffixes.add (base + "Mode" + companion);
        }

        std::map<juce::String, float> values;
        for (const auto& suffix : suffixes)
            if (processor().findParameter (prefix + suffix) != nullptr)
                values[prefix + suffix] = plain (prefix + suffix);
        EXPECT_EQ (values.size(), (size_t) suffixes.size()) << "a slot parameter is missing";
        return values;
    }

    // A click on the card's "<" or ">" arrow, and what it posted delivered.
    void press (bool next, int slot)
    {
        auto& selector = *card (slot).presetSelector;
        auto& arrow = next ? *selector.nextButton : *selector.previousButton;
        arrow.setBounds (300, 300, 14, 14);
        click (arrow, arrow.getLocalBounds().getCentre().toFloat());
        deliverPendingMessages();
    }

    EditorRig rig;
    SubtractiveEditor* editor = nullptr;
};

} // namespace zarvo::test
