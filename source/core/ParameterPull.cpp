#include "core/ParameterPull.h"

#include <climits>
#include <cmath>

namespace grumvale
{

namespace
{
// The Wobbler, Rumbler and Shaker rows share one layout, starting at their "In".
enum ModulationRow { rowIn, rowOut, rowRate, rowMix, rowQuality, rowMonoSplit, rowDepth, numModulationRows };

static_assert (indexOf ("wobblerDepth") - indexOf ("wobblerIn") == rowDepth);
static_assert (indexOf ("rumblerIn") - indexOf ("wobblerIn") == numModulationRows);
static_assert (indexOf ("shakerIn") - indexOf ("rumblerIn") == numModulationRows);
static_assert (indexOf ("shakerMonoSplit") - indexOf ("shakerIn") == rowMonoSplit);
static_assert (indexOf ("shakerRate") - indexOf ("shakerIn") == rowRate);

// The global quality comes before every engine's own, so a full push leaves
// each engine on its own.
static_assert (indexOf ("quality") < indexOf ("subEngineQuality"));
static_assert (indexOf ("quality") < indexOf ("wobblerQuality"));

template <typename Engine>
void applyModulationRow (Engine& engine, int row, float x) noexcept
{
    switch (row)
    {
        case rowIn:        engine.setInputGainDb (x); break;
        case rowOut:       engine.setOutputGainDb (x); break;
        case rowRate:      engine.setRateHz (x); break;
        case rowMix:       engine.setMixPercent (x); break;
        case rowQuality:   engine.setQuality (truncatedIndex (x)); break;
        case rowMonoSplit: engine.setMonoSplit (x > 0.5f); break;
        case rowDepth:     engine.setDepthPercent (x); break;
        default:           break;
    }
}
} // namespace

int truncatedIndex (float x) noexcept
{
    if (! (x >= (float) INT_MIN && x < 2147483648.0f))
        return INT_MIN;
    return (int) x;
}

ParameterPull::ParameterPull (juce::AudioProcessorValueTreeState& tree)
{
    for (int i = 0; i < numParameters; ++i)
        raw[(size_t) i] = tree.getRawParameterValue (parameterIdString (i));
}

float ParameterPull::plainValue (int index) const noexcept
{
    const float x = raw[(size_t) index]->load (std::memory_order_relaxed);
    return std::isfinite (x) ? x : parameterTable[(size_t) index].defaultValue;
}

int ParameterPull::choiceIndex (int index) const noexcept
{
    return truncatedIndex (plainValue (index));
}

BlockSettings ParameterPull::pull (EngineSet& engines) noexcept
{
    const bool everything = fullPushDue.exchange (false, std::memory_order_acquire);

    for (int i = 0; i < numParameters; ++i)
    {
        const float x = plainValue (i);
        if (everything || x != applied[(size_t) i])
        {
            applied[(size_t) i] = x;
            apply (i, x, engines);
        }
    }

    BlockSettings settings;
    settings.inputGainDb = plainValue (indexOf ("input"));
    settings.outputGainDb = plainValue (indexOf ("output"));
    settings.mix = juce::jlimit (0.0f, 100.0f, plainValue (indexOf ("mix"))) / 100.0f;
    settings.phaseInverted = isOn (indexOf ("phase"));
    settings.analog = isOn (indexOf ("analog"));
    settings.bypass = isOn (indexOf ("bypass"));
    settings.bassStackSolo = isOn (indexOf ("bassStackSolo"));
    settings.subEngineSolo = isOn (indexOf ("subEngineSolo"));
    return settings;
}

BlockSettings ParameterPull::pushAll (EngineSet& engines) noexcept
{
    fullPushDue.store (true, std::memory_order_release);
    return pull (engines);
}

// Engine values only: the stages around the engines read theirs every block,
// and `oversample` and the Bass Stack's quality need a rebuild, which the
// processor's listener asks for.
void ParameterPull::apply (int index, float x, EngineSet& engines) noexcept
{
    switch (index)
    {
        case indexOf ("monoFreq"):
            engines.modulationChain.setSplitFrequency (x);
            break;

        case indexOf ("quality"):
            engines.subEngine.setQuality (truncatedIndex (x));
            engines.wobbler.setQuality (truncatedIndex (x));
            engines.rumbler.setQuality (truncatedIndex (x));
            engines.shaker.setQuality (truncatedIndex (x));
            break;

        case indexOf ("bassStackIn"):      engines.bassStack.setInputGainDb (x); break;
        case indexOf ("bassStackOut"):     engines.bassStack.setOutputGainDb (x); break;
        case indexOf ("bassStackOct"):     engines.bassStack.setOctave (x); break;
        case indexOf ("bassStackMix"):     engines.bassStack.setMixPercent (x); break;

        case indexOf ("subEngineIn"):      engines.subEngine.setInputGainDb (x); break;
        case indexOf ("subEngineOut"):     engines.subEngine.setOutputGainDb (x); break;
        case indexOf ("subEngineSpd"):     engines.subEngine.setGlideMs (x); break;
        case indexOf ("subEngineMix"):     engines.subEngine.setMixPercent (x); break;
        case indexOf ("subEngineQuality"): engines.subEngine.setQuality (truncatedIndex (x)); break;
        case indexOf ("subEngineWave"):    engines.subEngine.setWaveform (truncatedIndex (x)); break;
        case indexOf ("subEngineFollow"):  engines.subEngine.setFollowPercent (x); break;

        default:
            if (index >= indexOf ("shakerIn"))
                applyModulationRow (engines.shaker, index - indexOf ("shakerIn"), x);
            else if (index >= indexOf ("rumblerIn"))
                applyModulationRow (engines.rumbler, index - indexOf ("rumblerIn"), x);
            else if (index >= indexOf ("wobblerIn"))
                applyModulationRow (engines.wobbler, index - indexOf ("wobblerIn"), x);
            break;
    }
}

} // namespace grumvale
