#pragma once

#include "core/PluginProcessor.h"

#include <string_view>

// The processor's parts, for tests that look inside the chain.
struct ProcessorInspector
{
    static const grumvale::EngineSection& section (const grumvale::GrumvaleAudioProcessor& p) { return p.section; }
    static const grumvale::OutputStage& output (const grumvale::GrumvaleAudioProcessor& p) { return p.output; }

    // The settings the next block would run with; call it where no other
    // thread processes, as it takes the audio thread's part.
    static grumvale::BlockSettings pullSettings (grumvale::GrumvaleAudioProcessor& p)
    {
        return p.pull.pull (p.section.engines);
    }
};

// Drives a grumvale::GrumvaleAudioProcessor in process the way JUCE's wrappers do:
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

    // One block of silence, so that what was set reaches the engines.
    void processSilence (int numSamples = 32);

    // Runs a whole signal through in blocks of `blockSize` and returns the output.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int blockSize);

    grumvale::GrumvaleAudioProcessor processor;

private:
    juce::MidiBuffer midi;
};

// The engine section, oversampled by `factor`, takes the latency the host is
// told: the parallel paths' delay at the host rate, the padding at the raised
// rate and the oversampler's latency land within half a raised-rate sample of
// it, and the parallel paths wait at least as long as the Bass Stack.
void expectSectionOnTheReportedLatency (const grumvale::GrumvaleAudioProcessor& processor, int factor);
