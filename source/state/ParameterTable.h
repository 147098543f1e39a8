#pragma once

#include "state/ValueRanges.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace grumvale
{

enum class ParameterKind
{
    floating,
    choice,
    boolean,
    integer
};

// One row of the parameter set. A choice's range is its item index; a bool spans 0..1.
struct ParameterSpec
{
    std::string_view id;
    std::string_view name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float defaultValue;
    std::array<std::string_view, 5> choices {};
    // What a saved state or preset that does not name the parameter gives it,
    // when that is not the default: one added later sounds in sessions and
    // presets saved before it existed as they sounded then.
    std::optional<float> valueInOlderStates {};

    constexpr float valueWhenAbsent() const { return valueInOlderStates.value_or (defaultValue); }

    constexpr int numChoices() const
    {
        int n = 0;
        while (n < (int) choices.size() && ! choices[(size_t) n].empty())
            ++n;
        return n;
    }
};

namespace detail
{
constexpr ParameterSpec floatParam (std::string_view id, std::string_view name, float lo, float hi, float def)
{
    return { id, name, ParameterKind::floating, lo, hi, def };
}

constexpr ParameterSpec gainParam (std::string_view id, std::string_view name)
{
    return floatParam (id, name, -maxGainDb, maxGainDb, 0.0f);
}

constexpr ParameterSpec boolParam (std::string_view id, std::string_view name, bool def)
{
    return { id, name, ParameterKind::boolean, 0.0f, 1.0f, def ? 1.0f : 0.0f };
}

constexpr ParameterSpec choiceParam (std::string_view id, std::string_view name, std::array<std::string_view, 5> items)
{
    ParameterSpec spec { id, name, ParameterKind::choice, 0.0f, 0.0f, 0.0f, items };
    spec.maximum = (float) (spec.numChoices() - 1);
    return spec;
}

constexpr ParameterSpec qualityParam (std::string_view id, std::string_view name)
{
    return choiceParam (id, name, { "Fast", "High" });
}

constexpr ParameterSpec addedLater (ParameterSpec spec, float valueInOlderStates)
{
    spec.valueInOlderStates = valueInOlderStates;
    return spec;
}
} // namespace detail

inline constexpr int numParameters = 45;

// Every parameter of the plug-in, in host index order: the only place that
// states IDs, names, kinds, ranges and defaults.
inline constexpr std::array<ParameterSpec, numParameters> parameterTable { {
    { "pageNum", "Page Num", ParameterKind::integer, 1.0f, 7.0f, 1.0f },
    detail::gainParam ("input", "Input"),
    detail::gainParam ("output", "Output"),
    detail::floatParam ("mix", "Mix", 0.0f, 100.0f, 100.0f),
    detail::floatParam ("monoFreq", "Mono Freq", 20.0f, 500.0f, 120.0f),
    detail::qualityParam ("quality", "Quality"),
    detail::boolParam ("phase", "Phase", false),
    detail::choiceParam ("oversample", "Oversample", { "Off", "2x", "4x", "8x" }),
    detail::choiceParam ("analog", "Analog", { "Off", "On" }),
    detail::boolParam ("bypass", "Bypass", false),

    detail::gainParam ("bassStackIn", "Bass Stack In"),
    detail::gainParam ("bassStackOut", "Bass Stack Out"),
    detail::choiceParam ("bassStackOct", "Bass Stack Oct", { "-1", "-2", "-1 & -2" }),
    detail::floatParam ("bassStackMix", "Bass Stack Mix", 0.0f, 100.0f, 0.0f),
    detail::qualityParam ("bassStackQuality", "Bass Stack Quality"),
    detail::boolParam ("bassStackSolo", "Bass Stack Solo", false),

    detail::gainParam ("subEngineIn", "Sub Engine In"),
    detail::gainParam ("subEngineOut", "Sub Engine Out"),
    detail::floatParam ("subEngineSpd", "Sub Engine Spd", 5.0f, 200.0f, 5.0f),
    detail::floatParam ("subEngineMix", "Sub Engine Mix", 0.0f, 100.0f, 0.0f),
    detail::qualityParam ("subEngineQuality", "Sub Engine Quality"),
    detail::choiceParam ("subEngineWave", "Sub Engine Wave",
                         { "Sine", "Wavefolded Sine", "Triangle", "Low-passed Square", "Low-passed Saw" }),
    detail::boolParam ("subEngineSolo", "Sub Engine Solo", false),

    detail::gainParam ("wobblerIn", "Wobbler In"),
    detail::gainParam ("wobblerOut", "Wobbler Out"),
    detail::floatParam ("wobblerRate", "Wobbler Rate", 0.02f, 20.0f, 3.0f),
    detail::floatParam ("wobblerMix", "Wobbler Mix", 0.0f, 100.0f, 0.0f),
    detail::qualityParam ("wobblerQuality", "Wobbler Quality"),
    detail::boolParam ("wobblerMonoSplit", "Wobbler Mono Split", true),
    detail::floatParam ("wobblerDepth", "Wobbler Depth", 0.0f, 100.0f, 100.0f),

    detail::gainParam ("rumblerIn", "Rumbler In"),
    detail::gainParam ("rumblerOut", "Rumbler Out"),
    detail::floatParam ("rumblerRate", "Rumbler Rate", 0.02f, 20.0f, 3.0f),
    detail::floatParam ("rumblerMix", "Rumbler Mix", 0.0f, 100.0f, 0.0f),
    detail::qualityParam ("rumblerQuality", "Rumbler Quality"),
    detail::boolParam ("rumblerMonoSplit", "Rumbler Mono Split", true),
    detail::floatParam ("rumblerDepth", "Rumbler Depth", 0.0f, 100.0f, 100.0f),

    detail::gainParam ("shakerIn", "Shaker In"),
    detail::gainParam ("shakerOut", "Shaker Out"),
    detail::floatParam ("shakerRate", "Shaker Rate", 0.02f, 20.0f, 3.0f),
    detail::floatParam ("shakerMix", "Shaker Mix", 0.0f, 100.0f, 0.0f),
    detail::qualityParam ("shakerQuality", "Shaker Quality"),
    detail::boolParam ("shakerMonoSplit", "Shaker Mono Split", true),
    detail::floatParam ("shakerDepth", "Shaker Depth", 0.0f, 100.0f, 100.0f),

    // Sessions saved before it existed played a voice at a constant level.
    detail::addedLater (detail::floatParam ("subEngineFollow", "Sub Engine Follow", 0.0f, 100.0f, 100.0f), 0.0f),
} };

// Host index of an ID, or -1. Compares without allocating, so the parameter
// listener may use it on the audio thread.
constexpr int parameterIndex (std::string_view id)
{
    for (int i = 0; i < numParameters; ++i)
        if (parameterTable[(size_t) i].id == id)
            return i;
    return -1;
}

// For call sites that name a parameter in the code: inside a constant
// expression (a case label, a constexpr) a misspelt ID does not compile.
constexpr int indexOf (std::string_view id)
{
    const int index = parameterIndex (id);
    if (index < 0)
        throw std::invalid_argument ("unknown parameter ID");
    return index;
}

inline constexpr float floatParameterInterval = 0.01f;

// The groups hosts show the parameters in: each engine's by its ID prefix,
// everything else in the global one.
struct ParameterGroupSpec
{
    std::string_view id;
    std::string_view name;
};

inline constexpr ParameterGroupSpec globalParameterGroup { "global", "Global" };
inline constexpr std::array<ParameterGroupSpec, 5> engineParameterGroups { {
    { "bassStack", "Bass Stack" },
    { "subEngine", "Sub Engine" },
    { "wobbler", "Wobbler" },
    { "rumbler", "Rumbler" },
    { "shaker", "Shaker" },
} };

constexpr const ParameterGroupSpec& parameterGroup (int index)
{
    for (const auto& group : engineParameterGroups)
        if (parameterTable[(size_t) index].id.substr (0, group.id.size()) == group.id)
            return group;
    return globalParameterGroup;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

juce::String parameterIdString (int index);

// The table's texts as JUCE strings.
juce::String toString (std::string_view text);
juce::StringArray choiceNames (const ParameterSpec& spec);

// A stored value as a number: locale-independent and strict, so trailing junk,
// empty text and numbers beyond double range are all "not a number".
std::optional<double> parseFiniteNumber (const juce::String& text);

// A plain value (e.g. 50 for a mix of 50 %, 2 for "4x") as the normalised
// value a host sends: every range is linear.
float normalisedFromPlain (int index, float plainValue);

// The plain value clamped into the parameter's range, or `fallback` when the
// value is not finite.
float sanitisedPlainValue (int index, double value, float fallback);

} // namespace grumvale
