#pragma once

#include "dsp/AudioFFT.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <mutex>

namespace grumvale
{

// A 2048-point magnitude spectrum in dB over Hann-windowed frames that start
// every 1024 samples. The audio thread only pushes the mono average of its
// blocks into a lock-free FIFO; the thread that asks for a spectrum takes the
// samples out and runs the transform, at most once per call, on the newest
// frame that has come in complete.
class SpectrumAnalyzer
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = fftSize / 2;
    static constexpr int numBins = fftSize / 2;
    static constexpr int numDisplaySlots = 512;
    static constexpr float floorDb = -100.0f;
    static constexpr float notReadyDb = -60.0f;

    SpectrumAnalyzer();

    // Audio thread: the mono average of the block's channels. Never waits and
    // never allocates; samples that find the FIFO full (nobody has read for
    // a while) are dropped.
    void push (const juce::AudioBuffer<float>& buffer) noexcept;

    // Any thread but the audio thread: 512 slots of the newest spectrum, or
    // -60 in each before the first frame is complete. Readers take turns.
    void read (float* destination) noexcept;

private:
    // Enough for well over a second at 192 kHz between two reads.
    static constexpr int fifoSize = 1 << 18;

    bool takeFrames() noexcept;
    void transform() noexcept;

    juce::AbstractFifo fifo { fifoSize };
    std::array<float, fifoSize> fifoData {};

    std::mutex readerMutex;
    audiofft::AudioFFT fft;
    std::array<float, fftSize> window {};
    std::array<float, fftSize> frame {}; // unwindowed, oldest first
    std::array<float, fftSize> windowed {};
    std::array<float, fftSize / 2 + 1> re {}, im {};
    int samplesToNextFrame = fftSize;
    std::array<float, numBins> spectrumDb {};
    bool ready = false;
};

// The input and output analyzers of the processor.
class SpectrumFeeds
{
public:
    void feedInput (const juce::AudioBuffer<float>& buffer) noexcept { input.push (buffer); }
    void feedOutput (const juce::AudioBuffer<float>& buffer) noexcept { output.push (buffer); }

    void readInput (float* destination) const noexcept { input.read (destination); }
    void readOutput (float* destination) const noexcept { output.read (destination); }

private:
    // Reading moves samples out of the FIFO, which the caller sees as a const query.
    mutable SpectrumAnalyzer input, output;
};

} // namespace grumvale
