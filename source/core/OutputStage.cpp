/*
 * Runs everything after the engine section on the audio thread. Each block, setTargets and
 * captureDry come first, process turns the wet signal through polarity, mix, analog stage and
 * output gain, and finish clips it and crossfades toward the dry copy for the bypass. That delayed
 * dry copy is the state they share: applyMix and finish both read it, so captureDry must run
 * earlier in the same block.
 */
#include "core/OutputStage.h"

#include "engines/Crossfade.h"
#include "engines/EngineSettings.h"

#include <cmath>

namespace grumvale
{

void OutputStage::prepare (double sampleRate, int blockSize, int numChannels, int maximumLatency,
                           const BlockSettings& settings)
{
    // A block with more channels than this is still copied as dry but skips the delay, which was
    // prepared for only this many.
    preparedChannels = numChannels;
    dryBuffer.setSize (numChannels, blockSize);
    dryBuffer.clear();
    turnedDryBuffer.setSize (numChannels, blockSize);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
    dryDelay.prepare (spec);
    dryDelay.setMaximumDelayInSamples (maximumLatency);

    splitMirror.prepare (spec);
    analog.prepare (sampleRate);

    bypassFade.reset (sampleRate, engine::switchFadeSeconds);
    polarityGain.reset (sampleRate, engine::switchFadeSeconds);
    mix.reset (sampleRate, engine::parameterGlideSeconds);
    outputGain.prepare (sampleRate);

    // Targets are taken with the host bypass off, then settle jumps every glide onto them, so the
    // first block does not fade in from the defaults.
    setTargets (settings, false);
    settle();
}

void OutputStage::settle() noexcept
{
    for (auto* value : { &bypassFade, &polarityGain, &mix })
        value->setCurrentAndTargetValue (value->getTargetValue());
    outputGain.settle();
    dryDelay.reset();
}

void OutputStage::release()
{
    dryBuffer.setSize (0, 0);
    dryDelay.reset();
}

void OutputStage::setTargets (const BlockSettings& settings, bool hostBypass) noexcept
{
    bypassFade.setTargetValue (settings.bypass || hostBypass ? 1.0f : 0.0f);
    // A polarity switch glides through zero between 1 and -1 over the switch fade rather than
    // flipping at once.
    polarityGain.setTargetValue (settings.phaseInverted ? -1.0f : 1.0f);
    mix.setTargetValue (settings.mix);
    outputGain.setTargetDb (settings.outputGainDb);
    analogOn = settings.analog;
}

void OutputStage::captureDry (const juce::AudioBuffer<float>& input) noexcept
{
    const int numChannels = input.getNumChannels();
    const int numSamples = input.getNumSamples();
    // Reallocates only when the block's shape changes; a smaller block keeps the memory already
    // held.
    if (dryBuffer.getNumChannels() != numChannels || dryBuffer.getNumSamples() != numSamples)
        dryBuffer.setSize (numChannels, numSamples, false, false, true);

    for (int ch = 0; ch < numChannels; ++ch)
        dryBuffer.copyFrom (ch, 0, input, ch, 0, numSamples);
    if (numChannels <= preparedChannels)
        delayPass (dryBuffer, dryDelay);
}

void OutputStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Polarity comes before the mix, so only the wet part is turned; at mix 0.5 with the phase
    // inverted, the dry half keeps its sign.
    polarityGain.applyGain (buffer, buffer.getNumSamples());
    applyMix (buffer);

    if (analogOn)
        analog.process (buffer);

    outputGain.apply (buffer);
}

// At mix 1 the dry part is an exact zero. The mirror runs whatever the mix,
// so that its filters are current when the mix moves.
void OutputStage::applyMix (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto* dry = &dryBuffer;
    const int numChannels = buffer.getNumChannels(), numSamples = buffer.getNumSamples();

    if (splitMirror.isTurning() && turnedDryBuffer.getNumSamples() >= numSamples
        && turnedDryBuffer.getNumChannels() >= numChannels)
    {
        juce::AudioBuffer<float> turned (turnedDryBuffer.getArrayOfWritePointers(), numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            turned.copyFrom (ch, 0, dryBuffer, ch, 0, numSamples);
        splitMirror.process (turned);
        dry = &turnedDryBuffer;
    }

    if (! mix.isSmoothing() && mix.getTargetValue() == 1.0f)
        return;

    // The weight passed is the dry share, so while the mix glides, a mix of 0.25 leaves 0.75 of
    // the dry copy.
    blendTowards (buffer, *dry, [this] { return 1.0f - mix.getNextValue(); });
}

// The clip is also the last guard of the host: whatever an engine did,
// nothing but finite samples in [-1, 1] leaves the plug-in. The bypassed
// output is the delayed input as it came, unclipped.
void OutputStage::finish (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? std::clamp (samples[i], -1.0f, 1.0f) : 0.0f;
    }

    // The bypass blend follows the clip, so the dry part stays unclipped; once the fade has
    // settled at 1, the dry copy replaces the output outright.
    if (bypassFade.isSmoothing())
    {
        blendTowards (buffer, dryBuffer, [this] { return bypassFade.getNextValue(); });
    }
    else if (bypassFade.getTargetValue() == 1.0f)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, dryBuffer, ch, 0, buffer.getNumSamples());
    }
}

} // namespace grumvale
