#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
const juce::File renderTool { GRUMVALE_RENDER_TOOL };
const juce::File bundle { GRUMVALE_VST3_BUNDLE };

struct RunResult
{
    int exitCode;
    juce::String output;
};

RunResult runRender (const juce::StringArray& extraArgs)
{
    juce::StringArray args { renderTool.getFullPathName(), "--plugin", bundle.getFullPathName() };
    args.addArray (extraArgs);

    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return { (int) process.getExitCode(), output };
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        directory = juce::File::createTempFile ("grumvale-render-test");
        ASSERT_TRUE (directory.createDirectory());
        input = directory.getChildFile ("bass.wav");
        output = directory.getChildFile ("out.wav");
        writeWav (input, testsignals::sine (2, 48000 * 2, 55.0, 48000.0, 0.5f), 48000.0);
    }

    void TearDown() override { directory.deleteRecursively(); }

    static void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::File directory, input, output;
};
} // namespace

TEST_F (RenderTool, RendersAWavThroughTheBuiltPlugin)
{
    const auto result = runRender ({ "--set", "mix=100", "--set", "oversample=1", "--block", "300",
                                     input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("latency")) << result.output;
    EXPECT_TRUE (result.output.contains ("0 non-finite samples")) << result.output;

    auto stream = output.createInputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 96000);

    juce::AudioBuffer<float> audio (2, 96000);
    reader->read (&audio, 0, 96000, 0, true, true);
    EXPECT_NEAR (audio.getRMSLevel (0, 48000, 48000), 0.5f / std::sqrt (2.0f), 0.01f) << "aligned to the input";
}

TEST_F (RenderTool, RejectsBadRequestsWithAMessageAndWritesNothing)
{
    const auto textFile = directory.getChildFile ("notes.wav");
    textFile.replaceWithText ("this is not audio");
    const auto emptyState = directory.getChildFile ("missing.state");

    struct Case
    {
        const char* what;
        juce::StringArray args;
        const char* message;
    };

    const Case cases[] = {
        { "missing input", { directory.getChildFile ("nope.wav").getFullPathName(), output.getFullPathName() }, "not found" },
        { "not a WAV", { textFile.getFullPathName(), output.getFullPathName() }, "not a readable WAV" },
        { "unknown ID", { "--set", "wobble=3", input.getFullPathName(), output.getFullPathName() }, "unknown parameter" },
        { "out of range", { "--set", "mix=150", input.getFullPathName(), output.getFullPathName() }, "outside its range" },
        { "choice not whole", { "--set", "oversample=1.5", input.getFullPathName(), output.getFullPathName() }, "outside its range" },
        { "not a number", { "--set", "mix=loud", input.getFullPathName(), output.getFullPathName() }, "not a number" },
        { "missing state", { "--state", emptyState.getFullPathName(), input.getFullPathName(), output.getFullPathName() }, "cannot read state" },
        { "bad block", { "--block", "0", input.getFullPathName(), output.getFullPathName() }, "--block" },
        { "no output", { input.getFullPathName() }, "expected an input and an output" },
    };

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
    blob.append ("VC2!", 4);
    const auto length = (juce::uint32) xml.getNumBytesAsUTF8();
    blob.append (&length, 4);
    blob.append (xml.toRawUTF8(), length);
    blob.append ("", 1);
    const auto stateFile = directory.getChildFile ("quiet.state");
    ASSERT_TRUE (stateFile.replaceWithData (blob.getData(), blob.getSize()));

    const auto result = runRender ({ "--state", stateFile.getFullPathName(), input.getFullPathName(),
                                     output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto stream = output.createInputStream();
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const float expected = 0.5f / std::sqrt (2.0f) * juce::Decibels::decibelsToGain (-24.0f);
    // The dry signal is delayed by the latency the render takes out again.
    EXPECT_NEAR (audio.getRMSLevel (0, 0, audio.getNumSamples()), expected, expected * 0.02f);
}
