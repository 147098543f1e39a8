/*
 * Runs the built render tool as a child process against the VST3 or LV2 bundle and checks its exit
 * code, printed text and written WAV. A fixture makes a fresh temporary directory for each test,
 * holding a two-second 55 Hz stereo sine at 48 kHz as input. Its helpers write and read 24-bit
 * WAVs and wrap parameter XML in a PARAMS root to make preset files. The tests cover a plain
 * render, finding installed bundles through HOME, bad arguments and bad presets that must leave no
 * output file, a raw state blob, presets compared with the same values given through --set, and
 * the --list table.
 */
#include "state/ParameterTable.h"
#include "render/PluginHost.h"
#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// The tool and bundle paths come from definitions set at build time.
const juce::File renderTool { GRUMVALE_RENDER_TOOL };
const juce::File bundle { GRUMVALE_VST3_BUNDLE };
const juce::File lv2Bundle { GRUMVALE_LV2_BUNDLE };

// The exit code and everything the tool printed; -1 with "could not start" when it could not be
// launched.
struct RunResult
{
    int exitCode;
    juce::String output;
};

// Always passes --format and --plugin before the caller's arguments, pointing at the bundle of the
// chosen format.
RunResult runRender (const juce::StringArray& extraArgs, pluginhost::Format format = pluginhost::Format::vst3)
{
    const bool lv2 = format == pluginhost::Format::lv2;
    juce::StringArray args { renderTool.getFullPathName(), "--format", lv2 ? "lv2" : "vst3", "--plugin",
                             (lv2 ? lv2Bundle : bundle).getFullPathName() };
    args.addArray (extraArgs);

    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };

    // The output is read to the end first; the wait after it allows up to 120 s.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return { (int) process.getExitCode(), output };
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile gives an unused name, which is then made into a directory.
        directory = juce::File::createTempFile ("grumvale-render-test");
        ASSERT_TRUE (directory.createDirectory());
        input = directory.getChildFile ("bass.wav");
        output = directory.getChildFile ("out.wav");
        // 2 channels × 96000 samples = 2 s at 48 kHz, a 55 Hz sine at amplitude 0.5, so its RMS is
        // about 0.354.
        writeWav (input, testsignals::sine (2, 48000 * 2, 55.0, 48000.0, 0.5f), 48000.0);
    }

    void TearDown() override { directory.deleteRecursively(); }

    static void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        // The writer takes ownership of the stream, so the unique_ptr gives it up only once the
        // writer exists; if creation fails, the unique_ptr still frees it. The file is finished
        // when the writer is destroyed.
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Returns an empty buffer when the file is missing or is not a readable WAV, so callers can
    // compare lengths rather than crash.
    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        auto stream = file.createInputStream();
        if (stream == nullptr)
            return {};
        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (stream.release(), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    // Wraps the PARAM elements in a PARAMS root; e.g. rootAttributes of " formatVersion=\"3\""
    // gives <PARAMS formatVersion="3">.
    juce::File writePreset (const juce::String& name, const juce::String& params,
                            const juce::String& rootAttributes = {})
    {
        auto file = directory.getChildFile (name);
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS" + rootAttributes + ">" + params
                              + "</PARAMS>");
        return file;
    }

    juce::File directory, input, output;
};
} // namespace

TEST_F (RenderTool, RendersAWavThroughTheBuiltPlugin)
{
    // A block size of 300 makes the tool process in blocks other than the usual powers of two.
    const auto result = runRender ({ "--set", "mix=100", "--set", "oversample=1", "--block", "300",
                                     input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("latency")) << result.output;
    EXPECT_TRUE (result.output.contains ("0 non-finite samples")) << result.output;

    auto stream = output.createInputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    ASSERT_NE (reader, nullptr);
    // The tool must keep the input's rate, channel count and length of 96000 samples.
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 96000);

    juce::AudioBuffer<float> audio (2, 96000);
    reader->read (&audio, 0, 96000, 0, true, true);
    // The second second must have the sine's RMS of 0.5/√2 ≈ 0.354, which checks that the output
    // is aligned to the input.
    EXPECT_NEAR (audio.getRMSLevel (0, 48000, 48000), 0.5f / std::sqrt (2.0f), 0.01f) << "aligned to the input";
}

TEST_F (RenderTool, WithoutAPluginPathLoadsTheUsersCopyElseTheSystems)
{
    // HOME points at the temporary directory, so user copies can be made there without touching
    // the real home.
    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", directory.getFullPathName().toRawUTF8(), 1);

    const std::vector<std::tuple<pluginhost::Format, const char*, const char*>> cases {
        { pluginhost::Format::vst3, ".vst3/Grumvale.vst3", "/usr/lib/vst3/Grumvale.vst3" },
        { pluginhost::Format::lv2, ".lv2/Grumvale.lv2", "/usr/lib/lv2/Grumvale.lv2" },
    };
    for (const auto& [format, userCopy, systemCopy] : cases)
    {
        // With no user copy under HOME, the system path comes back; once the user directory
        // exists, it wins.
        EXPECT_EQ (pluginhost::installedBundle (format), juce::File (systemCopy)) << userCopy;
        EXPECT_TRUE (directory.getChildFile (userCopy).createDirectory());
        EXPECT_EQ (pluginhost::installedBundle (format), directory.getChildFile (userCopy));
    }

    ::setenv ("HOME", savedHome.toRawUTF8(), 1);
}

TEST_F (RenderTool, RejectsBadRequestsWithAMessageAndWritesNothing)
{
    const auto textFile = directory.getChildFile ("notes.wav");
    textFile.replaceWithText ("this is not audio");
    // This file is never created, so it names a state that cannot be read.
    const auto emptyState = directory.getChildFile ("missing.state");

    struct Case
    {
        const char* what;
        juce::StringArray args;
        const char* message;
    };

    const Case cases[] = {
        { "missing input",
          { directory.getChildFile ("nope.wav").getFullPathName(), output.getFullPathName() },
          "not found" },
        { "not a WAV", { textFile.getFullPathName(), output.getFullPathName() }, "not a readable WAV" },
        { "unknown ID",
          { "--set", "wobble=3", input.getFullPathName(), output.getFullPathName() },
          "unknown parameter" },
        { "out of range",
          { "--set", "mix=150", input.getFullPathName(), output.getFullPathName() },
          "outside its range" },
        { "choice not whole",
          { "--set", "oversample=1.5", input.getFullPathName(), output.getFullPathName() },
          "outside its range" },
        { "not a number",
          { "--set", "mix=loud", input.getFullPathName(), output.getFullPathName() },
          "not a finite number" },
        { "unknown format",
          { "--format", "au", input.getFullPathName(), output.getFullPathName() },
          "--format expects" },
        { "LV2 and a VST3 state",
          { "--format", "lv2", "--state", emptyState.getFullPathName(), input.getFullPathName(),
            output.getFullPathName() },
          "only with --format vst3" },
        { "list and files", { "--list", input.getFullPathName(), output.getFullPathName() }, "takes no WAV" },
        { "missing state",
          { "--state", emptyState.getFullPathName(), input.getFullPathName(), output.getFullPathName() },
          "cannot read state" },
        { "bad block", { "--block", "0", input.getFullPathName(), output.getFullPathName() }, "--block" },
        { "no output", { input.getFullPathName() }, "expected an input and an output" },
    };

    // Each case must fail, print its message and leave no output file.
    for (const auto& c : cases)
    {
        const auto result = runRender (c.args);
        EXPECT_NE (result.exitCode, 0) << c.what;
        EXPECT_TRUE (result.output.contains (c.message)) << c.what << ": " << result.output;
        EXPECT_FALSE (output.exists()) << c.what;
    }
}

TEST_F (RenderTool, AppliesASavedStateBlob)
{
    // A blob that mutes the output: output gain -24 dB and mix 0.
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS><PARAM id=\"output\" value=\"-24\"/>"
                             "<PARAM id=\"mix\" value=\"0\"/></PARAMS>";
    juce::MemoryBlock blob;
    // The blob is a 4-byte tag, the XML length as a 32-bit value in the machine's byte order, the
    // UTF-8 XML, and a trailing zero byte.
    blob.append ("VC2!", 4);
    const auto length = (juce::uint32) xml.getNumBytesAsUTF8();
    blob.append (&length, 4);
    blob.append (xml.toRawUTF8(), length);
    blob.append ("", 1);
    const auto stateFile = directory.getChildFile ("quiet.state");
    ASSERT_TRUE (stateFile.replaceWithData (blob.getData(), blob.getSize()));

    const auto result = runRender (
        { "--state", stateFile.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto stream = output.createInputStream();
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    // The dry sine's RMS of 0.354 × 0.0631 (−24 dB) ≈ 0.0223, with a 2% tolerance.
    const float expected = 0.5f / std::sqrt (2.0f) * juce::Decibels::decibelsToGain (-24.0f);
    // The dry signal is delayed by the latency the render takes out again.
    EXPECT_NEAR (audio.getRMSLevel (0, 0, audio.getNumSamples()), expected, expected * 0.02f);
}

TEST_F (RenderTool, APresetRendersWhatTheSameValuesGivenOneByOneRender)
{
    // A preset that does not name subEngineFollow is one from before it and
    // plays a constant voice, where --set leaves the default: this one names it.
    const std::pair<const char*, const char*> values[] = {
        { "bassStackMix", "55" }, { "bassStackOct", "2" },     { "subEngineMix", "35.5" },
        { "subEngineWave", "1" }, { "shakerMix", "40" },       { "oversample", "1" },
        { "mix", "80" },          { "wobblerMonoSplit", "0" }, { "subEngineFollow", "60" },
    };
    juce::String params;
    juce::StringArray sets;
    // The preset file and the --set arguments are built from the same pairs, so both runs ask for
    // identical values.
    for (const auto& [id, value] : values)
    {
        params << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>\n";
        sets.addArray ({ "--set", juce::String (id) + "=" + value });
    }
    // The name has a space and the .grmv extension the tool requires.
    const auto preset = writePreset ("bass line.grmv", params);

    sets.addArray ({ input.getFullPathName(), output.getFullPathName() });
    auto result = runRender (sets);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto bySet = readWav (output);

    for (auto format : { pluginhost::Format::vst3, pluginhost::Format::lv2 })
    {
        SCOPED_TRACE (format == pluginhost::Format::lv2 ? "lv2" : "vst3");
        // Deleting the output before each run means the file read afterwards can only come from
        // this run.
        ASSERT_TRUE (output.deleteFile());
        result = runRender ({ "--preset", preset.getFullPathName(), input.getFullPathName(), output.getFullPathName() },
                            format);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto byPreset = readWav (output);
        ASSERT_EQ (byPreset.getNumSamples(), bySet.getNumSamples());
        EXPECT_GT (bySet.getRMSLevel (0, 0, bySet.getNumSamples()), 0.01f);
        // An LV2 host prepares the plug-in before it restores the values, so
        // there the engines the preset wakes fade in over the first moments;
        // the VST3 receives them before it plays.
        const int from = format == pluginhost::Format::lv2 ? 48000 / 4 : 0;
        const int length = bySet.getNumSamples() - from;
        EXPECT_LE (testsignals::maxAbsDifference (testsignals::slice (byPreset, from, length),
                                                  testsignals::slice (bySet, from, length)),
                   1e-6f);
    }
}

TEST_F (RenderTool, RefusesPresetsTheWindowWouldQuietlyRepair)
{
    struct Case
    {
        const char* what;
        juce::String params;
        const char* message;
        // Empty unless a case needs attributes on the PARAMS root.
        juce::String rootAttributes {};
    };

    const Case cases[] = {
        { "unknown ID", R"(<PARAM id="mix" value="50"/><PARAM id="wobble" value="3"/>)",
          "unknown parameter ID \"wobble\"" },
        { "duplicate ID", R"(<PARAM id="mix" value="50"/><PARAM id="mix" value="60"/>)", "mix appears twice" },
        { "NaN", R"(<PARAM id="mix" value="nan"/>)", "not a finite number" },
        { "infinity", R"(<PARAM id="input" value="inf"/>)", "not a finite number" },
        { "huge", R"(<PARAM id="input" value="1e999"/>)", "not a finite number" },
        { "text", R"(<PARAM id="mix" value="loud"/>)", "not a finite number" },
        { "no value", R"(<PARAM id="mix"/>)", "not a finite number" },
        { "above range", R"(<PARAM id="mix" value="100.5"/>)", "outside its range" },
        { "below range", R"(<PARAM id="subEngineSpd" value="4"/>)", "outside its range" },
        { "choice between items", R"(<PARAM id="oversample" value="1.5"/>)", "outside its range" },
        { "other element", R"(<PARAM id="mix" value="50"/><PRESET name="x"/>)", "unexpected element <PRESET>" },
        { "a later Grumvale's parameter", R"(<PARAM id="mix" value="50"/><PARAM id="subEngineDrive" value="7"/>)",
          "unknown parameter ID \"subEngineDrive\" (a newer Grumvale saved it", R"( formatVersion="3")" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto preset = writePreset ("bad.grmv", c.params, c.rootAttributes);
        const auto result = runRender (
            { "--preset", preset.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
        EXPECT_NE (result.exitCode, 0);
        // Every refusal of this kind must say "refused" as well as name its reason.
        EXPECT_TRUE (result.output.contains ("refused")) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_FALSE (output.exists());
    }

    // Files that are not presets at all, as the window reads them.
    const auto wrongRoot = directory.getChildFile ("root.grmv");
    wrongRoot.replaceWithText (R"(<SETTINGS><PARAM id="mix" value="5"/></SETTINGS>)");
    const auto wrongName = writePreset ("preset.xml", R"(<PARAM id="mix" value="5"/>)");
    for (const auto& [file, message] :
         { std::pair { wrongRoot, "root element is <SETTINGS>" }, std::pair { wrongName, ".grmv" },
           std::pair { directory.getChildFile ("gone.grmv"), "cannot be opened" } })
    {
        SCOPED_TRACE (file.getFileName());
        const auto result = runRender (
            { "--preset", file.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains (message)) << result.output;
        EXPECT_FALSE (output.exists());
    }
}

TEST_F (RenderTool, ListsEveryParameterWithItsCurrentValueInEitherFormat)
{
    const auto preset = writePreset ("list.grmv", R"(<PARAM id="oversample" value="2"/><PARAM id="mix" value="30"/>)");

    for (auto format : { pluginhost::Format::vst3, pluginhost::Format::lv2 })
    {
        SCOPED_TRACE (format == pluginhost::Format::lv2 ? "lv2" : "vst3");
        const auto result = runRender ({ "--preset", preset.getFullPathName(), "--set", "subEngineWave=4", "--list" },
                                       format);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto lines = juce::StringArray::fromLines (result.output.trim());
        // One header line plus one line per parameter.
        ASSERT_EQ (lines.size(), 1 + grumvale::numParameters) << result.output;

        // Finds the line whose first space-separated field is the ID; returns an empty string if
        // there is none.
        const auto lineOf = [&] (const char* id)
        {
            for (const auto& line : lines)
                if (line.upToFirstOccurrenceOf (" ", false, false) == id)
                    return line;
            return juce::String();
        };
        // The preset's oversample value of 2 shows as 4x, and --set applies on top of the preset,
        // giving subEngineWave item 4's name.
        EXPECT_TRUE (lineOf ("oversample").contains (" 4x ")) << lineOf ("oversample");
        EXPECT_TRUE (lineOf ("oversample").contains ("0 to 3 (0 = Off, 1 = 2x, 2 = 4x, 3 = 8x)"));
        EXPECT_TRUE (lineOf ("subEngineWave").contains (" Low-passed Saw ")) << lineOf ("subEngineWave");
        EXPECT_TRUE (lineOf ("shakerDepth").contains ("0 to 100")) << lineOf ("shakerDepth");
        // After splitting on spaces and dropping empty fields, field 2 holds the default of 100
        // and field 3 the current value of 30 from the preset.
        auto mixFields = juce::StringArray::fromTokens (lineOf ("mix"), " ", "");
        mixFields.removeEmptyStrings();
        EXPECT_EQ (mixFields[2], "100") << "default";
        EXPECT_NEAR (mixFields[3].getFloatValue(), 30.0f, 1e-4f) << "current";
    }
}
