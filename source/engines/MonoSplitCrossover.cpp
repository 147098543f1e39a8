/*
 * Splits a block into a high band for the engines and a mono low band, then joins the two back,
 * weighing them against the untouched block while the split fades. `engage`, `disengage` and
 * `join` move the split between resting, serving and leaving. The presence ramp drives those
 * moves, and `process` does nothing while the split rests.
 */
#include "engines/MonoSplitCrossover.h"

#include "engines/EngineSettings.h"

#include <cmath>

namespace grumvale
{

void MonoSplitCrossover::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Stored first: the clamp in `setCrossoverFrequency` uses it.
    sampleRate = spec.sampleRate;
    frequency.reset (spec.sampleRate, engine::parameterGlideSeconds);
    presence.reset (spec.sampleRate, fadeSeconds);
    // Clamps the kept frequency again against the new rate's limit.
    setCrossoverFrequency (target);

    highBand.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, true);
    lowBand.setSize (1, (int) spec.maximumBlockSize, false, true, true);

    reset();
}

void MonoSplitCrossover::reset()
{
    resting = true;
    leaving = false;
    presence.setCurrentAndTargetValue (0.0f);
    frequency.setCurrentAndTargetValue (target);
    setFilterFrequency (target);
    clearFilter();
    highBand.clear();
    lowBand.clear();
}

void MonoSplitCrossover::setCrossoverFrequency (double hz) noexcept
{
    // Below the prepared Nyquist frequency, whatever the rate.
    target = juce::jlimit (lowestFrequency, (float) (sampleRate * 0.45), (float) hz);
    frequency.setTargetValue (target);
}

void MonoSplitCrossover::engage() noexcept
{
    // Only a resting split starts from a cleared filter; a leaving one keeps its state and
    // frequency and simply fades back in.
    if (resting)
    {
        clearFilter();
        frequency.setCurrentAndTargetValue (target);
        setFilterFrequency (target);
        resting = false;
    }

    leaving = false;
    presence.setTargetValue (1.0f);
}

void MonoSplitCrossover::engageAtOnce() noexcept
{
    engage();
    presence.setCurrentAndTargetValue (1.0f);
}

void MonoSplitCrossover::disengage() noexcept
{
    // A resting split has no presence left to fade.
    if (resting || leaving)
        return;

    leaving = true;
    presence.setTargetValue (0.0f);
}

// A non-finite value would stay in the filter's state and spoil every later
// block; the filter starts afresh instead.
float MonoSplitCrossover::recoverFromNonFinite() noexcept
{
    // Zero replaces the sample at fault, so the output has a zero there instead of the bad value.
    clearFilter();
    return 0.0f;
}

void MonoSplitCrossover::setFilterFrequency (float hz) noexcept
{
    // Bilinear prewarped coefficient: at a split of a quarter of the rate, g = tan(pi/4) = 1 and h
    // = 1 / (2 + sqrt 2), about 0.293.
    g = (float) std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
    h = 1.0f / (1.0f + juce::MathConstants<float>::sqrt2 * g + g * g);
}

void MonoSplitCrossover::clearFilter() noexcept { midFirst = midSecond = side = {}; }

MonoSplitCrossover::StageOutputs MonoSplitCrossover::run (Stage& stage, float x) const noexcept
{
    // Damping sqrt 2 makes each stage Butterworth, so two low-passes in series form the
    // fourth-order Linkwitz-Riley low-pass.
    const float high = (x - (juce::MathConstants<float>::sqrt2 + g) * stage.s1 - stage.s2) * h;
    const float band = g * high + stage.s1;
    stage.s1 = g * high + band;
    const float low = g * band + stage.s2;
    stage.s2 = g * band + low;
    return { high, band, low };
}

float MonoSplitCrossover::allPassOf (StageOutputs outputs) noexcept
{
    return outputs.high - juce::MathConstants<float>::sqrt2 * outputs.band + outputs.low;
}

void MonoSplitCrossover::split (const juce::AudioBuffer<float>& block)
{
    const int numChannels = block.getNumChannels();
    const int numSamples = block.getNumSamples();

    if (highBand.getNumChannels() != numChannels || highBand.getNumSamples() != numSamples)
        highBand.setSize (numChannels, numSamples, false, false, true);
    if (lowBand.getNumSamples() != numSamples)
        lowBand.setSize (1, numSamples, false, false, true);

    const bool stereo = numChannels >= 2;
    float* low = lowBand.getWritePointer (0);
    float* high0 = highBand.getWritePointer (0);
    float* high1 = stereo ? highBand.getWritePointer (1) : nullptr;
    const float* left = block.getReadPointer (0);
    const float* right = stereo ? block.getReadPointer (1) : nullptr;

    for (int ch = 2; ch < numChannels; ++ch)
        highBand.clear (ch, 0, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // Computing tan for every sample only happens while the frequency glides.
        if (frequency.isSmoothing())
            setFilterFrequency (frequency.getNextValue());

        // Without a second channel there is no side signal, and the first channel is the mid.
        const float mid = stereo ? (left[i] + right[i]) * 0.5f : left[i];
        const auto first = run (midFirst, mid);
        low[i] = run (midSecond, first.low).low;
        // The all-pass minus the fourth-order low band equals the fourth-order high band, so one
        // stage serves both bands.
        float highMid = allPassOf (first) - low[i];
        if (! std::isfinite (highMid))
            low[i] = highMid = recoverFromNonFinite();

        if (stereo)
        {
            // The side goes through the same all-pass that the mid's two bands add up to, so mid
            // and side keep their phase to each other.
            const auto turned = run (side, (left[i] - right[i]) * 0.5f);
            float sideAllPassed = allPassOf (turned);
            if (! std::isfinite (sideAllPassed))
                sideAllPassed = recoverFromNonFinite();

            // With the low band added in `join`, left becomes mid + side and right mid - side.
            high0[i] = highMid + sideAllPassed;
            high1[i] = highMid - sideAllPassed;
        }
        else
        {
            high0[i] = highMid;
        }
    }
}

// Left is mid + side and right mid - side: each is its high-band channel plus
// the low band, weighed against the untouched block while the split fades.
void MonoSplitCrossover::join (juce::AudioBuffer<float>& block)
{
    const int numSamples = block.getNumSamples();
    // Only the first two channels are rebuilt; `split` left any further ones zero in the high
    // band, and those channels of the block stay as they were.
    const int numChannels = std::min (2, block.getNumChannels());
    const float* low = lowBand.getReadPointer (0);
    float* const* out = block.getArrayOfWritePointers();
    const float* const* high = highBand.getArrayOfReadPointers();

    // At full presence the blend would only reproduce the sum, and the ramp has nothing left to
    // advance.
    if (! presence.isSmoothing() && presence.getCurrentValue() == 1.0f)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                out[ch][i] = high[ch][i] + low[i];
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = presence.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            out[ch][i] = w * (high[ch][i] + low[i]) + (1.0f - w) * out[ch][i];
    }

    // Once a leaving split reaches zero presence, its output already equals the untouched block,
    // and from then on it rests.
    if (leaving && ! presence.isSmoothing() && presence.getCurrentValue() == 0.0f)
    {
        resting = true;
        leaving = false;
    }
}

} // namespace grumvale
