#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace grumvale
{

// Keeps the mid signal below the split frequency out of the engines. A
// fourth-order Linkwitz-Riley pair splits the mid: the engines get the
// high-passed mid plus the side as a stereo pair, and the low-passed mid is
// added back after them, mono. The side passes through the pair's all-pass,
// so that it keeps its phase to the mid. The two bands sum to an all-pass of
// the block: flat in magnitude across the split, with the pair's phase turn
// around it.
//
// That phase turn must not appear or vanish at once: a split that starts
// serving engines fades in over the untouched block, and one that no engine
// needs any more fades out before it rests. (Gliding the split frequency in
// from below the bass instead would bend the pitch of every low note it
// passes.)
class MonoSplitCrossover
{
public:
    static constexpr double defaultFrequency = 120.0;

    // Keeps the frequency it was given; the split starts resting.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // The split frequency it glides to while it serves.
    void setCrossoverFrequency (double hz) noexcept;
    double getCrossoverFrequency() const noexcept { return target; }

    // Audio thread, before a block: whether engines run on this split.
    void engage() noexcept;
    void disengage() noexcept;

    // For a chain that starts with engines on the split: in place at once.
    void engageAtOnce() noexcept;
    bool isResting() const noexcept { return resting; }
    bool isServing() const noexcept { return ! resting && ! leaving; }
    bool isFullyPresent() const noexcept { return ! presence.isSmoothing() && presence.getCurrentValue() == 1.0f; }

    // Runs `engines (highBand, lowBand)` on the two bands of `block`, then
    // joins them back into it. The high band has the block's channels; the
    // low band is one channel of the block's length, which the engines may
    // delay to stay aligned with what they do to the high band, never modulate.
    template <typename Engines>
    void process (juce::AudioBuffer<float>& block, Engines&& engines)
    {
        if (block.getNumSamples() == 0 || block.getNumChannels() == 0 || resting)
            return;

        split (block);
        engines (highBand, lowBand.getWritePointer (0));
        join (block);
    }

private:
    // Long enough that the fade's own slope stays small against a bass
    // tone's: the all-pass turns a tone near the split by up to half a cycle.
    static constexpr double fadeSeconds = 0.04;
    static constexpr float lowestFrequency = 1.0f;

    // One second-order state-variable stage in topology-preserving form; two
    // in series make the fourth-order Linkwitz-Riley pair, and one alone
    // (high + low - sqrt 2 band) the pair's all-pass.
    struct Stage
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    struct StageOutputs
    {
        float high, band, low;
    };

    StageOutputs run (Stage& stage, float x) const noexcept;
    static float allPassOf (StageOutputs outputs) noexcept;
    void setFilterFrequency (float hz) noexcept;
    void clearFilter() noexcept;

    void split (const juce::AudioBuffer<float>& block);
    void join (juce::AudioBuffer<float>& block);
    float recoverFromNonFinite() noexcept;

    double sampleRate = 44100.0;
    float target = (float) defaultFrequency;
    bool resting = true, leaving = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> frequency { (float) defaultFrequency };
    juce::SmoothedValue<float> presence; // of the split against the untouched block
    juce::AudioBuffer<float> highBand, lowBand;
    Stage midFirst, midSecond, side;
    float g = 0.0f, h = 1.0f;
};

} // namespace grumvale
