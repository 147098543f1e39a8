/*
 * Builds a render tool command line from a fuzz input and checks what the option parser promises.
 * Help comes with no options and no error, and a refusal always carries a message. Accepted
 * options must have a usable block size, take a state blob only for VST3, and set only known
 * parameters to finite, in-range values, with whole numbers where the kind needs them.
 */
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "render/RenderOptions.h"

#include <string>

int fuzz::renderArguments (const std::uint8_t* data, std::size_t size)
{
    // One argument a line, as bytes ending at a zero like argv's, decoded as
    // the tool's main decodes them.
    juce::StringArray args;
    std::string argument;
    // Running to i == size adds the last argument even without a trailing newline. An empty input
    // gives one empty argument, and "a\n" gives "a" and then an empty one.
    for (std::size_t i = 0; i <= size; ++i)
    {
        if (i == size || data[i] == '\n')
        {
            args.add (argumentText (argument.c_str()));
            argument.clear();
        }
        else
            argument += (char) data[i];
    }
    const auto result = parseRenderOptions (args);

    if (result.helpRequested)
    {
        expect (! result.options.has_value() && result.error.isEmpty(), "asking for help renders nothing");
        return 0;
    }
    if (! result.options.has_value())
    {
        expect (result.error.isNotEmpty(), "a refused command line says why");
        return 0;
    }

    const auto& options = *result.options;
    expect (options.blockSize >= 1 && options.blockSize <= 16384, "the block size is one the host can use");
    expect (! options.state.has_value() || options.format == pluginhost::Format::vst3,
            "a state blob is only taken for the VST3");
    for (const auto& setting : options.settings)
    {
        expect (setting.index >= 0 && setting.index < grumvale::numParameters, "--set names a known parameter");
        expect (isUsableValue (setting.index, setting.plainValue), "--set values are finite and in range");
        expect (isWholeWhereItMustBe (setting.index, setting.plainValue),
                "--set gives choices, switches and integers whole numbers");
    }
    return 0;
}
