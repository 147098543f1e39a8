#include "core/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace grumvale
{

SpectrumAnalyser::SpectrumAnalyser()
{
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1)));
}

void SpectrumAnalyser::feed (const juce::AudioBuffer<float>& buffer, juce::SpinLock& lock) noexcept
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0)
        return;

    const float channelWeight = 1.0f / (float) numChannels;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        float mono = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            mono += buffer.getSample (ch, i) * channelWeight;

        frame[(size_t) writeIndex++] = mono;

        if (writeIndex == fftSize)
            publish (lock);
    }
}

// The overlap keeps raw samples, so every frame gets the full window: windowing
// in place would leave the next frame with a half-weighted first half.
void SpectrumAnalyser::publish (juce::SpinLock& lock) noexcept
{
    for (int i = 0; i < fftSize; ++i)
        fftData[(size_t) i] = frame[(size_t) i] * window[(size_t) i];
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);

    fft.performFrequencyOnlyForwardTransform (fftData.data());

    for (int b = 0; b < numBins; ++b)
        fftData[(size_t) b] = std::max (20.0f * std::log10 (std::max (fftData[(size_t) b], 0.00001f)), floorDb);

    // The audio thread never waits for the window: a spectrum that meets a
    // reader is dropped, and the next one follows 1024 samples later.
    if (const juce::SpinLock::ScopedTryLockType hold (lock); hold.isLocked())
    {
        std::copy (fftData.begin(), fftData.begin() + numBins, spectrumDb.begin());
        ready = true;
    }

    std::copy (frame.begin() + hopSize, frame.end(), frame.begin());
    writeIndex = hopSize;
}

void SpectrumAnalyser::read (float* destination) const noexcept
{
    if (! ready)
    {
        std::fill (destination, destination + numDisplaySlots, notReadyDb);
        return;
    }

    for (int i = 0; i < numDisplaySlots; ++i)
    {
        const float position = (float) i * (float) numBins / (float) numDisplaySlots;
        const int j = (int) position;
        const float t = position - (float) j;
        destination[i] = (1.0f - t) * spectrumDb[(size_t) j] + t * spectrumDb[(size_t) std::min (j + 1, numBins - 1)];
    }
}

} // namespace grumvale
