#include "engines/ShakerEngine.h"

namespace grumvale
{

void ShakerEngine::modulate (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    float phase = lfoPhase.load (std::memory_order_relaxed);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float swing = nextDepth() * 0.01f * 0.5f;
        const float pan = lfo (phase) * swing + 0.5f;
        const float angle = pan * 1.5707964f;
        const float x = left[i];
        left[i] = juce::dsp::FastMathApproximations::cos (angle) * x;
        right[i] = juce::dsp::FastMathApproximations::sin (angle) * x;

        phase = advance (phase, nextPhaseStep());
    }

    lfoPhase.store (phase, std::memory_order_relaxed);
}

} // namespace grumvale
