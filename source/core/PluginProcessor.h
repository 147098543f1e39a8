#pragma once

#include "core/AnalogStage.h"
#include "engines/AlignmentDelay.h"
#include "core/ParameterTable.h"
#include "core/SpectrumAnalyser.h"
#include "engines/BassStackEngine.h"
#include "engines/RumblerEngine.h"
#include "engines/ShakerEngine.h"
#include "engines/SubEngine.h"
#include "engines/WobblerEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

class GrumvaleAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorValueTreeState::Listener
{
public:
    GrumvaleAudioProcessor();
    ~GrumvaleAudioProcessor() override;

    const juce::String getName() const override { return "Grumvale"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts and validators reject a program without a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The host's bypass button and the plug-in's own are one parameter, except
    // under LV2: JUCE's LV2 wrapper writes the host's "enabled" port into that
    // parameter before every block, which would undo the window's button, the
    // automation and a restored state.
    juce::AudioProcessorParameter* getBypassParameter() const override;

    // The host's own bypass, where it is not our parameter, plays what ours plays.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The window's size as a share of its 960 x 600 design, kept in the state
    // blob beside the parameters so that a session reopens it as it was.
    static constexpr float minEditorScale = 0.75f, maxEditorScale = 2.0f;
    float getEditorScale() const noexcept { return editorScale.load(); }
    void setEditorScale (float scale) noexcept;

    // 512 slots of the last published spectrum in dB, or -60 before the first.
    void getInputSpectrum (float* destination) const noexcept { spectra.readInput (destination); }
    void getOutputSpectrum (float* destination) const noexcept { spectra.readOutput (destination); }

    // The host rate of the last preparation, readable from any thread; 0 until
    // the host has prepared the plug-in.
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState parameters;

    std::atomic<int> currentPage { 1 };
    std::array<std::atomic<float>, 2> inputLevels {};
    std::array<std::atomic<float>, 2> outputLevels {};

    grumvale::BassStackEngine bassStack;
    grumvale::SubEngine subEngine;
    grumvale::WobblerEngine wobbler;
    grumvale::RumblerEngine rumbler;
    grumvale::ShakerEngine shaker;

    // Read-only views for tests and the window.
    int getOversamplingOrder() const noexcept { return oversamplingOrder; }
    int getOversampleIndex() const noexcept { return oversampleIndex.load(); }
    float getInputGainDb() const noexcept { return inputGainDb.load(); }
    float getOutputGainDb() const noexcept { return outputGainDb.load(); }
    float getMixAmount() const noexcept { return mixAmount.load(); }
    float getPhaseDegrees() const noexcept { return phaseDegrees.load(); }
    bool isAnalogOn() const noexcept { return analogOn.load(); }
    bool isBypassOn() const noexcept { return bypassOn.load(); }
    float getMonoFreqHz() const noexcept { return monoFreqHz.load(); }
    int getQualityIndex() const noexcept { return qualityIndex.load(); }
    const juce::dsp::Oversampling<float>* getOversampler() const noexcept { return oversampler.get(); }
    int getEngineDelaySamples() const noexcept { return (int) cleanDelay.getDelay(); }
    const grumvale::AnalogStage& getAnalogStage() const noexcept { return analog; }

private:
    static constexpr int maxChannels = 2;

    void prepareChain (int order, int blockSize);
    void alignToEngineLatency (int order);
    void settleSwitchFades();
    std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int order, bool linearPhase);

    // The tree's plain value; a value that is not finite reads as the default.
    float plainValue (int index) const noexcept;
    int choiceIndex (int index) const noexcept;

    void syncAllParameters();
    void applyMonoFrequency (float hz);
    void applyGlobalQuality (int quality);
    void setEngineQualities (int quality, bool suspendForBassStack);
    void applyBassStackQuality (int quality);
    void rebuildForOversampling (int order);

    static float polarityGainFor (float degrees) noexcept;
    void processEngineSection (juce::AudioBuffer<float>& buffer, int order, bool bassSolo, bool subSolo);
    void processEngines (juce::AudioBuffer<float>& working, bool bassSolo, bool subSolo);
    void crossfadeToBypass (juce::AudioBuffer<float>& buffer) noexcept;
    static void storeLevels (const juce::AudioBuffer<float>& buffer, std::array<std::atomic<float>, 2>& levels) noexcept;

    std::array<std::atomic<float>*, grumvale::numParameters> rawValues {};

    double hostSampleRate = 44100.0;
    std::atomic<double> preparedSampleRate { 0.0 };
    int preparedChannels = 0;

    juce::AudioBuffer<float> globalDryBuffer;
    juce::AudioBuffer<float> cleanBuffer;
    juce::AudioBuffer<float> bassStackBuffer;
    juce::AudioBuffer<float> subEngineBuffer;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    int oversamplerBlockSize = 0;  // 0 until initProcessing has run
    int oversamplerChannels = 0;
    int oversamplingOrder = -1;

    std::atomic<float> inputGainDb { 0.0f };
    std::atomic<float> outputGainDb { 0.0f };
    std::atomic<float> mixAmount { 1.0f };
    std::atomic<int> oversampleIndex { 0 };
    std::atomic<float> phaseDegrees { 0.0f };
    std::atomic<bool> analogOn { false };
    std::atomic<bool> bypassOn { false };
    bool hostBypassOn = false;  // audio thread only, for the block in hand

    grumvale::AlignmentDelay cleanDelay, bassStackDelay, subEngineDelay;
    grumvale::AlignmentDelay dryDelay;

    // The bypass's share of the output (0 the chain, 1 the delayed input), and
    // the gain of the polarity switch (1 or -1), both moved by ramps.
    juce::SmoothedValue<float> bypassFade, polarityGain { 1.0f };

    grumvale::AnalogStage analog;

    std::atomic<float> monoFreqHz { 120.0f };
    std::atomic<int> qualityIndex { 0 };

    grumvale::SpectrumFeeds spectra;

    std::atomic<float> editorScale { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrumvaleAudioProcessor)
};
