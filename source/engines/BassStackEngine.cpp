#include "engines/BassStackEngine.h"

#include "engines/EngineSettings.h"

namespace grumvale
{

void BassStackEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = std::max (1, (int) spec.numChannels);
    preparedSpec = { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };

    oneOctaveBuffer.setSize (numChannels, (int) spec.maximumBlockSize);
    twoOctaveBuffer.setSize (numChannels, (int) spec.maximumBlockSize);

    mix.prepare (spec.sampleRate);
    layerFade.prepare ((int) (spec.sampleRate * engine::switchFadeSeconds), layersFor (octave));

    buildShifters();
    inputDelay.prepare (preparedSpec);
    oneOctaveAlignment.prepare (preparedSpec);
    setDelays();
    prepared = true;

    // A quality change can arrive on the audio thread; its shifters should
    // then find their delay measured already.
    for (float ratio : { 0.5f, 0.25f })
        FastRubberBandPitchShifter::measureAhead ((int) sampleRate, ratio, quality == 0 ? 1 : 0);

    reset();
}

void BassStackEngine::reset()
{
    mix.reset();
    oneOctaveBuffer.clear();
    twoOctaveBuffer.clear();
    scope.clear();
}

// The shifters refuse rates above 384 kHz (96 kHz hosts with 8x
// oversampling); the engine then stays silent and adds no latency rather than
// taking the host down with an exception.
void BassStackEngine::buildShifters()
{
    const int rate = (int) sampleRate;
    try
    {
        oneOctave = std::make_unique<FastRubberBandPitchShifter> (rate, (size_t) numChannels, 0.5f, quality);
        twoOctaves = std::make_unique<FastRubberBandPitchShifter> (rate, (size_t) numChannels, 0.25f, quality);
        latency = std::max (oneOctave->getLatencySamples(), twoOctaves->getLatencySamples());
    }
    catch (const std::exception&)
    {
        oneOctave.reset();
        twoOctaves.reset();
        latency = 0;
    }
}

void BassStackEngine::setDelays()
{
    inputDelay.setMaximumDelayInSamples (2 * latency);
    inputDelay.setDelay ((float) latency);
    oneOctaveAlignment.setMaximumDelayInSamples (2 * latency);
    oneOctaveAlignment.setDelay ((float) (oneOctave != nullptr ? latency - oneOctave->getLatencySamples() : 0));

    // Shifters woken from sleep still hold the audio they had when they
    // stopped, and the audio they get now starts with a jump; the first takes
    // the latency to flush out, the second about 20 ms more to settle.
    mix.setWarmUp (latency + (int) (sampleRate * 0.02f));
}

void BassStackEngine::setInputGainDb (float db) noexcept { inputGainDb = engine::clampGainDb (db); }
void BassStackEngine::setOutputGainDb (float db) noexcept { outputGainDb = engine::clampGainDb (db); }
void BassStackEngine::setMixPercent (float percent) noexcept { mix.set (engine::mixFromPercent (percent)); }

void BassStackEngine::setQuality (int q)
{
    if (q == quality)
        return;

    quality = q;
    if (! prepared)
        return;

    const int previousLatency = latency;
    buildShifters();
    setDelays();

    if (latency != previousLatency && onLatencyChanged)
        onLatencyChanged();
}

void BassStackEngine::process (juce::AudioBuffer<float>& block)
{
    const int channels = block.getNumChannels();
    const int samples = block.getNumSamples();
    if (samples == 0 || channels == 0)
        return;

    if (channels != numChannels)
    {
        // A layout the engine was not prepared for: shifters and delays follow it.
        numChannels = channels;
        preparedSpec.numChannels = (juce::uint32) channels;
        buildShifters();
        inputDelay.prepare (preparedSpec);
        oneOctaveAlignment.prepare (preparedSpec);
        setDelays();
    }

    if (oneOctave == nullptr || twoOctaves == nullptr)
    {
        block.clear();
        return;
    }

    if (oneOctaveBuffer.getNumSamples() != samples || oneOctaveBuffer.getNumChannels() != channels)
    {
        oneOctaveBuffer.setSize (channels, samples, false, false, true);
        twoOctaveBuffer.setSize (channels, samples, false, false, true);
    }

    block.applyGain (juce::Decibels::decibelsToGain (inputGainDb));

    for (int ch = 0; ch < channels; ++ch)
    {
        oneOctaveBuffer.copyFrom (ch, 0, block, ch, 0, samples);
        twoOctaveBuffer.copyFrom (ch, 0, block, ch, 0, samples);
    }

    shiftInPieces (*oneOctave, oneOctaveBuffer);
    shiftInPieces (*twoOctaves, twoOctaveBuffer);

    delayPass (block, inputDelay);
    if (oneOctave->getLatencySamples() < latency)
        delayPass (oneOctaveBuffer, oneOctaveAlignment);

    const float outputGain = juce::Decibels::decibelsToGain (outputGainDb);
    int slot = scope.beginWrite();
    for (int i = 0; i < std::min (samples, ScopeRing<3>::size); ++i, slot = ScopeRing<3>::next (slot))
    {
        scope.write (inputRing, slot, outputGain * block.getSample (0, i));
        scope.write (oneOctaveRing, slot, outputGain * oneOctaveBuffer.getSample (0, i));
        scope.write (twoOctaveRing, slot, outputGain * twoOctaveBuffer.getSample (0, i));
    }
    scope.publish (slot);

    selectLayers (block);

    block.applyGain (outputGain);
    mix.beginBlock();
    mix.applyTo (block);
}

// The block holds the delayed input on entry; a selection that names no
// layers leaves it there.
void BassStackEngine::selectLayers (juce::AudioBuffer<float>& block) noexcept
{
    layerFade.choose (layersFor (octave));

    float* const* out = block.getArrayOfWritePointers();
    const float* const* one = oneOctaveBuffer.getArrayOfReadPointers();
    const float* const* two = twoOctaveBuffer.getArrayOfReadPointers();

    const auto layers = [&] (int choice, int ch, int i)
    {
        switch (choice)
        {
            case oneOctaveDown: return one[ch][i];
            case twoOctavesDown: return two[ch][i];
            case bothOctaves: return one[ch][i] + two[ch][i];
            default: return out[ch][i];
        }
    };

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const bool fading = layerFade.isFading();
        const float w = fading ? layerFade.nextWeight() : 1.0f;

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            const float now = layers (layerFade.getCurrent(), ch, i);
            out[ch][i] = fading ? w * now + (1.0f - w) * layers (layerFade.getPrevious(), ch, i) : now;
        }
    }
}

int BassStackEngine::layersFor (float octaveChoice) noexcept
{
    if (octaveChoice == 0.0f)
        return oneOctaveDown;
    if (octaveChoice == 1.0f)
        return twoOctavesDown;
    if (octaveChoice == 2.0f)
        return bothOctaves;
    return noLayers;
}

// The shifters take at most 8192 samples a call; with 8x oversampling a host
// block of more than 1024 samples gives the engine more than that.
void BassStackEngine::shiftInPieces (FastRubberBandPitchShifter& shifter, juce::AudioBuffer<float>& layer) noexcept
{
    std::array<float*, 32> channels {};
    for (int start = 0; start < layer.getNumSamples(); start += FastRubberBandPitchShifter::maxBlockSize)
    {
        const int length = std::min (FastRubberBandPitchShifter::maxBlockSize, layer.getNumSamples() - start);
        for (int ch = 0; ch < layer.getNumChannels(); ++ch)
            channels[(size_t) ch] = layer.getWritePointer (ch, start);
        shifter.process (channels.data(), channels.data(), length);
    }
}

} // namespace grumvale
