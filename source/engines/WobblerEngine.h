#pragma once

#include "engines/ModulationEngine.h"

namespace grumvale
{

// Modulated short delay: each channel is read from a line whose length the
// LFO sweeps around 10 ms, bending the pitch.
class WobblerEngine : public ModulationEngine<WobblerEngine>
{
public:
    int getDelayLength() const noexcept { return delayLength; }
    int getDelayWriteIndex() const noexcept { return delayWriteIndex; }

private:
    friend class ModulationEngine<WobblerEngine>;

    void prepareEngine (const juce::dsp::ProcessSpec& spec);
    void resetEngine() noexcept;
    void modulate (juce::AudioBuffer<float>& buffer) noexcept;

    juce::AudioBuffer<float> delayBuffer;
    int delayLength = 0;
    int delayWriteIndex = 0;
};

} // namespace grumvale
