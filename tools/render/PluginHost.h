#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a built Grumvale.vst3 or Grumvale.lv2 through JUCE's hosting, the way
// a DAW does, and drives it from outside.
namespace pluginhost
{

enum class Format
{
    vst3,
    lv2
};

// The bundle to load when none is named: the user's copy in ~/.vst3 or ~/.lv2
// (where scripts/demo.sh puts it), else the system's in /usr/lib/vst3 or
// /usr/lib/lv2 (where the Debian package puts it), as hosts search them.
juce::File installedBundle (Format);

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, Format, double sampleRate, int blockSize,
                                                 juce::String& error);

bool isLv2 (const juce::AudioPluginInstance&);

// The host-side parameter of the Grumvale parameter at a table index.
juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, int index);

// Hands a VST3 instance a state blob of its own (what it saved into a host
// project) the way a VST3 host restores a component's state.
void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& blob);

// The state blob a VST3 instance saved of its own, as the host keeps it.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance);

// prepareToPlay as a host calls it, with the latency of this preparation
// read back.
void prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

struct RenderSummary
{
    int latencySamples = 0;
    float peak = 0.0f;
    double rms = 0.0;
    int nonFiniteSamples = 0;
};

// Runs the signal through a prepared instance in host blocks and returns
// what came out, latency included. The instance goes on from where the last
// call left it.
juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                  int blockSize);

// Prepares the instance, runs the whole signal through it in host blocks and
// returns it aligned to the input (the reported latency is taken out).
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize, RenderSummary& summary);

} // namespace pluginhost
