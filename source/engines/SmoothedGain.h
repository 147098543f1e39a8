#pragma once

#include "engines/EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace grumvale
{

// A gain set in dB that glides to each new value in equal dB steps, the way
// a host draws a fade, instead of stepping. A gain that does not move costs
// one multiplication per sample, or nothing at 0 dB.
class SmoothedGain
{
public:
    void prepare (double sampleRate) noexcept
    {
        ramp.reset (sampleRate, engine::parameterGlideSeconds);
        settle();
    }

    void setTargetDb (float db) noexcept
    {
        targetDb = engine::clampGainDb (db);
        ramp.setTargetValue (juce::Decibels::decibelsToGain (targetDb));
    }

    // Jumps to the target: a fresh chain has nothing to glide from.
    void settle() noexcept { ramp.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (targetDb)); }

    float getTargetDb() const noexcept { return targetDb; }
    float getTarget() const noexcept { return ramp.getTargetValue(); }
    bool isGliding() const noexcept { return ramp.isSmoothing(); }
    float getNextValue() noexcept { return ramp.getNextValue(); }

    void apply (juce::AudioBuffer<float>& buffer) noexcept { ramp.applyGain (buffer, buffer.getNumSamples()); }

private:
    float targetDb = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> ramp { 1.0f };
};

} // namespace grumvale
