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
    bassStack.onLatencyChanged = [this]
    {
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}
                               .withLatencyChanged (true)
                               .withParameterInfoChanged (true)
                               .withProgramChanged (true));
    };

    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        rawValues[(size_t) i] = parameters.getRawParameterValue (parameterIdString (i));
        parameters.addParameterListener (parameterIdString (i), this);
    }

    oversampler = makeOversampler (0, false);

    syncAllParameters();
}

GrumvaleAudioProcessor::~GrumvaleAudioProcessor()
{
    for (int i = 0; i < grumvale::numParameters; ++i)
        parameters.removeParameterListener (parameterIdString (i), this);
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

std::unique_ptr<juce::dsp::Oversampling<float>> GrumvaleAudioProcessor::makeOversampler (int order, bool linearPhase)
{
    oversamplerChannels = getTotalNumInputChannels();
    const auto filter = linearPhase ? juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple
                                    : juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR;
    return std::make_unique<juce::dsp::Oversampling<float>> ((size_t) oversamplerChannels, (size_t) order,
                                                             filter, true);
}

//==============================================================================
void GrumvaleAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    hostSampleRate = sampleRate;
    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    const int numChannels = getTotalNumInputChannels();

    globalDryBuffer.setSize (numChannels, samplesPerBlock);
    globalDryBuffer.clear();
    for (auto* path : { &cleanBuffer, &bassStackBuffer, &subEngineBuffer })
    {
        path->setSize (numChannels, 8 * samplesPerBlock);
        path->clear();
    }

    analog.prepare (sampleRate);

    const int order = choiceIndex (grumvale::indexOf ("oversample"));

    // A layout change between two preparations needs an oversampler with the
    // new channel count even when the order stays.
    const bool channelsChanged = oversampler != nullptr && oversamplerChannels != numChannels;

    if (order >= 1)
    {
        if (order != oversamplingOrder || oversampler == nullptr || channelsChanged)
        {
            oversamplingOrder = order;
            oversampler = makeOversampler (order, true);
        }
    }
    else if (oversampler == nullptr || oversamplingOrder != 0 || channelsChanged)
    {
        oversamplingOrder = 0;
        oversampler = makeOversampler (0, false);
    }

    oversampler->initProcessing ((size_t) samplesPerBlock);
    oversampler->reset();
    oversamplerBlockSize = samplesPerBlock;

    prepareChain (order, samplesPerBlock);

    applyMonoFrequency (plainValue (grumvale::indexOf ("monoFreq")));

    // The host does not process while preparing, so the Bass Stack may rebuild here.
    const int quality = choiceIndex (grumvale::indexOf ("quality"));
    qualityIndex = quality;
    setEngineQualities (quality, false);

    syncAllParameters();

    // Last, so that the paths and the host follow the Bass Stack's latency for
    // the quality it ends up with.
    alignToEngineLatency (order);
    settleSwitchFades();
}

void GrumvaleAudioProcessor::prepareChain (int order, int hostBlockSize)
{
    const int factor = order >= 1 ? 1 << order : 1;
    subEngine.setOversamplingFactor (factor);

    const juce::dsp::ProcessSpec spec { hostSampleRate * factor,
                                        (juce::uint32) (hostBlockSize * factor),
                                        (juce::uint32) getTotalNumInputChannels() };

    for (auto* line : { &cleanDelay, &bassStackDelay, &subEngineDelay })
        line->prepare (spec);
    dryDelay.prepare ({ hostSampleRate, (juce::uint32) hostBlockSize, spec.numChannels });

    bassStack.prepare (spec);
    subEngine.prepare (spec);
    wobbler.prepare (spec);
    rumbler.prepare (spec);
    shaker.prepare (spec);

    for (auto* line : { &cleanDelay, &bassStackDelay, &subEngineDelay })
        line->reset();

    bassStack.reset();
    subEngine.reset();
    wobbler.reset();
    rumbler.reset();
    shaker.reset();

    preparedChannels = (int) spec.numChannels;
}

// The host compensates whole samples. With oversampling, the shifters'
// latency over the factor plus the oversampler's is rarely whole, so the
// section is padded at its raised rate up to the next whole host sample (to
// within half a raised-rate sample). The dry path, delayed by that whole
// number, then lines up with the processed one, and so does the bypass.
void GrumvaleAudioProcessor::alignToEngineLatency (int order)
{
    const int engineLatency = bassStack.getLatencySamples();
    const int factor = order >= 1 && oversampler != nullptr ? 1 << order : 1;
    const double resamplingLatency = factor > 1 ? (double) oversampler->getLatencyInSamples() : 0.0;

    const int reported = (int) std::ceil ((double) engineLatency / factor + resamplingLatency);
    const int padding = (int) std::lround ((reported - resamplingLatency) * factor) - engineLatency;

    const auto setDelay = [] (grumvale::AlignmentDelay& line, int samples)
    {
        line.setMaximumDelayInSamples (2 * samples);
        line.setDelay ((float) samples);
    };
    setDelay (cleanDelay, engineLatency + padding);
    setDelay (subEngineDelay, engineLatency + padding);
    setDelay (bassStackDelay, padding);

    // Grown only: the rebuilds that shorten the latency keep the memory.
    if (dryDelay.getMaximumDelayInSamples() < reported)
        dryDelay.setMaximumDelayInSamples (reported);
    dryDelay.setDelay ((float) reported);
    dryDelay.reset();

    setLatencySamples (reported);
}

// A fresh chain has nothing to fade from: the switches start where their
// parameters stand.
void GrumvaleAudioProcessor::settleSwitchFades()
{
    for (auto* fade : { &bypassFade, &polarityGain })
        fade->reset (hostSampleRate, grumvale::engine::switchFadeSeconds);

    bypassFade.setCurrentAndTargetValue (bypassOn.load() ? 1.0f : 0.0f);
    polarityGain.setCurrentAndTargetValue (polarityGainFor (phaseDegrees.load()));
}

void GrumvaleAudioProcessor::releaseResources()
{
    for (auto* buffer : { &globalDryBuffer, &cleanBuffer, &bassStackBuffer, &subEngineBuffer })
        buffer->setSize (0, 0);

    for (auto* line : { &cleanDelay, &bassStackDelay, &subEngineDelay, &dryDelay })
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
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GrumvaleAudioProcessor();
}
