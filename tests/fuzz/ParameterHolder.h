#pragma once

#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace fuzz
{

// The plug-in's parameter tree without the plug-in: the state blob reader
// clamps against a tree, and holding only the tree keeps the DSP, the window
// and Rubber Band out of the fuzz build.
class ParameterHolder final : public juce::AudioProcessor
{
public:
    ParameterHolder() = default;

    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorValueTreeState parameters { *this, nullptr, "PARAMS", grumvale::createParameterLayout() };

    const juce::String getName() const override { return "ParameterHolder"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

} // namespace fuzz
