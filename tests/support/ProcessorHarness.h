#pragma once

#include "core/PluginProcessor.h"

#include <string_view>

// Drives a GrumvaleAudioProcessor in process the way JUCE's wrappers do:
// prepare with a layout, then blocks under the callback lock, with silence
// while processing is suspended.
class ProcessorHarness
{
public:
    explicit ProcessorHarness (int numChannels = 2);

    void setPlain (std::string_view id, float plain);
    float plain (std::string_view id) const;

    void prepare (double sampleRate, int blockSize);

    // Processes one block in place.
    void processBlock (juce::AudioBuffer<float>& block);

    // Runs a whole signal through in blocks of `blockSize` and returns the output.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int blockSize);

    GrumvaleAudioProcessor processor;

private:
    juce::MidiBuffer midi;
};

// The engine section, oversampled by `factor`, takes the latency the host is
// told: the parallel paths' delay at the host rate, the padding at the raised
// rate and the oversampler's latency land within half a raised-rate sample of
// it, and the parallel paths wait at least as long as the Bass Stack.
void expectSectionOnTheReportedLatency (const GrumvaleAudioProcessor& processor, int factor);
