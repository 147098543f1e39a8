/*
 * Checks that preset files are parsed, saved, loaded and stepped through by presetfile::parse and
 * PresetManager, driving a real GrumvaleAudioProcessor's parameters. The PresetFolder fixture
 * gives each test its own temporary folder, which is created in SetUp and deleted in TearDown, and
 * hands that folder to the manager as its preset directory. Tests set parameters through the
 * normalised host interface and read them back as plain values. That way a load that changes
 * nothing, or only part of the state, shows up as a plain-value difference.
 */
#include "state/ParameterTable.h"
#include "core/PluginProcessor.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace grumvale;

namespace
{
// Values is indexed by a parameter's position in the table, so the id is turned into that position
// with indexOf.
float valueOf (const presetfile::Values& values, std::string_view id) { return values[(size_t) indexOf (id)]; }

// A value in range on the parameter's step, other than its default.
float awayFromDefault (const ParameterSpec& spec)
{
    if (spec.kind != ParameterKind::floating)
        return spec.defaultValue < spec.maximum ? spec.defaultValue + 1.0f : spec.minimum;
    const float step = floatParameterInterval;
    const float third = std::round ((spec.minimum + (spec.maximum - spec.minimum) / 3.0f) / step) * step;
    return third != spec.defaultValue ? third : third + step;
}

// Wraps the PARAM elements in the XML declaration and PARAMS root, so each case differs only in
// its entries.
juce::String presetText (const juce::String& params)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS>" + params + "</PARAMS>";
}

// The folder member is declared before the manager, so it already exists when the manager's
// initializer calls folder.getFile().
class PresetFolder : public ::testing::Test
{
protected:
    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getFile().getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    void setPlain (std::string_view id, float plain)
    {
        auto* p = processor.parameters.getParameter (parameterIdString (indexOf (id)));
        // setValueNotifyingHost takes a normalised 0 to 1 value, so the plain value is converted
        // first.
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float plain (std::string_view id) const
    {
        // Reads the plain value from the atomic that the parameter tree keeps for it.
        return processor.parameters.getRawParameterValue (parameterIdString (indexOf (id)))->load();
    }

    juce::TemporaryFile folder;
    grumvale::GrumvaleAudioProcessor processor;
    grumvale::PresetManager manager { processor.parameters, folder.getFile() };

    void SetUp() override { folder.getFile().createDirectory(); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};
} // namespace

// Expected outcomes: duplicate ids keep the first entry, NaN falls back to the default, huge or
// infinite values are clamped to the range, and unknown ids and non-PARAM elements are ignored.
TEST (PresetFile, ParsesKnownFiniteValuesAndDropsTheRest)
{
    juce::String whyNot;
    const auto preset = presetfile::parse (presetText (R"(
        <PARAM id="mix" value="40"/>
        <PARAM id="mix" value="90"/>
        <PARAM id="bassStackMix" value="nan"/>
        <PARAM id="subEngineMix" value="1e9"/>
        <PARAM id="input" value="-1e9"/>
        <PARAM id="wobblerRate" value="inf"/>
        <PARAM id="shakerDepth" value="12abc"/>
        <PARAM id="noSuchParameter" value="5"/>
        <NOTPARAM id="output" value="5"/>)"),
                                           whyNot);

    ASSERT_TRUE (preset.has_value()) << whyNot;
    const auto& values = preset->values;
    EXPECT_EQ (valueOf (values, "mix"), 40.0f) << "the first of two entries counts";
    EXPECT_EQ (valueOf (values, "bassStackMix"), 0.0f) << "not a number: the default";
    EXPECT_EQ (valueOf (values, "subEngineMix"), 100.0f) << "clamped to the range";
    EXPECT_EQ (valueOf (values, "input"), -24.0f);
    EXPECT_EQ (valueOf (values, "wobblerRate"), 3.0f);
    EXPECT_EQ (valueOf (values, "shakerDepth"), 100.0f);
    EXPECT_EQ (valueOf (values, "output"), 0.0f);
    EXPECT_EQ (valueOf (values, "monoFreq"), 120.0f) << "missing: the default";
}

// Each case must fail, with a message naming its reason. It must also leave both the parameter
// state and the preset name untouched.
TEST_F (PresetFolder, UnusableFilesChangeNothingAndSayWhy)
{
    juce::MemoryBlock big;
    big.setSize (2 * 1024 * 1024, true);

    struct Case
    {
        const char* name;
        std::function<juce::File()> make;
        const char* reasonContains;
    };
    const std::vector<Case> cases {
        { "wrong root", [&] { return write ("root.grmv", "<SETTINGS><PARAM id=\"mix\" value=\"5\"/></SETTINGS>"); },
          "not a preset" },
        { "not XML", [&] { return write ("text.grmv", "mix = 5"); }, "not XML" },
        { "doctype",
          [&] { return write ("doc.grmv", "<?xml version=\"1.0\"?><!DOCTYPE PARAMS SYSTEM \"/dev/zero\"><PARAMS/>"); },
          "document type" },
        { "deep nesting",
          [&] { return write ("deep.grmv", "<PARAMS>" + juce::String::repeatedString ("<a>", 200000)); }, "nests" },
        { "2 MB",
          [&]
          {
        auto f = folder.getFile().getChildFile ("big.grmv");
        f.replaceWithData (big.getData(), big.getSize());
        return f;
         },
          "larger" },
        { "device", [] { return juce::File ("/dev/zero"); }, "grmv" },
        { "wrong extension", [&] { return write ("preset.xml", presetText ("<PARAM id=\"mix\" value=\"5\"/>")); },
          "grmv" },
        { "missing", [&] { return folder.getFile().getChildFile ("gone.grmv"); }, "cannot be opened" },
        { "folder",
          [&]
          {
        auto f = folder.getFile().getChildFile ("dir.grmv");
        f.createDirectory();
        return f;
         },
          "folder" },
        };

    // Mix is moved off its default first, so any load that went partway through would show as a
    // change from 33.
    setPlain ("mix", 33.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = manager.loadPresetFile (c.make());
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().containsIgnoreCase (c.reasonContains)) << result.getErrorMessage();
        EXPECT_EQ (plain ("mix"), 33.0f);
        EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    }
}

// A symbolic link with the preset extension passes the extension check, so only the size limit can
// stop an endless read from /dev/zero.
TEST_F (PresetFolder, EndlessDeviceWithThePresetExtensionIsRejectedAfterOneMebibyte)
{
    const auto link = folder.getFile().getChildFile ("zero.grmv");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));
    const auto result = manager.loadPresetFile (link);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("larger")) << result.getErrorMessage();
}

TEST_F (PresetFolder, SaveThenLoadRoundTripsEveryValue)
{
    // Every parameter away from its default, so that one the file skips
    // comes back as the default and shows.
    for (const auto& spec : parameterTable)
        setPlain (spec.id, awayFromDefault (spec));

    // The save replaces any extension with .grmv and makes the saved name the current preset name.
    ASSERT_TRUE (manager.savePresetFile (folder.getFile().getChildFile ("bass.txt")).wasOk());
    const auto saved = folder.getFile().getChildFile ("bass.grmv");
    ASSERT_TRUE (saved.existsAsFile()) << "bass.txt becomes bass.grmv";
    EXPECT_EQ (manager.getCurrentPresetName(), "bass");
    EXPECT_EQ (manager.getPresetDirectory(), folder.getFile());
    EXPECT_TRUE (saved.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (juce::parseXML (saved)->getTagName(), "PARAMS");

    // Resetting brings mix back to its default of 100 before the load, so the load has to do the
    // work itself.
    manager.resetToDefault();
    EXPECT_EQ (plain ("mix"), 100.0f);
    ASSERT_TRUE (manager.loadPresetFile (saved).wasOk());
    for (const auto& spec : parameterTable)
        EXPECT_NEAR (plain (spec.id), awayFromDefault (spec), 1.0e-4f) << spec.id;
    EXPECT_EQ (manager.getCurrentPresetName(), "bass");

    // A preset without some parameters gives them their defaults.
    const auto partial = write ("partial.grmv", presetText ("<PARAM id=\"shakerMix\" value=\"70\"/>"));
    // Parameters missing from the file return to their defaults instead of keeping the values just
    // loaded.
    ASSERT_TRUE (manager.loadPresetFile (partial).wasOk());
    EXPECT_EQ (plain ("shakerMix"), 70.0f);
    EXPECT_EQ (plain ("mix"), 100.0f);
    EXPECT_EQ (plain ("oversample"), 0.0f);
}

// Writing inside a path whose parent is a plain file fails. After that, name, directory and the
// file's contents must all be unchanged.
TEST_F (PresetFolder, FailedSaveKeepsNameAndFolder)
{
    // A "folder" that is a plain file cannot hold a preset, whoever writes.
    const auto notAFolder = write ("notes.txt", "x");

    const auto result = manager.savePresetFile (notAFolder.getChildFile ("bass.grmv"));

    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    EXPECT_EQ (manager.getPresetDirectory(), folder.getFile());
    EXPECT_EQ (notAFolder.loadFileAsString(), "x");
}

// Stepping forward goes through the factory presets, then the user .grmv files sorted by name,
// skipping other extensions, and finally wraps to Default. "b user" is written first but comes
// second.
TEST_F (PresetFolder, StepsThroughFactoryThenUserPresetsAndBackToDefaults)
{
    const auto factory = manager.getFactoryPresetNames();
    ASSERT_GE (factory.size(), 12);
    write ("b user.grmv", presetText ("<PARAM id=\"mix\" value=\"11\"/>"));
    write ("a user.grmv", presetText ("<PARAM id=\"mix\" value=\"22\"/>"));
    write ("not a preset.txt", "x");

    juce::StringArray walked;
    for (int step = 0; step < factory.size() + 3; ++step)
    {
        ASSERT_TRUE (manager.nextPreset().wasOk());
        walked.add (manager.getCurrentPresetName());
    }

    auto expected = factory;
    expected.addArray ({ "a user", "b user", "Default" });
    EXPECT_EQ (walked, expected);

    // Stepping back from Default stays at Default. The two next calls then reach factory[1], and
    // two previous calls return through factory[0] to Default.
    ASSERT_TRUE (manager.previousPreset().wasOk()); // from the defaults: stays there
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    manager.nextPreset();
    manager.nextPreset();
    manager.previousPreset();
    EXPECT_EQ (manager.getCurrentPresetName(), factory[0]);
    manager.previousPreset();
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
}

TEST_F (PresetFolder, WindowOpeningDoesNotCreateTheFolder)
{
    const auto elsewhere = folder.getFile().getChildFile ("not yet");
    // Constructing a manager must not create its folder. Only createPresetFolder does.
    grumvale::PresetManager fresh (processor.parameters, elsewhere);
    EXPECT_FALSE (elsewhere.exists());
    fresh.createPresetFolder();
    EXPECT_TRUE (elsewhere.isDirectory());
}
