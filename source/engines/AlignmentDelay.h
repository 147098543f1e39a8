#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace grumvale
{

// Delays that keep parallel paths aligned with a pitch shifter's latency.
using AlignmentDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

// Every sample of every channel through the line, in place.
inline void delayPass (juce::AudioBuffer<float>& buffer, AlignmentDelay& line) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            line.pushSample (ch, samples[i]);
            samples[i] = line.popSample (ch);
        }
    }
}

} // namespace grumvale
