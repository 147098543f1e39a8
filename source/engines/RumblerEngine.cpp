#include "engines/RumblerEngine.h"

namespace grumvale
{

void RumblerEngine::modulate (juce::AudioBuffer<float>& buffer) noexcept
{
    const float step = radiansPerHz * rate;
    const float peak = depth * 0.01f;
    float phase = lfoPhase.load (std::memory_order_relaxed);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float gain = (lfo (phase) + 1.0f) * 0.5f * peak;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.getWritePointer (ch)[i] *= gain;

        phase = advance (phase, step);
        lfoPhase.store (phase, std::memory_order_relaxed);
    }
}

} // namespace grumvale
