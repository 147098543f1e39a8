/*
 * Pans the left input between the two outputs with constant-power gains taken from the LFO and
 * depth, ramping each gain linearly over every control stretch. A buffer with fewer than two
 * channels is left unchanged.
 */
#include "engines/ShakerEngine.h"

namespace grumvale
{

namespace
{
// The constant-power gains of the left input on the two outputs.
struct PanGains
{
    float left, right;
};

PanGains panGains (float lfoValue, float depthPercent) noexcept
{
    // Pan runs from 0 (all left) to 1 (all right) around 0.5: at depth 100, an LFO of 1 gives 1;
    // at depth 0 it stays at 0.5, where both gains are about 0.707.
    const float pan = lfoValue * depthPercent * 0.01f * 0.5f + 0.5f;
    const float angle = pan * 1.5707964f;
    return { juce::dsp::FastMathApproximations::cos (angle), juce::dsp::FastMathApproximations::sin (angle) };
}
} // namespace

void ShakerEngine::modulate (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    forEachControlStretch (buffer.getNumSamples(),
                           [&] (int start, int length, ControlPoint from, ControlPoint to)
                           {
        const PanGains first = panGains (from.lfo, from.depth);
        const PanGains last = panGains (to.lfo, to.depth);
        const float leftStep = (last.left - first.left) / (float) length;
        const float rightStep = (last.right - first.right) / (float) length;

        for (int k = 0; k < length; ++k)
        {
            // The left input is read once before it is overwritten, since both outputs are scaled
            // from it.
            const float x = left[start + k];
            left[start + k] = (first.left + leftStep * (float) k) * x;
            right[start + k] = (first.right + rightStep * (float) k) * x;
        }
    });
}

} // namespace grumvale
