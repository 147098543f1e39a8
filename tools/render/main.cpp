// grumvale-render: renders a WAV file through the built Grumvale.vst3, loaded
// the way a DAW loads it.

#include "core/ParameterTable.h"
#include "render/PluginHost.h"
#include "render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int failWith (const juce::String& message)
{
    std::cerr << "grumvale-render: " << message << std::endl;
    return 1;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return nullptr;
    }

    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot read " + file.getFullPathName();
        return nullptr;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    if (reader == nullptr)
        error = "not a readable WAV file: " + file.getFullPathName();
    else if (reader->numChannels < 1 || reader->numChannels > 2)
        error = "Grumvale takes mono or stereo; " + file.getFileName() + " has " + juce::String (reader->numChannels)
                + " channels";
    else if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->sampleRate <= 0)
        error = "unsupported WAV file: " + file.getFullPathName();
    else
        return reader;

    return nullptr;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Written next to the target and moved into place, so a failure leaves no half file.
    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

int run (const juce::StringArray& args)
{
    const auto defaultPlugin = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                   .getChildFile (".vst3/Grumvale.vst3");
    const auto parsed = parseRenderOptions (args, defaultPlugin);

    if (parsed.helpRequested)
    {
        std::cout << renderUsage() << std::endl;
        return 0;
    }
    if (! parsed.options.has_value())
        return failWith (parsed.error + "\n" + renderUsage());

    const auto& options = *parsed.options;
    juce::String error;

    auto reader = openWav (options.input, error);
    if (reader == nullptr)
        return failWith (error);

    juce::MemoryBlock state;
    if (options.state.has_value() && ! options.state->loadFileAsData (state))
        return failWith ("cannot read state file " + options.state->getFullPathName());

    const double sampleRate = reader->sampleRate;
    const int numChannels = (int) reader->numChannels;
    juce::AudioBuffer<float> input (numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&input, 0, input.getNumSamples(), 0, true, true))
        return failWith ("cannot read the audio of " + options.input.getFullPathName());

    auto instance = pluginhost::load (options.plugin, sampleRate, options.blockSize, error);
    if (instance == nullptr)
        return failWith ("cannot load the plug-in: " + error);

    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    if (! instance->setBusesLayout ({ { channelSet }, { channelSet } }))
        return failWith ("the plug-in refused a " + juce::String (numChannels) + "-channel layout");

    if (! state.isEmpty())
        pluginhost::restoreComponentState (*instance, state);

    for (const auto& setting : options.settings)
        pluginhost::parameter (*instance, setting.index)
            .setValueNotifyingHost (pluginhost::normalisedFromPlain (setting.index, setting.plainValue));

    pluginhost::RenderSummary summary;
    const auto output = pluginhost::render (*instance, input, sampleRate, options.blockSize, summary);

    if (! writeWav (options.output, output, sampleRate))
        return failWith ("cannot write " + options.output.getFullPathName());

    std::cout << "rendered " << options.output.getFileName() << ": latency " << summary.latencySamples
              << " samples (" << juce::String (1000.0 * summary.latencySamples / sampleRate, 2) << " ms), peak "
              << juce::String (juce::Decibels::gainToDecibels (summary.peak), 2) << " dBFS, RMS "
              << juce::String (juce::Decibels::gainToDecibels ((float) summary.rms), 2) << " dBFS, "
              << summary.nonFiniteSamples << " non-finite samples" << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
