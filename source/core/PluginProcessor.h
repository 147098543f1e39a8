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
#include <functional>
#include <memory>
#include <mutex>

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

    // Read-only views for tests and the window. The oversampling order, the
    // oversampler and the Bass Stack's shifters that the audio thread uses
    // change between two blocks, once a new setting has been built.
    int getOversamplingOrder() const noexcept { return oversamplingOrder.load (std::memory_order_acquire); }
    int getOversampleIndex() const noexcept { return oversampleIndex.load(); }
    float getInputGainDb() const noexcept { return inputGainDb.load(); }
    float getOutputGainDb() const noexcept { return outputGainDb.load(); }
    float getMixAmount() const noexcept { return mixAmount.load(); }
    float getPhaseDegrees() const noexcept { return phaseDegrees.load(); }
    bool isAnalogOn() const noexcept { return analogOn.load(); }
    bool isBypassOn() const noexcept { return bypassOn.load(); }
    float getMonoFreqHz() const noexcept { return monoFreqHz.load(); }
    int getQualityIndex() const noexcept { return qualityIndex.load(); }
    const juce::dsp::Oversampling<float>* getOversampler() const noexcept { return publishedOversampler.load (std::memory_order_acquire); }
    // The clean path's delay at the host rate, and the padding, in samples at
    // the raised rate, that the oversampled section adds to reach a whole
    // number of host samples.
    int getEngineDelaySamples() const noexcept { return (int) cleanDelay.getDelay(); }
    int getSectionPaddingSamples() const noexcept { return (int) paddingDelay.getDelay(); }
    const grumvale::AnalogStage& getAnalogStage() const noexcept { return analog; }

private:
    static constexpr int maxChannels = 2;
    static constexpr int maxOrder = 3;

    // What a change of `oversample`, `quality` or `bassStackQuality` needs,
    // built off the audio thread and swapped in between two blocks.
    struct ChainConfiguration
    {
        bool changesOrder = false;
        int order = 0;
        std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;           // none when off
        std::unique_ptr<grumvale::BassStackEngine::Shifters> shifters;         // none when they stay
        ChainConfiguration* nextRetired = nullptr;
    };

    // Builds what the audio thread asked for, resets the shifters it set
    // aside and frees what it let go of.
    class ChainBuilder : public juce::Thread
    {
    public:
        explicit ChainBuilder (GrumvaleAudioProcessor& p) : juce::Thread ("Grumvale chain builder"), owner (p) {}
        void run() override;

    private:
        GrumvaleAudioProcessor& owner;
    };

    // Tells the host, from the message thread, what the builder changed.
    class HostNotice : public juce::AsyncUpdater
    {
    public:
        std::function<void()> deliver;
        void handleAsyncUpdate() override { deliver(); }
    };

    std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int order, bool linearPhase, int blockSize) const;
    void prepareSeriesSection (int order) noexcept;
    void alignPaths() noexcept;
    int latencyFor (int bassLatency, double resamplingLatency) const noexcept;
    void settleSwitchFades();

    void requestChainChange();
    void buildChainLocked (bool onMessageThread);
    void serviceChain();
    void noteHostDisplayChange();
    void deliverHostNotice();
    void dropConfigurationsLocked() noexcept;
    void takeConfiguration() noexcept;
    void installConfiguration (ChainConfiguration& configuration) noexcept;
    void retire (ChainConfiguration* configuration) noexcept;

    // The tree's plain value; a value that is not finite reads as the default.
    float plainValue (int index) const noexcept;
    int choiceIndex (int index) const noexcept;

    void syncAllParameters();
    void applyMonoFrequency (float hz);
    void applyGlobalQuality (int quality);
    void setEngineQualities (int quality);
    void applyBassStackQuality (int quality);
    void applyOversampling (int order);

    static float polarityGainFor (float degrees) noexcept;
    void processEngineSection (juce::AudioBuffer<float>& buffer, bool bassSolo, bool subSolo);
    void processParallelPaths (juce::AudioBuffer<float>& buffer, bool bassSolo, bool subSolo);
    void processSeriesEngines (juce::AudioBuffer<float>& working);
    void crossfadeToBypass (juce::AudioBuffer<float>& buffer) noexcept;
    static void storeLevels (const juce::AudioBuffer<float>& buffer, std::array<std::atomic<float>, 2>& levels) noexcept;

    std::array<std::atomic<float>*, grumvale::numParameters> rawValues {};

    double hostSampleRate = 44100.0;
    std::atomic<double> preparedSampleRate { 0.0 };
    int preparedChannels = 0;

    juce::AudioBuffer<float> globalDryBuffer;
    juce::AudioBuffer<float> bassStackBuffer;
    juce::AudioBuffer<float> subEngineBuffer;

    // The audio thread's oversampler, its order (0 when off) and the order
    // the views report (-1 after a change to "Off", as before a preparation).
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    int currentOrder = 0;
    int preparedBlockSize = 0;
    std::atomic<int> oversamplingOrder { -1 };
    std::atomic<const juce::dsp::Oversampling<float>*> publishedOversampler { nullptr };

    // Hand-over between the builder and the audio thread: the newest
    // configuration not yet taken, the one the audio thread holds while the
    // output fades out for it, and those it has let go of.
    std::atomic<ChainConfiguration*> pendingConfiguration { nullptr };
    ChainConfiguration* incomingConfiguration = nullptr;
    std::atomic<ChainConfiguration*> retiredConfigurations { nullptr };
    juce::SmoothedValue<float> restartFade { 1.0f };

    // Guarded by buildMutex: what the chain will be once everything built is
    // in, and whether there is a prepared chain to build for. Recursive,
    // because preparing applies parameters whose handlers ask for a build.
    std::recursive_mutex buildMutex;
    bool chainPrepared = false;
    int configuredOrder = 0, configuredQuality = 0, configuredBassLatency = 0;
    double configuredResamplingLatency = 0.0;

    // Whether a block went through since the last preparation; until one
    // has, an LV2 restore prepares the chain again.
    std::atomic<bool> playedSincePreparation { false };

    std::atomic<int> latencyToReport { 0 };
    std::atomic<bool> hostNoticeDue { false };
    HostNotice hostNotice;
    ChainBuilder builder { *this };

    std::atomic<float> inputGainDb { 0.0f };
    std::atomic<float> outputGainDb { 0.0f };
    std::atomic<float> mixAmount { 1.0f };
    std::atomic<int> oversampleIndex { 0 };
    std::atomic<float> phaseDegrees { 0.0f };
    std::atomic<bool> analogOn { false };
    std::atomic<bool> bypassOn { false };
    bool hostBypassOn = false;  // audio thread only, for the block in hand

    // The clean path at the host rate, the dry path of the global mix, and the
    // padding of the oversampled section at its raised rate.
    grumvale::AlignmentDelay cleanDelay, dryDelay, paddingDelay;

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
