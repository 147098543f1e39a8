#include "core/PluginProcessor.h"
#include "editor/FxModulePopup.h"
#include "editor/PluginEditor.h"
#include "editor/PopupControls.h"
#include "gui/GuiTestSupport.h"
#include "layout/WindowLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace grumvale;

TEST (FormatParameterValue, UnitsFollowTheParameterId)
{
    const std::vector<std::tuple<double, const char*, const char*>> cases {
        { 100.0, "wobblerDepth", "100.00 %" }, { 0.004, "wobblerDepth", "0.00 %" }, { 1500.0, "lowFreq", "1.50 kHz" },
        { 250.0, "attackTime", "250.00 ms" },   { 2500.0, "release", "2.50 s" },     { -70.0, "outputGain", "-inf dB" },
        { -6.0, "input", "-6.00 dB" },          { 0.7, "delayPingPong", "On" },       { 0.2, "delayPingPong", "Off" },
        { 3.0, "somethingElse", "3.00" },       { 1.5, "reverbTail", "1.50 s" },       { 0.5, "delayFeedback", "0.50" },
        { -0.001, "shakerMix", "0.00 %" },
    };
    for (const auto& [value, id, text] : cases)
        EXPECT_EQ (formatParameterValue (value, id), text) << id << " " << value;
}

TEST (FxModulePopup, NamesAndRowsPerSlotAndPage)
{
    struct Case
    {
        int slot, page;
        const char* name;
        std::vector<std::pair<const char*, ControlKind>> rows;
    };
    const std::vector<Case> cases {
        { -1, 1, "BASS STACK", { { "bassStackQuality", ControlKind::dropdown }, { "bassStackSolo", ControlKind::toggle } } },
        { -2, 4, "SUB ENGINE", { { "subEngineWave", ControlKind::dropdown }, { "subEngineQuality", ControlKind::dropdown }, { "subEngineSolo", ControlKind::toggle } } },
        { 0, 1, "Wobbler", { { "wobblerDepth", ControlKind::slider }, { "wobblerMonoSplit", ControlKind::toggle }, { "wobblerQuality", ControlKind::dropdown } } },
        { 2, 1, "Shaker", { { "shakerDepth", ControlKind::slider }, { "shakerMonoSplit", ControlKind::toggle }, { "shakerQuality", ControlKind::dropdown } } },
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
    EXPECT_EQ (FxModulePopup::getModuleControls (-2, 1)[0].choices.size(), 5);
}

TEST (PopupControls, SliderThumbTravelsInsideTheTrackAndTheTickShowsWhenOn)
{
    PopupParameterSlider slider;
    slider.setRange (0.0, 100.0);
    slider.setSize (194, 32);
    const auto thumbCentreX = [&] (double value) {
        slider.setValue (value);
        const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), false);
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            if (guitest::isWhite (image.getPixelAt (x, 16)))
                last = (first < 0 ? (first = x) : x);
        return 0.5f * (float) (first + last + 1);
    };
    EXPECT_NEAR (thumbCentreX (0.0), 0.05f * 194.0f, 1.0f);
    EXPECT_NEAR (thumbCentreX (100.0), 0.95f * 194.0f, 1.0f);

    PopupCheckbox box;
    box.setSize (194, 32);
    const auto darkInside = [&] {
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
        folder.getFile().createDirectory();
        editor = std::make_unique<GrumvaleAudioProcessorEditor> (processor, folder.getFile());
        editor->confirmReplace = [this] (const juce::File& file, std::function<void()> replace) {
            askedAbout = file;
            pendingReplace = std::move (replace);
        };
        editor->reportProblem = [this] (const juce::String&, const juce::String& message) { problems.add (message); };
    }

    void TearDown() override
    {
        editor.reset();
        folder.getFile().deleteRecursively();
    }

    juce::Component& child (const juce::String& id) { return *editor->getCanvas().findChildWithID (id); }

    void setPlain (const juce::String& id, float plain)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float plain (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    juce::TemporaryFile folder;
    GrumvaleAudioProcessor processor;
    std::unique_ptr<GrumvaleAudioProcessorEditor> editor;
    juce::File askedAbout;
    std::function<void()> pendingReplace;
    juce::StringArray problems;
};
} // namespace

TEST_F (EditorWithPresets, PopupHidesAndRestoresExactlyThePagesControls)
{
    setPlain ("pageNum", 3.0f);
    editor->timerCallback();
    std::map<juce::String, bool> before;
    for (auto* c : editor->getCanvas().getChildren())
        before[c->getComponentID()] = c->isVisible();

    dynamic_cast<juce::Button&> (child ("gear0")).onClick();
    auto& popup = editor->getPopup();
    ASSERT_TRUE (popup.isOpen());
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (dynamic_cast<juce::Label*> (popup.findChildWithID ("title"))->getText(), "BASS STACK");
    for (auto* c : editor->getCanvas().getChildren())
        EXPECT_EQ (c->isVisible(), c == &popup) << c->getComponentID();

    // The rows sit in their columns, one under the other.
    auto* quality = popup.findChildWithID ("bassStackQuality");
    auto* solo = popup.findChildWithID ("bassStackSolo");
    ASSERT_NE (quality, nullptr);
    ASSERT_NE (solo, nullptr);
    EXPECT_EQ (quality->getBounds(), juce::Rectangle<int> (383, 114, 194, 32));
    EXPECT_EQ (solo->getBounds(), juce::Rectangle<int> (383, 152, 194, 32));

    // A host change while the popup is open shows on its rows, and the page rules wait for it to close.
    setPlain ("pageNum", 1.0f);
    editor->timerCallback();
    EXPECT_FALSE (child ("shakerMix").isVisible());
    setPlain ("pageNum", 3.0f);
    editor->timerCallback();

    EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (popup.isOpen());
    EXPECT_FALSE (popup.isVisible());
    for (auto* c : editor->getCanvas().getChildren())
        EXPECT_EQ (c->isVisible(), before[c->getComponentID()]) << c->getComponentID();
}

TEST_F (EditorWithPresets, PopupRowsEditParametersAndFollowTheHost)
{
    dynamic_cast<juce::Button&> (child ("gear2")).onClick();
    auto& popup = editor->getPopup();
    EXPECT_EQ (dynamic_cast<juce::Label*> (popup.findChildWithID ("title"))->getText(), "Wobbler");
    EXPECT_EQ (popup.getModuleIndex(), 0);

    auto* depth = dynamic_cast<juce::Slider*> (popup.findChildWithID ("wobblerDepth"));
    auto* split = dynamic_cast<juce::Button*> (popup.findChildWithID ("wobblerMonoSplit"));
    ASSERT_NE (depth, nullptr);
    ASSERT_NE (split, nullptr);

    setPlain ("wobblerDepth", 40.0f);
    EXPECT_DOUBLE_EQ (depth->getValue(), 40.0);
    split->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (plain ("wobblerMonoSplit"), 0.0f);

    std::vector<juce::String> values;
    for (auto* c : popup.getChildren())
        if (auto* label = dynamic_cast<PopupValueLabel*> (c))
        {
            label->timerCallback();
            values.push_back (label->getText());
        }
    EXPECT_EQ (values, (std::vector<juce::String> { "40.00 %", "Off", "" }));

    dynamic_cast<juce::Button&> (*popup.findChildWithID ("close")).onClick();
    EXPECT_FALSE (popup.isOpen());
    EXPECT_EQ (popup.getModuleIndex(), -1);
    EXPECT_TRUE (child ("wobblerMix").isVisible());
}

TEST_F (EditorWithPresets, PresetBoxListsFactoryThenUserPresetsAndLoadsThem)
{
    folder.getFile().getChildFile ("My Bass.grmv").replaceWithText ("<PARAMS><PARAM id=\"mix\" value=\"12\"/></PARAMS>");
    auto& box = editor->getPresetBox();
    EXPECT_EQ (box.getText(), "") << "a new window shows no preset";

    dynamic_cast<PresetBox&> (box).onAboutToOpen();
    const auto factory = editor->getPresetManager().getFactoryPresetNames();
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

    dynamic_cast<juce::Button&> (child ("nextPreset")).onClick();
    EXPECT_EQ (box.getText(), "Default") << "past the last preset come the defaults";
    dynamic_cast<juce::Button&> (child ("nextPreset")).onClick();
    EXPECT_EQ (box.getText(), factory[0]);
}

TEST_F (EditorWithPresets, SavingAsksBeforeReplacingAndReportsFailures)
{
    setPlain ("mix", 33.0f);
    editor->saveChosenFile (folder.getFile().getChildFile ("bass"));
    const auto saved = folder.getFile().getChildFile ("bass.grmv");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (editor->getPresetBox().getText(), "bass");

    // "bass.txt" becomes bass.grmv, which exists: the window asks first.
    setPlain ("mix", 66.0f);
    editor->saveChosenFile (folder.getFile().getChildFile ("bass.txt"));
    EXPECT_EQ (askedAbout, saved);
    ASSERT_TRUE (pendingReplace != nullptr);
    EXPECT_TRUE (saved.loadFileAsString().contains ("value=\"33.0\""));
    pendingReplace();
    EXPECT_TRUE (saved.loadFileAsString().contains ("value=\"66.0\""));

    // A file that is not a preset changes nothing and says why.
    const auto notPreset = folder.getFile().getChildFile ("x.grmv");
    notPreset.replaceWithText ("<SETTINGS/>");
    editor->loadChosenFile (notPreset);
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

    editor->handleMenuResult (1);

    for (int i = 0; i < numParameters; ++i)
        EXPECT_FLOAT_EQ (plain (parameterIdString (i)), parameterTable[(size_t) i].defaultValue) << parameterIdString (i);
    EXPECT_TRUE (child ("wobblerMix").isVisible());
    EXPECT_TRUE (child ("emblem2").isVisible());
    EXPECT_EQ (editor->getShownPage(), 1);
    EXPECT_EQ (editor->getPresetBox().getText(), "Default");
    EXPECT_EQ (dynamic_cast<juce::Label&> (child ("bassStackInLabel")).getText(), "0.00 dB");
    EXPECT_EQ (dynamic_cast<juce::Button&> (child ("quality")).getButtonText(), "Fast");
    EXPECT_EQ (dynamic_cast<juce::Button&> (child ("bypass")).getButtonText(), "Off");
}

TEST_F (EditorWithPresets, ManualIsWrittenToTheCacheFolderAndHelpOpensItsTroubleshooting)
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    const auto manual = editor->manualAddress (false);
    const auto help = editor->manualAddress (true);
    setenv ("HOME", home.toRawUTF8(), 1);

    const auto file = manual.getLocalFile();
    EXPECT_TRUE (file.isAChildOf (folder.getFile().getChildFile (".cache")));
    EXPECT_TRUE (file.loadFileAsString().contains ("id=\"troubleshooting\""));
    EXPECT_EQ (help.toString (true), manual.toString (true) + "#troubleshooting");
}
