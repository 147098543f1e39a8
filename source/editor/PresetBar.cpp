/*
 * Builds the top bar's buttons and preset box on the shared canvas and connects them to the preset
 * manager. Every load path (arrows, list choice, chooser file) passes its result through
 * history.asOneStep and then afterPresetAction, which refreshes the shown name, reports problems
 * and schedules onPresetApplied for later on the message thread. The choosers run asynchronously,
 * so they are held in a member and reach back through weak references. presetText holds the name
 * the box should show, and the list is rebuilt each time the box opens.
 */
#include "editor/PresetBar.h"

#include "editor/CanvasPlacement.h"

namespace grumvale
{

PresetBar::PresetBar (juce::Component& canvas, PresetManager& manager, EditHistory& editHistory,
                      WindowPrompts& windowPrompts, std::function<void()> presetApplied)
    : presetManager (manager),
      history (editHistory),
      prompts (windowPrompts),
      onPresetApplied (std::move (presetApplied))
{
    // Each row is button, look and feel, canvas box, component ID and accessible title; placing
    // them in this order sets their order on the canvas.
    const std::array<std::tuple<juce::TextButton*, juce::LookAndFeel*, layout::Box, const char*, const char*>, 4>
        buttons { {
            { &burgerButton, &burgerStyle, layout::burgerButton, "menu", "Menu" },
            { &saveButton, &saveStyle, layout::saveButton, "savePreset", "Save Preset" },
            { &previousButton, &presetNavStyle, layout::previousButton, "previousPreset", "Previous Preset" },
            { &nextButton, &presetNavStyle, layout::nextButton, "nextPreset", "Next Preset" },
        } };
    for (const auto& [button, style, place, id, title] : buttons)
    {
        setUpPushButton (*button, *style);
        placeOnCanvas (canvas, *button, place, id, title);
    }

    // The previous and next arrows hand the manager's step to history.asOneStep and pass its
    // result on, so a failed step is still reported.
    saveButton.onClick = [this] { openSavePresetChooser(); };
    previousButton.onClick = [this]
    { afterPresetAction (history.asOneStep ([this] { return presetManager.previousPreset(); })); };
    nextButton.onClick = [this]
    { afterPresetAction (history.asOneStep ([this] { return presetManager.nextPreset(); })); };

    presetBox.setLookAndFeel (&presetBoxStyle);
    presetBox.onAboutToOpen = [this] { fillPresetBox(); };
    presetBox.onChange = [this] { presetBoxChanged(); };
    // The list is filled once here so the box holds items before it is first opened; after that it
    // is rebuilt on each opening.
    fillPresetBox();
    placeOnCanvas (canvas, presetBox, layout::presetBox, "preset", "Preset");

    showPresetName();
}

// IDs follow the manager's list order, factory presets then user files, starting at firstListId,
// so an item's ID minus firstListId is its index for loadListEntry. With three factory presets the
// first user file gets ID 5, which is index 3.
void PresetBar::fillPresetBox()
{
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItem ("Load Custom Preset...", loadCustomPresetId);
    presetBox.addSeparator();

    int id = firstListId;
    for (const auto& name : presetManager.getFactoryPresetNames())
        presetBox.addItem (name, id++);

    const auto userFiles = presetManager.getUserPresetFiles();
    if (! userFiles.isEmpty())
        presetBox.addSeparator();
    for (const auto& file : userFiles)
        presetBox.addItem (file.getFileNameWithoutExtension(), id++);

    // clear() also wipes the shown text, so the current name is put back.
    presetBox.setText (presetText, juce::dontSendNotification);
}

// Other IDs, including 0 when the box holds free text, do nothing.
void PresetBar::presetBoxChanged()
{
    const int id = presetBox.getSelectedId();
    if (id == loadCustomPresetId)
    {
        // Back to the name shown before, so choosing the item again after a
        // cancelled chooser is a change the box reports.
        presetBox.setText (presetText, juce::dontSendNotification);
        openLoadPresetChooser();
    }
    else if (id >= firstListId)
    {
        afterPresetAction (history.asOneStep ([this, id] { return presetManager.loadListEntry (id - firstListId); }));
    }
}

void PresetBar::showPresetName()
{
    // A modified preset shows as its name plus " *"; the early return leaves the box alone when
    // both the stored and the shown text already match.
    const auto text = presetManager.getCurrentPresetName() + (presetManager.isModified() ? " *" : "");
    if (text == presetText && presetBox.getText() == text)
        return;

    presetText = text;
    presetBox.setText (text, juce::dontSendNotification);
}

// The name is refreshed and problems are reported straight away. onPresetApplied is posted to the
// message queue so that it runs after the current click handler has returned, and the weak
// reference skips it if the bar has been destroyed by then.
void PresetBar::afterPresetAction (const juce::Result& result)
{
    showPresetName();
    if (result.failed())
        prompts.reportProblem ("Preset Not Loaded", result.getErrorMessage());
    if (presetManager.takeNewerFileNotice())
        prompts.reportNewerVersion ("\"" + presetManager.getCurrentPresetName() + "\"");

    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<PresetBar> (this)]
        {
        if (weakThis != nullptr)
            weakThis->onPresetApplied();
    });
}

void PresetBar::launchChooser (const juce::String& title, const juce::File& start, int modeFlags,
                               void (PresetBar::*onChosen) (const juce::File&))
{
    // The folder is made first so that the chooser can open in it.
    presetManager.createPresetFolder();
    // The chooser is kept in a member because launchAsync returns at once and the dialog outlives
    // this call.
    chooser = std::make_unique<juce::FileChooser> (title, start, juce::String ("*") + presetfile::extension, true);
    chooser->launchAsync (modeFlags | juce::FileBrowserComponent::canSelectFiles,
                          [weakThis = juce::WeakReference<PresetBar> (this), onChosen] (const juce::FileChooser& fc)
                          {
        const auto file = fc.getResult();
        if (weakThis == nullptr)
            return;
        // A cancelled chooser gives an empty File, which is ignored; the chooser is released
        // either way once the bar still exists.
        if (file != juce::File())
            ((*weakThis).*onChosen) (file);
        weakThis->chooser.reset();
    });
}

void PresetBar::openLoadPresetChooser()
{
    launchChooser ("Load Preset", presetManager.getPresetDirectory(), juce::FileBrowserComponent::openMode,
                   &PresetBar::loadChosenFile);
}

// The file is read before any change, so an unreadable file leaves the parameters and the history
// untouched and only the reason is shown.
void PresetBar::loadChosenFile (const juce::File& file)
{
    juce::String whyNot;
    if (const auto preset = presetfile::read (file, whyNot))
    {
        afterPresetAction (history.asOneStep (
            [&]
            {
            presetManager.applyPresetFile (file, *preset);
            return juce::Result::ok();
        }));
    }
    else
    {
        prompts.reportProblem ("Preset Not Loaded", "\"" + file.getFileName() + "\" was not loaded. " + whyNot);
    }
}

void PresetBar::openSavePresetChooser()
{
    const auto suggestion = presetManager.getPresetDirectory().getChildFile (presetManager.getCurrentPresetName()
                                                                             + presetfile::extension);
    launchChooser ("Save Preset", suggestion,
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                   &PresetBar::saveChosenFile);
}

// The save runs from a weak reference because confirmReplace may call it later, after the bar is
// gone.
void PresetBar::saveChosenFile (const juce::File& chosen)
{
    const auto file = presetfile::withExtension (chosen);
    const auto save = [weakThis = juce::WeakReference<PresetBar> (this), file]
    {
        if (weakThis == nullptr)
            return;
        const auto result = weakThis->presetManager.savePresetFile (file);
        if (result.failed())
            weakThis->prompts.reportProblem ("Preset Not Saved", result.getErrorMessage());
        weakThis->showPresetName();
    };

    // The chooser warned about the name the user typed; adding the extension
    // can land on another file that exists.
    if (file != chosen && file.exists())
        prompts.confirmReplace (file, save);
    else
        save();
}

} // namespace grumvale
