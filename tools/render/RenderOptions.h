#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// What a grumvale-render command line asks for. Parsing checks everything that
// can be checked before a file is opened: IDs, ranges and numbers.
struct RenderOptions
{
    struct ParameterSetting
    {
        int index;
        float plainValue;
    };

    juce::File plugin;
    juce::File input;
    juce::File output;
    std::optional<juce::File> state;
    int blockSize = 512;
    std::vector<ParameterSetting> settings;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error;  // empty on success or when only help was asked for
    bool helpRequested = false;
};

ParseResult parseRenderOptions (const juce::StringArray& args, const juce::File& defaultPlugin);

juce::String renderUsage();
