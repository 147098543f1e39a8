#pragma once

#include "core/AnalogStage.h"
#include "core/ParameterPull.h"
#include "core/SplitPhaseMirror.h"
#include "engines/AlignmentDelay.h"
#include "engines/SmoothedGain.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace grumvale
{

// Everything after the engine section: polarity, the dry/wet mix against the
// input delayed by the reported latency, the analog stage, output gain, the
// hard clip and the bypass, which plays that same delayed input.
class OutputStage
{
public:
    // While no block runs; the switches and glides start where `settings` put them.
    void prepare (double sampleRate, int blockSize, int numChannels, int maximumLatency, const BlockSettings& settings);
    void release();

    // The dry path's delay, the latency the host is told.
    void setLatency (int samples) noexcept { dryDelay.setDelay ((float) samples); }

    // Audio thread, at the start of a block: the values to glide to, and a
    // copy of the untouched input, delayed to line up with the engine section.
    void setTargets (const BlockSettings& settings, bool hostBypass) noexcept;
    void captureDry (const juce::AudioBuffer<float>& input) noexcept;

    // Whether the meters and spectra should see this block: not while the
    // bypass is fully on.
    bool isHeard() const noexcept { return bypassFade.isSmoothing() || bypassFade.getTargetValue() < 1.0f; }

    // Audio thread, after the engine section: the dry part of the mix takes
    // the phase turn the chain's mono splits gave the wet one.
    void followSplits (const ModulationChain& chain) noexcept { splitMirror.follow (chain); }

    // Polarity, mix, analog stage and output gain, in place.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // The clip, then the bypass.
    void finish (juce::AudioBuffer<float>& buffer) noexcept;

    const AnalogStage& getAnalogStage() const noexcept { return analog; }

private:
    void settle() noexcept;
    void applyMix (juce::AudioBuffer<float>& buffer) noexcept;

    int preparedChannels = 0;
    juce::AudioBuffer<float> dryBuffer, turnedDryBuffer;
    AlignmentDelay dryDelay;
    SplitPhaseMirror splitMirror;

    // The bypass's share of the output (0 the chain, 1 the delayed input),
    // the polarity switch's gain (1 or -1), the mix and the output gain.
    juce::SmoothedValue<float> bypassFade, polarityGain { 1.0f }, mix { 1.0f };
    SmoothedGain outputGain;
    bool analogOn = false;
    AnalogStage analog;
};

} // namespace grumvale
