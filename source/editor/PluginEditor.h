#pragma once

#include "core/PluginProcessor.h"
#include "editor/EditorCanvas.h"
#include "editor/FxModulePopup.h"
#include "editor/ParameterTextField.h"
#include "editor/PresetBox.h"
#include "presets/PresetManager.h"
#include "gui/BassStackVisualizer.h"
#include "gui/HoverControls.h"
#include "gui/LookAndFeels.h"
#include "gui/MainVisualizer.h"
#include "gui/RumblerVisualizer.h"
#include "gui/ShakerVisualizer.h"
#include "gui/SubEngineVisualizer.h"
#include "gui/VUMeter.h"
#include "gui/WobblerVisualizer.h"
#include "resources/EmbeddedFont.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

// The plug-in window: the artwork, the twenty engine knobs with their value
// labels, meters, spectrum display and emblems, the preset bar, the level
// sliders and fields and the global controls. Everything sits on one 960 x
// 600 canvas that the window scales as a whole; every control shows its
// parameter's current value within one timer tick, whoever changed it.
class GrumvaleAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Timer,
                                     public juce::Slider::Listener
{
public:
    explicit GrumvaleAudioProcessorEditor (GrumvaleAudioProcessor&);
    ~GrumvaleAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;

    // The page rules: the bottom row's knobs, labels and emblems live on page 1 only.
    void updateModuleKnobVisibility();
    void updateKnobLabelVisibility();
    void updateVisualiserVisibility();

    // Rewrites every global control's text from its parameter.
    void refreshGlobalDisplays();

    // The settings popup hides the window's own controls while it is open.
    void hideMainControls();
    void showMainControls();

    // After a preset changed the parameters: page rules and every text.
    void refreshAfterPresetLoad();

    void showMainMenu();
    void handleMenuResult (int itemId);
    bool keyPressed (const juce::KeyPress&) override;

    // The menu's items beyond the preset and manual ones.
    enum MenuItem { undoItem = 6, redoItem, switchSlotItem, copyAToBItem, copyBToAItem };
    void performReset();
    void openLoadPresetChooser();
    void openSavePresetChooser();

    // What the choosers do with the file the user picked.
    void loadChosenFile (const juce::File&);
    void saveChosenFile (const juce::File&);

    // How the window asks and tells the user; tests replace them.
    std::function<void (const juce::File&, std::function<void()> replace)> confirmReplace;
    std::function<void (const juce::String& title, const juce::String& message)> reportProblem;

    // Writes the manual into the user's cache folder and returns its address,
    // at the troubleshooting section when asked.
    // The manual, written to Grumvale's cache folder, and its address (at
    // its troubleshooting section if asked); a failure says why.
    juce::Result writeManual (bool troubleshooting, juce::URL& address) const;

    // Writes the manual and opens it in the browser, or says what failed.
    void openManual (bool troubleshooting);

    // Where the manual is written: $XDG_CACHE_HOME/Grumvale, or ~/.cache/Grumvale.
    static juce::File cacheFolder();

    juce::Component& getCanvas() noexcept { return canvas; }
    int getShownPage() const noexcept { return shownPage; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    grumvale::FxModulePopup& getPopup() noexcept { return popup; }
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }

private:
    void buildPresetBar();
    void buildGearButtons();
    void buildLevelControls();
    void buildKnobs();
    void buildGlobalControls();
    void buildDisplays();
    void placeChildren();

    void feedMetersAndEmblems();
    void followPage();
    void applyPageRules();

    // Opens a preset file chooser; the chosen file goes to `onChosen` if the window still exists.
    void launchChooser (const juce::String& title, const juce::File& start, int modeFlags,
                        void (GrumvaleAudioProcessorEditor::*onChosen) (const juce::File&));
    void fillPresetBox();
    void presetBoxChanged();
    void showPresetName();
    void refreshEverything();
    void copySlot (grumvale::SettingsSlots::Slot from, grumvale::SettingsSlots::Slot to);

    // Runs `edit` as one step of the window's undo history.
    template <typename Edit>
    auto asOneStep (Edit&& edit)
    {
        auto& history = processor.getEditHistory();
        history.beginEdit();
        auto result = edit();
        history.endEdit();
        return result;
    }
    void afterPresetAction (const juce::Result&);

    void setUpSideControl (juce::Component&, const juce::String& id, const juce::String& title);
    void cycleChoice (std::string_view parameterId);
    void toggleBypass();
    void updateChoiceButtonText (juce::TextButton&, std::string_view parameterId);

    juce::RangedAudioParameter& parameter (std::string_view id) const;
    float rawValue (std::string_view id) const;
    bool pageShowsModules() const noexcept { return shownPage == 1; }

    GrumvaleAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    juce::SharedResourcePointer<grumvale::EmbeddedFont> designFace;

    grumvale::InvisibleButtonLAF invisibleButtonStyle;
    grumvale::SmallKnobLookAndFeel knobStyle;
    grumvale::BurgerMenuButtonLookAndFeel burgerStyle;
    grumvale::PresetSaveButtonLookAndFeel saveStyle;
    grumvale::PresetDropdownLookAndFeel presetBoxStyle;
    grumvale::PresetNavButtonLookAndFeel presetNavStyle;
    grumvale::HorizontalSliderLookAndFeel levelSliderStyle;
    grumvale::WhiteButtonLAF sideControlStyle;

    grumvale::EditorCanvas canvas;

    std::array<grumvale::HoverSlider, 20> knobs;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> knobAttachments;
    std::vector<std::unique_ptr<grumvale::HoverLabel>> knobLabels;

    juce::TextButton burgerButton, saveButton, previousButton, nextButton;
    grumvale::PresetBox presetBox;
    PresetManager& presetManager;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String presetText;  // the current preset's name as the box shows it
    static constexpr int loadCustomPresetId = 1, firstListId = 2;

    std::array<grumvale::VUMeter, 4> meters;

    juce::TextButton qualityButton, oversampleButton, analogButton, bypassButton, phaseButton;
    juce::Slider monoFreqSlider;
    std::unique_ptr<grumvale::ParameterTextField> monoFreqLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> monoFreqAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> phaseAttachment;

    std::array<grumvale::KeyStepSlider, 3> levelSliders;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> levelAttachments;
    std::vector<std::unique_ptr<grumvale::ParameterTextField>> levelLabels;

    grumvale::MainVisualizer mainVisualizer;
    grumvale::BassStackVisualizer bassStackVisualizer;
    grumvale::SubEngineVisualizer subEngineVisualizer;
    grumvale::WobblerVisualizer wobblerVisualizer;
    grumvale::RumblerVisualizer rumblerVisualizer;
    grumvale::ShakerVisualizer shakerVisualizer;

    grumvale::FxModulePopup popup;
    std::array<juce::TextButton, 5> gearButtons;

    bool meterTick = true;
    int shownPage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrumvaleAudioProcessorEditor)
};
