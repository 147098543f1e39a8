#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace grumvale
{

// What the Wobbler, the Rumbler and the Shaker share: their settings, their
// LFO phase and their mono-split frequency. Each engine adds its own step.
class ModulationEngine
{
public:
    static constexpr float twoPi = 6.2831855f;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    void setInputGainDb (float db) noexcept;
    void setOutputGainDb (float db) noexcept;
    void setMixPercent (float percent) noexcept;
    void setRateHz (float hz) noexcept;
    void setDepthPercent (float percent) noexcept { depth = percent; }
    void setMonoSplit (bool on) noexcept { monoSplit = on; }
    void setQuality (int q) noexcept { quality = q; }
    void setCrossoverFrequency (double hz) noexcept { crossoverHz = hz; }

    float getInputGainDb() const noexcept { return inputGainDb; }
    float getOutputGainDb() const noexcept { return outputGainDb; }
    float getInputGain() const noexcept { return inputGain; }
    float getOutputGain() const noexcept { return outputGain; }
    float getMix() const noexcept { return mix; }
    float getRateHz() const noexcept { return rate; }
    float getDepthPercent() const noexcept { return depth; }
    bool getMonoSplit() const noexcept { return monoSplit; }
    int getQuality() const noexcept { return quality; }
    double getCrossoverFrequency() const noexcept { return crossoverHz; }
    float getSampleRate() const noexcept { return sampleRate; }

    // Radians in [0, 2pi), written per sample by the audio thread for the emblems.
    std::atomic<float> lfoPhase { 0.0f };

protected:
    float sampleRate = 44100.0f;
    float depth = 100.0f;
    float rate = 3.0f;
    float mix = 0.0f;
    float inputGainDb = 0.0f, outputGainDb = 0.0f;
    float inputGain = 1.0f, outputGain = 1.0f;
    bool monoSplit = true;
    int quality = 0;
    double crossoverHz = 120.0;
};

} // namespace grumvale
