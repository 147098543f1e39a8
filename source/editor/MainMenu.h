#pragma once

#include "core/PluginProcessor.h"
#include "editor/PresetBar.h"
#include "editor/UserManual.h"
#include "gui/LookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace grumvale
{

// The menu behind the preset bar's menu button: undo and redo, the two
// settings slots, Reset, the preset choosers, the manual and its help page.
class MainMenu
{
public:
    enum Item
    {
        resetItem = 1,
        savePresetItem,
        loadPresetItem,
        manualItem,
        helpItem,
        undoItem,
        redoItem,
        switchSlotItem,
        copyAToBItem,
        copyBToAItem
    };

    // `afterBulkChange` runs after an item changed the parameters all at once.
    MainMenu (GrumvaleAudioProcessor&, PresetBar&, UserManual&, std::function<void()> afterBulkChange);
    ~MainMenu();

    // Opens the menu at the preset bar's menu button; the choice goes to `handleMenuResult`.
    void show();
    void handleMenuResult (int itemId);

    // Ctrl+Z undoes the window's last edit, Ctrl+Shift+Z redoes it.
    bool keyPressed (const juce::KeyPress&);

private:
    void changeAsOneStep (const std::function<void()>& change);

    EditHistory& history;
    SettingsSlots& slots;
    PresetManager& presets;
    PresetBar& presetBar;
    UserManual& manual;
    std::function<void()> afterBulkChange;
    PresetDropdownLookAndFeel menuStyle;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainMenu)
};

} // namespace grumvale
