#pragma once

#include "engines/ModulationChain.h"

#include <array>

namespace grumvale
{

// The mono splits turn the phase of the wet signal around the split
// frequency. The dry signal mixed with it takes the same turn here, at the
// host rate and following each split as it fades in and out, so that at any
// dry/wet mix the two sum without a notch at the split.
class SplitPhaseMirror
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Audio thread, once a block, after the chain has run.
    void follow (const ModulationChain& chain) noexcept;

    bool isTurning() const noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    std::array<MonoSplitCrossover, ModulationChain::maxSplits> twins;
};

} // namespace grumvale
