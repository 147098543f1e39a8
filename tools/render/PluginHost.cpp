#include "render/PluginHost.h"

#include "core/ParameterTable.h"

#include <cmath>

namespace pluginhost
{

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                 juce::String& error)
{
    if (! bundle.exists())
    {
        error = "plug-in not found: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    juce::OwnedArray<juce::PluginDescription> descriptions;
    formats.getFormat (0)->findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
    {
        error = "no VST3 plug-in in " + bundle.getFullPathName();
        return nullptr;
    }

    return formats.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);
}

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, int index)
{
    return *instance.getParameters()[index];
}

// JUCE's host reads the plug-in's latency before activating it, so it sees
// the latency of the previous activation until the plug-in's asynchronous
// notice arrives, and it skips a preparation with unchanged settings. A tool
// without a running message loop therefore activates twice: the second
// activation reads what the first one set.
void prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        instance.releaseResources();
        instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);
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

float normalisedFromPlain (int index, float plainValue)
{
    const auto& spec = grumvale::parameterTable[(size_t) index];
    return (plainValue - spec.minimum) / (spec.maximum - spec.minimum);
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
