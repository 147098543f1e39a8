#pragma once

#include "editor/PresetBox.h"
#include "editor/WindowPrompts.h"
#include "gui/LookAndFeels.h"
#include "presets/PresetManager.h"
#include "session/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace grumvale
{

// The bar along the top of the window: the menu button, the save button, the
// preset box with the previous and next arrows, and the file choosers behind
// them. Its controls sit on the canvas beside the window's others, so the Tab
// key and the settings popup treat them all alike.
class PresetBar
{
public:
    // `onPresetApplied` runs once a preset has replaced the parameters, after
    // the control that loaded it has finished handling its click.
    PresetBar (juce::Component& canvas, PresetManager&, EditHistory&, WindowPrompts&,
               std::function<void()> onPresetApplied);

    juce::Button& getMenuButton() noexcept { return burgerButton; }
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }
    bool isListOpen() const noexcept { return presetBox.isPopupActive(); }

    // The current preset's name, marked once a parameter has moved away from it.
    void showPresetName();

    void openLoadPresetChooser();
    void openSavePresetChooser();

    // What the choosers do with the file the user picked.
    void loadChosenFile (const juce::File&);
    void saveChosenFile (const juce::File&);

private:
    void fillPresetBox();
    void presetBoxChanged();
    void afterPresetAction (const juce::Result&);

    // Opens a preset file chooser; the chosen file goes to `onChosen` if the bar still exists.
    void launchChooser (const juce::String& title, const juce::File& start, int modeFlags,
                        void (PresetBar::*onChosen) (const juce::File&));

    PresetManager& presetManager;
    EditHistory& history;
    WindowPrompts& prompts;
    std::function<void()> onPresetApplied;

    BurgerMenuButtonLookAndFeel burgerStyle;
    PresetSaveButtonLookAndFeel saveStyle;
    PresetDropdownLookAndFeel presetBoxStyle;
    PresetNavButtonLookAndFeel presetNavStyle;

    juce::TextButton burgerButton, saveButton, previousButton, nextButton;
    PresetBox presetBox;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String presetText; // the current preset's name as the box shows it
    static constexpr int loadCustomPresetId = 1, firstListId = 2;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
};

} // namespace grumvale
