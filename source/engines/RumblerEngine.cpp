#include "engines/RumblerEngine.h"

namespace grumvale
{

void RumblerEngine::modulate (juce::AudioBuffer<float>& buffer) noexcept
{
    float* const* channels = buffer.getArrayOfWritePointers();
    float phase = lfoPhase.load (std::memory_order_relaxed);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float gain = (lfo (phase) + 1.0f) * 0.5f * nextDepth() * 0.01f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            channels[ch][i] *= gain;

        phase = advance (phase, nextPhaseStep());
    }

    lfoPhase.store (phase, std::memory_order_relaxed);
}

} // namespace grumvale
