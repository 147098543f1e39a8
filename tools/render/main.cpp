// grumvale-render: renders a WAV file through a built Grumvale.vst3 or
// Grumvale.lv2, loaded the way a DAW loads it.

#include "state/ParameterTable.h"
#include "render/PluginHost.h"
#include "render/PresetSettings.h"
#include "render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Prints the message with the tool's prefix and gives 1 as the exit status.
int failWith (const juce::String& message)
{
    std::cerr << "grumvale-render: " << message << std::endl;
    return 1;
}

// Returns a reader only for a WAV that exists, opens and decodes, with 1 or 2 channels, a length
// that fits an int (AudioBuffer sizes are int) and a positive sample rate; otherwise returns null
// with `error` set.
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

    // The reader is given the raw stream; the `true` has the stream deleted if opening fails, so
    // it must be released here to avoid a second owner.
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
        // The output stream is opened on the temporary file, not on the target.
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            return false;
        // Released only once the writer exists, since the writer then owns it; on the early return
        // above, the unique_ptr still deletes it.
        stream.release();

        // The writer is destroyed at the end of this block, which finishes the file before it is
        // moved over the target below.
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

// What the instance is given, in the order a session would: the host's saved
// state, then the preset, then single values.
struct Settings
{
    // Stays empty without --state, and apply then skips restoring.
    juce::MemoryBlock state;
    std::vector<RenderOptions::ParameterSetting> values;
};

// All files are read before any plug-in is loaded, so a bad state or preset file fails before the
// slower load.
std::optional<Settings> readSettings (const RenderOptions& options, juce::String& error)
{
    Settings settings;
    if (options.state.has_value() && ! options.state->loadFileAsData (settings.state))
    {
        error = "cannot read state file " + options.state->getFullPathName();
        return std::nullopt;
    }

    if (options.preset.has_value())
    {
        juce::String whyNot;
        const auto preset = readPresetSettings (*options.preset, whyNot);
        if (! preset.has_value())
        {
            error = "preset " + options.preset->getFullPathName() + " refused: " + whyNot;
            return std::nullopt;
        }
        settings.values = *preset;
    }

    // --set values go after the preset's, so for the same parameter the command line wins.
    settings.values.insert (settings.values.end(), options.settings.begin(), options.settings.end());
    return settings;
}

// The state blob is restored first, then each value in order, so a later value for the same index
// overrides both the blob and earlier values.
void apply (const Settings& settings, juce::AudioPluginInstance& instance)
{
    if (! settings.state.isEmpty())
        pluginhost::restoreComponentState (instance, settings.state);

    // Plain values are turned into the host's 0–1 range with the parameter table before being set.
    for (const auto& setting : settings.values)
        pluginhost::parameter (instance, setting.index)
            .setValueNotifyingHost (grumvale::normalisedFromPlain (setting.index, setting.plainValue));
}

void listParameters (juce::AudioPluginInstance& instance)
{
    std::cout << "ID                 Name                  Default  Current            Range" << std::endl;
    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        const auto& spec = grumvale::parameterTable[(size_t) i];
        auto& parameter = pluginhost::parameter (instance, i);
        std::cout << juce::String (std::string (spec.id)).paddedRight (' ', 18) << " "
                  << juce::String (std::string (spec.name)).paddedRight (' ', 21) << " "
                  << juce::String (spec.defaultValue).paddedRight (' ', 8) << " "
                  << parameter.getText (parameter.getValue(), 100).paddedRight (' ', 18) << " " << describeRange (i)
                  << std::endl;
    }
}

int run (const juce::StringArray& args)
{
    const auto parsed = parseRenderOptions (args);

    if (parsed.helpRequested)
    {
        std::cout << renderUsage() << std::endl;
        return 0;
    }
    if (! parsed.options.has_value())
        return failWith (parsed.error + "\n" + renderUsage());

    const auto& options = *parsed.options;
    // Without --plugin, the installed bundle of the chosen format is loaded.
    const auto bundle = options.plugin.value_or (pluginhost::installedBundle (options.format));
    juce::String error;

    const auto settings = readSettings (options, error);
    if (! settings.has_value())
        return failWith (error);

    if (options.listParameters)
    {
        // Listing reads no WAV, so 44100 Hz stands in as the preparation rate.
        auto instance = pluginhost::load (bundle, options.format, 44100.0, options.blockSize, error);
        if (instance == nullptr)
            return failWith ("cannot load the plug-in: " + error);
        apply (*settings, *instance);
        listParameters (*instance);
        return 0;
    }

    auto reader = openWav (options.input, error);
    if (reader == nullptr)
        return failWith (error);

    const double sampleRate = reader->sampleRate;
    const int numChannels = (int) reader->numChannels;
    // The whole file is read into memory at once; openWav has already checked that its length fits
    // an int.
    juce::AudioBuffer<float> input (numChannels, (int) reader->lengthInSamples);
    // Both `true` flags ask for the left and right channels to be read.
    if (! reader->read (&input, 0, input.getNumSamples(), 0, true, true))
        return failWith ("cannot read the audio of " + options.input.getFullPathName());

    // The plug-in is loaded at the WAV's own sample rate.
    auto instance = pluginhost::load (bundle, options.format, sampleRate, options.blockSize, error);
    if (instance == nullptr)
        return failWith ("cannot load the plug-in: " + error);

    // 1 channel gives mono and 2 give stereo, the same layout on input and output.
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    if (! instance->setBusesLayout ({ { channelSet }, { channelSet } }))
        return failWith ("the plug-in refused a " + juce::String (numChannels) + "-channel layout");

    // Settings are applied after the layout is set and before render, which prepares the instance.
    apply (*settings, *instance);

    pluginhost::RenderSummary summary;
    const auto output = pluginhost::render (*instance, input, sampleRate, options.blockSize, summary);

    if (! writeWav (options.output, output, sampleRate))
        return failWith ("cannot write " + options.output.getFullPathName());

    // Latency is converted to milliseconds at the file's rate: 480 samples at 48000 Hz print as
    // 10.00 ms.
    std::cout << "rendered " << options.output.getFileName() << ": latency " << summary.latencySamples << " samples ("
              << juce::String (1000.0 * summary.latencySamples / sampleRate, 2) << " ms), peak "
              << juce::String (juce::Decibels::gainToDecibels (summary.peak), 2) << " dBFS, RMS "
              << juce::String (juce::Decibels::gainToDecibels ((float) summary.rms), 2) << " dBFS, "
              << summary.nonFiniteSamples << " non-finite samples" << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Sets up JUCE's message and GUI machinery for the whole run, since plug-in loading goes
    // through it.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    // argv[0] is the program name and is skipped.
    for (int i = 1; i < argc; ++i)
        args.add (argumentText (argv[i]));

    // A bundle of another build may lack a parameter this tool knows.
    try
    {
        return run (args);
    }
    catch (const std::exception& e)
    {
        return failWith (e.what());
    }
}
