#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>

namespace grumvale
{

// Voss-McCartney pink noise over 12 rows. Its output carries a small constant
// offset: the running sum starts from one draw, not from the rows' total.
class PinkNoiseGenerator
{
public:
    explicit PinkNoiseGenerator (juce::int64 seed);

    float next() noexcept;

private:
    static constexpr int numRows = 12;
    static constexpr int mask = (1 << numRows) - 1;
    static constexpr float scale = 1.0f / 13.0f;

    juce::Random random;
    std::array<float, numRows> rows {};
    float runningSum = 0.0f;
    int counter = 0;
};

// Faint white noise, pink noise and 50 Hz hum through a soft saturator, added
// to every channel. The noise is seeded alike in every instance, so that two
// renders of a session are the same to the sample.
class AnalogStage
{
public:
    void prepare (double sampleRate) noexcept { humIncrement = (float) (50.0 / sampleRate); }
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float getHumPhase() const noexcept { return humPhase; }

private:
    std::array<PinkNoiseGenerator, 2> pink { PinkNoiseGenerator (1), PinkNoiseGenerator (2) }; // even and odd channels
    juce::Random noiseRandom { 3 };
    float humPhase = 0.0f;
    float humIncrement = 0.0f;
};

} // namespace grumvale
