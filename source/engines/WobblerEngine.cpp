#include "engines/WobblerEngine.h"

namespace grumvale
{

void WobblerEngine::prepareEngine (const juce::dsp::ProcessSpec& spec)
{
    delayLength = (int) spec.maximumBlockSize + (int) spec.sampleRate;
    delayBuffer.setSize ((int) spec.numChannels, delayLength, false, true, true);
    delayBuffer.clear();
    delayWriteIndex = 0;
}

void WobblerEngine::resetEngine() noexcept
{
    delayBuffer.clear();
    delayWriteIndex = 0;
}

void WobblerEngine::modulate (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = delayLength;
    const int numChannels = std::min (buffer.getNumChannels(), delayBuffer.getNumChannels());
    if (n < 2 || numChannels == 0)
        return;

    const float maxDelay = (float) (n - 2);
    const float samplesPerMs = sampleRate * 0.001f;
    float phase = lfoPhase.load (std::memory_order_relaxed);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float sweepMs = nextDepth() * 0.05f;
        const float delayMs = lfo (phase) * sweepMs + 10.0f;
        float t = delayMs * samplesPerMs;
        t = t < 1.0f ? 1.0f : std::min (maxDelay, t);

        float readPos = (float) delayWriteIndex - t;
        if (readPos < 0.0f)
            readPos += (float) n;

        // Just below zero, readPos + n can round up to n itself in float.
        const int whole = (int) readPos;
        const float frac = readPos - (float) whole;
        const int i0 = whole % n;
        const int i1 = (i0 + 1) % n;

        // Read before writing, so the delay is never shorter than one sample.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* line = delayBuffer.getWritePointer (ch);
            float* samples = buffer.getWritePointer (ch);
            const float x = samples[i];
            samples[i] = line[i0] + (line[i1] - line[i0]) * frac;
            line[delayWriteIndex] = x;
        }

        phase = advance (phase, nextPhaseStep());
        delayWriteIndex = (delayWriteIndex + 1) % n;
    }

    lfoPhase.store (phase, std::memory_order_relaxed);
}

} // namespace grumvale
