/*
 * Builds one compile-time table that binds each parameter ID to the call handing its value to the
 * engines. The table is joined in a fixed order from the global, Bass Stack, Sub Engine and three
 * modulation-engine groups. Static checks make sure it covers the parameter table once per ID, and
 * that the global quality is pushed before each engine's own. parameterBindings returns that
 * table.
 */
#include "core/ParameterBindings.h"

#include "core/ParameterPull.h"
#include "engines/EngineSet.h"

namespace grumvale
{

namespace
{
using Binding = ParameterBinding;

// The Wobbler, the Rumbler and the Shaker have the same controls.
enum class ModulationControl
{
    in,
    out,
    rate,
    mix,
    depth,
    monoSplit,
    quality
};

// Each engine member pointer and control gives its own function, with the setter picked at compile
// time, so the three engines need only share setter names. A mono split value above 0.5 turns the
// split on, and quality is truncated to an index.
template <auto engine, ModulationControl control>
void applyModulation (EngineSet& engines, float x) noexcept
{
    auto& target = engines.*engine;
    if constexpr (control == ModulationControl::in)
        target.setInputGainDb (x);
    else if constexpr (control == ModulationControl::out)
        target.setOutputGainDb (x);
    else if constexpr (control == ModulationControl::rate)
        target.setRateHz (x);
    else if constexpr (control == ModulationControl::mix)
        target.setMixPercent (x);
    else if constexpr (control == ModulationControl::depth)
        target.setDepthPercent (x);
    else if constexpr (control == ModulationControl::monoSplit)
        target.setMonoSplit (x > 0.5f);
    else
        target.setQuality (truncatedIndex (x));
}

// Every engine but the Bass Stack takes the global quality as it comes; the
// Bass Stack's needs new shifters, which the rebuild brings.
void applyGlobalQuality (EngineSet& engines, float x) noexcept
{
    engines.subEngine.setQuality (truncatedIndex (x));
    // x is captured by value, so each series engine gets the same truncated index.
    engines.forEachSeries ([x] (auto& engine) { engine.setQuality (truncatedIndex (x)); });
}

template <auto engine>
constexpr std::array<Binding, 7> modulationBindings (std::string_view in, std::string_view out, std::string_view rate,
                                                     std::string_view mix, std::string_view depth,
                                                     std::string_view monoSplit, std::string_view quality)
{
    using C = ModulationControl;
    // Labels repeat across the three engines; only the IDs differ.
    return { {
        { in, applyModulation<engine, C::in>, false, "In" },
        { out, applyModulation<engine, C::out>, false, "Out" },
        { rate, applyModulation<engine, C::rate>, false, "Rate" },
        { mix, applyModulation<engine, C::mix>, false, "Mix" },
        { depth, applyModulation<engine, C::depth>, false, "Depth" },
        { monoSplit, applyModulation<engine, C::monoSplit>, false, "Mono Split" },
        { quality, applyModulation<engine, C::quality>, false, "Quality" },
    } };
}

// An entry with only an ID has no function that reaches the engines here, but it must still be
// listed, since the check below needs every parameter bound once.
constexpr std::array<Binding, 10> globalBindings { {
    { "pageNum" },
    { "input" },
    { "output" },
    { "mix" },
    { "monoFreq", [] (EngineSet& e, float x) noexcept { e.modulationChain.setSplitFrequency (x); } },
    { "quality", applyGlobalQuality, true },
    { "phase" },
    { "oversample", nullptr, true },
    { "analog" },
    { "bypass" },
} };

constexpr std::array<Binding, 6> bassStackBindings { {
    { "bassStackIn", [] (EngineSet& e, float x) noexcept { e.bassStack.setInputGainDb (x); }, false, "In" },
    { "bassStackOut", [] (EngineSet& e, float x) noexcept { e.bassStack.setOutputGainDb (x); }, false, "Out" },
    { "bassStackOct", [] (EngineSet& e, float x) noexcept { e.bassStack.setOctave (x); }, false, "Octave" },
    { "bassStackMix", [] (EngineSet& e, float x) noexcept { e.bassStack.setMixPercent (x); }, false, "Mix" },
    { "bassStackQuality", nullptr, true, "Quality" },
    { "bassStackSolo", nullptr, false, "Solo" },
} };

constexpr std::array<Binding, 8> subEngineBindings { {
    { "subEngineIn", [] (EngineSet& e, float x) noexcept { e.subEngine.setInputGainDb (x); }, false, "In" },
    { "subEngineOut", [] (EngineSet& e, float x) noexcept { e.subEngine.setOutputGainDb (x); }, false, "Out" },
    { "subEngineSpd", [] (EngineSet& e, float x) noexcept { e.subEngine.setGlideMs (x); }, false, "Glide" },
    { "subEngineMix", [] (EngineSet& e, float x) noexcept { e.subEngine.setMixPercent (x); }, false, "Mix" },
    { "subEngineFollow", [] (EngineSet& e, float x) noexcept { e.subEngine.setFollowPercent (x); }, false, "Follow" },
    { "subEngineWave", [] (EngineSet& e, float x) noexcept { e.subEngine.setWaveform (truncatedIndex (x)); }, false,
      "Wave" },
    { "subEngineQuality", [] (EngineSet& e, float x) noexcept { e.subEngine.setQuality (truncatedIndex (x)); }, false,
      "Quality" },
    { "subEngineSolo", nullptr, false, "Solo" },
} };

// Appends the join of the rest after the first array, with the fold summing all sizes; the six
// groups here give 10 + 6 + 8 + 7 + 7 + 7 = 45 entries.
template <size_t size, size_t... sizes>
constexpr auto join (const std::array<Binding, size>& first, const std::array<Binding, sizes>&... rest)
{
    if constexpr (sizeof...(rest) == 0)
    {
        return first;
    }
    else
    {
        const auto tail = join (rest...);
        std::array<Binding, (size + ... + sizes)> all {};
        for (size_t i = 0; i < size; ++i)
            all[i] = first[i];
        for (size_t i = 0; i < tail.size(); ++i)
            all[size + i] = tail[i];
        return all;
    }
}

// This order sets each binding's position in the returned table: globals first, then the Bass
// Stack, Sub Engine, Wobbler, Rumbler and Shaker.
constexpr auto bindings = join (
    globalBindings, bassStackBindings, subEngineBindings,
    modulationBindings<&EngineSet::wobbler> ("wobblerIn", "wobblerOut", "wobblerRate", "wobblerMix", "wobblerDepth",
                                             "wobblerMonoSplit", "wobblerQuality"),
    modulationBindings<&EngineSet::rumbler> ("rumblerIn", "rumblerOut", "rumblerRate", "rumblerMix", "rumblerDepth",
                                             "rumblerMonoSplit", "rumblerQuality"),
    modulationBindings<&EngineSet::shaker> ("shakerIn", "shakerOut", "shakerRate", "shakerMix", "shakerDepth",
                                            "shakerMonoSplit", "shakerQuality"));

// Counts how many bindings carry each parameter's ID and fails on zero or on more than one.
constexpr bool bindsEveryParameterOnce()
{
    for (const auto& spec : parameterTable)
    {
        int found = 0;
        for (const auto& binding : bindings)
            found += binding.id == spec.id ? 1 : 0;
        if (found != 1)
            return false;
    }
    return true;
}

// Together these fail the build when a parameter is added without a binding, is bound twice, or
// when the counts differ.
static_assert (bindings.size() == numParameters && bindsEveryParameterOnce());

// A full push hands values over in host index order; the global quality
// comes first, so that each engine ends on its own.
static_assert (indexOf ("quality") < indexOf ("subEngineQuality"));
static_assert (indexOf ("quality") < indexOf ("wobblerQuality"));
} // namespace

// Returns the namespace-scope table itself, so the reference stays valid for the whole program.
const std::array<ParameterBinding, numParameters>& parameterBindings() noexcept { return bindings; }

} // namespace grumvale
