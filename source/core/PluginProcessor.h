#pragma once

#include "core/ChainRebuilder.h"
#include "core/EngineSection.h"
#include "core/Metering.h"
#include "core/OutputStage.h"
#include "core/ParameterPull.h"
#include "engines/SmoothedGain.h"
#include "session/Session.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

struct ProcessorInspector;

namespace grumvale
{

// The plug-in as the host sees it. Each block flows through the parts in
// the order they are declared below: the parameter pull, the input gain, the
// engine section, the output stage; the rebuilder swaps parts of the chain
// between blocks, and the metering feeds the window.
class GrumvaleAudioProcessor : public juce::AudioProcessor, private juce::AudioProcessorValueTreeState::Listener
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

    // The host's programs: "Default", then the factory presets. A host's
    // preset menu, an LV2 bundle's presets and a VST3 program list offer
    // them, and choosing one loads it as the window does.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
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

    // The window's size as a share of its 960 x 600 design, kept in the state
    // blob beside the parameters so that a session reopens it as it was.
    static constexpr float minEditorScale = Session::minEditorScale, maxEditorScale = Session::maxEditorScale;
    float getEditorScale() const noexcept { return session.getEditorScale(); }
    void setEditorScale (float scale) noexcept { session.setEditorScale (scale); }

    // What the window shows: the engines' published scopes and LFO phases,
    // the levels and the spectra.
    const EngineSet& getEngines() const noexcept { return section.engines; }
    const Metering& getMetering() const noexcept { return metering; }

    // The host rate of the last preparation, readable from any thread; 0 until
    // the host has prepared the plug-in.
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState parameters;

    // True once after the host restored a state that could not be read.
    bool takeUnreadableStateNotice() noexcept { return unreadableStateRestored.exchange (false); }

    // True once after the host restored a state a later Grumvale saved.
    bool takeNewerStateNotice() noexcept { return newerStateRestored.exchange (false); }

    // The presets and the current one, which the session keeps.
    PresetManager& getPresetManager() noexcept { return session.getPresetManager(); }

    // The window's undo and redo, and the A/B comparison; both outlive the
    // window, and the slots travel in the state blob.
    EditHistory& getEditHistory() noexcept { return session.getEditHistory(); }
    SettingsSlots& getSettingsSlots() noexcept { return session.getSettingsSlots(); }

private:
    friend struct ::ProcessorInspector;

    // Only for what cannot happen on the audio thread: the rebuilds that
    // oversampling and the Bass Stack's quality need.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // The Bass Stack on its own quality, whichever quality parameter changed last.
    void requestOwnBassStackQuality() noexcept;
    void requestRebuild (bool alsoTellHost);
    void tellHost (int latency);

    ParameterPull pull { parameters };
    Session session { parameters };
    SmoothedGain inputGain;
    EngineSection section;
    OutputStage output;
    Metering metering;
    ChainRebuilder rebuilder { section, [this] (int latency) { tellHost (latency); } };

    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<bool> unreadableStateRestored { false }, newerStateRestored { false };
    int preparedBlockSize = 0;

    // Whether a block went through since the last preparation; until one
    // has, an LV2 restore prepares the chain again.
    std::atomic<bool> playedSincePreparation { false };
    bool hostBypassOn = false; // audio thread only, for the block in hand

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrumvaleAudioProcessor)
};

} // namespace grumvale
