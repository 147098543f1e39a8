#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace grumvale
{

// destination = (1 - w) * destination + w * source on every channel of the
// destination, with w taken sample by sample from `nextWeight`. At w = 1 the
// result is the source exactly, at w = 0 the destination as it was.
template <typename NextWeight>
void blendTowards (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source,
                   NextWeight&& nextWeight) noexcept
{
    float* const* out = destination.getArrayOfWritePointers();
    const float* const* in = source.getArrayOfReadPointers();

    for (int i = 0; i < destination.getNumSamples(); ++i)
    {
        const float w = nextWeight();
        for (int ch = 0; ch < destination.getNumChannels(); ++ch)
            out[ch][i] = (1.0f - w) * out[ch][i] + w * in[ch][i];
    }
}

// A choice among a few signals (a waveform, a set of layers) that changes by
// crossfading from the previous choice to the new one. A change during a fade
// starts a new fade from the choice that was fading in.
class SelectionCrossfade
{
public:
    // Settles on `choice`; later changes fade over `fadeSamples`.
    void prepare (int fadeSamples, int choice) noexcept
    {
        weight.reset (fadeSamples);
        weight.setCurrentAndTargetValue (1.0f);
        current = previous = choice;
    }

    void choose (int choice) noexcept
    {
        if (choice == current)
            return;

        previous = current;
        current = choice;
        weight.setCurrentAndTargetValue (0.0f);
        weight.setTargetValue (1.0f);
    }

    int getCurrent() const noexcept { return current; }
    int getPrevious() const noexcept { return previous; }
    bool isFading() const noexcept { return weight.isSmoothing(); }

    // Weight of the current choice for the next sample; the previous choice
    // takes the rest.
    float nextWeight() noexcept { return weight.getNextValue(); }

private:
    juce::SmoothedValue<float> weight { 1.0f };
    int current = 0, previous = 0;
};

} // namespace grumvale
