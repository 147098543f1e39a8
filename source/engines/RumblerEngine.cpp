/*
 * Applies tremolo by multiplying every channel by a gain taken from the LFO and depth. The gain
 * ramps linearly across each control stretch, so it changes without steps between control points.
 */
#include "engines/RumblerEngine.h"

namespace grumvale
{

namespace
{
float tremoloGain (float lfoValue, float depthPercent) noexcept
{
    // Maps an LFO of -1 to 1 onto a gain of 0 to depth / 100: at depth 50, an LFO of 1 gives 0.5
    // and an LFO of -1 gives 0.
    return (lfoValue + 1.0f) * 0.5f * depthPercent * 0.01f;
}
} // namespace

void RumblerEngine::modulate (juce::AudioBuffer<float>& buffer) noexcept
{
    float* const* channels = buffer.getArrayOfWritePointers();
    const int numChannels = buffer.getNumChannels();

    forEachControlStretch (buffer.getNumSamples(),
                           [&] (int start, int length, ControlPoint from, ControlPoint to)
                           {
        const float first = tremoloGain (from.lfo, from.depth);
        const float step = (tremoloGain (to.lfo, to.depth) - first) / (float) length;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* samples = channels[ch] + start;
            for (int k = 0; k < length; ++k)
                samples[k] *= first + step * (float) k;
        }
    });
}

} // namespace grumvale
