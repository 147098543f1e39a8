#pragma once

#include "engines/MonoSplitCrossover.h"
#include "engines/RumblerEngine.h"
#include "engines/ShakerEngine.h"
#include "engines/WobblerEngine.h"

#include <array>

namespace grumvale
{

// The Wobbler, the Rumbler and the Shaker in series, and the mono split they
// share. Active engines whose mono split is on and that follow one another
// (asleep ones in between do not count) run on one split: one filter for all
// of them, and the low band joins their output once. Engines that are asleep
// cost nothing.
class ModulationChain
{
public:
    ModulationChain (WobblerEngine& wobblerToUse, RumblerEngine& rumblerToUse, ShakerEngine& shakerToUse) noexcept
        : wobbler (wobblerToUse),
          rumbler (rumblerToUse),
          shaker (shakerToUse)
    {
    }

    // Memory for the spec; a later preparation for a smaller one allocates
    // nothing. The engines are prepared by their owner.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // `monoFreq`: the split glides there.
    void setSplitFrequency (double hz) noexcept;
    double getSplitFrequency() const noexcept { return splits[0].getCrossoverFrequency(); }

    // While an engine is awake, or a split is still leaving.
    bool isActive() const noexcept;

    void process (juce::AudioBuffer<float>& block) noexcept;

    static constexpr size_t maxSplits = 2;
    const MonoSplitCrossover& getSplit (size_t index) const noexcept { return splits[index]; }

private:
    static constexpr int numEngines = 3;

    template <typename Visit>
    void visit (int index, Visit&& visitor)
    {
        switch (index)
        {
            case 0: visitor (wobbler); break;
            case 1: visitor (rumbler); break;
            default: visitor (shaker); break;
        }
    }

    // Calls `whole (index)` for each awake engine without the split and
    // `runOfSplitEngines (first, last)` for each run sharing one, in order.
    template <typename Whole, typename Run>
    void forEachStage (Whole&& whole, Run&& runOfSplitEngines);

    bool isAwake (int index);
    bool usesSplit (int index);

    WobblerEngine& wobbler;
    RumblerEngine& rumbler;
    ShakerEngine& shaker;

    // Split engines fall into at most two runs (one on either side of an
    // engine without the split); each run keeps its own filter state.
    std::array<MonoSplitCrossover, maxSplits> splits;
};

} // namespace grumvale
