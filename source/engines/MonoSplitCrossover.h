#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace grumvale
{

// Keeps the mid signal below the split frequency out of an engine: the engine
// sees the rest of the mid plus the whole side as a stereo pair, and the low
// band is added back, mono and untouched. The split is complementary, so an
// engine that changes nothing leaves the block as it came.
class MonoSplitCrossover
{
public:
    static constexpr double defaultFrequency = 120.0;

    // Keeps the frequency it was given; a fresh split starts on it.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // The split glides to a new frequency; the filters keep their state, so
    // a sweep is heard as a moving split, not as clicks.
    void setCrossoverFrequency (double hz) noexcept;
    void reset();

    double getCrossoverFrequency() const noexcept { return frequency.getTargetValue(); }

    // Runs `engine` on everything above the split of `block`, in place.
    template <typename Engine>
    void process (juce::AudioBuffer<float>& block, Engine&& engine)
    {
        if (block.getNumSamples() == 0 || block.getNumChannels() == 0)
            return;

        split (block);
        engine (restBand);
        join (block);
    }

private:
    void split (const juce::AudioBuffer<float>& block);
    float recoverFromNonFinite() noexcept;
    void join (juce::AudioBuffer<float>& block);

    double sampleRate = 44100.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> frequency { (float) defaultFrequency };
    juce::AudioBuffer<float> midSide, lowBand, restBand;
    juce::dsp::LinkwitzRileyFilter<float> filter;
};

} // namespace grumvale
