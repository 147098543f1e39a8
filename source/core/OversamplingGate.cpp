#include "core/OversamplingGate.h"

#include "engines/EngineSettings.h"

namespace grumvale
{

void OversamplingGate::prepare (double hostSampleRate, int blockSize, int numChannels, int longestDelay)
{
    standIn.prepare ({ hostSampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
    standIn.setMaximumDelayInSamples (longestDelay);
    standInBlock.setSize (numChannels, blockSize);
    weight.reset (hostSampleRate, engine::switchFadeSeconds);
    settle (false);
}

void OversamplingGate::settle (bool engaged) noexcept
{
    running = engaged;
    fillRemaining = 0;
    weight.setCurrentAndTargetValue (engaged ? 1.0f : 0.0f);
}

// Until the restarted section has been filled, only the stand-in is heard.
void OversamplingGate::crossfade (juce::AudioBuffer<float>& resampled, const juce::AudioBuffer<float>& delayed) noexcept
{
    float* const* out = resampled.getArrayOfWritePointers();
    const float* const* in = delayed.getArrayOfReadPointers();

    for (int i = 0; i < resampled.getNumSamples(); ++i)
    {
        float w = 0.0f;
        if (fillRemaining > 0)
            --fillRemaining;
        else
            w = weight.getNextValue();

        for (int ch = 0; ch < resampled.getNumChannels(); ++ch)
            out[ch][i] = w * out[ch][i] + (1.0f - w) * in[ch][i];
    }
}

} // namespace grumvale
