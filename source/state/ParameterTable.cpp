/*
 * Turns the constant parameter table into JUCE parameters and converts stored values.
 * createParameterLayout builds one parameter per row, in table order, inside groups a host shows.
 * The helpers below map a table index to its ID, parse stored text and convert a plain value to
 * the normalised range. Every function indexes parameterTable directly, so an index must lie in 0
 * to numParameters - 1.
 */
#include "state/ParameterTable.h"

#include <charconv>
#include <cmath>
#include <map>

namespace grumvale
{

juce::String toString (std::string_view text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

juce::StringArray choiceNames (const ParameterSpec& spec)
{
    juce::StringArray names;
    for (int i = 0; i < spec.numChoices(); ++i)
        names.add (toString (spec.choices[(size_t) i]));
    return names;
}

namespace
{
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& spec)
{
    // Every parameter carries version hint 1.
    const juce::ParameterID id { toString (spec.id), 1 };
    const auto name = toString (spec.name);

    switch (spec.kind)
    {
        case ParameterKind::floating:
            return std::make_unique<juce::AudioParameterFloat> (
                id, name, juce::NormalisableRange<float> (spec.minimum, spec.maximum, floatParameterInterval, 1.0f),
                spec.defaultValue);

        case ParameterKind::choice:
        {
            // A choice's default in the table is its item index.
            return std::make_unique<juce::AudioParameterChoice> (id, name, choiceNames (spec), (int) spec.defaultValue);
        }

        case ParameterKind::boolean:
            // The bool is on when the table's default is above 0.5.
            return std::make_unique<juce::AudioParameterBool> (id, name, spec.defaultValue > 0.5f);

        case ParameterKind::integer:
            return std::make_unique<juce::AudioParameterInt> (id, name, (int) spec.minimum, (int) spec.maximum,
                                                              (int) spec.defaultValue);
    }

    // Reached only if kind holds a value outside the four enumerators.
    jassertfalse;
    return nullptr;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // A host numbers the parameters in the order of the group tree, so each
    // run of one group's rows in the table is a group of its own, and a
    // parameter added later to an engine does not move the ones after it: it
    // comes in a second group of the same name.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The group now being filled; it is handed to the layout when a row of another group starts.
    std::unique_ptr<juce::AudioProcessorParameterGroup> run;
    const ParameterGroupSpec* runGroup = nullptr;
    std::map<std::string_view, int> runsOfGroup;

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& group = parameterGroup (i);
        if (&group != runGroup)
        {
            if (run != nullptr)
                layout.add (std::move (run));
            const int earlierRuns = runsOfGroup[group.id]++;
            // A group's first run keeps its plain ID and later runs get a number appended.
            // subEngine's rows 16-22 form "subEngine", and subEngineFollow at row 44, after the
            // shaker rows, forms "subEngine2", named "Sub Engine".
            const auto id = toString (group.id) + (earlierRuns > 0 ? juce::String (earlierRuns + 1) : juce::String());
            run = std::make_unique<juce::AudioProcessorParameterGroup> (id, toString (group.name), "|");
            runGroup = &group;
        }
        run->addChild (createParameter (parameterTable[(size_t) i]));
    }
    // The last run is added here, since no later row closes it; it is non-null because the table
    // has rows.
    layout.add (std::move (run));
    return layout;
}

juce::String parameterIdString (int index) { return toString (parameterTable[(size_t) index].id); }

std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    double value = 0.0;
    const auto* end = utf8.data() + utf8.size();
    // from_chars ignores the locale, so "0.5" parses the same everywhere.
    const auto [ptr, ec] = std::from_chars (utf8.data(), end, value);

    // Rejects a partial parse, such as text followed by a unit, out-of-range errors and non-finite
    // results.
    if (ec != std::errc() || ptr != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

float normalisedFromPlain (int index, float plainValue)
{
    const auto& spec = parameterTable[(size_t) index];
    // Every range is linear. For monoFreq (index 4), 120 becomes (120 - 20) / (500 - 20) ≈ 0.208.
    return (plainValue - spec.minimum) / (spec.maximum - spec.minimum);
}

float sanitisedPlainValue (int index, double value, float fallback)
{
    if (! std::isfinite (value))
        return fallback;

    const auto& spec = parameterTable[(size_t) index];
    // The value is clamped as a double before narrowing, so a value beyond float range becomes the
    // range's end rather than overflowing.
    return (float) juce::jlimit ((double) spec.minimum, (double) spec.maximum, value);
}

} // namespace grumvale
