#include "render/PluginHost.h"

#include "state/ParameterTable.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace pluginhost
{

namespace
{
// Sets an environment variable for the lifetime of the object.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameIn, const juce::String& value)
        : name (nameIn)
    {
        if (const char* old = std::getenv (name))
            previous = juce::String::fromUTF8 (old);
        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            ::setenv (name, previous->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;
};

// JUCE's LV2 hosting reads ~/.lv2 as it starts, and of two bundles with one URI
// the first one read wins, so an installed copy would stand in for the bundle
// asked for. It starts with HOME at an empty folder and then reads only the
// folder of that bundle.
std::unique_ptr<juce::AudioPluginFormat> lv2FormatFor (const juce::File& bundle)
{
    juce::TemporaryFile emptyHome;
    emptyHome.getFile().createDirectory();
    std::unique_ptr<juce::AudioPluginFormat> format;
    {
        const ScopedEnvironmentVariable home ("HOME", emptyHome.getFile().getFullPathName());
        format = std::make_unique<juce::LV2PluginFormat>();
    }
    emptyHome.getFile().deleteRecursively();

    format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    return format;
}

std::unique_ptr<juce::AudioPluginFormat> formatFor (Format format, const juce::File& bundle)
{
    if (format == Format::lv2)
        return lv2FormatFor (bundle);
    return std::make_unique<juce::VST3PluginFormat>();
}

// A VST3 module is found by its file; an LV2 plug-in by its URI, once its
// bundle has been read.
juce::String identifierFor (Format format, const juce::File& bundle)
{
    return format == Format::lv2 ? juce::String (GRUMVALE_LV2_URI) : bundle.getFullPathName();
}
} // namespace

bool isLv2 (const juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().pluginFormatName == juce::LV2PluginFormat::getFormatName();
}

juce::File installedBundle (Format format)
{
    const juce::String bundle = format == Format::lv2 ? "lv2/Grumvale.lv2" : "vst3/Grumvale.vst3";
    const auto userCopy = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("." + bundle);
    return userCopy.exists() ? userCopy : juce::File ("/usr/lib/" + bundle);
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, Format formatKind, double sampleRate,
                                                 int blockSize, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "plug-in not found: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::AudioPluginFormatManager formats;
    formats.addFormat (formatFor (formatKind, bundle).release());

    juce::OwnedArray<juce::PluginDescription> descriptions;
    formats.getFormat (0)->findAllTypesForFile (descriptions, identifierFor (formatKind, bundle));

    if (descriptions.isEmpty())
    {
        error = "no " + formats.getFormat (0)->getName() + " Grumvale in " + bundle.getFullPathName();
        return nullptr;
    }

    return formats.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);
}

// VST3 hosting keeps the plug-in's parameter order. JUCE's LV2 hosting lists
// the host's bypass first and then the plug-in's parameters in the order of
// their URIs ("<plug-in URI>:<ID>"), which end the hosted parameters' IDs.
juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, int index)
{
    if (isLv2 (instance))
    {
        const auto uri = juce::String (GRUMVALE_LV2_URI) + ":" + grumvale::parameterIdString (index);
        for (auto* candidate : instance.getParameters())
            if (auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (candidate);
                hosted != nullptr && hosted->getParameterID().endsWith (uri))
                return *candidate;
        throw std::runtime_error ("the LV2 plug-in has no parameter " + uri.toStdString());
    }
    return *instance.getParameters()[index];
}

// JUCE's VST3 host reads the plug-in's latency before activating it, so it
// sees the latency of the previous activation until the plug-in's asynchronous
// notice arrives, and it skips a preparation with unchanged settings. A tool
// without a running message loop therefore activates twice: the second
// activation reads what the first one set.
// An LV2 plug-in hears the host's parameter changes and tells its latency only
// while it runs, so there each activation is followed by a block of no
// samples: the first carries the changes into the plug-in before the second
// activation, the second reads the latency that activation set.
void prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    juce::AudioBuffer<float> noSamples (
        std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), 0);
    juce::MidiBuffer midi;

    for (int pass = 0; pass < 2; ++pass)
    {
        instance.releaseResources();
        instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);
        if (isLv2 (instance))
            instance.processBlock (noSamples, midi);
    }
}

// JUCE's VST3 hosting keeps a component's state as base64 inside its own XML.
void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& blob)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (blob.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (hostState, wrapped);
    instance.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapped, blob;
    instance.getStateInformation (wrapped);
    if (const auto hostState = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize()))
        if (const auto* component = hostState->getChildByName ("IComponent"))
            blob.fromBase64Encoding (component->getAllSubText());
    return blob;
}

juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                  int blockSize)
{
    const int numChannels = input.getNumChannels();
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, input.getNumSamples() - start);
        block.setSize (numChannels, length, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, output, ch, start, length);

        instance.processBlock (block, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }
    return output;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize, RenderSummary& summary)
{
    const int numChannels = input.getNumChannels();
    prepare (instance, sampleRate, blockSize);

    const int latency = instance.getLatencySamples();
    juce::AudioBuffer<float> padded (numChannels, input.getNumSamples() + latency);
    padded.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        padded.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    const auto rendered = process (instance, padded, blockSize);
    instance.releaseResources();

    juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
    double sumOfSquares = 0.0;
    summary = {};
    summary.latencySamples = latency;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        output.copyFrom (ch, 0, rendered, ch, latency, input.getNumSamples());

        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float x = output.getSample (ch, i);
            if (! std::isfinite (x))
            {
                ++summary.nonFiniteSamples;
                continue;
            }
            summary.peak = std::max (summary.peak, std::abs (x));
            sumOfSquares += (double) x * x;
        }
    }

    const auto count = (double) numChannels * output.getNumSamples();
    summary.rms = count > 0 ? std::sqrt (sumOfSquares / count) : 0.0;
    return output;
}

} // namespace pluginhost
