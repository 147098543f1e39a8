/*
 * Applies the engine's settings: each gain is clamped to plus or minus `maxGainDb` and kept both
 * in dB and as a linear factor, the mix comes from a percent clamped to 0..1, and the rate is
 * clamped to 0.02..20 Hz.
 */
#include "engines/ModulationEngine.h"

#include "engines/EngineSettings.h"

namespace grumvale
{

void ModulationEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    crossoverHz = 120.0;
    reset();
}

void ModulationEngine::reset()
{
    // Starts the LFO at phase zero, which the visualizers read.
    lfoPhase.store (0.0f, std::memory_order_relaxed);
}

void ModulationEngine::setInputGainDb (float db) noexcept
{
    inputGainDb = engine::clampGainDb (db);
    inputGain = juce::Decibels::decibelsToGain (inputGainDb);
}

void ModulationEngine::setOutputGainDb (float db) noexcept
{
    outputGainDb = engine::clampGainDb (db);
    outputGain = juce::Decibels::decibelsToGain (outputGainDb);
}

void ModulationEngine::setMixPercent (float percent) noexcept
{
    mix = engine::mixFromPercent (percent);
}

void ModulationEngine::setRateHz (float hz) noexcept
{
    rate = std::clamp (hz, 0.02f, 20.0f);
}

} // namespace grumvale
