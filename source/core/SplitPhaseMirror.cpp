#include "core/SplitPhaseMirror.h"

namespace grumvale
{

void SplitPhaseMirror::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& twin : twins)
        twin.prepare (spec);
}

// A split that is already fully in place (a chain that started with it) is
// mirrored at once; one that comes or goes fades alike.
void SplitPhaseMirror::follow (const ModulationChain& chain) noexcept
{
    for (size_t i = 0; i < twins.size(); ++i)
    {
        const auto& split = chain.getSplit (i);
        auto& twin = twins[i];
        twin.setCrossoverFrequency (split.getCrossoverFrequency());

        if (split.isServing() && split.isFullyPresent() && twin.isResting())
            twin.engageAtOnce();
        else if (split.isServing())
            twin.engage();
        else
            twin.disengage();
    }
}

bool SplitPhaseMirror::isTurning() const noexcept
{
    for (const auto& twin : twins)
        if (! twin.isResting())
            return true;
    return false;
}

void SplitPhaseMirror::process (juce::AudioBuffer<float>& buffer) noexcept
{
    for (auto& twin : twins)
        twin.process (buffer, [] (juce::AudioBuffer<float>&, float*) {});
}

} // namespace grumvale
