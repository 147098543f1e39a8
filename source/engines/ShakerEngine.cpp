#include "engines/ShakerEngine.h"

namespace grumvale
{

void ShakerEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    ModulationEngine::prepare (spec);
    reset();
}

// The step stays 0 until the owner sets the rate again at the new sample rate,
// so a stale step from another rate is never used.
void ShakerEngine::reset()
{
    ModulationEngine::reset();
    phaseIncrement = 0.0f;
}

void ShakerEngine::setRateHz (float hz) noexcept
{
    ModulationEngine::setRateHz (hz);
    phaseIncrement = rate * twoPi / sampleRate;
}

} // namespace grumvale
