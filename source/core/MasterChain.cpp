#include "core/PluginProcessor.h"

#include "engines/EngineSettings.h"

#include <cmath>

namespace
{
float gainFromDb (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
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

void resizeWithoutShrinking (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (numChannels, numSamples, false, false, true);
}

bool isActive (float mix) noexcept { return mix > grumvale::engine::activeMixThreshold; }
} // namespace

void GrumvaleAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (bypassOn.load())
        return;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    zeroNonFiniteSamples (buffer);

    const float inputDb = inputGainDb.load();
    const float outputDb = outputGainDb.load();
    const float mix = mixAmount.load();
    const int order = oversampleIndex.load();
    const float polarityDegrees = phaseDegrees.load();
    const bool analogEnabled = analogOn.load();
    const bool bassSolo = bassStack.solo;
    const bool subSolo = subEngine.solo;

    resizeWithoutShrinking (globalDryBuffer, numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        globalDryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    buffer.applyGain (gainFromDb (inputDb));

    spectra.feedInput (buffer);
    storeLevels (buffer, inputLevels);

    processEngineSection (buffer, order, bassSolo, subSolo);

    if (std::abs (polarityDegrees) > 0.005f)
        buffer.applyGain (std::cos (polarityDegrees * juce::MathConstants<float>::pi / 180.0f));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* out = buffer.getWritePointer (ch);
        const float* dry = globalDryBuffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            out[i] = dry[i] * (1.0f - mix) + out[i] * mix;
    }

    if (analogEnabled)
        analog.process (buffer);

    buffer.applyGain (gainFromDb (outputDb));

    storeLevels (buffer, outputLevels);
    spectra.feedOutput (buffer);

    // The clip is also the last guard of the host: whatever an engine did,
    // nothing but finite samples in [-1, 1] leaves the plug-in.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite (samples[i]) ? std::clamp (samples[i], -1.0f, 1.0f) : 0.0f;
    }
}

void GrumvaleAudioProcessor::processEngineSection (juce::AudioBuffer<float>& buffer, int order, bool bassSolo,
                                                   bool subSolo)
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0 || numChannels > preparedChannels || numChannels > maxChannels)
        return;

    if (order <= 0)
    {
        processEngines (buffer, bassSolo, subSolo);
        return;
    }

    if (oversampler == nullptr || oversamplerBlockSize <= 0 || numChannels > oversamplerChannels)
        return;

    // The oversampler holds buffers for its prepared block size only; a host
    // that sends a longer block is served in pieces of that size.
    juce::dsp::AudioBlock<float> whole (buffer);
    std::array<float*, maxChannels> upChannels {};

    for (int start = 0; start < buffer.getNumSamples(); start += oversamplerBlockSize)
    {
        const int length = std::min (oversamplerBlockSize, buffer.getNumSamples() - start);
        auto piece = whole.getSubBlock ((size_t) start, (size_t) length);
        auto up = oversampler->processSamplesUp (piece);

        for (int ch = 0; ch < numChannels; ++ch)
            upChannels[(size_t) ch] = up.getChannelPointer ((size_t) ch);

        juce::AudioBuffer<float> working (upChannels.data(), numChannels, (int) up.getNumSamples());
        processEngines (working, bassSolo, subSolo);

        oversampler->processSamplesDown (piece);
    }
}

void GrumvaleAudioProcessor::processEngines (juce::AudioBuffer<float>& working, bool bassSolo, bool subSolo)
{
    const int numChannels = working.getNumChannels();
    const int numSamples = working.getNumSamples();

    for (auto* path : { &cleanBuffer, &bassStackBuffer, &subEngineBuffer })
    {
        resizeWithoutShrinking (*path, numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            path->copyFrom (ch, 0, working, ch, 0, numSamples);
    }

    grumvale::delayPass (cleanBuffer, cleanDelay);

    // The Bass Stack brings its own latency; when it sleeps its line keeps
    // running so that waking it up does not replay stale audio.
    if (isActive (bassStack.getMix()))
    {
        bassStack.process (bassStackBuffer);
    }
    else
    {
        grumvale::delayPass (bassStackBuffer, bassStackDelay);
        bassStackBuffer.clear();
    }

    grumvale::delayPass (subEngineBuffer, subEngineDelay);
    if (isActive (subEngine.getMix()))
        subEngine.process (subEngineBuffer);
    else
        subEngineBuffer.clear();

    const bool anySolo = bassSolo || subSolo;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (anySolo)
            working.clear (ch, 0, numSamples);
        else
            working.copyFrom (ch, 0, cleanBuffer, ch, 0, numSamples);

        if (! anySolo || bassSolo)
            working.addFrom (ch, 0, bassStackBuffer, ch, 0, numSamples);
        if (! anySolo || subSolo)
            working.addFrom (ch, 0, subEngineBuffer, ch, 0, numSamples);
    }

    if (isActive (wobbler.getMix()))
        wobbler.process (working);
    if (isActive (rumbler.getMix()))
        rumbler.process (working);
    if (isActive (shaker.getMix()))
        shaker.process (working);
}

void GrumvaleAudioProcessor::storeLevels (const juce::AudioBuffer<float>& buffer,
                                          std::array<std::atomic<float>, 2>& levels) noexcept
{
    for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
        levels[(size_t) ch].store (buffer.getRMSLevel (ch, 0, buffer.getNumSamples()));
}
