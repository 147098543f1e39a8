#include "engines/WobblerEngine.h"

namespace grumvale
{

void WobblerEngine::prepareEngine (const juce::dsp::ProcessSpec& spec)
{
    const float longestMs = centreDelayMs + 100.0f * sweepMsPerPercent;
    const int reach = (int) std::ceil (longestMs * 0.001 * spec.sampleRate) + 2;
    delayLength = juce::nextPowerOfTwo (reach);
    delayMask = delayLength - 1;

    // Memory is kept when a lower rate needs less, so that preparing again
    // on the audio thread never allocates.
    delayBuffer.setSize ((int) spec.numChannels, delayLength, false, false, true);
    lowBandLine.setSize (1, delayLength, false, false, true);
    alignedLowBand.setSize (1, (int) spec.maximumBlockSize, false, false, true);
}

void WobblerEngine::resetEngine() noexcept
{
    delayBuffer.clear();
    lowBandLine.clear();
    delayWriteIndex = lowBandWriteIndex = 0;
}

float WobblerEngine::delayInSamples (float lfoValue, float depthPercent) const noexcept
{
    const float delayMs = lfoValue * depthPercent * sweepMsPerPercent + centreDelayMs;
    const float t = delayMs * (sampleRate * 0.001f);
    return t < 1.0f ? 1.0f : std::min ((float) (delayLength - 2), t);
}

// Linear interpolation between the two slots around `delay` samples back. The
// delay is split into whole and fraction before it meets the write position,
// so the weights do not depend on how far the line has run.
float WobblerEngine::readLine (const float* line, int writeIndex, float delay) const noexcept
{
    const int whole = (int) delay;
    const float fraction = delay - (float) whole;
    const int newer = (writeIndex - whole) & delayMask;
    const int older = (newer - 1) & delayMask;
    return line[newer] + (line[older] - line[newer]) * fraction;
}

void WobblerEngine::modulate (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), delayBuffer.getNumChannels());
    if (delayLength < 4 || numChannels == 0)
        return;

    float* const* lines = delayBuffer.getArrayOfWritePointers();
    float* const* channels = buffer.getArrayOfWritePointers();

    forEachControlStretch (buffer.getNumSamples(),
                           [&] (int start, int length, ControlPoint from, ControlPoint to)
                           {
        const float first = delayInSamples (from.lfo, from.depth);
        const float step = (delayInSamples (to.lfo, to.depth) - first) / (float) length;

        for (int k = 0; k < length; ++k)
        {
            const float delay = first + step * (float) k;

            // Read before writing, so the delay is never shorter than one sample.
            for (int ch = 0; ch < numChannels; ++ch)
            {
                float* sample = channels[ch] + start + k;
                const float x = *sample;
                *sample = readLine (lines[ch], delayWriteIndex, delay);
                lines[ch][delayWriteIndex] = x;
            }

            delayWriteIndex = (delayWriteIndex + 1) & delayMask;
        }
    });
}

const float* WobblerEngine::alignLowBand (const float* lowBand, int numSamples) noexcept
{
    if (delayLength < 4 || numSamples > alignedLowBand.getNumSamples())
        return nullptr;

    const float delay = delayInSamples (0.0f, 0.0f);
    float* line = lowBandLine.getWritePointer (0);
    float* aligned = alignedLowBand.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        aligned[i] = readLine (line, lowBandWriteIndex, delay);
        line[lowBandWriteIndex] = lowBand[i];
        lowBandWriteIndex = (lowBandWriteIndex + 1) & delayMask;
    }

    return aligned;
}

} // namespace grumvale
