#pragma once

#include "render/PluginHost.h"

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

    pluginhost::Format format = pluginhost::Format::vst3;
    std::optional<juce::File> plugin; // the installed bundle of the format when not given
    juce::File input;
    juce::File output;
    std::optional<juce::File> state;
    std::optional<juce::File> preset;
    bool listParameters = false;
    int blockSize = 512;
    std::vector<ParameterSetting> settings;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error; // empty on success or when only help was asked for
    bool helpRequested = false;
};

ParseResult parseRenderOptions (const juce::StringArray& args);

// A command-line argument as text. Linux hands over bytes: canonical UTF-8 is
// read as such and anything else byte by byte as Latin-1, since JUCE's strings
// step past their end on malformed or overlong UTF-8.
juce::String argumentText (const char* bytes);

// A parameter's plain value given as text, checked against the parameter's
// range (a whole number for a choice, bool or int); the error names `id`.
struct CheckedSetting
{
    std::optional<RenderOptions::ParameterSetting> setting;
    juce::String error;
};

CheckedSetting checkSetting (const juce::String& id, const juce::String& valueText);

// "0 to 100", or a choice's items with their numbers.
juce::String describeRange (int index);

juce::String renderUsage();
