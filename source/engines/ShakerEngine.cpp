#include "engines/ShakerEngine.h"

namespace grumvale
{

void ShakerEngine::setRateHz (float hz) noexcept
{
    ModulationEngine::setRateHz (hz);
    phaseIncrement = rate * twoPi / sampleRate;
}

// The step stays 0 until the owner sets the rate again at the new sample rate,
// so a step computed for another rate is never used.
void ShakerEngine::resetEngine() noexcept
{
    phaseIncrement = 0.0f;
}

void ShakerEngine::modulate (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    const float swing = depth * 0.01f * 0.5f;
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    float phase = lfoPhase.load (std::memory_order_relaxed);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float pan = lfo (phase) * swing + 0.5f;
        const float angle = pan * 1.5707964f;
        const float x = left[i];
        left[i] = juce::dsp::FastMathApproximations::cos (angle) * x;
        right[i] = juce::dsp::FastMathApproximations::sin (angle) * x;

        phase = advance (phase, phaseIncrement);
        lfoPhase.store (phase, std::memory_order_relaxed);
    }
}

} // namespace grumvale
