#include "core/PluginProcessor.h"

#include "core/ParameterTable.h"
#include "core/StateBlob.h"
#include "editor/PluginEditor.h"
#include "engines/EngineSettings.h"

#include <cmath>

using grumvale::parameterIdString;

GrumvaleAudioProcessor::GrumvaleAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMS", grumvale::createParameterLayout())
{
    hostNotice.deliver = [this] { deliverHostNotice(); };
    bassStack.setResetsIdleShiftersElsewhere (true);

    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        rawValues[(size_t) i] = parameters.getRawParameterValue (parameterIdString (i));
        parameters.addParameterListener (parameterIdString (i), this);
    }

    syncAllParameters();
}

GrumvaleAudioProcessor::~GrumvaleAudioProcessor()
{
    for (int i = 0; i < grumvale::numParameters; ++i)
        parameters.removeParameterListener (parameterIdString (i), this);

    builder.stopThread (10000);
    hostNotice.cancelPendingUpdate();

    const std::lock_guard<std::recursive_mutex> lock (buildMutex);
    dropConfigurationsLocked();
}

juce::AudioProcessorParameter* GrumvaleAudioProcessor::getBypassParameter() const
{
    return wrapperType == wrapperType_LV2 ? nullptr : parameters.getParameter ("bypass");
}

void GrumvaleAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    hostBypassOn = true;
    processBlock (buffer, midi);
    hostBypassOn = false;
}

bool GrumvaleAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorEditor* GrumvaleAudioProcessor::createEditor()
{
    return new GrumvaleAudioProcessorEditor (*this);
}

std::unique_ptr<juce::dsp::Oversampling<float>> GrumvaleAudioProcessor::makeOversampler (int order, bool linearPhase,
                                                                                         int blockSize) const
{
    const auto filter = linearPhase ? juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple
                                    : juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR;
    auto made = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) std::max (1, preparedChannels),
                                                                  (size_t) order, filter, true);
    made->initProcessing ((size_t) std::max (1, blockSize));
    made->reset();
    return made;
}

//==============================================================================
// The engine section: the clean path, the Bass Stack and the Sub Engine in
// parallel at the host rate; their sum, up-sampled when oversampling is on,
// through the Wobbler, the Rumbler and the Shaker; down-sampled again.
void GrumvaleAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The builder waits until the new chain stands; nothing it built for the
    // old one is used.
    const std::lock_guard<std::recursive_mutex> lock (buildMutex);
    dropConfigurationsLocked();
    chainPrepared = false;

    hostSampleRate = sampleRate;
    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    const int numChannels = getTotalNumInputChannels();
    preparedChannels = numChannels;
    preparedBlockSize = std::max (1, samplesPerBlock);

    globalDryBuffer.setSize (numChannels, samplesPerBlock);
    globalDryBuffer.clear();
    for (auto* path : { &bassStackBuffer, &subEngineBuffer })
    {
        path->setSize (numChannels, samplesPerBlock);
        path->clear();
    }

    analog.prepare (sampleRate);

    // Every engine's quality as its parameters leave it, before the Bass
    // Stack builds its shifters.
    const int quality = choiceIndex (grumvale::indexOf ("quality"));
    qualityIndex = quality;
    setEngineQualities (quality);
    syncAllParameters();

    const int order = juce::jlimit (0, maxOrder, choiceIndex (grumvale::indexOf ("oversample")));
    const juce::dsp::ProcessSpec hostSpec { sampleRate, (juce::uint32) samplesPerBlock, (juce::uint32) numChannels };

    subEngine.setOversamplingFactor (1);
    subEngine.prepare (hostSpec);
    bassStack.prepare (hostSpec);

    cleanDelay.prepare (hostSpec);
    cleanDelay.setMaximumDelayInSamples (bassStack.getMaximumLatencySamples());
    dryDelay.prepare (hostSpec);
    dryDelay.setMaximumDelayInSamples (bassStack.getMaximumLatencySamples() + 256);

    // The modulation engines and the padding take memory for the highest
    // rate once, so that a later change of oversampling allocates nothing.
    const juce::dsp::ProcessSpec largest { sampleRate * (1 << maxOrder), (juce::uint32) (samplesPerBlock << maxOrder),
                                           (juce::uint32) numChannels };
    wobbler.prepare (largest);
    rumbler.prepare (largest);
    shaker.prepare (largest);
    paddingDelay.prepare (largest);
    paddingDelay.setMaximumDelayInSamples (1 << maxOrder);

    oversampler = order >= 1 ? makeOversampler (order, true, samplesPerBlock) : nullptr;
    currentOrder = order;
    publishedOversampler.store (oversampler.get(), std::memory_order_release);
    oversamplingOrder.store (order, std::memory_order_release);
    prepareSeriesSection (order);

    applyMonoFrequency (plainValue (grumvale::indexOf ("monoFreq")));
    syncAllParameters();

    alignPaths();
    dryDelay.reset();
    cleanDelay.reset();
    paddingDelay.reset();

    configuredOrder = order;
    configuredQuality = bassStack.getShifterQuality();
    configuredBassLatency = bassStack.getLatencySamples();
    configuredResamplingLatency = oversampler != nullptr ? (double) oversampler->getLatencyInSamples() : 0.0;
    latencyToReport.store (latencyFor (configuredBassLatency, configuredResamplingLatency));
    setLatencySamples (latencyToReport.load());
    settleSwitchFades();
    chainPrepared = true;
    playedSincePreparation.store (false);

    if (! builder.isThreadRunning())
        builder.startThread();
}

// The modulation engines at the raised rate. Their memory was taken in
// `prepareToPlay`, so this may run on the audio thread.
void GrumvaleAudioProcessor::prepareSeriesSection (int order) noexcept
{
    const int factor = 1 << order;
    const juce::dsp::ProcessSpec spec { hostSampleRate * factor, (juce::uint32) (preparedBlockSize * factor),
                                        (juce::uint32) std::max (1, preparedChannels) };
    wobbler.prepare (spec);
    rumbler.prepare (spec);
    shaker.prepare (spec);

    // What preparing cleared: the split frequency and the Shaker's step.
    const float split = monoFreqHz.load();
    wobbler.setCrossoverFrequency (split);
    rumbler.setCrossoverFrequency (split);
    shaker.setCrossoverFrequency (split);
    shaker.setRateHz (shaker.getRateHz());
}

int GrumvaleAudioProcessor::latencyFor (int bassLatency, double resamplingLatency) const noexcept
{
    return bassLatency + (int) std::ceil (resamplingLatency - 1.0e-9);
}

// The host compensates whole samples. The oversampler's latency is rarely
// whole, so the oversampled section is padded at its raised rate up to the
// next whole host sample (to within half a raised-rate sample). The parallel
// paths meet at the Bass Stack's latency; the dry path, delayed by the
// reported latency, lines up with the processed one, and so does the bypass.
void GrumvaleAudioProcessor::alignPaths() noexcept
{
    const int engineLatency = bassStack.getLatencySamples();
    const double resamplingLatency = oversampler != nullptr ? (double) oversampler->getLatencyInSamples() : 0.0;
    const int reported = latencyFor (engineLatency, resamplingLatency);
    const int factor = 1 << currentOrder;

    cleanDelay.setDelay ((float) engineLatency);
    paddingDelay.setDelay ((float) std::lround ((reported - engineLatency - resamplingLatency) * factor));
    dryDelay.setDelay ((float) reported);
}

// A fresh chain has nothing to fade from: the switches start where their
// parameters stand.
void GrumvaleAudioProcessor::settleSwitchFades()
{
    for (auto* fade : { &bypassFade, &polarityGain, &restartFade })
        fade->reset (hostSampleRate, grumvale::engine::switchFadeSeconds);

    bypassFade.setCurrentAndTargetValue (bypassOn.load() ? 1.0f : 0.0f);
    polarityGain.setCurrentAndTargetValue (polarityGainFor (phaseDegrees.load()));
    restartFade.setCurrentAndTargetValue (1.0f);
}

void GrumvaleAudioProcessor::releaseResources()
{
    for (auto* buffer : { &globalDryBuffer, &bassStackBuffer, &subEngineBuffer })
        buffer->setSize (0, 0);

    for (auto* line : { &cleanDelay, &dryDelay, &paddingDelay })
        line->reset();

    bassStack.reset();
    subEngine.reset();
    wobbler.reset();
    rumbler.reset();
    shaker.reset();
}

//==============================================================================
namespace
{
const juce::Identifier editorScaleAttribute { "editorScale" };
}

void GrumvaleAudioProcessor::setEditorScale (float scale) noexcept
{
    editorScale.store (std::isfinite (scale) ? juce::jlimit (minEditorScale, maxEditorScale, scale) : 1.0f);
}

void GrumvaleAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty (editorScaleAttribute, getEditorScale(), nullptr);
    grumvale::writeStateBlob (state, destData);
}

void GrumvaleAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = grumvale::readStateBlob (data, sizeInBytes, parameters))
    {
        // Blobs from before the window could be resized open it at its design size.
        setEditorScale ((float) xml->getDoubleAttribute (editorScaleAttribute, 1.0));
        xml->removeAttribute (editorScaleAttribute);

        parameters.replaceState (juce::ValueTree::fromXml (*xml));
        syncAllParameters();

        // JUCE's LV2 wrapper prepares the processor when the host instantiates
        // it, before the host restores its session. LV2 never runs a plug-in
        // during a restore, so a chain that has played nothing yet is prepared
        // again here: the restored oversampling and shifters, and their
        // latency, are in force from the first block, as a VST3 host's
        // preparation after its restore puts them.
        if (wrapperType == wrapperType_LV2 && getPreparedSampleRate() > 0.0 && ! playedSincePreparation.load())
            prepareToPlay (hostSampleRate, preparedBlockSize);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GrumvaleAudioProcessor();
}
