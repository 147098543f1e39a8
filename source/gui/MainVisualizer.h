#pragma once

#include "core/Metering.h"
#include "gui/AnimatedComponent.h"

#include <array>

namespace grumvale
{

// A display spectrum whose bins hold each new peak for 30 ticks and then fall
// toward the current value by a fixed step in dB.
class HeldSpectrum
{
public:
    static constexpr int numBins = SpectrumAnalyzer::numDisplaySlots;
    static constexpr int holdTicks = 30;
    static const float fallPerTickDb;

    HeldSpectrum() noexcept;

    // Takes a new spectrum; tells whether a held value moved inside [lowestDb, highestDb].
    bool follow (const float* current, float lowestDb, float highestDb) noexcept;

    float operator[] (int bin) const noexcept { return peaks[(size_t) bin]; }

private:
    std::array<float, numBins> peaks;
    std::array<int, numBins> hold {};
};

// The spectrum display: the peak-held input spectrum as a white curve and,
// while the output differs from it, the output's as a red curve behind it,
// over a grid of levels and frequencies. It paints no background.
class MainVisualizer : public AnimatedComponent
{
public:
    static constexpr float lowestDb = -10.0f, highestDb = 60.0f;

    MainVisualizer();

    void setMetering (const Metering* source) noexcept { metering = source; }

    bool tick() override;
    void paint (juce::Graphics&) override;

private:
    void paintGrid (juce::Graphics&, float width, float height) const;
    void strokeCurve (juce::Graphics&, const HeldSpectrum&, juce::Colour, float width, float height);

    const Metering* metering = nullptr;

    std::array<float, HeldSpectrum::numBins> inputSpectrum {}, outputSpectrum {};
    HeldSpectrum inputPeaks, outputPeaks;
    double sampleRate = 0.0; // the curves wait for a prepared processor
    bool outputDiffers = false;

    // Reused by every paint, so that drawing does not allocate.
    std::array<juce::Point<float>, HeldSpectrum::numBins> points;
    juce::Path curve;
};

} // namespace grumvale
