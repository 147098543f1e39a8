/*
 * Reads the parameter tree on the audio thread and passes each engine value that changed to its
 * setter from parameterBindings. The constructor caches the tree's raw value pointers and a setter
 * for each table index. pull compares each value with the last one applied, calls the setter when
 * it differs, and then builds the BlockSettings. pushAll and requestFullPush raise a flag that
 * makes the next pull apply every value.
 */
#include "core/ParameterPull.h"

#include "core/ParameterBindings.h"

#include <climits>
#include <cmath>

namespace grumvale
{

int truncatedIndex (float x) noexcept
{
    // The negated test also sends NaN to INT_MIN.
    if (! (x >= (float) INT_MIN && x < 2147483648.0f))
        return INT_MIN;
    return (int) x;
}

ParameterPull::ParameterPull (juce::AudioProcessorValueTreeState& tree)
{
    for (int i = 0; i < numParameters; ++i)
        raw[(size_t) i] = tree.getRawParameterValue (parameterIdString (i));
    // Setters are stored by table index, so the popup order of the bindings does not matter. A
    // binding without apply leaves a null entry.
    for (const auto& binding : parameterBindings())
        setters[(size_t) indexOf (binding.id)] = binding.apply;
}

float ParameterPull::plainValue (int index) const noexcept
{
    const float x = raw[(size_t) index]->load (std::memory_order_relaxed);
    return std::isfinite (x) ? x : parameterTable[(size_t) index].defaultValue;
}

int ParameterPull::choiceIndex (int index) const noexcept { return truncatedIndex (plainValue (index)); }

BlockSettings ParameterPull::pull (EngineSet& engines) noexcept
{
    // exchange reads the flag and clears it in one step. A request stored after this point stays
    // set for the next pull.
    const bool everything = fullPushDue.exchange (false, std::memory_order_acquire);

    for (int i = 0; i < numParameters; ++i)
    {
        const float x = plainValue (i);
        if (everything || x != applied[(size_t) i])
        {
            applied[(size_t) i] = x;
            // A parameter with no setter still has its applied value updated, and the stages
            // around the engines read it below.
            if (const auto set = setters[(size_t) i])
                set (engines, x);
        }
    }

    BlockSettings settings;
    settings.inputGainDb = plainValue (indexOf ("input"));
    settings.outputGainDb = plainValue (indexOf ("output"));
    // For example, a mix of 40 becomes 0.4, and 120 is clamped to 1.0.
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

} // namespace grumvale
