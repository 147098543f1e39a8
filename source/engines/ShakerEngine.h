#pragma once

#include "engines/ModulationEngine.h"

namespace grumvale
{

// Auto-panner. Its modulation step arrives with its own change; until then the
// block passes untouched.
class ShakerEngine : public ModulationEngine
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void setRateHz (float hz) noexcept;
    void process (juce::AudioBuffer<float>&) noexcept {}

    float getPhaseIncrement() const noexcept { return phaseIncrement; }

private:
    float phaseIncrement = 0.0f;
};

} // namespace grumvale
