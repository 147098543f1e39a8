/*
 * Builds the main menu anew on each show, so the Undo and Redo enabling and the slot-switch label
 * match the moment it opens. The chosen item id goes to handleMenuResult. Reset, the slot switch
 * and both slot copies run inside the history's asOneStep, so each is a single undo step. All of
 * these, and undo and redo too, then call afterBulkChange. The preset items hand off to the preset
 * bar, and Manual and Help open the manual. The undo keys go through the same handler.
 */
#include "editor/MainMenu.h"

namespace grumvale
{

MainMenu::MainMenu (GrumvaleAudioProcessor& processor, PresetBar& bar, UserManual& userManual,
                    std::function<void()> bulkChange)
    : history (processor.getEditHistory()),
      slots (processor.getSettingsSlots()),
      presets (processor.getPresetManager()),
      presetBar (bar),
      manual (userManual),
      afterBulkChange (std::move (bulkChange))
{
}

MainMenu::~MainMenu()
{
    // An open menu draws with the look-and-feel that goes with this object.
    juce::PopupMenu::dismissAllActiveMenus();
}

void MainMenu::show()
{
    juce::PopupMenu menu;
    const bool onA = slots.getActive() == SettingsSlots::a;
    menu.addItem (undoItem, "Undo", history.canUndo());
    menu.addItem (redoItem, "Redo", history.canRedo());
    menu.addSeparator();
    menu.addItem (switchSlotItem, onA ? "Switch to B" : "Switch to A");
    menu.addItem (copyAToBItem, "Copy A to B");
    menu.addItem (copyBToAItem, "Copy B to A");
    menu.addSeparator();
    menu.addItem (resetItem, "Reset");
    menu.addSeparator();
    menu.addItem (savePresetItem, "Save Preset");
    menu.addItem (loadPresetItem, "Load Preset");
    menu.addSeparator();
    menu.addItem (manualItem, "Manual");
    menu.addItem (helpItem, "Help");
    menu.setLookAndFeel (&menuStyle);

    // The menu is asynchronous. Its callback holds a weak reference, so a choice that arrives
    // after this object is destroyed is dropped.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (presetBar.getMenuButton()).withStandardItemHeight (25),
        [weakThis = juce::WeakReference<MainMenu> (this)] (int result)
        {
        if (weakThis != nullptr)
            weakThis->handleMenuResult (result);
        });
}

void MainMenu::handleMenuResult (int itemId)
{
    // Item ids start at 1, so 0, the result of a dismissed menu, falls to default and changes
    // nothing.
    switch (itemId)
    {
        case resetItem: changeAsOneStep ([this] { presets.resetToDefault(); }); break;
        case savePresetItem: presetBar.openSavePresetChooser(); break;
        case loadPresetItem: presetBar.openLoadPresetChooser(); break;
        case manualItem: manual.open (false); break;
        case helpItem: manual.open (true); break;
        case undoItem:
            history.undo();
            afterBulkChange();
            break;
        case redoItem:
            history.redo();
            afterBulkChange();
            break;
        case switchSlotItem: changeAsOneStep ([this] { slots.switchSlot(); }); break;
        case copyAToBItem: changeAsOneStep ([this] { slots.copy (SettingsSlots::a, SettingsSlots::b); }); break;
        case copyBToAItem: changeAsOneStep ([this] { slots.copy (SettingsSlots::b, SettingsSlots::a); }); break;
        default: break;
    }
}

bool MainMenu::keyPressed (const juce::KeyPress& key)
{
    // Command is Ctrl on Windows and Linux and Cmd on macOS. Any other key returns false so it can
    // be handled elsewhere.
    if (key.getKeyCode() != 'Z' || ! key.getModifiers().isCommandDown())
        return false;

    // Going through handleMenuResult makes the keys call afterBulkChange exactly as the menu items
    // do.
    handleMenuResult (key.getModifiers().isShiftDown() ? redoItem : undoItem);
    return true;
}

// The whole change becomes one undo step, and the window refreshes after it.
void MainMenu::changeAsOneStep (const std::function<void()>& change)
{
    history.asOneStep (change);
    afterBulkChange();
}

} // namespace grumvale
