#include "engines/BassStackEngine.h"

#include "engines/EngineSettings.h"

namespace grumvale
{

void BassStackEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = std::max (1, (int) spec.numChannels);
    reset();
}

void BassStackEngine::reset()
{
    scope.clear();
}

void BassStackEngine::setInputGainDb (float db) noexcept { inputGainDb = engine::clampGainDb (db); }
void BassStackEngine::setOutputGainDb (float db) noexcept { outputGainDb = engine::clampGainDb (db); }
void BassStackEngine::setMixPercent (float percent) noexcept { mix = engine::mixFromPercent (percent); }

void BassStackEngine::setQuality (int q)
{
    quality = q;
}

} // namespace grumvale
