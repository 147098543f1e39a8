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
    playedSincePreparation.store (true, std::memory_order_relaxed);

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    zeroNonFiniteSamples (buffer);

    const float inputDb = inputGainDb.load();
    const float outputDb = outputGainDb.load();
    const float mix = mixAmount.load();
    const bool analogEnabled = analogOn.load();
    const bool bassSolo = bassStack.solo;
    const bool subSolo = subEngine.solo;
    takeConfiguration();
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

    processEngineSection (buffer, bassSolo, subSolo);

    polarityGain.applyGain (buffer, numSamples);

    // At mix 1 the dry part is an exact zero.
    if (mix != 1.0f)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = buffer.getWritePointer (ch);
            const float* dry = globalDryBuffer.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                out[i] = dry[i] * (1.0f - mix) + out[i] * mix;
        }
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

    // A new configuration goes in once the output has faded out for it, and
    // the output fades in again from the next block.
    if (restartFade.isSmoothing() || restartFade.getTargetValue() < 1.0f)
        restartFade.applyGain (buffer, numSamples);

    if (incomingConfiguration != nullptr && ! restartFade.isSmoothing())
    {
        installConfiguration (*incomingConfiguration);
        retire (incomingConfiguration);
        incomingConfiguration = nullptr;
        restartFade.setTargetValue (1.0f);
    }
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

void GrumvaleAudioProcessor::processEngineSection (juce::AudioBuffer<float>& buffer, bool bassSolo, bool subSolo)
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0 || numChannels > preparedChannels || numChannels > maxChannels)
        return;

    processParallelPaths (buffer, bassSolo, subSolo);

    if (currentOrder <= 0 || oversampler == nullptr)
    {
        processSeriesEngines (buffer);
        return;
    }

    // The oversampler holds buffers for its prepared block size only; a host
    // that sends a longer block is served in pieces of that size.
    juce::dsp::AudioBlock<float> whole (buffer);
    std::array<float*, maxChannels> upChannels {};

    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, buffer.getNumSamples() - start);
        auto piece = whole.getSubBlock ((size_t) start, (size_t) length);
        auto up = oversampler->processSamplesUp (piece);

        for (int ch = 0; ch < numChannels; ++ch)
            upChannels[(size_t) ch] = up.getChannelPointer ((size_t) ch);

        juce::AudioBuffer<float> working (upChannels.data(), numChannels, (int) up.getNumSamples());
        grumvale::delayPass (working, paddingDelay);
        processSeriesEngines (working);

        oversampler->processSamplesDown (piece);
    }
}

// The clean path, the Bass Stack and the Sub Engine at the host rate, met at
// the Bass Stack's latency: the clean path through its line, the Bass Stack on
// the undelayed block, the Sub Engine on the delayed clean path.
void GrumvaleAudioProcessor::processParallelPaths (juce::AudioBuffer<float>& buffer, bool bassSolo, bool subSolo)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const bool anySolo = bassSolo || subSolo;
    const bool bassActive = bassStack.isActive();
    const bool subActive = subEngine.isActive();

    if (! bassActive && ! subActive)
    {
        grumvale::delayPass (buffer, cleanDelay);
        if (anySolo)
            buffer.clear();
        return;
    }

    if (bassActive)
    {
        resizeWithoutShrinking (bassStackBuffer, numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            bassStackBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
        bassStack.process (bassStackBuffer);
    }

    grumvale::delayPass (buffer, cleanDelay);

    if (subActive)
    {
        resizeWithoutShrinking (subEngineBuffer, numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            subEngineBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
        subEngine.process (subEngineBuffer);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (anySolo)
            buffer.clear (ch, 0, numSamples);
        if (bassActive && (! anySolo || bassSolo))
            buffer.addFrom (ch, 0, bassStackBuffer, ch, 0, numSamples);
        if (subActive && (! anySolo || subSolo))
            buffer.addFrom (ch, 0, subEngineBuffer, ch, 0, numSamples);
    }
}

void GrumvaleAudioProcessor::processSeriesEngines (juce::AudioBuffer<float>& working)
{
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
