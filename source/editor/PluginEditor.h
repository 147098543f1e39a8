#pragma once

#include "core/PluginProcessor.h"
#include "editor/EditorCanvas.h"
#include "editor/EngineKnobs.h"
#include "editor/FxModulePopup.h"
#include "editor/GearButtons.h"
#include "editor/GlobalControls.h"
#include "editor/LevelStrip.h"
#include "editor/MainMenu.h"
#include "editor/PresetBar.h"
#include "editor/SignalDisplays.h"
#include "editor/UserManual.h"
#include "editor/WindowPrompts.h"
#include "resources/EmbeddedFont.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace grumvale
{

// The plug-in window: the artwork with the preset bar, the engine knobs, the
// level strip, the global controls and the signal displays on one 960 x 600
// canvas that the window scales as a whole. Every control shows its
// parameter's current value within one timer tick, whoever changed it.
class GrumvaleAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit GrumvaleAudioProcessorEditor (GrumvaleAudioProcessor&);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::Component& getCanvas() noexcept { return canvas; }
    int getShownPage() const noexcept { return shownPage; }
    WindowPrompts& getPrompts() noexcept { return prompts; }
    UserManual& getUserManual() noexcept { return userManual; }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    FxModulePopup& getPopup() noexcept { return popup; }
    MainMenu& getMainMenu() noexcept { return mainMenu; }

private:
    void followPage();
    void applyPageRules();
    void refreshGlobalDisplays();

    // The settings popup hides the window's own controls while it is open.
    void hideMainControls();
    void showMainControls();

    // After a preset changed the parameters: page rules and every text.
    void refreshAfterPresetLoad();
    // After the parameters changed all at once from the menu: the popup
    // closes, and the page, its rules, the preset name and every text follow.
    void refreshEverything();

    bool pageShowsModules() const noexcept { return shownPage == 1; }

    GrumvaleAudioProcessor& processor;
    juce::SharedResourcePointer<EmbeddedFont> designFace;

    EditorCanvas canvas;
    WindowPrompts prompts;
    UserManual userManual;

    // The parts put their controls on the canvas as they are made, so this
    // order is the controls' stacking order, and the Tab order where two
    // controls stand level.
    PresetBar presetBar;
    GearButtons gearButtons;
    LevelStrip levelStrip;
    EngineKnobs engineKnobs;
    GlobalControls globalControls;
    SignalDisplays signalDisplays;
    FxModulePopup popup;

    MainMenu mainMenu;

    bool meterTick = true;
    int shownPage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrumvaleAudioProcessorEditor)
};

} // namespace grumvale
