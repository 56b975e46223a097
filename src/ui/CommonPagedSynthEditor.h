#pragma once

#include "effects/catalogue/EffectTypes.h"
#include "effects/presets/EffectFactoryPreset.h"
#include "parameters/SettingsFiles.h"
#include "presets/BankArchive.h"
#include "presets/PresetLibrary.h"
#include "ui/settings/SynthDeviceSettings.h"
#include "ui/CommonSynthEditor.h"
#include "ui/browser/PresetBrowserLayout.h"
#include "ui/browser/PresetDetailCard.h"
#include "ui/browser/PresetLabels.h"
#include "ui/cells/CurveKnobCell.h"
#include "ui/cells/EffectGroup.h"
#include "ui/editor/ChildListWatcher.h"
#include "ui/editor/EditorFrame.h"
#include "ui/editor/EditorInfoTexts.h"
#include "ui/editor/EditorTooltipWindow.h"
#include "ui/editor/KeyboardFocusKeeper.h"
#include "ui/editor/HeaderBar.h"
#include "ui/editor/PresetDialogs.h"
#include "ui/editor/SoundPageControls.h"
#include "ui/editor/ToastNotification.h"
#include "ui/help/HelpTutorialView.h"
#include "ui/keyboard/PerformanceKeysOverlay.h"
#include "ui/keyboard/VirtualKeyboard.h"
#include "ui/panels/ArpPanel.h"
#include "ui/panels/SequencerPanel.h"
#include "ui/recorder/LiveExportButton.h"
#include "ui/rack/SlotCardActions.h"
#include "ui/settings/SettingsPageWidgets.h"
#include "ui/visualisation/SynthOscilloscope.h"
#include "ui/visualisation/VisualizationSettings.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/OnScreenTimer.h"
#include "ui/widgets/VolumeLevelIndicator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo
{

class FavouritePresets;

// The paged editor: header, page bar, pages, overlays and (in the standalone program) the
// visualisation, laid out in 726-unit layout space inside mainLayer and scaled to the window.
//
// Members are declared in fifteen groups whose order is the teardown order in reverse: every
// attachment is declared after the widget it drives, so it dies first. Later areas add their
// members inside their group, never elsewhere.
//
// The member functions live in src/ui/editor, one file per area (construction, teardown,
// layout, toasts, and one per page or piece that the constructor and the layout pass call
// into). They are compiled once, for SubtractiveEditor, in those files: nothing else
// instantiates them. Message thread only.
template <typename Processor, typename EditorTraits>
class CommonPagedSynthEditor : public CommonSynthEditor<Processor, EditorTraits>
{
public:
    using Base = CommonSynthEditor<Processor, EditorTraits>;
    using Base::accent;
    using Base::contentComponent;
    using Base::processor;
    using SafeEditor = juce::Component::SafePointer<CommonPagedSynthEditor>;

    static constexpr int timerIntervalMs = 33;

    explicit CommonPagedSynthEditor (Processor& p);
    ~CommonPagedSynthEditor() override;

    Processor& getSynthProcessor() const noexcept { return processor; }
    // The polling timer ticks only while the editor is on screen (it pauses while hidden or
    // minimised and catches up on its first tick when shown again).
    bool isRefreshTimerRunning() const noexcept { return refreshTimer.isTicking(); }
    int getRefreshTimerInterval() const noexcept { return refreshTimer.getPeriod(); }
    // One tick of the polling timer now, as tests and benchmarks drive it.
    void pollNow() { timerCallback(); }

    //==============================================================================
    // Component overrides, in the component table's order.
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (juce::Component::FocusChangeType cause) override;
    // The focus keeper's: a dialog that closes hands the focus back to the editor.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    // The one layout pass of the editor.
    void resized() override;

    //==============================================================================
    // Services other parts of the editor call.

    // Shows a toast in the accent colour, replacing the one shown: the old one goes at once
    // and its dismissal callback never runs.
    void showToast (const juce::String& title, const juce::String& message);

    // The effect rack (EditorEffectRack.cpp). The rebuild replaces every slot card with a new
    // one made from the slot parameters, keeping each slot's expanded flag and, once the
    // caller has laid the editor out, the page's scroll position; it neither lays out nor
    // repaints. The old cards go in a posted task, so a card's own button may start it.
    void rebuildEffectRack();
    // Back to the first effect chain; nothing for an engine with a single chain.
    void resetRackSelection();
    // The Effects tab (EditorEffectsTab.cpp): shows the Effects page, or, pressed while the page
    // shows, switches the whole rack on or off as one host gesture.
    void showEffectsPage();
    // The add-effect button's picker: the types with curated presets; a pick is appended after
    // the last used slot and selected. The picks do nothing once the editor has gone.
    void openEffectPicker();
    static void insertPickedEffect (SafeEditor editor, InstrumentEffectType type);
    static void insertPickedEffectWithPreset (SafeEditor editor, InstrumentEffectType type,
                                              const EffectFactoryPreset& preset);
    // Binds the effects switch and the rack's on/off colouring to "effectsEnabled" anew.
    void attachEffectsEnabled();
    // The rack's reaction to "effectsEnabled" (plain value): every card and the Effects tab in
    // accent colours while on, grey while off; the tab's pin shows the keep-effects switch. The
    // tab is repainted only when one of them changes.
    void applyEffectsEnabled (float value);
    // Flips the expanded flag of the slot's card and lays the editor out.
    void toggleEffectGroupExpanded (int slot);
    // The factory presets the slot offers for its type (built afresh on every call), and the
    // write of one of them: any index, wrapped onto the list, then the rack rebuilt, the card
    // naming the preset and the page's scroll position kept. An empty list changes nothing.
    std::vector<EffectFactoryPreset> getSlotFactoryPresets (int slot, int type);
    void applySlotFactoryPreset (int slot, int type, int index);
    // The first card showing the slot; null when none does.
    EffectGroup* findEffectGroup (int slot) const;
    // The slot takes the type and its defaults, then the rack is rebuilt with the page's scroll
    // position kept; a type the processor refuses changes nothing.
    void setSlotEffectType (int slot, int type);
    // The slot takes the type, then the preset, and the rack is rebuilt; nothing when the
    // processor refuses the type.
    void applyPickedFactoryPreset (int slot, InstrumentEffectType type, const EffectFactoryPreset& preset);

    // The preset browser (EditorBrowsePage.cpp). A rebuild lists the processor's presets
    // afresh under the filters and the bank selected, keeping the buttons of the rows that show
    // again and making or deleting only the others; the refresh also lays the Browse page out
    // again and keeps the list's scroll position.
    void rebuildPresetBrowser();
    void refreshPresetBrowser();
    // Switches the sound to the entry unless a newer request (generation) came since; while
    // the processor still sounds, retries every 5 ms until it is safe or superseded.
    void loadPreset (const PresetListEntry& entry, juce::uint64 generation);
    // The first preset of the next (+1) or previous (-1) category among the listed presets.
    void stepPresetCategory (int step);
    // Any listed preset but the current one (the only one when it is alone).
    void loadRandomPreset();
    // The header's name and category labels from the processor's current preset.
    void refreshPresetNameLabels();
    // Brings the rack's first shown slot card into the page view.
    void scrollEffectRackToCard();
    // Scrolls the browser list just far enough to show the current preset's card whole, back
    // to the left edge; nothing when no card is the current preset or it is already in view.
    void scrollPresetListToCurrent();
    // Shows or hides the shortcut list; the "SHORTCUTS" button's highlight follows.
    void toggleShortcutList();
    // The preset management actions (EditorPresetActions.cpp). Each asks through a dialog,
    // calls the library once and reports the outcome in a toast; answers arriving after the
    // editor has gone do nothing.
    // Asks before deleting the current user preset. A sound that is no stored user preset (a
    // factory preset, Init, a random sound, a host's state without a preset) is not offered:
    // a toast says why, and nothing changes.
    void confirmDeletePreset();
    void deleteUserPresetConfirmed (int result, const juce::String& name, const juce::String& category,
                                    const juce::String& presetId, const juce::String& bankId);
    // Renames or recategorises the current user preset.
    void showEditPresetDialog();
    void applyPresetEdit (int result, const juce::String& newName, const juce::String& newCategory,
                          const juce::String& oldName, const juce::String& oldCategory, const juce::String& presetId,
                          const juce::String& bankId);
    // The save-as form over the main layer; its save runs savePresetAs without overwriting.
    void showSaveAsOverlay();
    // Saves the current sound; a question the library raises is asked, and a yes saves again
    // with overwrite.
    void savePresetAs (const juce::String& name, const juce::String& category, bool overwrite,
                       const juce::String& description, const juce::String& bankTitle, const juce::String& bankId,
                       const juce::String& presetId);
    // A save's outcome: refresh, toast, alert, or the question whose yes saves again with overwrite.
    void answerPresetSaveCode (int code, const juce::String& name, const juce::String& category,
                               const juce::String& description, const juce::String& bankTitle,
                               const juce::String& bankId, const juce::String& presetId);
    // Puts the dialog centred on the main layer, in front, and remembers it.
    void showDialog (juce::Component& dialog);
    // Asks the question: in an alert window on the main layer, or through presetDialogRunner.
    void runPresetDialog (const PresetDialog& dialog, PresetDialogAnswer answer);
    // Bank or preset import: the chooser, then what follows the chosen file.
    void launchBankImportChooser();
    void importChosenPresetFile (const juce::URL& url);
    void importBankAnswered (int result, std::shared_ptr<std::vector<ImportedPreset>> presets, bool bankExists);
    void importPresets (std::shared_ptr<std::vector<ImportedPreset>> presets, bool updateExistingBank);
    // Stages the current user preset (false) or the selected bank (true), then asks where to.
    void exportUserPresets (bool asArchive);
    // Replaces the target by a complete copy of the staged export.
    void writeExportTo (const juce::File& target);
    // Starts writing the live export to the file (the live recorder): true when the writer is
    // in place. A toast tells how it went (and how a take it ended went); a failure turns the
    // recorder off without a stop.
    bool startLiveExport (const juce::File& file);
    // The side-column place of the editor's own preset name label, which is never shown.
    void updateStackedPresetName();

    // The editor's own knob cells and the instrument block's, for the timer's modulation and
    // MIDI-learn refresh.
    std::vector<KnobCell*> getSoundPageCells();

    // Places the Main page's OUT, PERFORMANCE and ENVELOPE blocks from the top (moved up 10
    // when below 14) and returns the y under them (EditorSoundPages.cpp).
    int layoutMainPageBlocks (int top);

    // The Settings page (EditorSettingsPage.cpp). Applies controller setup n (0..7) to the
    // seven input parameters, selects its tab and stores the record.
    void applyControllerPreset (int n);
    // Clears the processor's position override and selects tab n alone.
    void selectControllerPresetTab (int n);
    // The input settings as the page shows them, with the preset index and a default custom set.
    ExpressionInputSettings captureExpressionInputSettings (int preset);
    // Writes a plain value, snapped to the host-visible parameter's range, with host
    // notification and no gesture; a missing parameter is ignored.
    void setParameterFromInt (const juce::String& parameterId, int value);
    // The input grid in the area; returns what is left below it.
    juce::Rectangle<int> layoutMpeInputSettings (std::array<ParameterKnob, 8>& knobs, juce::Rectangle<int> area);
    // The device page (standalone) or the host's note, built the first time the page opens.
    void buildAudioMidiSettingsPage();
    void addShortcutHeading (const juce::String& text);
    void addShortcutRow (const juce::String& keys, const juce::String& description);
    // Opens or closes the notices view; it reopens on the tab last shown.
    void toggleNoticesView();
    // Shows tab 0 (the own licence) or 1 (the outside components' notices) from the top.
    void showNoticesTab (int tab);

    // The Keyboard tab's lit look and the Sequencer tab's keep-performance chevron.
    void refreshPerformanceTabIndicators();

    // The header and the page bar (EditorHeader.cpp, EditorPageBar.cpp, EditorRandomSound.cpp).
    // Shows a page from its tab: the overlays close, the tab is selected, the editor laid out.
    void showPage (int page);
    // The help tab: the tutorial over the current page.
    void openHelpTutorial();
    // A committed edit of the header's name label: saves the sound as a new user preset under
    // the edited name, then shows the current name again.
    void commitPresetNameEdit();
    void saveEditedPresetName (const juce::String& name, const juce::String& category, bool overwrite);
    // The dice's new sound, once the processor has faded out and no newer switch came since;
    // an empty category lets the generator choose.
    void rollRandomSound (const juce::String& category, juce::uint64 generation);

    // The standalone visualisation (EditorVisualisation.cpp); all do nothing without it.
    void setVisualisationFullscreen (bool on);
    // Stores the settings (and saves them) and brings the oscilloscope, the scene buttons, the
    // keys strip and the timer period in line with them.
    void applyVisualisationSettings (const VisualizationSettings& settings);
    // The stored scene, or for 0 the next one from the bag.
    void applyVisualisationScene();
    // The settings menu at the settings button, asynchronously.
    void showVisualisationMenu();
    // What a menu result does: 0 nothing, 20300 flips the virtual keys, below 10000 a render
    // height, otherwise a frame rate (result - 10000).
    void applyVisualisationMenuResult (int result);
    // Places the controls in editor pixels at the scale.
    void layoutVisualisationControls (float scale);
    // The header line's category text and the preset arrows on its separators.
    void updateVisualisationHeader();
    void updateVisualisationCategoryText();

    // Gives the editor its first size from the main display's user area (fit mode 0, the
    // only one). The height never exceeds (user height - 60) / scale nor drops below bar + 100.
    void fitToDisplay (juce::Component& content, int fitMode, int extraHeight, bool standalone, float scale);
    // The plug-in is not resizable; the standalone program is, with a corner resizer and
    // limits of 600 x 400 to 4096 x 2160, and its size stays on its display.
    void configureResizing (bool standalone);
    // How far the current page's area reaches up into (negative) or stays below the bar.
    int pageTopAdjust() const;

    // The components shown only on one page; null for pages without a list.
    std::vector<juce::Component*>* getPageComponents (int page) noexcept;
    // The width and height of the layout space, in layout units.
    juce::Rectangle<int> getLayoutArea() const;
    bool isKeysStripVisible() const noexcept;

    //==============================================================================
    // State (message thread only).
    // The polling timer, started last by the constructor and stopped first by the destructor;
    // declared first, so a paint or visibility call during the teardown still finds it.
    OnScreenTimer refreshTimer { *this, [this] { timerCallback(); } };
    int currentPage = EditorPage::main;
    int pendingPresetStep = 0;
    juce::uint32 lastPresetStepTime = 0;       // millisecond counter
    std::uint32_t shownPresetListPasses = 0;   // the preset list reader's read-throughs when last seen
    juce::uint32 lastModulationRefresh = 0;    // millisecond counter
    juce::File recordFile;
    int recordCountdown = 0;
    juce::uint32 recordCountdownDeadline = 0;  // millisecond counter
    int selectedEffectSlot = -1;
    juce::uint64 presetLoadGeneration = 0;
    bool presetLoadPending = false;
    // The next rebuild follows a save at once and lists the library as that save left it.
    bool browserFollowsSave = false;
    // The next rebuild follows an action that changed nothing in the library (a star, a load):
    // it shows shownPresetList again rather than walk the library's folders once more.
    bool browserKeepsList = false;
    bool shortcutListVisible = false;
    // The switching shortcut whose key is still held since it acted (invalid when none), and
    // whether a key went down since the last press the editor saw.
    juce::KeyPress heldShortcut;
    bool keyDownSeen = false;
    bool helpVisible = false;
    bool noticesShown = false;
    int noticesTab = 0;
    // Set while a controller setup writes the input parameters: their knobs' changes are not
    // manual edits then.
    bool applyingControllerPreset = false;
    bool visualisationFullscreen = false;
    bool keyboardFullscreen = false;
    // The window's gradient as paint() last drew it, with its two colours.
    juce::Image backgroundImage;
    juce::Colour backgroundTop, backgroundBottom;
    double lastFrameTime = 0.0;  // milliseconds of the high-resolution counter
    double sceneBeats = 0.0;
    int currentRandomScene = 1;

    // The random preset's draws; the scene bag's generator is seeded once, below.
    juce::Random presetRandom;
    juce::Random sceneRandom;
    // The random sound's dice face and every draw of its sound and name.
    juce::Random soundRandom;
    // The timer's clocks: the millisecond counter and the frame clock in milliseconds. Tests
    // replace them to step time by hand.
    std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };
    std::function<double()> frameClock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // What carries out a preset load (presetId, bankId; a refusal's text, empty on success).
    // Null: the processor's own load. Tests count loads through it.
    std::function<juce::String (const juce::String&, const juce::String&)> presetLoader;
    // What carries out the name edit's save (name, category, overwrite; a UserPresetSaveCode).
    // Null: the processor's own save into the "User" bank.
    std::function<int (const juce::String&, const juce::String&, bool)> presetSaver;
    // Who answers the preset actions' questions. Null: an alert window. Tests answer here.
    std::function<void (const PresetDialog&, PresetDialogAnswer)> presetDialogRunner;
    // Who opens a file chooser (flags, then what runs with the finished chooser). Null: the
    // chooser's own asynchronous dialog. Tests never open one.
    std::function<void (juce::FileChooser&, int, std::function<void (const juce::FileChooser&)>)> fileChooserLauncher;

    // Header and recorder widgets the polling timer, the shortcuts and the preset switch
    // drive; null until the header bar and the live recorder set them, and skipped while null.
    juce::Label* headerPresetNameLabel = nullptr;
    juce::Label* headerCategoryLabel = nullptr;
    juce::Label* headerCpuLabel = nullptr;
    VolumeLevelIndicator* headerLevelMeter = nullptr;
    MinimalDiceButton* headerRandomPresetButton = nullptr;
    juce::Button* liveExportButton = nullptr;
    // The standalone program's visualisation button and keys strip button, which stand in the
    // tab rows; null until the visualisation sets them.
    juce::Component* visualisationFullscreenButton = nullptr;
    juce::Component* keysStripButton = nullptr;

    // Layout state.
    float uiScale = scaleForSizeOption (0);
    int horizontalInset = 0;  // pixels
    bool sizedOnce = false;
    bool aspectLocked = false;
    double aspectRatio = 0.0;
    bool lastKeysStripVisible = false;
    bool layoutInProgress = false;
    // The standalone program's constrainer; the plug-in is not resizable and has none.
    EditorBoundsConstrainer boundsConstrainer;

    //==============================================================================
    // 1. Dialog bookkeeping.
    std::unique_ptr<juce::TemporaryFile> exportStagingFolder;
    std::unique_ptr<juce::TemporaryFile> exportStagedFile;
    std::unique_ptr<juce::FileChooser> activeFileChooser;
    // The dialogs the dialog host opened; the open alert windows among them go with the editor.
    std::vector<juce::Component::SafePointer<juce::Component>> openDialogs;
    // The one tooltip window, above the editor's other children. It asks about the dialogs
    // above, so it goes first. It polls the pointer (a round trip to the window system) every
    // tenth of a second, so it lives only while the polling timer ticks: made by the first
    // tick, gone when the timer pauses off screen.
    std::unique_ptr<EditorTooltipWindow> tooltipWindow;

    // 2. The header bar and the page bar.
    HeaderBar header;
    PageNavBar pageBar;

    // 3. The editor's own preset name label and the "power" attachment of the header's
    // power button.
    std::unique_ptr<PresetNameLabel> editorPresetNameLabel;
    std::unique_ptr<PolledParameterAttachment> powerAttachment;

    // 4. Plain page components.
    juce::Component browsePage;
    juce::Component browserListContent;
    juce::Component settingsContent;
    juce::Component shortcutPanel;
    juce::Component noticesPage;
    juce::Component secondPageContent;

    // 5. Notices.
    juce::TextEditor noticesText;
    juce::ImageComponent noticesImage;

    // 6. The browser list's and the Settings page's viewports.
    juce::Viewport browserListViewport;
    juce::Viewport settingsViewport;

    // 7. Browser state and widgets, and the toast shown.
    std::unique_ptr<ToastNotification> activeToast;
    std::unique_ptr<juce::Label> banksCaption;
    std::unique_ptr<juce::Label> categoriesCaption;
    std::unique_ptr<PresetFileIconButton> exportBankButton;
    std::unique_ptr<PresetFileIconButton> importBankButton;
    juce::ComboBox browserComboBox;
    std::unique_ptr<PresetDetailCard> presetDetailCard;
    // The header's strip; it stays hidden but is kept up to date by every browser rebuild.
    PresetMeasurementStrip* headerMeasurementStrip = nullptr;
    juce::StringArray browserFilters;     // "Favourite", "User" and categories; empty: "All"
    juce::String selectedBankId;          // empty: all banks
    std::vector<PresetListEntry> listedPresets;  // in display order; the preset steps walk it
    std::vector<PresetListEntry> shownPresetList;  // the library as the browser's last rebuild read it
    std::vector<std::unique_ptr<PresetActionButton>> presetButtons;
    std::vector<PresetCategorySection> presetSections;
    std::vector<std::unique_ptr<PresetActionButton>> filterButtons;
    std::vector<std::unique_ptr<PresetActionButton>> bankButtons;

    // 8. Settings: the device page slot, the MPE input preset tabs, the shortcut and notices
    // buttons, the tutorial and the shortcut rows.
    std::vector<std::unique_ptr<PresetActionButton>> controllerPresetTabs;
    std::vector<std::unique_ptr<CardInfoButton>> controllerPresetInfoButtons;
    std::unique_ptr<PresetActionButton> shortcutsButton;
    std::unique_ptr<PresetActionButton> noticesButton;
    std::unique_ptr<PresetActionButton> backToSettingsButton;
    std::unique_ptr<PresetActionButton> productNoticesTab;
    std::unique_ptr<PresetActionButton> thirdPartyNoticesTab;
    std::unique_ptr<HelpTutorialView> helpTutorial;
    std::unique_ptr<SynthDeviceSettings> deviceSettingsPage;
    std::unique_ptr<juce::Label> hostSettingsNote;
    std::vector<ShortcutRow> shortcutRows;

    // 9. The Settings knobs and the slide-mode attachment, the curve cells, the editor's own
    // knob cells, the twenty information buttons and the master limiter.
    // "Midi Channel", "Input", "Pitch Range", "MPE Range", "Lower Members", "Upper Members",
    // "Slide CC", "Slide Mode".
    std::array<ParameterKnob, 8> settingsKnobs;
    std::unique_ptr<PolledParameterAttachment> slideModeAttachment;
    // "Tune Lock", made with the Settings knobs but shown on the Main page.
    ParameterKnob tuneLockKnob;
    CurveKnobCell atCurveCell;
    CurveKnobCell wheelCurveCell;
    KnobCell mainCell, instCell, tempoCell, lfoWaveCell, swellLengthCell, modeCell, velRangeCell, glideCell,
        pitchSlideCell, transposeCell, vibratoCell, vibratoRateCell, attackCell, decayCell, sustainCell, releaseCell,
        cutoffCell, resonanceCell, driveCell;
    CardInfoButton mainInfoButton { accent.accent };
    CardInfoButton instInfoButton { accent.accent };
    CardInfoButton modeInfoButton { accent.accent };
    CardInfoButton glideInfoButton { accent.accent };
    CardInfoButton velRangeInfoButton { accent.accent };
    CardInfoButton transposeInfoButton { accent.accent };
    CardInfoButton tuneLockInfoButton { accent.accent };
    CardInfoButton pitchSlideInfoButton { accent.accent };
    CardInfoButton attackInfoButton { accent.accent };
    CardInfoButton decayInfoButton { accent.accent };
    CardInfoButton sustainInfoButton { accent.accent };
    CardInfoButton releaseInfoButton { accent.accent };
    CardInfoButton vibratoInfoButton { accent.accent };
    CardInfoButton vibratoRateInfoButton { accent.accent };
    CardInfoButton cutoffInfoButton { accent.accent };
    CardInfoButton resonanceInfoButton { accent.accent };
    CardInfoButton driveInfoButton { accent.accent };
    CardInfoButton tempoInfoButton { accent.accent };
    CardInfoButton lfoWaveInfoButton { accent.accent };
    CardInfoButton swellLengthInfoButton { accent.accent };
    MasterLimiterButton masterLimiterButton { accent.accent };
    std::unique_ptr<PolledButtonAttachment> masterLimiterAttachment;

    // 10. Performance: the live-export and record buttons (standalone only), the level meter,
    // the LFO waveform icon, the on-screen keyboard, the arpeggiator and sequencer panels and
    // the instrument controls block.
    std::unique_ptr<LiveExportButton> liveExport;
    std::unique_ptr<PresetActionButton> recordButton;
    std::unique_ptr<VolumeLevelIndicator> levelMeter;
    std::unique_ptr<LfoWaveformIcon> lfoWaveformIcon;
    std::unique_ptr<PolledParameterAttachment> lfoWaveformAttachment;
    std::unique_ptr<VirtualKeyboard> virtualKeyboard;
    std::unique_ptr<ArpPanel<Processor>> arpPanel;
    std::unique_ptr<SequencerPanel<Processor>> sequencerPanel;
    std::unique_ptr<PolledParameterAttachment> arpOnAttachment;
    std::unique_ptr<PolledParameterAttachment> seqOnAttachment;
    InstrumentControlsBlock instrumentControls;

    // 11. Visualisation (standalone only): the oscilloscope with its own controls, the keys
    // strip with its toggle, the stored settings and the header line's state.
    std::unique_ptr<SynthOscilloscope> oscilloscope;
    std::unique_ptr<ScopeFullscreenButton> scopeFullscreenButton;
    std::unique_ptr<MinimalPowerButton> scopePowerButton;
    std::vector<std::unique_ptr<VisualSceneButton>> sceneButtons;  // scenes 1..11, then 0 (random)
    std::unique_ptr<ScopeSettingsButton> scopeSettingsButton;
    std::unique_ptr<PerformanceKeysOverlay> performanceKeys;
    std::unique_ptr<KeysToggleButton> keysToggleButton;
    std::unique_ptr<ScopeChevronButton> previousPresetChevron, nextPresetChevron;
    std::unique_ptr<PolledParameterAttachment> scopePowerAttachment;
    VisualizationSettings visualisationSettings;
    juce::Point<int> fullscreenEntrySize;  // the editor's width and height when fullscreen was entered
    float fullscreenEntryScale = 1.0f;
    float visualisationScale = 1.0f;
    // Where the header rows put the fullscreen button and the keys toggle, in layout units.
    juce::Rectangle<int> fullscreenButtonHeaderPlace, keysToggleHeaderPlace;
    juce::String visualisationPresetKey;
    juce::String visualisationCategoryText;
    std::vector<int> sceneBag;
    int sceneBagPosition = 0;

    // 12. Labels: the section captions, the tempo-source label and the brand captions.
    std::unique_ptr<juce::Label> inOutCaption;
    std::unique_ptr<juce::Label> performanceCaption;
    std::unique_ptr<juce::Label> envelopeCaption;
    std::unique_ptr<juce::Label> filterCaption;
    std::unique_ptr<juce::Label> controlCaption;
    std::unique_ptr<juce::Label> emptyCaption;
    std::unique_ptr<juce::Label> tempoSourceLabel;
    std::unique_ptr<juce::Label> makerCaption;
    std::unique_ptr<juce::Label> productCaption;

    // 13. The per-page component lists: showing a page shows exactly its list.
    std::vector<juce::Component*> mainPageComponents;
    std::vector<juce::Component*> instrumentPageComponents;
    std::vector<juce::Component*> modulationPageComponents;
    std::vector<juce::Component*> effectsPageComponents;
    std::vector<juce::Component*> keyboardPageComponents;
    std::vector<juce::Component*> samplePageComponents;
    std::vector<juce::Component*> kitPageComponents;
    std::vector<juce::Component*> layer2PageComponents;

    // 14. Effects: the power switch and its attachments, the effect-chain tabs, the carets,
    // the rack's groups and the card rectangles paint draws behind the cells.
    std::unique_ptr<MinimalPowerButton> effectsPowerButton;
    std::unique_ptr<PolledButtonAttachment> effectsEnabledButtonAttachment;
    std::unique_ptr<PolledParameterAttachment> effectsEnabledAttachment;
    std::vector<std::unique_ptr<PresetActionButton>> effectChainTabs;
    int selectedEffectChain = 0;
    std::unique_ptr<MinimalCaretButton> hiddenCaretButton;
    std::unique_ptr<MinimalCaretButton> addEffectButton;
    std::vector<std::unique_ptr<EffectGroup>> effectGroups;
    std::vector<juce::Rectangle<int>> pageCards;        // the page viewport's accent cards
    std::vector<juce::Rectangle<int>> greyCards;        // the page viewport's grey cards
    std::vector<juce::Rectangle<int>> secondPageCards;  // the second page viewport's cards

    // 15. The page viewports and the layer that holds every other child but the standalone
    // visualisation pieces.
    juce::Viewport pageViewport;
    juce::Viewport secondPageViewport;
    juce::Component mainLayer;

private:
    // One tick of the polling timer.
    void timerCallback();

    // The polling timer's steps (EditorTimer.cpp).
    void takePresetStep (juce::uint32 now);
    void runRecordCountdown (juce::uint32 now);
    void refreshKnobCells (juce::uint32 now);
    // The Settings knobs' change handler of a manual edit (EditorSettingsPage.cpp).
    void handleInputKnobEdit (bool slideModeKnob);
    // The live recorder's start (file chosen) and stop callbacks (EditorLiveRecorder.cpp);
    // the stop tells whether a complete recording now stands at recordFile.
    void beginRecordCountdown (const juce::File& file);
    bool stopLiveExport();
    void askToReplaceRecording (const juce::Array<juce::File>& existing, std::function<void (bool)> answer);
    void updateScopeCapture();
    int drawRandomScene();
    void leaveFullscreenVisualisation();
    // The editor's own knob cells in refresh order (the nineteen page cells, then the
    // instrument block's), those that exist.
    std::vector<KnobCell*> getOwnKnobCells();

    //==============================================================================
    // Construction steps, in the constructor's order (EditorConstruction.cpp unless noted).
    void createHeader();                 //  2 (EditorHeader.cpp)
    void createBrandCaptions();          //  3
    void createPageBar();                //  4 (EditorPageBar.cpp)
    void attachHeaderPower();            //  5 (EditorHeader.cpp)
    void createOverlayPages();           //  6
    void createHelpTutorial();           //  6 (EditorHelp.cpp)
    void createNoticesView();            //  7
    void createNoticesButtons();         //  7 (EditorSettingsPage.cpp)
    void createShortcutRows();           //  8 (EditorSettingsPage.cpp)
    void createBrowserPieces();          //  9 (EditorBrowsePage.cpp)
    void attachBrowserAndSettingsViewports(); // 9
    void createMainPageCells();          // 10 (EditorSoundPages.cpp)
    void createLiveExportControls();     // 11 (EditorSettingsPage.cpp), standalone only
    void createSettingsKnobs();          // 12 (EditorSettingsPage.cpp)
    void createTuneLockKnob();           // 12 (EditorSoundPages.cpp)
    void createSettingsButtons();        // 13 (EditorSettingsPage.cpp)
    void createControllerPresetTabs();   // 14 (EditorSettingsPage.cpp)
    void createPerformancePanels();      // 15 (EditorPerformance.cpp)
    void createRemainingCells();         // 16 (EditorSoundPages.cpp)
    void createInstrumentControls();     // 17 (EditorSoundPages.cpp)
    void createEffectsPageControls();    // 18 (EditorEffectsPage.cpp)
    void updateGlideCell();              // 19 (EditorSoundPages.cpp)
    std::unique_ptr<juce::Label> makeSectionCaption (const juce::String& text);  // EditorSoundPages.cpp
    KnobCell makeEditorKnobCell (const juce::String& parameterId, const juce::String& routeId,
                                 const juce::String& captionText, bool alwaysOn = true);  // EditorSoundPages.cpp
    void assignPageComponents();         // 19
    void createViewports();              // 20
    void createMainLayer();              // 21
    void createVisualisation();          // 23 (EditorVisualisation.cpp), standalone only
    void checkHelpSeen();                // 24
    void createTooltipWindow();          // 25 (EditorTooltips.cpp)

    std::unique_ptr<PolledParameterAttachment> makePanelActiveAttachment (const juce::String& parameterId,
                                                                          std::function<void (bool)> setActive);

    // The factories' wiring (EditorControlFactories.cpp, EditorEffectsTab.cpp).
    void createEditorPresetNameLabel();
    void bindInfoButton (CardInfoButton& button, EditorInfoCell cell);
    void bindInfoButtons();
    void bindKeyboardCallbacks (VirtualKeyboard& keyboard);
    // Runs the layout pass and puts the page view back where it was.
    void relayoutKeepingPageScroll();
    void closeOverlayViews();
    static void appendPickedEffect (SafeEditor editor, InstrumentEffectType type, const EffectFactoryPreset* preset);

    //==============================================================================
    // The rack's slot cards (EditorEffectRack.cpp).
    std::unique_ptr<EffectGroup> buildEffectGroup (int slot, int type, bool insertAllowed, bool expanded);
    void addKnobCells (EffectGroup& group, const juce::String& slotPrefix);
    void bindSlotCardListeners (EffectGroup& group, const juce::String& slotPrefix);
    void applyTypeCaptions (EffectGroup& group, const juce::String& slotPrefix);
    void recogniseSlotPreset (EffectGroup& group, const juce::String& slotPrefix);
    EffectSlotActions makeEffectSlotActions();
    // Rebuilds the rack, lays the editor out and repaints it, while the editor exists.
    std::function<void()> makeRackRefresh();
    void showEffectGroupInfo (const EffectGroup& group);

    // The card buttons' actions: the picker for the type selector and the add buttons, the
    // PRESET selector's arrows and menu.
    void openEffectPickerForSlot (int slot, juce::Component& anchor);
    void openInsertEffectPicker (int slot, bool before, juce::Component& anchor);
    void stepSlotFactoryPreset (int slot, int type, int direction);
    void showSlotPresetMenu (int slot, int type, juce::Component& anchor);
    // The help toast of a cell's "i" button; the card's colours for its on switch; its
    // captions for its model, once per build.
    void setControlHelpCallback (CardInfoButton& button, KnobCell& cell, EffectGroup& group, bool first);
    std::unique_ptr<MessageThreadParameterListener> attachSlotPowerListener (juce::RangedAudioParameter& powerSwitch,
                                                                             EffectGroup& group);
    std::unique_ptr<MessageThreadParameterListener> attachSlotModelListener (juce::RangedAudioParameter& modelParameter,
                                                                             EffectGroup& group);
    // Whether the effects switch (without one, "effectsEnabled") lets the rack show its accent.
    bool areEffectsAllowed() const;

    //==============================================================================
    // The layout pass (EditorLayout.cpp) and what it calls in the other areas.
    bool applyKeysStripToggle();
    bool layoutFullscreenVisualisation();          // EditorVisualisation.cpp
    void runMainLayoutPass();
    void hideEditorPresetNameLabel();              // EditorBrowsePage.cpp
    void layoutHeaderArea();                       // EditorHeader.cpp
    int getHeaderBottom() const;                   // EditorHeader.cpp
    std::vector<juce::Component*> getPageTabs() const;  // EditorPageBar.cpp
    juce::Component* getHeaderSettingsButton() const;   // EditorPageBar.cpp
    void refreshTabSelection();                    // EditorPageBar.cpp
    void showPageComponents();
    void layoutGlideCells();                       // EditorSoundPages.cpp
    void adoptEffectGroups();                      // EditorEffectsPage.cpp
    int layoutCurrentPage (int top);
    int layoutMainPage (int top);                  // EditorSoundPages.cpp
    int layoutInstrumentPage (int top);            // EditorSoundPages.cpp
    int layoutModulationPage (int top);            // EditorSoundPages.cpp
    int layoutEffectsPage (int top);               // EditorEffectsPage.cpp
    int layoutKeyboardPage (int top);              // EditorPerformance.cpp
    int layoutArpPage (int top);                   // EditorPerformance.cpp
    int layoutSequencerPage (int top);             // EditorPerformance.cpp
    void updateScale();
    void lockAspectRatio();
    void layoutFrame();
    void updatePageVisibility();
    void placeToast();                             // EditorToasts.cpp
    void layoutBrowsePageInside();                 // EditorBrowsePage.cpp

    // The browser's pieces (EditorBrowsePage.cpp).
    // Each takes its button from the last rebuild's where there is one.
    void addBrowserButton (KeptComponents<PresetActionButton>& kept, const juce::String& bankId, const juce::String& text);
    void addFilterButton (KeptComponents<PresetActionButton>& kept, const juce::String& text, bool selected);
    void addPresetButton (KeptComponents<PresetActionButton>& kept, const PresetListEntry& entry, const PresetIdentity& current,
                          std::vector<PresetActionButton*>* section);
    void showCurrentPresetDetails (const std::vector<PresetListEntry>& list, const PresetIdentity& current,
                                   const FavouritePresets& favourites);
    void toggleCurrentPresetFavourite();
    // The four steps every whole-sound change starts with; returns the request's generation.
    juce::uint64 beginSoundSwitch();
    int layoutBrowserList (int width);
    void layoutNoticesPageInside();                // EditorSettingsPage.cpp
    void layoutSettingsPageInside();               // EditorSettingsPage.cpp
    void placeMainLayer();
    void placeVisualisationControls();             // EditorVisualisation.cpp
    // Tips drawn at the editor's scale.
    void scaleTooltips();                          // EditorTooltips.cpp
    // Whether an open dialog (a form or an alert) stands over the component: true while one is
    // showing and the component is not part of it.
    bool isBehindOpenDialog (const juce::Component& component) const;  // EditorTooltips.cpp
    // Whether a dialog, alert, form, picker or menu the editor opened is open. The keys are its
    // own then: neither the editor's shortcuts nor the computer keyboard's notes take any.
    bool hasOpenDialog() const;                    // EditorInputAndPaint.cpp
    // Whether the key is a shortcut that acts once per press, not again on the held key's repeats.
    bool isSwitchingShortcut (const juce::KeyPress& key) const;  // EditorInputAndPaint.cpp
    // Gives the keys back to the component that held them before a shortcut, unless a dialog
    // opened since or that component no longer shows.
    void keepFocusUnlessAsked (const juce::Component::SafePointer<juce::Component>& focused);  // EditorInputAndPaint.cpp
    // Whether a form the dialog host opened covers the whole main layer.
    bool isMainLayerCovered() const;               // EditorVisualisation.cpp
    // The standalone buttons in the tab rows stand above the main layer: hidden while a form
    // covers it, so nothing of the editor shows over the form.
    void showHeaderPiecesAboveLayer();             // EditorVisualisation.cpp
    // The lowest bottom of the visible page tabs (and of the settings button when asked);
    // nothing when none is visible.
    std::optional<int> getLowestTabBottom (bool withSettingsButton) const;

    juce::Point<int> rememberedViewPosition;
    // Follows the forms and alerts coming and going on the main layer.
    std::unique_ptr<ChildListWatcher> mainLayerWatcher;
    // Last: it watches the editor and must go first.
    std::unique_ptr<KeyboardFocusKeeper> keyboardFocusKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonPagedSynthEditor)
};

// What a rack rebuild posts: puts the page view back at the position once the caller's
// layout has run; nothing once the editor is gone or its page has no content.
template <typename Editor>
std::function<void()> captureRackScrollRestore (Editor& editor, juce::Point<int> position)
{
    return [safeEditor = juce::Component::SafePointer<Editor> (&editor), position]
    {
        if (auto* target = safeEditor.getComponent())
            if (target->pageViewport.getViewedComponent() != nullptr)
                target->pageViewport.setViewPosition (position);
    };
}

} // namespace zarvo
