#pragma once

#include "core/PluginProcessor.h"
#include "editor/EditorCanvas.h"
#include "editor/FxModulePopup.h"
#include "editor/MainMenu.h"
#include "editor/ParameterTextField.h"
#include "editor/PresetBar.h"
#include "editor/UserManual.h"
#include "editor/WindowPrompts.h"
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

    bool keyPressed (const juce::KeyPress&) override;

    juce::Component& getCanvas() noexcept { return canvas; }
    int getShownPage() const noexcept { return shownPage; }
    grumvale::WindowPrompts& getPrompts() noexcept { return prompts; }
    grumvale::UserManual& getUserManual() noexcept { return userManual; }
    grumvale::PresetBar& getPresetBar() noexcept { return presetBar; }
    grumvale::FxModulePopup& getPopup() noexcept { return popup; }
    grumvale::MainMenu& getMainMenu() noexcept { return mainMenu; }

private:
    void buildGearButtons();
    void buildLevelControls();
    void buildKnobs();
    void buildGlobalControls();
    void buildDisplays();
    void placeChildren();

    void feedMetersAndEmblems();
    void followPage();
    void applyPageRules();

    // After a preset changed the parameters: page rules and every text.
    void refreshAfterPresetLoad();
    // After the parameters changed all at once from the menu: the popup
    // closes, and the page, its rules, the preset name and every text follow.
    void refreshEverything();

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
    grumvale::HorizontalSliderLookAndFeel levelSliderStyle;
    grumvale::WhiteButtonLAF sideControlStyle;

    grumvale::EditorCanvas canvas;
    grumvale::WindowPrompts prompts;
    grumvale::UserManual userManual;
    grumvale::PresetBar presetBar;

    std::array<grumvale::HoverSlider, 20> knobs;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> knobAttachments;
    std::vector<std::unique_ptr<grumvale::HoverLabel>> knobLabels;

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
    grumvale::MainMenu mainMenu;

    bool meterTick = true;
    int shownPage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrumvaleAudioProcessorEditor)
};
