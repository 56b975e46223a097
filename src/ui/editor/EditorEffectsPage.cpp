// The Effects page: the effects switch, the add-effect button and the rack's groups.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// The effects power button with its attachments, the effect-chain tabs (none for this
// engine) and the two caret buttons.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createEffectsPageControls()
{
    effectsPowerButton = std::make_unique<MinimalPowerButton> (accent.accent);
    effectsPowerButton->setClickingTogglesState (true);
    effectsPowerButton->setTooltip ("Bypass effects");
    contentComponent.addChildComponent (*effectsPowerButton);
    attachEffectsEnabled();

    const auto chainNames = processor.getEffectChainNames();
    for (int index = 0; index < chainNames.size(); ++index)
    {
        auto tab = std::make_unique<PresetActionButton> (chainNames[index], accent.accent);
        tab->onClick = [safeEditor = SafeEditor (this)]
        {
            if (auto* editor = safeEditor.getComponent())
            {
                editor->resetRackSelection();
                editor->resized();
            }
        };
        contentComponent.addChildComponent (*tab);
        effectChainTabs.push_back (std::move (tab));
    }

    hiddenCaretButton = std::make_unique<MinimalCaretButton> (true, accent.accent);
    contentComponent.addChildComponent (*hiddenCaretButton);

    // The button dies before the editor: a plain capture is safe.
    addEffectButton = std::make_unique<MinimalCaretButton> (false, accent.accent);
    addEffectButton->onClick = [this] { openEffectPicker(); };
    contentComponent.addChildComponent (*addEffectButton);
}

// Every group of the rack and the add-effect button live in the content component, whichever
// page is shown, and show only on the Effects page (the button only while the rack is empty);
// the empty section caption never shows.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::adoptEffectGroups()
{
    const auto effectsPage = currentPage == EditorPage::effects;
    auto anyGroup = false;
    for (auto& group : effectGroups)
    {
        if (group != nullptr)
        {
            group->addToParent (contentComponent);
            group->setVisible (effectsPage);
            anyGroup = true;
        }
    }

    if (addEffectButton != nullptr)
    {
        if (addEffectButton->getParentComponent() != &contentComponent)
            contentComponent.addChildComponent (*addEffectButton);
        addEffectButton->setVisible (effectsPage && ! anyGroup);
    }

    // This engine has a single effect chain: neither its switch nor chain tabs show.
    if (effectsPowerButton != nullptr)
        effectsPowerButton->setVisible (false);
    for (auto& tab : effectChainTabs)
        if (tab != nullptr)
            tab->setVisible (false);

    if (emptyCaption != nullptr)
        emptyCaption->setVisible (false);
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutEffectsPage (int top)
{
    // The rack's colours follow the effects switch, which follows "effectsEnabled".
    auto effectsOn = true;
    if (effectsPowerButton != nullptr)
        effectsOn = effectsPowerButton->isShownOn();
    else if (auto* enabled = processor.getParameterTree().getParameter ("effectsEnabled"))
        effectsOn = enabled->getValue() >= 0.5f;
    for (auto& group : effectGroups)
        if (group != nullptr)
            group->applyAccentColours (effectsOn, accent);

    // An empty rack keeps the page's own top, so the add button sits right under it.
    auto y = effectGroups.empty() ? top : layoutEffectGroups (effectGroups, top, EditorFrame::contentWidth - 28, pageCards);

    // The first group cannot move up, nor the last one down.
    if (! effectGroups.empty())
    {
        if (auto& first = effectGroups.front(); first != nullptr && first->caretUpButton != nullptr)
            first->caretUpButton->setVisible (false);
        if (auto& last = effectGroups.back(); last != nullptr && last->caretDownButton != nullptr)
            last->caretDownButton->setVisible (false);
    }
    else if (addEffectButton != nullptr)
    {
        addEffectButton->setBounds (30, y + 12, 14, 14);
        y += 50;
    }

    if (keyboardFullscreen && virtualKeyboard != nullptr)
    {
        virtualKeyboard->setBounds (14, y, 698, 264);
        y += 290;
    }
    return y;
}

template void SubtractivePagedEditor::createEffectsPageControls();
template void SubtractivePagedEditor::adoptEffectGroups();
template int SubtractivePagedEditor::layoutEffectsPage (int);

} // namespace zarvo
