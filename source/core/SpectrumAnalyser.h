#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace grumvale
{

// A 2048-point magnitude spectrum in dB, published every 1024 samples with
// half-overlapping Hann-windowed frames.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = fftSize / 2;
    static constexpr int numBins = fftSize / 2;
    static constexpr int numDisplaySlots = 512;
    static constexpr float floorDb = -100.0f;
    static constexpr float notReadyDb = -60.0f;

    SpectrumAnalyser();

    // Feeds the mono average of the block's channels. Publishing only tries
    // `lock`: while a reader holds it, that spectrum is dropped.
    void feed (const juce::AudioBuffer<float>& buffer, juce::SpinLock& lock) noexcept;

    // 512 slots, or -60 in each before the first spectrum. Caller holds the lock.
    void read (float* destination) const noexcept;

private:
    void publish (juce::SpinLock& lock) noexcept;

    juce::dsp::FFT fft { fftOrder };
    std::array<float, fftSize> window {};
    std::array<float, fftSize> frame {};        // unwindowed, oldest first
    std::array<float, fftSize * 2> fftData {};  // windowed frame in, magnitudes out
    int writeIndex = 0;
    std::array<float, numBins> spectrumDb {};
    bool ready = false;
};

// The input and output analysers, sharing one lock with the window's readers.
class SpectrumFeeds
{
public:
    void feedInput (const juce::AudioBuffer<float>& buffer) noexcept { input.feed (buffer, lock); }
    void feedOutput (const juce::AudioBuffer<float>& buffer) noexcept { output.feed (buffer, lock); }

    void readInput (float* destination) const noexcept { read (input, destination); }
    void readOutput (float* destination) const noexcept { read (output, destination); }

private:
    void read (const SpectrumAnalyser& analyser, float* destination) const noexcept
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        analyser.read (destination);
    }

    mutable juce::SpinLock lock;
    SpectrumAnalyser input, output;
};

} // namespace grumvale
