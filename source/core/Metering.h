#pragma once

#include "core/SpectrumAnalyzer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace grumvale
{

// The levels and spectra the window shows: fed by the audio thread, read by
// the window's timers.
class Metering
{
public:
    // Audio thread.
    void feedInput (const juce::AudioBuffer<float>& buffer) noexcept
    {
        spectra.feedInput (buffer);
        storeLevels (buffer, inputLevels);
    }

    void feedOutput (const juce::AudioBuffer<float>& buffer) noexcept
    {
        storeLevels (buffer, outputLevels);
        spectra.feedOutput (buffer);
    }

    // Any thread: the RMS of a channel's last metered block.
    float getInputLevel (int channel) const noexcept
    {
        return inputLevels[(size_t) channel].load (std::memory_order_relaxed);
    }
    float getOutputLevel (int channel) const noexcept
    {
        return outputLevels[(size_t) channel].load (std::memory_order_relaxed);
    }

    // Any thread but the audio thread: 512 slots of the last published
    // spectrum in dB, or -60 before the first.
    void readInputSpectrum (float* destination) const noexcept { spectra.readInput (destination); }
    void readOutputSpectrum (float* destination) const noexcept { spectra.readOutput (destination); }

    // Message thread, on preparation: the rate the spectra are measured at.
    void setSampleRate (double rate) noexcept { sampleRate.store (rate, std::memory_order_relaxed); }

    // Any thread: that rate, 0 until the first preparation.
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

private:
    static void storeLevels (const juce::AudioBuffer<float>& buffer, std::array<std::atomic<float>, 2>& levels) noexcept
    {
        for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
            levels[(size_t) ch].store (buffer.getRMSLevel (ch, 0, buffer.getNumSamples()), std::memory_order_relaxed);
    }

    std::array<std::atomic<float>, 2> inputLevels {}, outputLevels {};
    SpectrumFeeds spectra;
    std::atomic<double> sampleRate { 0.0 };
};

} // namespace grumvale
