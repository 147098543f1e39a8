/*
 * Builds test buffers and checks them: sine writes the same sample to every channel, noise draws
 * seeded uniform values, and allFinite, maxAbsDifference, delayed and slice compare or reshape
 * buffers. Each function returns a new buffer or value and leaves its inputs as they were.
 */
#include "Signals.h"

#include <algorithm>
#include <cmath>

namespace testsignals
{

juce::AudioBuffer<float> sine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // The phase is computed from the sample index in double, so no error builds up over a long
        // buffer; 1 kHz at 48 kHz repeats every 48 samples.
        const auto value = amplitude
                           * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, value);
    }
    return buffer;
}

juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, juce::int64 seed)
{
    // A fixed seed gives the same samples on every call, so a test can rebuild an input to compare
    // against; one generator fills the channels in turn, so they differ.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shape give infinity, so any tolerance a test sets fails.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

juce::AudioBuffer<float> delayed (const juce::AudioBuffer<float>& source, int samples)
{
    juce::AudioBuffer<float> out (source.getNumChannels(), source.getNumSamples());
    // Clearing is needed because the constructor leaves the samples unset, and the first `samples`
    // of each channel must be silence.
    out.clear();
    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        out.copyFrom (ch, samples, source, ch, 0, std::max (0, source.getNumSamples() - samples));
    return out;
}

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& source, int start, int length)
{
    juce::AudioBuffer<float> out (source.getNumChannels(), length);
    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        out.copyFrom (ch, 0, source, ch, start, length);
    return out;
}

} // namespace testsignals
