#include "render/RenderOptions.h"

#include "core/ParameterTable.h"

#include <charconv>
#include <cmath>

namespace
{
std::optional<double> parseNumber (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars (s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String describeRange (const grumvale::ParameterSpec& spec)
{
    juce::String text;
    text << juce::String (spec.minimum) << " to " << juce::String (spec.maximum);

    if (spec.kind == grumvale::ParameterKind::choice)
    {
        text << " (";
        for (int i = 0; i < spec.numChoices(); ++i)
            text << (i > 0 ? ", " : "") << i << " = " << juce::String (std::string (spec.choices[(size_t) i]));
        text << ")";
    }
    return text;
}

juce::String parseSetting (const juce::String& assignment, RenderOptions& options)
{
    if (! assignment.contains ("="))
        return "--set expects ID=value, got \"" + assignment + "\"";

    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false);
    const int index = grumvale::parameterIndex (id.toStdString());

    if (index < 0)
        return "unknown parameter ID \"" + id + "\"";

    const auto& spec = grumvale::parameterTable[(size_t) index];
    const auto value = parseNumber (valueText);

    if (! value.has_value())
        return "value for " + id + " is not a number: \"" + valueText + "\"";

    const bool needsWholeNumber = spec.kind != grumvale::ParameterKind::floating;

    if (*value < spec.minimum || *value > spec.maximum || (needsWholeNumber && std::floor (*value) != *value))
        return "value " + valueText.trim() + " for " + id + " is outside its range " + describeRange (spec);

    options.settings.push_back ({ index, (float) *value });
    return {};
}
} // namespace

juce::String renderUsage()
{
    return "usage: grumvale-render [--plugin Grumvale.vst3] [--set ID=value]... [--state FILE] [--block N] "
           "INPUT.wav OUTPUT.wav\n"
           "  --set ID=value  a parameter in its plain units, e.g. bassStackMix=50 or oversample=2 (4x)\n"
           "  --state FILE    a saved host state blob applied before any --set\n"
           "  --block N       host block size, 1 to 16384 (default 512)\n"
           "  --plugin PATH   the VST3 bundle to load (default ~/.vst3/Grumvale.vst3)";
}

ParseResult parseRenderOptions (const juce::StringArray& args, const juce::File& defaultPlugin)
{
    RenderOptions options;
    options.plugin = defaultPlugin;
    juce::StringArray positional;

    const auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message, false }; };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--help" || arg == "-h")
            return { std::nullopt, {}, true };

        const bool takesValue = arg == "--set" || arg == "--state" || arg == "--block" || arg == "--plugin";

        if (takesValue && i + 1 >= args.size())
            return fail (arg + " needs a value");

        if (arg == "--set")
        {
            if (auto error = parseSetting (args[++i], options); error.isNotEmpty())
                return fail (error);
        }
        else if (arg == "--state")
        {
            options.state = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (arg == "--plugin")
        {
            options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (arg == "--block")
        {
            const auto value = parseNumber (args[++i]);
            if (! value.has_value() || *value < 1 || *value > 16384 || std::floor (*value) != *value)
                return fail ("--block expects a whole number from 1 to 16384, got \"" + args[i] + "\"");
            options.blockSize = (int) *value;
        }
        else if (arg.startsWith ("--"))
        {
            return fail ("unknown option " + arg);
        }
        else
        {
            positional.add (arg);
        }
    }

    if (positional.size() != 2)
        return fail ("expected an input and an output WAV file");

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return { options, {}, false };
}
