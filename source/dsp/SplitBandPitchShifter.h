#pragma once

#include "dsp/FastRubberBandPitchShifter.h"
#include "dsp/SplicingPitchShifter.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace grumvale
{

// An octave layer in two bands. Below the split, where a bass note's
// fundamental and first partials lie, the splicing shifter reads the band
// back slower: every partial keeps its level whatever the note. Above it the
// stretcher shifts the rest, which its window resolves well and which may
// hold chords and noise that splicing would roughen. Both bands come out at
// the stretcher's delay, where the splicer also places each note's start.
class SplitBandPitchShifter
{
public:
    static constexpr int maxBlockSize = FastRubberBandPitchShifter::maxBlockSize;
    static constexpr double splitFrequency = 1000.0;

    // Throws as the stretcher does.
    SplitBandPitchShifter (int sampleRate, size_t numChannels, float pitchRatio, int quality);

    void process (const float* const* inputs, float* const* outputs, int numSamples) noexcept;
    void reset();

    int getLatencySamples() const noexcept { return stretcher.getLatencySamples(); }
    static int measuredLatency (int sampleRate, float pitchRatio, int quality)
    {
        return FastRubberBandPitchShifter::measuredLatency (sampleRate, pitchRatio, quality);
    }

private:
    FastRubberBandPitchShifter stretcher;
    SplicingPitchShifter splicer;
    juce::dsp::LinkwitzRileyFilter<float> split;
    std::vector<std::vector<float>> low, high;
    std::vector<float*> lowPointers, highPointers;
};

} // namespace grumvale
