#include "core/PluginProcessor.h"

#include "core/ParameterBindings.h"
#include "state/ParameterTable.h"

#include <cmath>

namespace grumvale
{

namespace
{
// The parameters whose change needs something built off the audio thread.
std::vector<juce::String> rebuildParameters()
{
    std::vector<juce::String> ids;
    for (const auto& binding : parameterBindings())
        if (binding.needsRebuild)
            ids.push_back (toString (binding.id));
    return ids;
}

// A non-finite sample would poison every filter and delay it reaches.
void zeroNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}

} // namespace

GrumvaleAudioProcessor::GrumvaleAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", createParameterLayout())
{
    for (const auto& id : rebuildParameters())
        parameters.addParameterListener (id, this);

    requestOwnBassStackQuality();
    pull.pushAll (section.engines);
}

GrumvaleAudioProcessor::~GrumvaleAudioProcessor()
{
    for (const auto& id : rebuildParameters())
        parameters.removeParameterListener (id, this);
}

juce::AudioProcessorParameter* GrumvaleAudioProcessor::getBypassParameter() const
{
    return wrapperType == wrapperType_LV2 ? nullptr : parameters.getParameter ("bypass");
}

bool GrumvaleAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto outputSet = layouts.getMainOutputChannelSet();

    if (outputSet != juce::AudioChannelSet::mono() && outputSet != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == outputSet;
}

//==============================================================================
void GrumvaleAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto preparation = rebuilder.beginPreparation();

    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    metering.setSampleRate (sampleRate);
    preparedBlockSize = std::max (1, samplesPerBlock);
    const int numChannels = getTotalNumInputChannels();
    const int order = juce::jlimit (0, EngineSection::maxOrder, pull.choiceIndex (indexOf ("oversample")));

    // Each engine on its own quality, before the Bass Stack builds its shifters.
    requestOwnBassStackQuality();
    const auto settings = pull.pushAll (section.engines);

    inputGain.setTargetDb (settings.inputGainDb);
    inputGain.prepare (sampleRate);
    section.prepare (sampleRate, preparedBlockSize, numChannels, order);

    // The dry path waits for the longest chain any setting can make.
    output.prepare (sampleRate, preparedBlockSize, numChannels, section.getLongestLatencySamples(), settings);
    output.setLatency (section.getLatencySamples());

    rebuilder.endPreparation (sampleRate, order);
    setLatencySamples (section.getLatencySamples());
    playedSincePreparation.store (false);
}

void GrumvaleAudioProcessor::releaseResources()
{
    section.release();
    output.release();
}

//==============================================================================
void GrumvaleAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    playedSincePreparation.store (true, std::memory_order_relaxed);
    zeroNonFiniteSamples (buffer);

    const auto settings = pull.pull (section.engines);
    rebuilder.beginBlock();
    inputGain.setTargetDb (settings.inputGainDb);
    output.setTargets (settings, hostBypassOn);

    // The chain keeps running under the bypass, so that leaving it plays no
    // stale audio; the meters and spectra rest while it is fully on.
    output.captureDry (buffer);
    inputGain.apply (buffer);
    if (output.isHeard())
        metering.feedInput (buffer);

    section.process (buffer, settings.bassStackSolo, settings.subEngineSolo);

    output.followSplits (section.engines.modulationChain);
    output.process (buffer);
    if (output.isHeard())
        metering.feedOutput (buffer);
    output.finish (buffer);

    if (rebuilder.endBlock (buffer))
        output.setLatency (section.getLatencySamples());
}

void GrumvaleAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    hostBypassOn = true;
    processBlock (buffer, midi);
    hostBypassOn = false;
}

//==============================================================================
void GrumvaleAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (! std::isfinite (newValue))
        return;

    const int index = parameterIndex ({ parameterID.toRawUTF8(), parameterID.getNumBytesAsUTF8() });
    if (index == indexOf ("quality") || index == indexOf ("bassStackQuality"))
        section.engines.bassStack.requestQuality (truncatedIndex (newValue));

    // A change of the global quality alters what the host shows, whatever it builds.
    requestRebuild (index == indexOf ("quality"));
}

void GrumvaleAudioProcessor::requestOwnBassStackQuality() noexcept
{
    section.engines.bassStack.requestQuality (pull.choiceIndex (indexOf ("bassStackQuality")));
}

void GrumvaleAudioProcessor::requestRebuild (bool alsoTellHost)
{
    rebuilder.request (juce::jlimit (0, EngineSection::maxOrder, pull.choiceIndex (indexOf ("oversample"))),
                       alsoTellHost);
}

void GrumvaleAudioProcessor::tellHost (int latency)
{
    setLatencySamples (latency);
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}
                           .withLatencyChanged (true)
                           .withParameterInfoChanged (true)
                           .withProgramChanged (true));
}

//==============================================================================
void GrumvaleAudioProcessor::getStateInformation (juce::MemoryBlock& destData) { session.write (destData); }

void GrumvaleAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = session.restore (data, sizeInBytes);
    if (restored == Session::Restored::nothing)
        return;
    // The defaults stay; the window tells the user once.
    if (restored == Session::Restored::unreadable)
    {
        unreadableStateRestored.store (true);
        return;
    }
    newerStateRestored.store (restored == Session::Restored::fromNewerVersion);

    // A restored session gives every engine its own quality, whichever
    // quality parameter changed last.
    requestOwnBassStackQuality();
    pull.requestFullPush();
    requestRebuild (false);

    // JUCE's LV2 wrapper prepares the processor when the host instantiates
    // it, before the host restores its session. LV2 never runs a plug-in
    // during a restore, so a chain that has played nothing yet is prepared
    // again here: the restored oversampling and shifters, and their latency,
    // are in force from the first block, as a VST3 host's preparation after
    // its restore puts them.
    if (wrapperType == wrapperType_LV2 && getPreparedSampleRate() > 0.0 && ! playedSincePreparation.load())
        prepareToPlay (getPreparedSampleRate(), preparedBlockSize);
}

int GrumvaleAudioProcessor::getNumPrograms() { return 1 + (int) PresetManager::factoryPresets().size(); }

// A host only loads a program it does not think current, so the defaults
// and any preset that is not a factory preset as loaded count as "Default",
// and every factory preset can be chosen from any of them. A preset being
// loaded is current already: a parameter it sets can make the plug-in tell
// the host its program changed (a new latency does), and a VST3 host that
// asked then would take the program before, or "Default", for the current one
// and load it back over the new one.
int GrumvaleAudioProcessor::getCurrentProgram()
{
    auto& presets = getPresetManager();
    const int preset = presets.getCurrentFactoryPreset();
    return preset >= 0 && (presets.isLoading() || ! presets.isModified()) ? preset + 1 : 0;
}

void GrumvaleAudioProcessor::setCurrentProgram (int index)
{
    if (index == 0)
        getPresetManager().resetToDefault();
    else
        getPresetManager().loadFactoryPreset (index - 1);
}

const juce::String GrumvaleAudioProcessor::getProgramName (int index)
{
    const auto& factory = PresetManager::factoryPresets();
    if (index == 0)
        return "Default";
    return juce::isPositiveAndBelow (index - 1, (int) factory.size()) ? factory[(size_t) index - 1].name
                                                                      : juce::String();
}

} // namespace grumvale
