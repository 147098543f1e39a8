/*
 * Turns audio blocks into a dB magnitude spectrum in two halves. push, on the audio thread,
 * averages the channels into the FIFO's ring. read, under readerMutex, moves whole hops into the
 * sliding frame, windows and transforms it when a frame has completed, and resamples the bins into
 * display slots. Only read touches frame, spectrumDb and ready, so the mutex orders readers among
 * themselves, while the FIFO alone separates them from push.
 */
#include "core/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace grumvale
{

SpectrumAnalyzer::SpectrumAnalyzer()
{
    // A symmetric Hann window: dividing by fftSize - 1 makes the first and last coefficients both
    // 0.
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f
                             * (1.0f
                                - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1)));
    fft.init ((size_t) fftSize);
}

void SpectrumAnalyzer::push (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = std::min (buffer.getNumSamples(), fifo.getFreeSpace());
    if (numChannels == 0 || numSamples <= 0)
        return;

    // Each channel is pre-scaled, so stereo becomes 0.5·L + 0.5·R and the sum cannot grow with the
    // channel count.
    const float channelWeight = 1.0f / (float) numChannels;
    const auto scope = fifo.write (numSamples);

    // Writes count averaged samples at ring offset start, reading the source from sample from; the
    // second ring part picks up in the source where the first part stopped.
    const auto mixDown = [&] (int start, int count, int from)
    {
        float* destination = fifoData.data() + start;
        juce::FloatVectorOperations::multiply (destination, buffer.getReadPointer (0, from), channelWeight, count);
        for (int ch = 1; ch < numChannels; ++ch)
            juce::FloatVectorOperations::addWithMultiply (destination, buffer.getReadPointer (ch, from), channelWeight,
                                                          count);
    };

    if (scope.blockSize1 > 0)
        mixDown (scope.startIndex1, scope.blockSize1, 0);
    if (scope.blockSize2 > 0)
        mixDown (scope.startIndex2, scope.blockSize2, scope.blockSize1);
}

// Moves whole hops out of the FIFO into the frame; true when at least one
// frame was completed. What is left waits for the next read.
bool SpectrumAnalyzer::takeFrames() noexcept
{
    bool completed = false;

    // The first pass needs fftSize (2048) samples, since samplesToNextFrame starts there and kept
    // is then 0. After that, each hop shifts the newer 1024 samples to the front and appends 1024
    // new ones.
    while (fifo.getNumReady() >= samplesToNextFrame)
    {
        const int count = samplesToNextFrame;
        const int kept = fftSize - count;
        std::memmove (frame.data(), frame.data() + count, sizeof (float) * (size_t) kept);

        const auto scope = fifo.read (count);
        std::copy_n (fifoData.data() + scope.startIndex1, scope.blockSize1, frame.data() + kept);
        std::copy_n (fifoData.data() + scope.startIndex2, scope.blockSize2, frame.data() + kept + scope.blockSize1);

        samplesToNextFrame = hopSize;
        completed = true;
    }

    return completed;
}

void SpectrumAnalyzer::transform() noexcept
{
    for (int i = 0; i < fftSize; ++i)
        windowed[(size_t) i] = frame[(size_t) i] * window[(size_t) i];

    fft.fft (windowed.data(), re.data(), im.data());

    for (int b = 0; b < numBins; ++b)
    {
        const float magnitude = std::sqrt (re[(size_t) b] * re[(size_t) b] + im[(size_t) b] * im[(size_t) b]);
        // Clamping the magnitude at 1e-5 keeps log10 away from zero and gives at least -100 dB for
        // silent bins.
        spectrumDb[(size_t) b] = std::max (20.0f * std::log10 (std::max (magnitude, 0.00001f)), floorDb);
    }
    ready = true;
}

void SpectrumAnalyzer::read (float* destination) noexcept
{
    const std::lock_guard<std::mutex> turn (readerMutex);

    if (takeFrames())
        transform();

    if (! ready)
    {
        std::fill (destination, destination + numDisplaySlots, notReadyDb);
        return;
    }

    // With 1024 bins over 512 slots, slot i lands at position 2i: slot 5 reads bin 10 with t = 0.
    // The min keeps j + 1 inside the array if the counts change.
    for (int i = 0; i < numDisplaySlots; ++i)
    {
        const float position = (float) i * (float) numBins / (float) numDisplaySlots;
        const int j = (int) position;
        const float t = position - (float) j;
        destination[i] = (1.0f - t) * spectrumDb[(size_t) j] + t * spectrumDb[(size_t) std::min (j + 1, numBins - 1)];
    }
}

} // namespace grumvale
