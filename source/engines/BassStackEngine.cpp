#include "engines/BassStackEngine.h"

#include "engines/EngineSettings.h"

namespace grumvale
{

namespace
{
// A restarted shifter has flushed what it held after the engine's latency and
// settles about 20 ms later.
constexpr double settleSeconds = 0.02;
} // namespace

void BassStackEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = std::max (1, (int) spec.numChannels);
    preparedSpec = { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };

    oneOctaveBuffer.setSize (numChannels, (int) spec.maximumBlockSize);
    twoOctaveBuffer.setSize (numChannels, (int) spec.maximumBlockSize);

    mix.prepare (spec.sampleRate);
    inputGain.prepare (spec.sampleRate);
    outputGain.prepare (spec.sampleRate);
    for (auto& layer : layers)
        layer.gain.reset (spec.sampleRate, engine::switchFadeSeconds);
    passThroughGain.reset (spec.sampleRate, engine::switchFadeSeconds);

    // The delay lines hold enough for either quality, so that a later
    // quality change needs no new ones.
    maximumLatency = std::max (layerDelay (spec.sampleRate, 0), layerDelay (spec.sampleRate, 1));

    inputDelay.prepare (preparedSpec);
    inputDelay.setMaximumDelayInSamples (maximumLatency);

    shifters.prepare (sampleRate, numChannels, quality.load());
    latency = shifters.getLatency();
    setDelays();

    reset();
}

void BassStackEngine::reset()
{
    mix.reset();
    inputGain.settle();
    outputGain.settle();
    oneOctaveBuffer.clear();
    twoOctaveBuffer.clear();
    scope.clear();
    startLayersAsChosen();
}

void BassStackEngine::installShifters (std::unique_ptr<Shifters>& replacement) noexcept
{
    if (replacement == nullptr)
        return;

    shifters.install (replacement);
    latency = shifters.getLatency();
    setDelays();

    // Every layer starts again on the new shifters and waits until it lines up.
    for (auto& layer : layers)
    {
        layer.phase = Phase::off;
        layer.gain.setCurrentAndTargetValue (0.0f);
    }
}

void BassStackEngine::setDelays()
{
    inputDelay.setDelay ((float) latency);

    // Shifters woken from sleep still hold the audio they had when they
    // stopped, and the audio they get now starts with a jump; the first takes
    // the latency to flush out, the second about 20 ms more to settle.
    mix.setWarmUp (latency + (int) (sampleRate * settleSeconds));
}

void BassStackEngine::setMixPercent (float percent) noexcept { mix.set (engine::mixFromPercent (percent)); }

void BassStackEngine::stopLayer (int index) noexcept
{
    auto& layer = layers[(size_t) index];
    layer.phase = Phase::off;
    layer.gain.setCurrentAndTargetValue (0.0f);
    shifters.setAside (index);
}

// A fresh chain has nothing to line up with: the chosen layers play at once.
void BassStackEngine::startLayersAsChosen() noexcept
{
    if (! shifters.hasPair())
        return;

    const int choice = layersFor (octave);
    for (int i = 0; i < 2; ++i)
    {
        const bool wanted = choice == bothOctaves || choice == i;
        auto& layer = layers[(size_t) i];
        if (wanted && shifters.acquire (i))
        {
            layer.phase = Phase::on;
            layer.gain.setCurrentAndTargetValue (1.0f);
        }
        else if (layer.phase != Phase::off)
        {
            stopLayer (i);
        }
    }
    passThroughGain.setCurrentAndTargetValue (choice == noLayers ? 1.0f : 0.0f);
}

// Layers the choice adds start their shifter and wait; while any of them
// waits, the layers that were sounding keep sounding. Then the new layers
// fade in as the dropped ones fade out, and a dropped layer's shifter stops.
void BassStackEngine::updateLayers (int choice, int numSamples) noexcept
{
    const std::array<bool, 2> wanted { choice == oneOctaveDown || choice == bothOctaves,
                                       choice == twoOctavesDown || choice == bothOctaves };
    bool waiting = false;

    for (int i = 0; i < 2; ++i)
    {
        auto& layer = layers[(size_t) i];
        if (wanted[(size_t) i] && layer.phase == Phase::off && shifters.acquire (i))
        {
            layer.phase = Phase::warming;
            layer.warmUpRemaining = latency + (int) (sampleRate * settleSeconds);
        }
        if (layer.phase == Phase::warming && layer.warmUpRemaining <= 0)
            layer.phase = Phase::on;

        waiting = waiting || (wanted[(size_t) i] && layer.phase != Phase::on);
    }

    for (int i = 0; i < 2; ++i)
    {
        auto& layer = layers[(size_t) i];
        if (layer.phase == Phase::warming)
            layer.warmUpRemaining -= numSamples;
        else if (layer.phase == Phase::on && (wanted[(size_t) i] || ! waiting))
            layer.gain.setTargetValue (wanted[(size_t) i] ? 1.0f : 0.0f);
    }

    if (choice == noLayers || ! waiting)
        passThroughGain.setTargetValue (choice == noLayers ? 1.0f : 0.0f);
}

void BassStackEngine::process (juce::AudioBuffer<float>& block)
{
    const int channels = std::min (block.getNumChannels(), numChannels);
    const int samples = block.getNumSamples();
    if (samples == 0 || channels == 0)
        return;

    // A layout the engine was not prepared for: it plays on the channels it has.
    for (int ch = channels; ch < block.getNumChannels(); ++ch)
        block.clear (ch, 0, samples);

    if (! shifters.hasPair())
    {
        block.clear();
        return;
    }

    if (oneOctaveBuffer.getNumSamples() < samples)
    {
        oneOctaveBuffer.setSize (numChannels, samples, false, false, true);
        twoOctaveBuffer.setSize (numChannels, samples, false, false, true);
    }

    inputGain.apply (block);
    updateLayers (layersFor (octave), samples);
    runLayers (block, channels, samples);
    delayPass (block, inputDelay);
    publishScope (block, samples);
    mixLayers (block);
    stopFadedLayers();

    outputGain.apply (block);
    mix.beginBlock();
    mix.applyTo (block);
}

// Each running layer's shifter on a copy of the input.
void BassStackEngine::runLayers (const juce::AudioBuffer<float>& block, int channels, int samples) noexcept
{
    std::array<juce::AudioBuffer<float>*, 2> layerBuffers { &oneOctaveBuffer, &twoOctaveBuffer };
    for (int i = 0; i < 2; ++i)
    {
        if (layers[(size_t) i].phase == Phase::off)
            continue;

        auto& layer = *layerBuffers[(size_t) i];
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (ch < channels)
                layer.copyFrom (ch, 0, block, ch, 0, samples);
            else
                layer.clear (ch, 0, samples);
        }
        shifters.shifter (i).process (layer.getArrayOfReadPointers(), layer.getArrayOfWritePointers(), samples);
    }
}

// The visualizer shows the delayed input and the layers at the level they are heading for.
void BassStackEngine::publishScope (const juce::AudioBuffer<float>& block, int samples) noexcept
{
    const float scopeGain = outputGain.getTarget();
    const float oneGain = layers[0].phase != Phase::off ? scopeGain : 0.0f;
    const float twoGain = layers[1].phase != Phase::off ? scopeGain : 0.0f;
    const float* in = block.getReadPointer (0);
    const float* one = oneOctaveBuffer.getReadPointer (0);
    const float* two = twoOctaveBuffer.getReadPointer (0);
    int slot = scope.beginWrite();
    for (int i = 0; i < std::min (samples, ScopeRing<3>::size); ++i, slot = ScopeRing<3>::next (slot))
    {
        scope.write (inputRing, slot, scopeGain * in[i]);
        scope.write (oneOctaveRing, slot, oneGain * one[i]);
        scope.write (twoOctaveRing, slot, twoGain * two[i]);
    }
    scope.publish (slot);
}

// A layer that has faded out stops and sets its shifter aside.
void BassStackEngine::stopFadedLayers() noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        auto& layer = layers[(size_t) i];
        if (layer.phase == Phase::on && ! layer.gain.isSmoothing() && layer.gain.getTargetValue() == 0.0f)
            stopLayer (i);
    }
}

// The block holds the delayed input on entry and leaves with the layers, each
// at its own gain.
void BassStackEngine::mixLayers (juce::AudioBuffer<float>& block) noexcept
{
    const int channels = std::min (block.getNumChannels(), numChannels);
    float* const* out = block.getArrayOfWritePointers();
    const float* const* one = oneOctaveBuffer.getArrayOfReadPointers();
    const float* const* two = twoOctaveBuffer.getArrayOfReadPointers();
    const bool oneSounds = layers[0].phase == Phase::on, twoSounds = layers[1].phase == Phase::on;

    const bool steady = ! layers[0].gain.isSmoothing() && ! layers[1].gain.isSmoothing()
                        && ! passThroughGain.isSmoothing();
    if (steady && passThroughGain.getCurrentValue() == 0.0f)
    {
        const float g1 = oneSounds ? layers[0].gain.getCurrentValue() : 0.0f;
        const float g2 = twoSounds ? layers[1].gain.getCurrentValue() : 0.0f;
        for (int ch = 0; ch < channels; ++ch)
        {
            if (g1 == 1.0f && g2 == 0.0f)
                juce::FloatVectorOperations::copy (out[ch], one[ch], block.getNumSamples());
            else if (g1 == 0.0f && g2 == 1.0f)
                juce::FloatVectorOperations::copy (out[ch], two[ch], block.getNumSamples());
            else if (g1 == 1.0f && g2 == 1.0f)
                juce::FloatVectorOperations::add (out[ch], one[ch], two[ch], block.getNumSamples());
            else
            {
                juce::FloatVectorOperations::multiply (out[ch], one[ch], g1, block.getNumSamples());
                juce::FloatVectorOperations::addWithMultiply (out[ch], two[ch], g2, block.getNumSamples());
            }
        }
        return;
    }

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const float gIn = passThroughGain.getNextValue();
        const float g1 = oneSounds ? layers[0].gain.getNextValue() : 0.0f;
        const float g2 = twoSounds ? layers[1].gain.getNextValue() : 0.0f;
        for (int ch = 0; ch < channels; ++ch)
            out[ch][i] = gIn * out[ch][i] + g1 * one[ch][i] + g2 * two[ch][i];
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

} // namespace grumvale
