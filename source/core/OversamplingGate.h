#pragma once

#include "engines/AlignmentDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace grumvale
{

// Up- and down-sampling serve only the modulation engines. While all of them
// sleep, a plain whole-sample delay as long as the oversampled section stands
// in for it, so the reported latency never moves; when one wakes, the section
// restarts, fills, and is crossfaded in, and out again when the last sleeps.
class OversamplingGate
{
public:
    // Memory for the prepared block size and the longest stand-in.
    void prepare (double hostSampleRate, int blockSize, int numChannels, int longestDelay);

    // The section's length in host samples; the stand-in keeps its history.
    void setStandInDelay (int samples) noexcept { standIn.setDelay ((float) samples); }

    // After a preparation or a swap, when the output fades anyway: engaged
    // or not at once.
    void settle (bool engaged) noexcept;

    bool isEngaged() const noexcept { return running; }

    // Audio thread, a block of at most the prepared size. `restart` clears
    // the section before it serves again; `resample` runs it in place.
    template <typename Restart, typename Resample>
    void process (juce::AudioBuffer<float>& block, bool wanted, Restart&& restart, Resample&& resample) noexcept
    {
        if (wanted && ! running)
        {
            restart();
            running = true;
            fillRemaining = (int) standIn.getDelay() + 1;
        }

        if (! running)
        {
            delayPass (block, standIn);
            return;
        }

        // The stand-in always hears the input, so that it is ready to take over.
        juce::AudioBuffer<float> delayed (standInBlock.getArrayOfWritePointers(), block.getNumChannels(),
                                          block.getNumSamples());
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            delayed.copyFrom (ch, 0, block, ch, 0, block.getNumSamples());
        delayPass (delayed, standIn);

        resample (block);

        weight.setTargetValue (wanted ? 1.0f : 0.0f);
        if (fillRemaining == 0 && ! weight.isSmoothing() && weight.getCurrentValue() == 1.0f)
            return;

        crossfade (block, delayed);

        if (! wanted && fillRemaining == 0 && ! weight.isSmoothing())
            running = false;
    }

private:
    void crossfade (juce::AudioBuffer<float>& resampled, const juce::AudioBuffer<float>& delayed) noexcept;

    AlignmentDelay standIn;
    juce::AudioBuffer<float> standInBlock;
    juce::SmoothedValue<float> weight; // of the oversampled section
    int fillRemaining = 0;
    bool running = false;
};

} // namespace grumvale
