#include "engines/SubEngine.h"

#include "engines/EngineSettings.h"

namespace grumvale
{

void SubEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    reset();
}

void SubEngine::reset()
{
    scope.clear();
}

void SubEngine::setInputGainDb (float db) noexcept { inputGainDb = engine::clampGainDb (db); }
void SubEngine::setOutputGainDb (float db) noexcept { outputGainDb = engine::clampGainDb (db); }
void SubEngine::setMixPercent (float percent) noexcept { mix = engine::mixFromPercent (percent); }
void SubEngine::setGlideMs (float ms) noexcept { glideMs = std::clamp (ms, 5.0f, 200.0f); }

} // namespace grumvale
