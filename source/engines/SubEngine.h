#pragma once

#include "engines/ScopeRing.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace grumvale
{

// Sine voice that follows the input's pitch, folded into the lowest octave.
// Its analysis and voice arrive with their own change; until then `process`
// leaves the block as it came.
class SubEngine
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (juce::AudioBuffer<float>&) noexcept {}

    void setInputGainDb (float db) noexcept;
    void setOutputGainDb (float db) noexcept;
    void setMixPercent (float percent) noexcept;
    void setGlideMs (float ms) noexcept;
    void setQuality (int q) noexcept { quality = q; }
    void setWaveform (int index) noexcept { waveform = index; }
    void setOversamplingFactor (int factor) noexcept { oversamplingFactor = std::max (1, factor); }

    float getInputGainDb() const noexcept { return inputGainDb; }
    float getOutputGainDb() const noexcept { return outputGainDb; }
    float getMix() const noexcept { return mix; }
    float getGlideMs() const noexcept { return glideMs; }
    int getQuality() const noexcept { return quality; }
    int getWaveform() const noexcept { return waveform; }
    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    float getSampleRate() const noexcept { return sampleRate; }

    void copyScope (float* destination, int count) const noexcept { scope.copy (0, destination, count); }
    void clearScope() noexcept { scope.clear(); }

    // Written by the processor from the engine's Solo parameter, read by the chain.
    bool solo = false;

private:
    float sampleRate = 44100.0f;
    float glideMs = 5.0f;
    float mix = 0.0f;
    float inputGainDb = 0.0f, outputGainDb = 0.0f;
    int quality = 0;
    int waveform = 0;
    int oversamplingFactor = 1;
    ScopeRing<1> scope;
};

} // namespace grumvale
