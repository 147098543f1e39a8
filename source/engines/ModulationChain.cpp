/*
 * Carries a block through the three series engines, grouping engines that use the mono split into
 * runs that share one `MonoSplitCrossover`. `forEachStage` works out the grouping afresh on every
 * call from each engine's activity and split setting, so the grouping follows changes from block
 * to block. `process` gives the runs the splits in order (the first run `splits[0]`, the second
 * `splits[1]`) and sends every split left over into its fade-out. `reset` uses the same grouping
 * to put the needed splits in place at once.
 */
#include "engines/ModulationChain.h"

namespace grumvale
{

void ModulationChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& split : splits)
        split.prepare (spec);
}

// A chain that starts afresh starts with its splits in place.
void ModulationChain::reset()
{
    // Counts runs in the order `forEachStage` reports them; that order picks the split each run
    // gets.
    size_t run = 0;
    for (auto& split : splits)
        split.reset();

    // The grouping as it stands now: for example, a Wobbler and a Shaker with the split and a
    // Rumbler awake without it make two runs, so both splits go in at full presence.
    forEachStage ([] (int) {}, [&] (int, int) { splits[run++].engageAtOnce(); });
}

void ModulationChain::setSplitFrequency (double hz) noexcept
{
    for (auto& split : splits)
        split.setCrossoverFrequency (hz);
}

bool ModulationChain::isAwake (int index)
{
    bool active = false;
    visit (index, [&] (auto& engine) { active = engine.isActive(); });
    return active;
}

bool ModulationChain::usesSplit (int index)
{
    bool split = false;
    visit (index, [&] (auto& engine) { split = engine.getMonoSplit(); });
    return split;
}

template <typename Whole, typename Run>
void ModulationChain::forEachStage (Whole&& whole, Run&& runOfSplitEngines)
{
    for (int index = 0; index < numEngines; ++index)
    {
        if (! isAwake (index))
            continue;

        if (! usesSplit (index))
        {
            whole (index);
            continue;
        }

        // The run goes on over split engines and sleeping ones.
        int last = index;
        // The Rumbler asleep between two split engines does not break the run: Wobbler to Shaker
        // is then one run on one split.
        for (int next = index + 1; next < numEngines && (! isAwake (next) || usesSplit (next)); ++next)
            last = next;

        runOfSplitEngines (index, last);
        // The loop's increment then moves past the run's last engine.
        index = last;
    }
}

void ModulationChain::process (juce::AudioBuffer<float>& block) noexcept
{
    size_t run = 0;

    forEachStage ([&] (int index) { visit (index, [&] (auto& engine) { engine.process (block); }); },
                  [&] (int first, int last)
                  {
        auto& split = splits[run++];
        // A resting split starts here from a cleared filter at its target frequency; one that was
        // leaving fades back in.
        split.engage();
        split.process (block,
                       [&] (juce::AudioBuffer<float>& highBand, float* lowBand)
                       {
            // A sleeping engine can sit inside a run, so it is skipped here.
            for (int member = first; member <= last; ++member)
                if (isAwake (member))
                    visit (member, [&] (auto& engine) { engine.processBands (highBand, lowBand); });
        });
    });

    // A split that no engine needs any more takes its phase turn away
    // gradually, with nothing between its bands.
    for (; run < splits.size(); ++run)
    {
        splits[run].disengage();
        // A leaving split still splits and joins the block, with its presence falling, until
        // `join` marks it resting and `process` lets the block through untouched.
        splits[run].process (block, [] (juce::AudioBuffer<float>&, float*) {});
    }
}

bool ModulationChain::isActive() const noexcept
{
    // A split still fading out keeps the chain active, so it keeps being processed until the fade
    // is done.
    return wobbler.isActive() || rumbler.isActive() || shaker.isActive() || ! splits[0].isResting()
           || ! splits[1].isResting();
}

} // namespace grumvale
