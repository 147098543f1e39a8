#pragma once

#include "engines/ModulationEngine.h"

namespace grumvale
{

// Modulated short delay: each channel is read from a line whose length the
// LFO sweeps around 10 ms, bending the pitch.
class WobblerEngine : public ModulationEngine<WobblerEngine>
{
public:
    static constexpr float centreDelayMs = 10.0f;
    static constexpr float sweepMsPerPercent = 0.05f; // 5 ms either way at depth 100

    int getDelayLength() const noexcept { return delayLength; }
    int getDelayWriteIndex() const noexcept { return delayWriteIndex; }

private:
    friend class ModulationEngine<WobblerEngine>;

    void prepareEngine (const juce::dsp::ProcessSpec& spec);
    void resetEngine() noexcept;
    void modulate (juce::AudioBuffer<float>& buffer) noexcept;

    // The low band of a split, delayed by the sweep's centre: at depth 0 the
    // two bands meet again exactly, and under the sweep the band the engine
    // bends stays centred on the one it leaves alone.
    const float* alignLowBand (const float* lowBand, int numSamples) noexcept;

    float delayInSamples (float lfoValue, float depthPercent) const noexcept;
    float readLine (const float* line, int writeIndex, float delay) const noexcept;

    // Lines as long as the sweep reaches at the highest rate prepared, in a
    // power of two so that positions wrap with a mask.
    juce::AudioBuffer<float> delayBuffer, lowBandLine, alignedLowBand;
    int delayLength = 0, delayMask = 0;
    int delayWriteIndex = 0, lowBandWriteIndex = 0;
};

} // namespace grumvale
