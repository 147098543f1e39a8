/*
 * Checks features at the level of the editor: value formatting, the settings popup of each slot,
 * browsing and saving presets, undo and redo, the A/B settings slots, and the user manual written
 * to a cache folder. It also checks the one-time reports about sessions that cannot be read or
 * that a newer build wrote. The EditorWithPresets fixture builds a processor whose preset folder
 * is a temporary directory and opens an editor on it. It replaces the editor's confirmation and
 * problem prompts with recorders, so tests see what would have been asked or reported without any
 * dialog. Tests act through child ids, onClick handlers, menu results and timerCallback, then read
 * parameters straight from the processor.
 */
#include "core/PluginProcessor.h"
#include "editor/FxModulePopup.h"
#include "editor/MainMenu.h"
#include "editor/PluginEditor.h"
#include "editor/ParameterTextField.h"
#include "editor/PopupControls.h"
#include "gui/GuiTestSupport.h"
#include "layout/WindowLayout.h"
#include "support/LaterFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace grumvale;

// The suffix follows the id: percent, Hz, kHz, ms, s and dB. 1500 Hz shows as 1.50 kHz, a release
// of 2500 as 2.50 s and -70 dB as -inf, while ping-pong reads On or Off on either side of a
// threshold. An unknown id and delayFeedback get a bare two-decimal number, and -0.001 shows as
// 0.00 with no minus sign.
TEST (FormatParameterValue, UnitsFollowTheParameterId)
{
    const std::vector<std::tuple<double, const char*, const char*>> cases {
        { 100.0, "wobblerDepth", "100.00 %" }, { 0.004, "wobblerDepth", "0.00 %" },
        { 1500.0, "lowFreq", "1.50 kHz" },     { 250.0, "attackTime", "250.00 ms" },
        { 2500.0, "release", "2.50 s" },       { -70.0, "outputGain", "-inf dB" },
        { -6.0, "input", "-6.00 dB" },         { 0.7, "delayPingPong", "On" },
        { 0.2, "delayPingPong", "Off" },       { 3.0, "somethingElse", "3.00" },
        { 1.5, "reverbTail", "1.50 s" },       { 0.5, "delayFeedback", "0.50" },
        { -0.001, "shakerMix", "0.00 %" },     { -6.0, "wobblerIn", "-6.00 dB" },
        { 2.0, "bassStackOut", "2.00 dB" },    { 3.0, "shakerRate", "3.00 Hz" },
        { 15.0, "subEngineSpd", "15.00 ms" },  { 60.0, "subEngineFollow", "60.00 %" },
    };
    for (const auto& [value, id, text] : cases)
        EXPECT_EQ (formatParameterValue (value, id), text) << id << " " << value;
}

// Slots -1 and -2 name the two engines. Other slots name, page by page, the effect placed there.
// Only four modules list rows, and an empty row list still comes with a name. Slot 21, page 8 and
// the slots -3 and -9 give UNKNOWN.
TEST (FxModulePopup, NamesAndRowsPerSlotAndPage)
{
    struct Case
    {
        int slot, page;
        const char* name;
        std::vector<std::pair<const char*, ControlKind>> rows;
    };
    const std::vector<Case> cases {
        { -1,
          1,
          "BASS STACK",
          { { "bassStackIn", ControlKind::slider },
            { "bassStackOut", ControlKind::slider },
            { "bassStackOct", ControlKind::dropdown },
            { "bassStackMix", ControlKind::slider },
            { "bassStackQuality", ControlKind::dropdown },
            { "bassStackSolo", ControlKind::toggle } } },
        { -2,
          4,
          "SUB ENGINE",
          { { "subEngineIn", ControlKind::slider },
            { "subEngineOut", ControlKind::slider },
            { "subEngineSpd", ControlKind::slider },
            { "subEngineMix", ControlKind::slider },
            { "subEngineFollow", ControlKind::slider },
            { "subEngineWave", ControlKind::dropdown },
            { "subEngineQuality", ControlKind::dropdown },
            { "subEngineSolo", ControlKind::toggle } } },
        { 0,
          1,
          "Wobbler",
          { { "wobblerIn", ControlKind::slider },
            { "wobblerOut", ControlKind::slider },
            { "wobblerRate", ControlKind::slider },
            { "wobblerMix", ControlKind::slider },
            { "wobblerDepth", ControlKind::slider },
            { "wobblerMonoSplit", ControlKind::toggle },
            { "wobblerQuality", ControlKind::dropdown } } },
        { 2,
          1,
          "Shaker",
          { { "shakerIn", ControlKind::slider },
            { "shakerOut", ControlKind::slider },
            { "shakerRate", ControlKind::slider },
            { "shakerMix", ControlKind::slider },
            { "shakerDepth", ControlKind::slider },
            { "shakerMonoSplit", ControlKind::toggle },
            { "shakerQuality", ControlKind::dropdown } } },
        { 0, 2, "Enhance", {} },
        { 0, 5, "Odd Sat", {} },
        { 2, 7, "Limit", {} },
        { 5, 1, "Warmth", {} },
        { 3, 1, "Enhance", {} },
        { 20, 1, "Limit", {} },
        { 21, 1, "UNKNOWN", {} },
        { 2, 8, "UNKNOWN", {} },
        { -3, 1, "UNKNOWN", {} },
        { -9, 4, "UNKNOWN", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slot) + " on page " + juce::String (c.page));
        EXPECT_EQ (FxModulePopup::getModuleName (c.slot, c.page), c.name);
        const auto rows = FxModulePopup::getModuleControls (c.slot, c.page);
        ASSERT_EQ (rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i].parameterId, c.rows[i].first);
            EXPECT_EQ (rows[i].kind, c.rows[i].second);
        }
    }
    // The sub engine's sixth row is a dropdown with five choices.
    EXPECT_EQ (FxModulePopup::getModuleControls (-2, 1)[5].choices.size(), 5);
}

TEST (PopupControls, SliderThumbTravelsInsideTheTrackAndTheTickShowsWhenOn)
{
    PopupParameterSlider slider;
    slider.setRange (0.0, 100.0);
    slider.setSize (194, 32);
    // Finds the thumb as the run of white pixels on the middle row; (first + last + 1) / 2 is the
    // centre of that run in edge coordinates, e.g. columns 5 to 14 give 10.
    const auto thumbCentreX = [&] (double value)
    {
        slider.setValue (value);
        const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), false);
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            if (guitest::isWhite (image.getPixelAt (x, 16)))
                last = (first < 0 ? (first = x) : x);
        return 0.5f * (float) (first + last + 1);
    };
    // The thumb centre travels from 5 % to 95 % of the width, so it never overhangs the track's
    // ends.
    EXPECT_NEAR (thumbCentreX (0.0), 0.05f * 194.0f, 1.0f);
    EXPECT_NEAR (thumbCentreX (100.0), 0.95f * 194.0f, 1.0f);

    PopupCheckbox box;
    box.setSize (194, 32);
    // Counts opaque pixels in the 14 by 12 area around the middle where the tick is drawn.
    const auto darkInside = [&]
    {
        const auto image = box.createComponentSnapshot (box.getLocalBounds(), false);
        int dark = 0;
        for (int y = 10; y < 22; ++y)
            for (int x = 90; x < 104; ++x)
                dark += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        return dark;
    };
    EXPECT_EQ (darkInside(), 0);
    box.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (darkInside(), 6);
}

namespace
{
class EditorWithPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TemporaryFile only names a path, so the directory has to be made before presets are
        // written into it.
        folder.getFile().createDirectory();
        processor.getPresetManager().setPresetFolder (folder.getFile());
        editor = std::make_unique<grumvale::GrumvaleAudioProcessorEditor> (processor);
        // Instead of asking, this keeps the file and the replace action, so the test decides when,
        // or whether, the replacement runs.
        editor->getPrompts().confirmReplace = [this] (const juce::File& file, std::function<void()> replace)
        {
            askedAbout = file;
            pendingReplace = std::move (replace);
        };
        // Only the message is kept; one later test installs a recorder of titles instead.
        editor->getPrompts().reportProblem = [this] (const juce::String&, const juce::String& message)
        { problems.add (message); };
    }

    void TearDown() override
    {
        // The editor goes before the folder it saves into is deleted.
        editor.reset();
        folder.getFile().deleteRecursively();
    }

    // The result of findChildWithID is dereferenced unchecked, so the id must exist on the canvas.
    juce::Component& child (const juce::String& id) { return *editor->getCanvas().findChildWithID (id); }

    void choose (MainMenu::Item item) { editor->getMainMenu().handleMenuResult (item); }

    void setPlain (const juce::String& id, float plain)
    {
        auto* p = processor.parameters.getParameter (id);
        // Goes through setValueNotifyingHost, as host automation would.
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // Reads the atomic raw value, which is in plain units.
    float plain (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    juce::TemporaryFile folder;
    grumvale::GrumvaleAudioProcessor processor;
    std::unique_ptr<grumvale::GrumvaleAudioProcessorEditor> editor;
    juce::File askedAbout;
    std::function<void()> pendingReplace;
    juce::StringArray problems;
};
} // namespace

TEST_F (EditorWithPresets, PopupHidesAndRestoresExactlyThePagesControls)
{
    setPlain ("pageNum", 3.0f);
    // Page changes are applied on the editor's timer, so each change is followed by a timer step.
    editor->timerCallback();
    std::map<juce::String, bool> before;
    for (auto* c : editor->getCanvas().getChildren())
        before[c->getComponentID()] = c->isVisible();

    dynamic_cast<juce::Button&> (child ("gear0")).onClick();
    auto& popup = editor->getPopup();
    ASSERT_TRUE (popup.isOpen());
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (dynamic_cast<juce::Label*> (popup.findChildWithID ("title"))->getText(), "BASS STACK");
    // While open, the popup is the only visible child of the canvas.
    for (auto* c : editor->getCanvas().getChildren())
        EXPECT_EQ (c->isVisible(), c == &popup) << c->getComponentID();

    // Every control of the engine, in one column, evenly spaced over the
    // panel below the title rather than crowded at its top.
    std::vector<juce::Rectangle<int>> rows;
    for (const auto& row : FxModulePopup::getModuleControls (-1, 1))
    {
        auto* control = popup.findChildWithID (row.parameterId);
        ASSERT_NE (control, nullptr) << row.parameterId;
        rows.push_back (control->getBounds());
    }
    ASSERT_EQ (rows.size(), 6u);
    const auto panel = layout::popupPanel.rect();
    // The spacing of the first two rows sets the pitch. Every later pair must match it, share the
    // x and leave a gap. The column must start below the title, end inside the panel and span more
    // than half of the panel's height.
    const int pitch = rows[1].getY() - rows[0].getY();
    for (size_t i = 1; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].getX(), rows[0].getX());
        EXPECT_EQ (rows[i].getY() - rows[i - 1].getY(), pitch);
        EXPECT_GT (rows[i].getY(), rows[i - 1].getBottom()) << "rows do not touch";
    }
    EXPECT_GE (rows.front().getY(), popup.findChildWithID ("title")->getBottom());
    EXPECT_LE (rows.back().getBottom(), panel.getBottom());
    EXPECT_GT (rows.back().getBottom() - rows.front().getY(), panel.getHeight() / 2) << "spread over the panel";

    // A host change while the popup is open shows on its rows, and the page rules wait for it to close.
    setPlain ("pageNum", 1.0f);
    editor->timerCallback();
    // shakerMix stays hidden although page 1 would show it; the page is then set back to 3, so
    // closing is compared against the state recorded above.
    EXPECT_FALSE (child ("shakerMix").isVisible());
    setPlain ("pageNum", 3.0f);
    editor->timerCallback();

    EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (popup.isOpen());
    EXPECT_FALSE (popup.isVisible());
    // The state in before was taken on page 3, so every child must return to exactly that
    // visibility.
    for (auto* c : editor->getCanvas().getChildren())
        EXPECT_EQ (c->isVisible(), before[c->getComponentID()]) << c->getComponentID();
}

TEST_F (EditorWithPresets, PopupRowsEditParametersAndFollowTheHost)
{
    // gear2 opens module index 0, the Wobbler, so gear numbers and module indices differ.
    dynamic_cast<juce::Button&> (child ("gear2")).onClick();
    auto& popup = editor->getPopup();
    EXPECT_EQ (dynamic_cast<juce::Label*> (popup.findChildWithID ("title"))->getText(), "Wobbler");
    EXPECT_EQ (popup.getModuleIndex(), 0);

    auto* depth = dynamic_cast<juce::Slider*> (popup.findChildWithID ("wobblerDepth"));
    auto* split = dynamic_cast<juce::Button*> (popup.findChildWithID ("wobblerMonoSplit"));
    ASSERT_NE (depth, nullptr);
    ASSERT_NE (split, nullptr);

    // A host change reaches the open popup's slider without a timer step, and a toggle in the
    // popup writes its parameter back.
    setPlain ("wobblerDepth", 40.0f);
    EXPECT_DOUBLE_EQ (depth->getValue(), 40.0);
    split->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (plain ("wobblerMonoSplit"), 0.0f);

    std::vector<juce::String> values;
    for (auto* c : popup.getChildren())
        if (auto* label = dynamic_cast<PopupValueLabel*> (c))
        {
            // Each value label refreshes on its own timer, so it is ticked before being read; the
            // toggle row reads Off and the dropdown row's label is empty.
            label->timerCallback();
            values.push_back (label->getText());
        }
    EXPECT_EQ (values, (std::vector<juce::String> { "0.00 dB", "0.00 dB", "3.00 Hz", "0.00 %", "40.00 %", "Off", "" }));

    dynamic_cast<juce::Button&> (*popup.findChildWithID ("close")).onClick();
    EXPECT_FALSE (popup.isOpen());
    // Closing resets the module index to -1 and shows the main controls again.
    EXPECT_EQ (popup.getModuleIndex(), -1);
    EXPECT_TRUE (child ("wobblerMix").isVisible());
}

TEST_F (EditorWithPresets, PresetBoxListsFactoryThenUserPresetsAndLoadsThem)
{
    // The user preset sets only mix; loading it below shows that parameters the file leaves out
    // return to their defaults.
    folder.getFile()
        .getChildFile ("My Bass.grmv")
        .replaceWithText ("<PARAMS><PARAM id=\"mix\" value=\"12\"/></PARAMS>");
    auto& box = editor->getPresetBar().getPresetBox();
    EXPECT_EQ (box.getText(), "Default") << "a fresh instance is on the defaults";

    // The list is filled when the box is about to open, so onAboutToOpen runs before any item is
    // read. Item 0 is the custom-load entry, then come the factory presets, then the user presets.
    dynamic_cast<PresetBox&> (box).onAboutToOpen();
    const auto factory = processor.getPresetManager().getFactoryPresetNames();
    EXPECT_EQ (box.getItemText (0), "Load Custom Preset...");
    EXPECT_EQ (box.getItemText (1), factory[0]);
    EXPECT_EQ (box.getItemText (box.getNumItems() - 1), "My Bass");

    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), factory[0]);
    EXPECT_FLOAT_EQ (plain ("bassStackMix"), 60.0f);

    box.setSelectedItemIndex (box.getNumItems() - 1, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), "My Bass");
    EXPECT_FLOAT_EQ (plain ("mix"), 12.0f);
    EXPECT_FLOAT_EQ (plain ("bassStackMix"), 0.0f);

    // Stepping past the last preset wraps to Default, and the next step after that goes to the
    // first factory preset.
    dynamic_cast<juce::Button&> (child ("nextPreset")).onClick();
    EXPECT_EQ (box.getText(), "Default") << "past the last preset come the defaults";
    dynamic_cast<juce::Button&> (child ("nextPreset")).onClick();
    EXPECT_EQ (box.getText(), factory[0]);
}

// The current preset is the session's, not the window's: a reopened session
// shows it, marks it once a parameter moves away from it, and steps on from it.
TEST_F (EditorWithPresets, ThePresetNameAndItsChangeMarkComeBackWithTheSession)
{
    const auto factory = processor.getPresetManager().getFactoryPresetNames();
    const auto reopen = [this] (const juce::MemoryBlock& state)
    {
        auto restored = std::make_unique<grumvale::GrumvaleAudioProcessor>();
        restored->setStateInformation (state.getData(), (int) state.getSize());
        restored->getPresetManager().setPresetFolder (folder.getFile());
        return restored;
    };

    dynamic_cast<PresetBox&> (editor->getPresetBar().getPresetBox()).onAboutToOpen();
    // Index 3 is factory[2], one past the custom-load entry.
    editor->getPresetBar().getPresetBox().setSelectedItemIndex (3, juce::sendNotificationSync);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    auto restored = reopen (saved);
    auto window = std::make_unique<grumvale::GrumvaleAudioProcessorEditor> (*restored);
    const auto shownName = [&window] { return window->getPresetBar().getPresetBox().getText(); };
    EXPECT_EQ (shownName(), factory[2]);

    auto* mix = restored->parameters.getParameter ("mix");
    mix->setValueNotifyingHost (mix->convertTo0to1 (40.0f));
    // The change mark appears after a timer step, once mix moves away from the preset's value.
    window->timerCallback();
    EXPECT_EQ (shownName(), factory[2] + " *");

    juce::MemoryBlock moved;
    restored->getStateInformation (moved);
    window.reset();
    auto movedSession = reopen (moved);
    window = std::make_unique<grumvale::GrumvaleAudioProcessorEditor> (*movedSession);
    EXPECT_EQ (shownName(), factory[2] + " *") << "the mark is kept with the session";

    // Next steps on from the restored factory[2], not from Default.
    dynamic_cast<juce::Button&> (*window->getCanvas().findChildWithID ("nextPreset")).onClick();
    EXPECT_EQ (shownName(), factory[3]);
    window.reset();

    // A state saved before sessions kept the preset: the parameters, no name.
    auto older = processor.parameters.copyState().createXml();
    // The bare parameter tree, written with copyXmlToBinary, carries no preset name, so the window
    // falls back to Default.
    juce::MemoryBlock olderState;
    juce::AudioProcessor::copyXmlToBinary (*older, olderState);
    auto olderSession = reopen (olderState);
    window = std::make_unique<grumvale::GrumvaleAudioProcessorEditor> (*olderSession);
    EXPECT_EQ (shownName(), "Default");
}

// Each kind of edit the window makes is one step back and one step forward,
// however many parameters or movements it took.
TEST_F (EditorWithPresets, UndoAndRedoTakeEachEditOfTheWindowAsOneStep)
{
    struct Edit
    {
        const char* what;
        std::function<void()> make;
    };
    const Edit edits[] = {
        { "a knob dragged", [this] {
             auto& knob = dynamic_cast<juce::Slider&> (child ("bassStackMix"));
             // Ten 4-pixel moves make one 40-pixel drag, which must still be a single undo step.
             knob.mouseDown (guitest::mouseEvent (knob, { 20, 100 }));
             for (int step = 1; step <= 10; ++step)
                 knob.mouseDrag (guitest::mouseEvent (knob, { 20, 100.0f - 4.0f * (float) step }));
             knob.mouseUp (guitest::mouseEvent (knob, { 20, 60 }));
         } },
        { "a value typed", [this] {
             auto& field = dynamic_cast<grumvale::ParameterTextField&> (child ("monoFreq"));
             field.showEditor();
             field.getCurrentTextEditor()->setText ("250 Hz", false);
             // false commits the typed text rather than discarding it.
             field.hideEditor (false);
         } },
        { "a button", [this] { dynamic_cast<juce::Button&> (child ("phase")).setToggleState (true, juce::sendNotificationSync); } },
        { "a settings popup row", [this] {
             dynamic_cast<juce::Button&> (child ("gear2")).onClick();
             // The popup is opened and one of its rows changed, as a single edit.
             dynamic_cast<juce::Button&> (*editor->getPopup().findChildWithID ("wobblerMonoSplit")).setToggleState (false, juce::sendNotificationSync);
         } },
        { "a preset load", [this] { dynamic_cast<juce::Button&> (child ("nextPreset")).onClick(); } },
        { "Reset", [this] { choose (MainMenu::resetItem); } },
    };

    auto& history = processor.getEditHistory();
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.what);
        // Snapshots taken before and after each edit let undo and redo be checked against the
        // exact states; each must be reached in one menu step.
        const auto before = grumvale::takeSnapshot (processor.parameters);
        edit.make();
        const auto after = grumvale::takeSnapshot (processor.parameters);
        ASSERT_TRUE (grumvale::differsBeyondPage (before, after)) << "the edit changed something";
        ASSERT_TRUE (history.canUndo());

        choose (MainMenu::undoItem);
        EXPECT_FALSE (grumvale::differsBeyondPage (grumvale::takeSnapshot (processor.parameters), before));
        choose (MainMenu::redoItem);
        EXPECT_FALSE (grumvale::differsBeyondPage (grumvale::takeSnapshot (processor.parameters), after));
    }

    // Host automation is no edit of the window's.
    const auto beforeAutomation = grumvale::takeSnapshot (processor.parameters);
    setPlain ("output", -6.0f);
    choose (MainMenu::undoItem);
    // The undo after automation must leave -6 in place.
    EXPECT_EQ (plain ("output"), -6.0f);
    EXPECT_TRUE (grumvale::differsBeyondPage (grumvale::takeSnapshot (processor.parameters), beforeAutomation));
}

// The shortcuts reach the same undo and redo as the menu, and the button
// shows the value they bring back; any other key is left to the host.
TEST_F (EditorWithPresets, CtrlZUndoesAndCtrlShiftZRedoes)
{
    auto& bypass = dynamic_cast<juce::Button&> (child ("bypass"));
    bypass.onClick();
    ASSERT_EQ (plain ("bypass"), 1.0f);

    // commandModifier is Ctrl on Windows and Linux and Cmd on macOS; adding Shift makes it redo.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::commandModifier, 'z')));
    EXPECT_EQ (plain ("bypass"), 0.0f);
    // The button text follows the undone value at once, with no timer step.
    EXPECT_EQ (bypass.getButtonText(), "Off");

    const juce::ModifierKeys commandShift (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('Z', commandShift, 'Z')));
    EXPECT_EQ (plain ("bypass"), 1.0f);
    EXPECT_EQ (bypass.getButtonText(), "On");

    // Z with no modifier returns false, leaving the key to the host.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('Z', {}, 'z')));
    EXPECT_EQ (plain ("bypass"), 1.0f);
}

// Two settings to compare: the switch swaps them, a copy makes them alike,
// and both come back with the session.
TEST_F (EditorWithPresets, TheTwoSettingsSlotsSwitchCopyAndComeBackWithTheSession)
{
    const auto& slots = processor.getSettingsSlots();
    setPlain ("bassStackMix", 30.0f);
    choose (MainMenu::switchSlotItem);
    EXPECT_EQ (slots.getActive(), grumvale::SettingsSlots::b);
    EXPECT_EQ (plain ("bassStackMix"), 30.0f) << "B starts as a copy of A";

    setPlain ("bassStackMix", 80.0f);
    choose (MainMenu::switchSlotItem);
    EXPECT_EQ (plain ("bassStackMix"), 30.0f);
    choose (MainMenu::undoItem);
    EXPECT_EQ (plain ("bassStackMix"), 80.0f) << "a switch is an edit like any other";
    choose (MainMenu::redoItem);
    EXPECT_EQ (plain ("bassStackMix"), 30.0f);

    // Saved with A active at 30 and B holding 80; both come back, and A is still the active slot.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    grumvale::GrumvaleAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    auto& restoredSlots = restored.getSettingsSlots();
    EXPECT_EQ (restoredSlots.getActive(), grumvale::SettingsSlots::a);
    EXPECT_EQ (restored.parameters.getRawParameterValue ("bassStackMix")->load(), 30.0f);
    restoredSlots.switchSlot();
    EXPECT_EQ (restored.parameters.getRawParameterValue ("bassStackMix")->load(), 80.0f) << "B came back too";

    // Run while A is active, the copy overwrites B's 80 with A's 30.
    choose (MainMenu::copyAToBItem);
    choose (MainMenu::switchSlotItem);
    EXPECT_EQ (plain ("bassStackMix"), 30.0f) << "B is now A's copy";
    setPlain ("bassStackMix", 55.0f);
    choose (MainMenu::copyAToBItem);
    EXPECT_EQ (plain ("bassStackMix"), 30.0f) << "copying A over the B in use brings A in";
}

TEST_F (EditorWithPresets, SavingAsksBeforeReplacingAndReportsFailures)
{
    setPlain ("mix", 33.0f);
    // A name without an extension gets .grmv added, and the box shows the name without it.
    editor->getPresetBar().saveChosenFile (folder.getFile().getChildFile ("bass"));
    const auto saved = folder.getFile().getChildFile ("bass.grmv");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (editor->getPresetBar().getPresetBox().getText(), "bass");

    // "bass.txt" becomes bass.grmv, which exists: the window asks first.
    setPlain ("mix", 66.0f);
    editor->getPresetBar().saveChosenFile (folder.getFile().getChildFile ("bass.txt"));
    EXPECT_EQ (askedAbout, saved);
    ASSERT_TRUE (pendingReplace != nullptr);
    // Until pendingReplace runs, the file keeps the first save's 33.0, so nothing is overwritten
    // before the answer.
    EXPECT_TRUE (saved.loadFileAsString().contains ("value=\"33.0\""));
    pendingReplace();
    EXPECT_TRUE (saved.loadFileAsString().contains ("value=\"66.0\""));

    // A file that is not a preset changes nothing and says why.
    const auto notPreset = folder.getFile().getChildFile ("x.grmv");
    notPreset.replaceWithText ("<SETTINGS/>");
    // The file reads as XML but is not a preset: mix stays at 66 and exactly one problem is
    // reported, naming the file.
    editor->getPresetBar().loadChosenFile (notPreset);
    EXPECT_EQ (plain ("mix"), 66.0f);
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("x.grmv"));
}

TEST_F (EditorWithPresets, ResetRestoresEveryDefaultAndThePageOneControls)
{
    setPlain ("pageNum", 4.0f);
    setPlain ("quality", 1.0f);
    setPlain ("bypass", 1.0f);
    setPlain ("bassStackIn", 7.0f);
    editor->timerCallback();
    ASSERT_FALSE (child ("wobblerMix").isVisible());

    choose (MainMenu::resetItem);

    // Every entry of parameterTable must be back at its default, pageNum included. So the page-one
    // controls and visualizer2 show again, and labels and buttons show default text with no timer
    // step.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_FLOAT_EQ (plain (parameterIdString (i)), parameterTable[(size_t) i].defaultValue)
            << parameterIdString (i);
    EXPECT_TRUE (child ("wobblerMix").isVisible());
    EXPECT_TRUE (child ("visualizer2").isVisible());
    EXPECT_EQ (editor->getShownPage(), 1);
    EXPECT_EQ (editor->getPresetBar().getPresetBox().getText(), "Default");
    EXPECT_EQ (dynamic_cast<juce::Label&> (child ("bassStackInLabel")).getText(), "0.00 dB");
    EXPECT_EQ (dynamic_cast<juce::Button&> (child ("quality")).getButtonText(), "Fast");
    EXPECT_EQ (dynamic_cast<juce::Button&> (child ("bypass")).getButtonText(), "Off");
}

namespace
{
// Sets (or, given nothing, unsets) an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const std::optional<juce::String>& value)
        : name (nameToSet)
    {
        // The old value is copied into a String because the pointer getenv returns may not survive
        // later setenv or unsetenv calls.
        const char* current = std::getenv (name);
        wasSet = current != nullptr;
        if (wasSet)
            previous = current;
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    // Restores the earlier value, or unsets a variable that was not set before; nested objects
    // undo their changes in reverse order of creation.
    ~ScopedEnvironment()
    {
        if (wasSet)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    juce::String previous;
    bool wasSet = false;
};
} // namespace

TEST_F (EditorWithPresets, ManualIsWrittenToTheCacheFolderAndHelpOpensItsTroubleshooting)
{
    const auto cache = folder.getFile().getChildFile ("cache");
    const auto home = folder.getFile().getChildFile ("home");
    struct Case
    {
        std::optional<juce::String> xdgCacheHome;
        juce::File expectedFolder;
    };
    // An unset or relative XDG_CACHE_HOME falls back to HOME/.cache, as the XDG rules ignore
    // relative paths; an absolute one is used as given.
    const Case cases[] = { { std::nullopt, home.getChildFile (".cache/Grumvale") },
                           { juce::String ("relative/cache"), home.getChildFile (".cache/Grumvale") },
                           { cache.getFullPathName(), cache.getChildFile ("Grumvale") } };

    // HOME points into the temporary folder, so the fallback cases write there, and it stays set
    // across all cases.
    const ScopedEnvironment homeVariable ("HOME", home.getFullPathName());
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("XDG_CACHE_HOME " + c.xdgCacheHome.value_or ("unset").toStdString());
        const ScopedEnvironment xdgVariable ("XDG_CACHE_HOME", c.xdgCacheHome);

        juce::URL manual, help;
        // write(true, ...) must give the same file's URL with the troubleshooting anchor added.
        ASSERT_TRUE (UserManual::write (false, manual).wasOk());
        ASSERT_TRUE (UserManual::write (true, help).wasOk());
        EXPECT_EQ (manual.getLocalFile().getParentDirectory(), c.expectedFolder);
        EXPECT_TRUE (manual.getLocalFile().loadFileAsString().contains ("id=\"troubleshooting\""));
        EXPECT_EQ (help.toString (true), manual.toString (true) + "#troubleshooting");
    }
}

// A host that restores settings Grumvale cannot read leaves the defaults in
// force, and the window says so once, even if it opens later.
TEST_F (EditorWithPresets, AnUnreadableSessionIsReportedOnce)
{
    // The editor is removed first, so the restore happens with no window open, as when a host
    // restores before showing one.
    editor.reset();
    setPlain ("mix", 20.0f);
    const char damaged[] = "VC2!\x05\x00\x00\x00<PAR";
    // A blob that cannot be read must leave the current values, here mix at 20, untouched.
    processor.setStateInformation (damaged, (int) sizeof (damaged));
    EXPECT_EQ (plain ("mix"), 20.0f);

    editor = std::make_unique<grumvale::GrumvaleAudioProcessorEditor> (processor);
    editor->getPrompts().reportProblem = [this] (const juce::String& title, const juce::String&)
    { problems.add (title); };
    // Two timer steps but one report: the report waits for a window and is not repeated.
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (problems, juce::StringArray ("Session Not Restored"));

    processor.setStateInformation (nullptr, 0);
    editor->timerCallback();
    EXPECT_EQ (problems.size(), 1) << "an empty restore is not a damaged one";
}

// A session or a preset a later Grumvale saved loads what this build knows;
// the window says so once for each, naming the preset, and not for the
// presets of this build loaded after it.
TEST_F (EditorWithPresets, ALaterGrumvalesSessionOrPresetIsReportedOnce)
{
    editor.reset();
    grumvale::GrumvaleAudioProcessor later;
    auto* mix = later.parameters.getParameter ("subEngineMix");
    mix->setValueNotifyingHost (mix->convertTo0to1 (35.0f));
    // The laterformat helpers build a session and a preset file that claim a later format;
    // parameters this build knows still load, as subEngineMix shows.
    const auto blob = laterformat::stateBlob (later, "3");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (plain ("subEngineMix"), 35.0f);

    editor = std::make_unique<grumvale::GrumvaleAudioProcessorEditor> (processor);
    juce::StringArray messages;
    editor->getPrompts().reportProblem = [&] (const juce::String& title, const juce::String& message)
    { messages.add (title + ": " + message); };
    editor->timerCallback();
    editor->timerCallback();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("Saved by a Newer Grumvale: This session was saved by a newer version"))
        << messages[0];

    const auto file = laterformat::presetFile (later, folder.getFile().getChildFile ("From Tomorrow.grmv"), "3");
    editor->getPresetBar().loadChosenFile (file);
    ASSERT_EQ (messages.size(), 2);
    EXPECT_TRUE (messages[1].contains ("\"From Tomorrow\" was saved by a newer version")) << messages[1];

    mix->setValueNotifyingHost (mix->convertTo0to1 (60.0f));
    const auto current = folder.getFile().getChildFile ("From Today.grmv");
    // A preset written by this build's own presetfile::write loads with no message.
    ASSERT_TRUE (grumvale::presetfile::write (later.parameters.copyState(), current).wasOk());
    editor->getPresetBar().loadChosenFile (current);
    editor->timerCallback();
    EXPECT_EQ (plain ("subEngineMix"), 60.0f);
    EXPECT_EQ (messages.size(), 2);
}

// A cache folder that cannot be made: the window says so, and opens nothing.
TEST_F (EditorWithPresets, AManualThatCannotBeWrittenIsReported)
{
    // A plain file stands where the cache folder would be made, so creating the folder under
    // XDG_CACHE_HOME fails.
    const auto blocker = folder.getFile().getChildFile ("not-a-folder");
    blocker.replaceWithText ("a file where the cache folder should be");
    const ScopedEnvironment xdgVariable ("XDG_CACHE_HOME", blocker.getFullPathName());

    // The help path is taken, and the failure must be reported with the blocking path in its
    // message.
    editor->getUserManual().open (true);
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains (blocker.getFullPathName())) << problems[0];
}
