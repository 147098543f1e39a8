#pragma once

#include "engines/EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace grumvale
{

// An engine's mix: the value its parameter sets, and the value the engine
// applies sample by sample. The applied value ramps to a new mix instead of
// jumping; a mix at or below the activity threshold counts as zero, so an
// engine fades in and out as it crosses it. An engine that wakes from sleep
// keeps its contribution at zero for a warm-up first: its delay lines and
// shifters still hold audio from before it slept, which must not be heard.
class EngineMix
{
public:
    // Any thread, like every engine setter.
    void set (float mix) noexcept { requested = mix; }
    float get() const noexcept { return requested; }

    // True while the engine has a part in the output: its mix is above the
    // threshold, or it is still fading out.
    bool isActive() const noexcept { return effective (requested) > 0.0f || ramp.getCurrentValue() > 0.0f; }

    void prepare (double sampleRate) noexcept
    {
        ramp.reset (sampleRate, engine::switchFadeSeconds);
        reset();
    }

    // How long, in samples at the engine's rate, a waking engine stays silent.
    void setWarmUp (int samples) noexcept { warmUp = std::max (0, samples); }

    // A reset engine starts with the chain: at the mix it has now, without a
    // ramp or a warm-up. One that is asleep now fades in when it wakes.
    void reset() noexcept
    {
        ramp.setCurrentAndTargetValue (effective (requested));
        warmUpRemaining = 0;
    }

    // Audio thread, once at the start of every block the engine processes.
    void beginBlock() noexcept
    {
        const float target = effective (requested);
        const bool waking = target > 0.0f && ramp.getCurrentValue() == 0.0f && ramp.getTargetValue() == 0.0f;
        if (waking)
            warmUpRemaining = warmUp;
        else if (target == 0.0f)
            warmUpRemaining = 0;

        ramp.setTargetValue (target);
    }

    // The wet signal alone for the whole of the next block: nothing to blend.
    bool isSteadyAtFull() const noexcept
    {
        return warmUpRemaining == 0 && ! ramp.isSmoothing() && ramp.getCurrentValue() == 1.0f;
    }

    float getNextValue() noexcept
    {
        if (warmUpRemaining > 0)
        {
            --warmUpRemaining;
            return 0.0f;
        }
        return ramp.getNextValue();
    }

    // Scales every channel by the applied mix, sample by sample.
    void applyTo (juce::AudioBuffer<float>& block) noexcept
    {
        float* const* channels = block.getArrayOfWritePointers();
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float gain = getNextValue();
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                channels[ch][i] *= gain;
        }
    }

private:
    static float effective (float mix) noexcept { return mix > engine::activeMixThreshold ? mix : 0.0f; }

    float requested = 0.0f;
    juce::SmoothedValue<float> ramp;
    int warmUp = 0, warmUpRemaining = 0;
};

} // namespace grumvale
