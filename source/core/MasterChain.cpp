#include "core/PluginProcessor.h"

#include "engines/Crossfade.h"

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
} // namespace

void GrumvaleAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    zeroNonFiniteSamples (buffer);

    const float inputDb = inputGainDb.load();
    const float outputDb = outputGainDb.load();
    const float mix = mixAmount.load();
    const int order = oversampleIndex.load();
    const bool analogEnabled = analogOn.load();
    const bool bassSolo = bassStack.solo;
    const bool subSolo = subEngine.solo;
    bypassFade.setTargetValue (bypassOn.load() || hostBypassOn ? 1.0f : 0.0f);
    polarityGain.setTargetValue (polarityGainFor (phaseDegrees.load()));

    // The chain keeps running under the bypass, so that leaving it plays no
    // stale audio; the meters and spectra rest while it is fully on.
    const bool metering = bypassFade.isSmoothing() || bypassFade.getTargetValue() < 1.0f;

    // The dry copy is delayed by the reported latency: it lines up with the
    // engine section at any mix, and it is what the bypass plays.
    resizeWithoutShrinking (globalDryBuffer, numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        globalDryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
    if (numChannels <= preparedChannels)
        grumvale::delayPass (globalDryBuffer, dryDelay);

    buffer.applyGain (gainFromDb (inputDb));

    if (metering)
    {
        spectra.feedInput (buffer);
        storeLevels (buffer, inputLevels);
    }

    processEngineSection (buffer, order, bassSolo, subSolo);

    polarityGain.applyGain (buffer, numSamples);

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

    if (metering)
    {
        storeLevels (buffer, outputLevels);
        spectra.feedOutput (buffer);
    }

    // The clip is also the last guard of the host: whatever an engine did,
    // nothing but finite samples in [-1, 1] leaves the plug-in.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite (samples[i]) ? std::clamp (samples[i], -1.0f, 1.0f) : 0.0f;
    }

    crossfadeToBypass (buffer);
}

float GrumvaleAudioProcessor::polarityGainFor (float degrees) noexcept
{
    return std::abs (degrees) > 0.005f ? std::cos (degrees * juce::MathConstants<float>::pi / 180.0f) : 1.0f;
}

// The bypassed output is the delayed input as it came, unclipped.
void GrumvaleAudioProcessor::crossfadeToBypass (juce::AudioBuffer<float>& buffer) noexcept
{
    if (bypassFade.isSmoothing())
    {
        grumvale::blendTowards (buffer, globalDryBuffer, [this] { return bypassFade.getNextValue(); });
    }
    else if (bypassFade.getTargetValue() == 1.0f)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, globalDryBuffer, ch, 0, buffer.getNumSamples());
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

    // The Bass Stack brings its own latency; its line adds only the padding.
    if (bassStack.isActive())
    {
        grumvale::delayPass (bassStackBuffer, bassStackDelay);
        bassStack.process (bassStackBuffer);
    }
    else
    {
        bassStackBuffer.clear();
    }

    grumvale::delayPass (subEngineBuffer, subEngineDelay);
    if (subEngine.isActive())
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

    if (wobbler.isActive())
        wobbler.process (working);
    if (rumbler.isActive())
        rumbler.process (working);
    if (shaker.isActive())
        shaker.process (working);
}

void GrumvaleAudioProcessor::storeLevels (const juce::AudioBuffer<float>& buffer,
                                          std::array<std::atomic<float>, 2>& levels) noexcept
{
    for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
        levels[(size_t) ch].store (buffer.getRMSLevel (ch, 0, buffer.getNumSamples()));
}
