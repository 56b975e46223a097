// The Main, Instrument and Modulation pages: the editor's own knob cells, the instrument
// controls block and their layouts.

#include "processor/StandaloneWrapper.h"
#include "ui/SubtractiveEditor.h"
#include "ui/editor/EditorControlFactories.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/KnobStyling.h"

namespace zarvo
{
namespace
{
// Layout grid of the sound pages, in layout units.
constexpr int columnX = 14, columnPitch = 118, rowPitch = 121, firstRowOffset = 30;
// Caption widths in this file are multiples of 114: 114 for one, 342 for three, 456 for four and
// 684 for six. A full caption starts at 14 and ends at 698, while the sixth column starts at 604.
constexpr int captionHeight = 18, fullCaptionWidth = 684;
constexpr int cellWidth = 106, cellShrink = 16;
constexpr int limiterWidth = 34, limiterHeight = 16;
constexpr float tempoSourceFontHeight = 20.0f;

// Columns count from 0: column 0 is at 14, column 1 at 132 and column 5 at 14 + 5 * 118 = 604. A
// seventh column would start at 722, past the end of a full-width caption.
constexpr int columnLeft (int column) noexcept { return columnX + columnPitch * column; }

// A top near the page's edge stays; a lower one moves up into the space captions leave.
constexpr int raisedTop (int top) noexcept { return top <= 14 ? top : top - 10; }

// The page layouts read a cell's cardBounds for its corner button or grey card, so a cell has to
// be placed in the same pass before those bounds are used.
void placeCell (KnobCell& cell, int x, int y, CardList& cards)
{
    cell.setBoundsCompact (x, y, cards);
}

// The Instrument and Modulation pages: three rows of six cells under the caption.
constexpr int soundPageHeight = 393;
using CellGrid = std::array<std::array<KnobCell*, 6>, 3>;

// Takes the page's top, not the first row's: the caption offset is added here. With top 14 the
// rows start at 44, 165 and 286. Each of the 18 entries is dereferenced without a check, so a grid
// must be filled completely; an entry left out of the braces would be a null pointer.
void placeGrid (const CellGrid& grid, int top, CardList& cards)
{
    for (std::size_t row = 0; row < grid.size(); ++row)
        for (std::size_t column = 0; column < grid[row].size(); ++column)
            placeCell (*grid[row][column], columnLeft ((int) column), top + firstRowOffset + rowPitch * (int) row, cards);
}

// Switches the whole cell by asking it for its components, so callers need not know which parts a
// given cell has.
void showCell (KnobCell& cell, bool visible)
{
    std::vector<juce::Component*> components;
    cell.appendComponents (components);
    for (auto* component : components)
        component->setVisible (visible);
}

// Keeps "Main" and "Inst" to their level sources: no pressure, slide, velocity, swell or LFO,
// and no lower end of the range.
void limitToLevelSources (KnobCell& cell)
{
    // A cell without a badge is left exactly as it was, its minimum attachment included.
    auto* badge = cell.badge.get();
    if (badge == nullptr)
        return;

    // Wheel and expression stay as their route flags left them.
    const auto wheel = badge->wheelAvailable, expression = badge->expressionAvailable;
    // The two flags are read before this call and written back after it, so nothing it does to
    // them lasts. Saving them later would lose what the route flags had set.
    hideSourceBadges (cell);
    badge->wheelAvailable = wheel;
    badge->expressionAvailable = expression;

    // The badge's writer points at the attachment, so both go together.
    badge->onMinimumChanged = nullptr;
    // Dropped before the fraction is set to 0 below, so that this change is made with no
    // attachment left on the minimum parameter.
    cell.minimumAttachment.reset();
    badge->minimumFraction = 0.0f;
    badge->setHasMinimumParameter (false);
    // Comes last so that the display receives the final state: a minimum of 0 and no minimum
    // parameter.
    badge->pushRangeToDisplay();
}

// A badge that always shows its route as on, without source badges.
void showAsAlwaysOn (KnobCell& cell)
{
    if (cell.badge != nullptr)
        cell.badge->setModulationOn (true);
    hideSourceBadges (cell);
}
} // namespace

// The label becomes a child of the content component, but the caller owns it and must keep the
// returned pointer for as long as the caption is to exist.
template <typename Processor, typename EditorTraits>
std::unique_ptr<juce::Label> CommonPagedSynthEditor<Processor, EditorTraits>::makeSectionCaption (const juce::String& text)
{
    // A colour without alpha takes the look-and-feel's caption colour.
    return createCaptionLabel (contentComponent, text, juce::Colour());
}

// Fills in what the editor's cells have in common: processor, parent component and accent. An
// empty routeId is passed for parameters that have no mode parameter of their own. Most callers
// leave alwaysOn to its default from the class declaration; the filter and drive cells pass false.
template <typename Processor, typename EditorTraits>
KnobCell CommonPagedSynthEditor<Processor, EditorTraits>::makeEditorKnobCell (const juce::String& parameterId,
                                                                               const juce::String& routeId,
                                                                               const juce::String& captionText,
                                                                               bool alwaysOn)
{
    return makeKnobCell (processor, contentComponent, accent, parameterId, routeId, captionText, alwaysOn);
}

// The Main page's captions, the "Main" and "Inst" cells, the master limiter, the level meter
// and the information buttons on the content component.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createMainPageCells()
{
    // This text is only a start value: layoutMainPageBlocks sets it to "OUT" in each pass.
    inOutCaption = makeSectionCaption ("IN / OUT");
    performanceCaption = makeSectionCaption ("PERFORMANCE");

    mainCell = makeEditorKnobCell ("volumeDb", "volumeMode", "Main");
    // Needs the finished cell, since it changes the badge and drops the attachment that making the
    // cell set up.
    limitToLevelSources (mainCell);

    contentComponent.addAndMakeVisible (masterLimiterButton);
    // The attachment ties the button to the parameter tree, so the button's state and the
    // parameter follow each other without code in the layout.
    masterLimiterAttachment = makeMasterLimiterAttachment (processor.getParameterTree(), masterLimiterButton);

    instCell = makeEditorKnobCell ("instrumentLevelDb", "instrumentLevelMode", "Inst");
    limitToLevelSources (instCell);

    // A double-click on either level badge's face puts its level back at 0 dB.
    const SynthProcessorRef synth (processor);
    // Both callbacks hold their own copy of synth, because the local is gone by the time of a
    // click. The parameter is looked up at each double-click rather than kept as a pointer.
    mainCell.badge->onDoubleClicked = [synth] { resetLevelToUnity (synth.findHostParameter ("volumeDb")); };
    instCell.badge->onDoubleClicked = [synth] { resetLevelToUnity (synth.findHostParameter ("instrumentLevelDb")); };

    levelMeter = makeVolumeLevelIndicator (accent.accent);
    contentComponent.addAndMakeVisible (*levelMeter);

    // The Pitch Slide button joins with its cell.
    for (auto* button : { &mainInfoButton, &instInfoButton, &modeInfoButton, &glideInfoButton, &velRangeInfoButton,
                          &transposeInfoButton, &tuneLockInfoButton, &attackInfoButton, &decayInfoButton,
                          &sustainInfoButton, &releaseInfoButton, &vibratoInfoButton, &vibratoRateInfoButton,
                          &cutoffInfoButton, &resonanceInfoButton, &driveInfoButton, &tempoInfoButton,
                          &lfoWaveInfoButton, &swellLengthInfoButton })
        contentComponent.addAndMakeVisible (*button);
    // Runs once the cells above exist. The Pitch Slide button is not part of the loop and is bound
    // separately in createRemainingCells.
    bindInfoButtons();
}

// Made with the Settings knobs but kept in the content component, with its own text box.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createTuneLockKnob()
{
    // This is not a KnobCell: layoutMainPage places it through its own setBounds with an explicit
    // width, and getSoundPageCells does not list it.
    tuneLockKnob = makeParameterKnob (processor, contentComponent, accent, "tuneLock", "Tune Lock");
}

// The remaining cells of the editor's own table with the pieces between them.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createRemainingCells()
{
    const SynthProcessorRef synth (processor);

    tempoCell = makeEditorKnobCell ("standaloneTempoBpm", {}, "Tempo");
    hideSourceBadges (tempoCell);

    // In the plug-in the host's tempo rules: this stands where the Tempo knob would be.
    tempoSourceLabel = createValueLabel ("HOST");
    tempoSourceLabel->setFont (makeFont (tempoSourceFontHeight, juce::Font::bold));
    tempoSourceLabel->setJustificationType (juce::Justification::centred);
    tempoSourceLabel->setColour (juce::Label::textColourId, accent.accent);
    // Clicks pass through the label to whatever lies beneath it.
    tempoSourceLabel->setInterceptsMouseClicks (false, false);
    // Added without being made visible: layoutMainPage decides in each pass whether the label or
    // the Tempo knob is shown.
    contentComponent.addChildComponent (*tempoSourceLabel);

    // One cell serves two parameters: turning the knob sets lfoRatePercent, while a click on its
    // face steps lfoWaveform.
    lfoWaveCell = makeEditorKnobCell ("lfoRatePercent", "lfoRateMode", "LFO Wave");
    showLfoRateDivisions (*lfoWaveCell.knob);
    hideSourceBadges (lfoWaveCell);
    // A click on the knob face steps the LFO's waveform.
    lfoWaveCell.badge->onKnobClicked = [synth] { stepChoiceParameter (synth.findHostParameter ("lfoWaveform")); };

    swellLengthCell = makeEditorKnobCell ("swellBars", {}, "Swell Length");
    hideSourceBadges (swellLengthCell);

    lfoWaveformIcon = std::make_unique<LfoWaveformIcon>();
    // The icon is laid exactly over the LFO knob. If it took the mouse, neither turning the knob
    // nor clicking its face to step the waveform would work.
    lfoWaveformIcon->setInterceptsMouseClicks (false, false);
    contentComponent.addAndMakeVisible (*lfoWaveformIcon);
    // The attachment is handed the icon and the cell, so both must exist by now. Without the
    // parameter no attachment is made and the icon simply stays.
    if (auto* waveform = synth.findHostParameter ("lfoWaveform"))
        lfoWaveformAttachment = makeLfoWaveformAttachment (*waveform, *lfoWaveformIcon, lfoWaveCell, accent);

    modeCell = makeEditorKnobCell ("playMode", {}, "Mode");
    showAsAlwaysOn (modeCell);
    // Set after the cell is made, so value changes during its making do not run updateGlideCell,
    // whose glideCell is only created a few lines further on. Capturing this is fine because the
    // knob belongs to the editor.
    modeCell.knob->onValueChange = [this] { updateGlideCell(); };

    velRangeCell = makeEditorKnobCell ("velocitySensitivity", {}, "Vel Range");
    showAsAlwaysOn (velRangeCell);

    glideCell = makeEditorKnobCell ("glideMs", "glideMode", "Glide");

    pitchSlideCell = makeEditorKnobCell ("slideRange", {}, "Pitch Slide");
    showAsAlwaysOn (pitchSlideCell);
    contentComponent.addAndMakeVisible (pitchSlideInfoButton);
    bindInfoButton (pitchSlideInfoButton, EditorInfoCell::pitchSlide);

    // The id is "bend" although the caption reads "Transpose"; use the id when looking for the
    // parameter.
    transposeCell = makeEditorKnobCell ("bend", "bendMode", "Transpose");
    vibratoCell = makeEditorKnobCell ("vibrato", "vibratoMode", "Vibrato");
    vibratoRateCell = makeEditorKnobCell ("vibratoRateHz", {}, "Vibrato Rate");
    hideSourceBadges (vibratoRateCell);
    envelopeCaption = makeSectionCaption ("ENVELOPE");

    attackCell = makeEditorKnobCell ("attackMs", "attackMode", "Attack");
    decayCell = makeEditorKnobCell ("decayMs", "decayMode", "Decay");
    sustainCell = makeEditorKnobCell ("sustainLevel", "sustainMode", "Sustain");
    releaseCell = makeEditorKnobCell ("releaseSec", "releaseMode", "Release");

    // The two curve cells share the content component but stand outside getSoundPageCells and the
    // three page layouts here.
    atCurveCell = makeCurveKnobCell (processor, contentComponent, accent, "atCurve", "AT Curve");
    wheelCurveCell = makeCurveKnobCell (processor, contentComponent, accent, "wheelCurve", "Wheel Curve");
    filterCaption = makeSectionCaption ("FILTER");
    controlCaption = makeSectionCaption ("CONTROL");

    cutoffCell = makeEditorKnobCell ("filterCutoff", "filterCutoffMode", "Cutoff", false);
    resonanceCell = makeEditorKnobCell ("filterResonance", "filterResonanceMode", "Resonance", false);
    // createInstrumentControls later changes this caption to "Filter Drive". It must therefore run
    // after this method: it skips a null caption silently, and the cell would then keep "Drive".
    driveCell = makeEditorKnobCell ("drive", "driveMode", "Drive", false);
}

// The instrument controls block, then one empty caption.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createInstrumentControls()
{
    // On the Instrument page it sits among the filter's cells, so it says what it drives.
    if (driveCell.caption != nullptr)
        driveCell.caption->setText ("Filter Drive", juce::dontSendNotification);

    // The block dies before the editor: a plain capture is safe.
    buildInstrumentControls (processor, contentComponent, accent, instrumentControls,
                             [this] (const juce::String& title, const juce::String& text) { showToast (title, text); });

    emptyCaption = makeSectionCaption ({});
}

// Returns pointers to the editor's own members, 19 fixed cells followed by those of the instrument
// block. The caller owns none of them and must not use them after the editor is gone. A new cell
// of the editor's own has to be added to this list by hand.
template <typename Processor, typename EditorTraits>
std::vector<KnobCell*> CommonPagedSynthEditor<Processor, EditorTraits>::getSoundPageCells()
{
    std::vector<KnobCell*> cells { &mainCell,      &instCell,    &tempoCell,      &lfoWaveCell,   &swellLengthCell,
                                   &modeCell,      &velRangeCell, &glideCell,     &pitchSlideCell, &transposeCell,
                                   &vibratoCell,   &vibratoRateCell, &attackCell, &decayCell,     &sustainCell,
                                   &releaseCell,   &cutoffCell,  &resonanceCell,  &driveCell };
    // Iterates by reference because the address is kept; a copy would leave a dangling pointer.
    for (auto& cell : instrumentControls.cells)
        cells.push_back (&cell);
    return cells;
}

// The Glide cell follows the play mode: greyed and disabled at the first mode.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::updateGlideCell()
{
    // Sets the cell's state even when no layout follows. The grey card is added in layoutMainPage,
    // so a full pass is needed after this to bring it up to date.
    layoutGlideCells();

    // Before the constructor's first layout there is nothing to lay out again.
    if (mainLayer.getParentComponent() == this)
        resized();
}

// The Glide and Vel Range cells in a layout pass: active by the play mode, hidden off Main.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutGlideCells()
{
    // The mode is a choice held as a number, so 0.5 separates the first from the rest: 0 gives
    // false, 1 or 2 gives true. Without a knob the cell counts as not gliding.
    const auto gliding = modeCell.knob != nullptr && modeCell.knob->getValue() >= 0.5;
    glideCell.setActive (velRangeCell, accent, gliding);

    if (currentPage != EditorPage::main)
    {
        // Hiding follows setActive, so off the Main page it has the last word on visibility.
        showCell (glideCell, false);
        showCell (velRangeCell, false);
    }
}

// Lays out the two upper rows and returns where the next block may start. With top 14 the first
// cells are at 44, the envelope caption is at 155 with its cells at 185, and the result is 306. It
// also fixes the card bounds that layoutMainPage needs for the corner buttons.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutMainPageBlocks (int top)
{
    const auto outTop = raisedTop (top);

    inOutCaption->setText ("OUT", juce::dontSendNotification);
    inOutCaption->setBounds (columnX, outTop, 114, captionHeight);
    placeCell (mainCell, columnLeft (0), outTop + firstRowOffset, pageCards);
    placeCell (instCell, columnLeft (1), outTop + firstRowOffset, pageCards);
    showCell (mainCell, true);
    showCell (instCell, true);
    // Creation made the meter visible; each pass of this layout hides it again.
    if (levelMeter != nullptr)
        levelMeter->setVisible (false);

    performanceCaption->setBounds (columnLeft (2), outTop, 456, captionHeight);
    // The list order below is the order on screen: Mode in column 2, Vel Range in column 4,
    // Transpose in column 5, beside Main and Inst in columns 0 and 1.
    int column = 2;
    for (auto* cell : { &modeCell, &glideCell, &velRangeCell, &transposeCell })
        placeCell (*cell, columnLeft (column++), outTop + firstRowOffset, pageCards);

    // The row below would start at 14 + 121 + 30 = 165 for an outTop of 14; raising it gives 155.
    const auto envelopeTop = raisedTop (outTop + rowPitch + firstRowOffset);
    envelopeCaption->setBounds (columnX, envelopeTop, 342, captionHeight);
    column = 0;
    for (auto* cell : { &attackCell, &decayCell, &sustainCell, &releaseCell, &vibratoCell, &vibratoRateCell })
        placeCell (*cell, columnLeft (column++), envelopeTop + firstRowOffset, pageCards);

    // Returned without the raise, which the caller applies itself; doing it here too would move
    // the next row up by 20 instead of 10.
    return envelopeTop + rowPitch + firstRowOffset;
}

// Each page layout places its widgets from the top given and returns the bottom reached.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutMainPage (int top)
{
    // Must come first: the button table, the limiter and the grey card all use bounds set by this
    // call.
    const auto blocksBottom = layoutMainPageBlocks (top);

    const std::pair<CardInfoButton*, KnobCell*> blockButtons[] {
        { &mainInfoButton, &mainCell },       { &instInfoButton, &instCell },       { &modeInfoButton, &modeCell },
        { &glideInfoButton, &glideCell },     { &velRangeInfoButton, &velRangeCell }, { &transposeInfoButton, &transposeCell },
        { &attackInfoButton, &attackCell },   { &decayInfoButton, &decayCell },     { &sustainInfoButton, &sustainCell },
        { &releaseInfoButton, &releaseCell }, { &vibratoInfoButton, &vibratoCell }, { &vibratoRateInfoButton, &vibratoRateCell },
    };
    for (auto& [button, cell] : blockButtons)
        placeCornerButton (*button, cell->cardBounds);

    if (auto* knob = mainCell.knob.get())
    {
        // Centres the limiter on the Main knob's face: for a knob 60 wide and 60 high, it sits 13
        // to the right of and 22 below the knob's corner.
        masterLimiterButton.setBounds (knob->getX() + (knob->getWidth() - limiterWidth) / 2,
                                       knob->getY() + (knob->getHeight() - limiterHeight) / 2, limiterWidth, limiterHeight);
        masterLimiterButton.setVisible (true);
        // Keeps the button above the knob it overlaps, so that it can be seen and clicked; false
        // means it does not take the keyboard focus.
        masterLimiterButton.toFront (false);
    }
    else
    {
        masterLimiterButton.setVisible (false);
    }

    // The reverse of the test in layoutGlideCells, so mode 0 greys the card and mode 1 does not.
    // It differs without a knob: the cell is then inactive, but no grey card is added.
    if (modeCell.knob != nullptr && modeCell.knob->getValue() < 0.5)
        greyCards.push_back (glideCell.cardBounds);

    // Continues the example: a blocksBottom of 306 gives a caption at 296, cells at 326 and a
    // returned bottom of 447.
    const auto controlTop = raisedTop (blocksBottom);
    controlCaption->setBounds (columnX, controlTop, fullCaptionWidth, captionHeight);

    const auto rowY = controlTop + firstRowOffset;
    tuneLockKnob.setBounds (columnLeft (0), rowY, cellWidth, 0, pageCards);
    placeCell (pitchSlideCell, columnLeft (1), rowY, pageCards);
    placeCell (tempoCell, columnLeft (2), rowY, pageCards);
    placeCell (lfoWaveCell, columnLeft (3), rowY, pageCards);
    // The icon has no place of its own and copies the knob's bounds, so this has to follow the
    // placing of the LFO cell.
    if (lfoWaveformIcon != nullptr && lfoWaveCell.knob != nullptr)
        lfoWaveformIcon->setBounds (lfoWaveCell.knob->getBounds());
    placeCell (swellLengthCell, columnLeft (4), rowY, pageCards);

    // These buttons are not in the table above because their cells are placed only in this last
    // row.
    placeCornerButton (tuneLockInfoButton, tuneLockKnob.cardBounds);
    placeCornerButton (pitchSlideInfoButton, pitchSlideCell.cardBounds);

    // The standalone program keeps its own tempo; in a host the host's tempo rules.
    const auto standalone = isStandalone (processor);
    // Only the knob and badge give way to the label. The Tempo cell is placed in both cases, so
    // its card and info button stay, and the hidden knob still supplies the label's bounds.
    if (tempoCell.knob != nullptr)
        tempoCell.knob->setVisible (standalone);
    if (tempoCell.badge != nullptr)
        tempoCell.badge->setVisible (standalone);
    if (tempoSourceLabel != nullptr)
    {
        tempoSourceLabel->setVisible (! standalone);
        if (tempoCell.knob != nullptr)
            tempoSourceLabel->setBounds (tempoCell.knob->getBounds());
    }

    placeCornerButton (tempoInfoButton, tempoCell.cardBounds);
    placeCornerButton (lfoWaveInfoButton, lfoWaveCell.cardBounds);
    placeCornerButton (swellLengthInfoButton, swellLengthCell.cardBounds);

    return rowY + rowPitch;
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutInstrumentPage (int top)
{
    using Block = InstrumentControlsBlock;
    auto& block = instrumentControls;
    // Gives the same result as raisedTop for whole numbers: 14 stays 14, 15 becomes 5.
    const auto pageTop = top < 15 ? top : top - 10;
    block.instrumentTitle->setBounds (columnX, pageTop, fullCaptionWidth, captionHeight);

    // Each inner list is a row from left to right. Cutoff, Resonance and Drive are the editor's
    // own cells, while the others come from the block, indexed by its enumerators. To move a
    // control, move its entry.
    const CellGrid grid { {
        { &block[Block::filterType], &block[Block::slope], &cutoffCell, &resonanceCell, &driveCell, &block[Block::keyTracking] },
        { &block[Block::unisonVoices], &block[Block::uniDetune], &block[Block::uniWidth], &block[Block::osc1Wave],
          &block[Block::osc2Wave], &block[Block::interval] },
        { &block[Block::detune], &block[Block::subLevel], &block[Block::subWave], &block[Block::noiseLevel],
          &block[Block::noiseColour], &block[Block::curve] },
    } };

    placeGrid (grid, pageTop, pageCards);

    placeCornerButton (cutoffInfoButton, cutoffCell.cardBounds);
    placeCornerButton (resonanceInfoButton, resonanceCell.cardBounds);
    placeCornerButton (driveInfoButton, driveCell.cardBounds);

    // Drawn over their knobs; they let clicks through to them.
    const std::pair<LfoWaveformIcon*, Block::Cell> icons[] { { block.osc1WaveIcon.get(), Block::osc1Wave },
                                                              { block.osc2WaveIcon.get(), Block::osc2Wave },
                                                              { block.subWaveIcon.get(), Block::subWave } };
    for (auto& [icon, cell] : icons)
        if (icon != nullptr && block[cell].knob != nullptr)
            icon->setBounds (block[cell].knob->getBounds());

    // The height is the caption offset plus three rows: 30 + 3 * 121 = 393. A change to the row
    // count or the pitch must be carried over to that constant.
    return pageTop + soundPageHeight;
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutModulationPage (int top)
{
    using Block = InstrumentControlsBlock;
    auto& block = instrumentControls;
    const auto pageTop = top < 15 ? top : top - 10;
    block.modulationTitle->setBounds (columnX, pageTop, fullCaptionWidth, captionHeight);

    // All 18 cells come from the instrument block, so buildInstrumentControls must have run before
    // this page is laid out.
    const CellGrid grid { {
        { &block[Block::drift], &block[Block::mix], &block[Block::pwm], &block[Block::sync], &block[Block::edge],
          &block[Block::crossMod] },
        { &block[Block::filterAttack], &block[Block::filterDecay], &block[Block::filterSustain],
          &block[Block::filterRelease], &block[Block::envAmount], &block[Block::pitchEnv] },
        { &block[Block::pitchDecay], &block[Block::detuneSpread], &block[Block::panSpread], &block[Block::stereoWidth],
          &block[Block::lowCut], &block[Block::subOctave] },
    } };
    placeGrid (grid, pageTop, pageCards);

    placeCornerButton (block.stereoWidthInfoButton, block[Block::stereoWidth].cardBounds);
    return pageTop + soundPageHeight;
}

// The member templates are defined in this source file, so other files can link to them only
// through these explicit instantiations. A method added here needs its own line with the same
// signature, or its callers elsewhere fail at link time.
template std::unique_ptr<juce::Label> SubtractivePagedEditor::makeSectionCaption (const juce::String&);
template KnobCell SubtractivePagedEditor::makeEditorKnobCell (const juce::String&, const juce::String&,
                                                              const juce::String&, bool);
template void SubtractivePagedEditor::createMainPageCells();
template void SubtractivePagedEditor::createTuneLockKnob();
template void SubtractivePagedEditor::createRemainingCells();
template void SubtractivePagedEditor::createInstrumentControls();
template std::vector<KnobCell*> SubtractivePagedEditor::getSoundPageCells();
template void SubtractivePagedEditor::updateGlideCell();
template void SubtractivePagedEditor::layoutGlideCells();
template int SubtractivePagedEditor::layoutMainPageBlocks (int);
template int SubtractivePagedEditor::layoutMainPage (int);
template int SubtractivePagedEditor::layoutInstrumentPage (int);
template int SubtractivePagedEditor::layoutModulationPage (int);

} // namespace zarvo
