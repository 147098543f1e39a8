#include "engines/MonoSplitCrossover.h"

#include "engines/EngineSettings.h"

#include <cmath>

namespace grumvale
{

void MonoSplitCrossover::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    frequency.reset (spec.sampleRate, engine::parameterGlideSeconds);

    for (auto* buffer : { &midSide, &lowBand, &restBand })
    {
        buffer->setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, true);
        buffer->clear();
    }

    filter.prepare (spec);
    filter.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    reset();
}

void MonoSplitCrossover::setCrossoverFrequency (double hz) noexcept
{
    // Below the prepared Nyquist frequency, whatever the rate.
    frequency.setTargetValue (juce::jlimit (1.0f, (float) (sampleRate * 0.45), (float) hz));
}

void MonoSplitCrossover::reset()
{
    frequency.setCurrentAndTargetValue (frequency.getTargetValue());
    filter.setCutoffFrequency (frequency.getTargetValue());
    filter.reset();
    for (auto* buffer : { &midSide, &lowBand, &restBand })
        buffer->clear();
}

// A non-finite value would stay in the filter's state and spoil every later
// block; the filter starts afresh instead.
float MonoSplitCrossover::recoverFromNonFinite() noexcept
{
    filter.reset();
    return 0.0f;
}

void MonoSplitCrossover::split (const juce::AudioBuffer<float>& block)
{
    const int numChannels = block.getNumChannels();
    const int numSamples = block.getNumSamples();

    if (midSide.getNumChannels() != numChannels || midSide.getNumSamples() != numSamples)
        for (auto* buffer : { &midSide, &lowBand, &restBand })
            buffer->setSize (numChannels, numSamples, false, false, true);

    const bool stereo = numChannels >= 2;
    float* mid = midSide.getWritePointer (0);
    float* side = stereo ? midSide.getWritePointer (1) : nullptr;
    float* low = lowBand.getWritePointer (0);
    float* rest0 = restBand.getWritePointer (0);
    float* rest1 = stereo ? restBand.getWritePointer (1) : nullptr;
    const float* left = block.getReadPointer (0);
    const float* right = stereo ? block.getReadPointer (1) : nullptr;

    for (int ch = 1; ch < numChannels; ++ch)
        lowBand.clear (ch, 0, numSamples);

    // Only the mid channel of the low band carries signal; the filter's other
    // channels would only ever filter silence.
    for (int i = 0; i < numSamples; ++i)
    {
        mid[i] = stereo ? (left[i] + right[i]) * 0.5f : left[i];
        if (stereo)
            side[i] = (left[i] - right[i]) * 0.5f;

        if (frequency.isSmoothing())
            filter.setCutoffFrequency (frequency.getNextValue());

        low[i] = filter.processSample (0, mid[i]);
        if (! std::isfinite (low[i]))
            low[i] = recoverFromNonFinite();
        const float highMid = mid[i] - low[i];

        if (stereo)
        {
            rest0[i] = highMid + side[i];
            rest1[i] = highMid - side[i];
        }
        else
        {
            rest0[i] = highMid;
        }
    }
}

void MonoSplitCrossover::join (juce::AudioBuffer<float>& block)
{
    const int numSamples = block.getNumSamples();
    const bool stereo = block.getNumChannels() >= 2;
    const float* low = lowBand.getReadPointer (0);
    const float* rest0 = restBand.getReadPointer (0);
    const float* rest1 = stereo ? restBand.getReadPointer (1) : nullptr;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        if (stereo)
        {
            const float mid = (rest0[i] + rest1[i]) * 0.5f + low[i];
            const float side = (rest0[i] - rest1[i]) * 0.5f;
            left[i] = mid + side;
            right[i] = mid - side;
        }
        else
        {
            left[i] = rest0[i] + low[i];
        }
    }
}

} // namespace grumvale
