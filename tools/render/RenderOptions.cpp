/*
 * Turns the grumvale-render command line into RenderOptions and checks parameter values against
 * the parameter table. parseRenderOptions walks the arguments once and takes each option's value
 * from the argument that follows it. Every --set goes through checkSetting, which the preset
 * reader shares, and the remaining arguments are collected as WAV paths. The rules that join
 * several options are checked after the loop. describeRange formats a range for error messages and
 * the --list table, and argumentText turns raw argv bytes into a juce::String.
 */
#include "render/RenderOptions.h"

#include "state/ParameterTable.h"
#include "state/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// Accepts only text that from_chars consumes completely after trimming, and only finite results:
// "12abc" stops short of the end, "inf" parses but is not finite, and from_chars takes no leading
// "+", so all three give nullopt.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars (s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// Returns an empty string on success, after the setting has been appended to options.settings in
// command-line order.
juce::String parseAssignment (const juce::String& assignment, RenderOptions& options)
{
    if (! assignment.contains ("="))
        return "--set expects ID=value, got \"" + assignment + "\"";

    // Splits at the first "=", so "mix=5=6" leaves "5=6" as the value text, which parseNumber
    // refuses; the ID is trimmed here and the value inside parseNumber.
    const auto checked = checkSetting (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                       assignment.fromFirstOccurrenceOf ("=", false, false));
    if (checked.setting.has_value())
        options.settings.push_back (*checked.setting);
    return checked.error;
}
} // namespace

// Gives the bounds, plus each choice numbered from 0 for a choice parameter, in the form "0 to 2
// (0 = …, 1 = …, 2 = …)".
juce::String describeRange (int index)
{
    const auto& spec = grumvale::parameterTable[(size_t) index];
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

// Checks the ID, then the number, then the range; the first failure becomes the error, and the
// error is empty exactly when a setting is returned.
CheckedSetting checkSetting (const juce::String& id, const juce::String& valueText)
{
    const int index = grumvale::parameterIndex (id.toStdString());
    if (index < 0)
        return { std::nullopt, "unknown parameter ID \"" + id + "\"" };

    const auto& spec = grumvale::parameterTable[(size_t) index];
    const auto value = parseNumber (valueText);

    if (! value.has_value())
        return { std::nullopt, "value for " + id + " is not a finite number: \"" + valueText + "\"" };

    // Every kind except floating must be whole: 2.0 passes for a choice, 2.5 does not.
    const bool needsWholeNumber = spec.kind != grumvale::ParameterKind::floating;

    // Both bounds are inclusive, so the minimum and maximum themselves are accepted.
    if (*value < spec.minimum || *value > spec.maximum || (needsWholeNumber && std::floor (*value) != *value))
        return { std::nullopt,
                 "value " + valueText.trim() + " for " + id + " is outside its range " + describeRange (index) };

    return { RenderOptions::ParameterSetting { index, (float) *value }, {} };
}

juce::String argumentText (const char* bytes)
{
    // argv entries are NUL-terminated, so strlen gives their byte length.
    const auto length = (int) std::strlen (bytes);
    return grumvale::utf8::isCanonical (bytes, length) ? juce::String::fromUTF8 (bytes, length)
                                                       : grumvale::utf8::latin1 (bytes, length);
}

juce::String renderUsage()
{
    return "usage: grumvale-render [--format vst3|lv2] [--plugin BUNDLE] [--state FILE] [--preset FILE.grmv]\n"
           "                       [--set ID=value]... [--block N] INPUT.wav OUTPUT.wav\n"
           "       grumvale-render [--format vst3|lv2] [--plugin BUNDLE] [--state FILE] [--preset FILE.grmv]\n"
           "                       [--set ID=value]... --list\n"
           "  --format F      the bundle kind to load: vst3 (default) or lv2\n"
           "  --plugin PATH   the bundle to load (default ~/.vst3/Grumvale.vst3 or ~/.lv2/Grumvale.lv2,\n"
           "                  else /usr/lib/vst3/Grumvale.vst3 or /usr/lib/lv2/Grumvale.lv2)\n"
           "  --state FILE    a saved VST3 host state blob, applied first (vst3 only)\n"
           "  --preset FILE   a .grmv preset as the window saves it, applied next; parameters it does not\n"
           "                  name take their defaults, as in the window\n"
           "  --set ID=value  a parameter in its plain units, e.g. bassStackMix=50 or oversample=2 (4x),\n"
           "                  applied last\n"
           "  --block N       host block size, 1 to 16384 (default 512)\n"
           "  --list          print every parameter's ID, range, default and current value, render nothing";
}

ParseResult parseRenderOptions (const juce::StringArray& args)
{
    RenderOptions options;
    juce::StringArray positional;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    // A failure carries no options and no help flag, so run prints the message with the usage.
    const auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message, false }; };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--help" || arg == "-h")
            return { std::nullopt, {}, true };

        // Checking for a following argument before any branch runs guarantees that each args[++i]
        // below stays in range; "--block" given last fails here.
        const bool takesValue = arg == "--set" || arg == "--state" || arg == "--block" || arg == "--plugin"
                                || arg == "--preset" || arg == "--format";

        if (takesValue && i + 1 >= args.size())
            return fail (arg + " needs a value");

        if (arg == "--set")
        {
            // --set may repeat; each accepted value is appended, so a later one for the same ID is
            // applied after an earlier one.
            if (auto error = parseAssignment (args[++i], options); error.isNotEmpty())
                return fail (error);
        }
        else if (arg == "--state")
        {
            // Relative paths are resolved against the working directory at parse time.
            options.state = cwd.getChildFile (args[++i]);
        }
        else if (arg == "--preset")
        {
            options.preset = cwd.getChildFile (args[++i]);
        }
        else if (arg == "--plugin")
        {
            options.plugin = cwd.getChildFile (args[++i]);
        }
        else if (arg == "--format")
        {
            const auto name = args[++i];
            if (name == "vst3")
                options.format = pluginhost::Format::vst3;
            else if (name == "lv2")
                options.format = pluginhost::Format::lv2;
            else
                return fail ("--format expects vst3 or lv2, got \"" + name + "\"");
        }
        else if (arg == "--block")
        {
            const auto value = parseNumber (args[++i]);
            // "512" is accepted; "0", "16385", "2.5" and "abc" are refused.
            if (! value.has_value() || *value < 1 || *value > 16384 || std::floor (*value) != *value)
                return fail ("--block expects a whole number from 1 to 16384, got \"" + args[i] + "\"");
            options.blockSize = (int) *value;
        }
        else if (arg == "--list")
        {
            options.listParameters = true;
        }
        else if (arg.startsWith ("--"))
        {
            // Any unrecognised argument starting with "--" is an error, so a WAV path that begins
            // with "--" cannot be given.
            return fail ("unknown option " + arg);
        }
        else
        {
            positional.add (arg);
        }
    }

    // The state blob is the VST3 component's; an LV2 host keeps its own form.
    if (options.state.has_value() && options.format != pluginhost::Format::vst3)
        return fail ("--state takes a VST3 state blob and works only with --format vst3");

    // --list is checked after the --state rule, so that rule holds for listing too.
    if (options.listParameters)
    {
        if (! positional.isEmpty())
            return fail ("--list renders nothing and takes no WAV files");
        return { options, {}, false };
    }

    // The first positional argument is the input and the second the output; any other count is
    // refused.
    if (positional.size() != 2)
        return fail ("expected an input and an output WAV file");

    options.input = cwd.getChildFile (positional[0]);
    options.output = cwd.getChildFile (positional[1]);
    return { options, {}, false };
}
