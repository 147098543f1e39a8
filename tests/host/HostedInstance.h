#pragma once

#include "core/ParameterTable.h"
#include "render/PluginHost.h"

#include <gtest/gtest.h>

#include <string_view>

// The built bundle, loaded and set the way a host does it.
namespace hosted
{

inline const juce::File bundle { GRUMVALE_VST3_BUNDLE };

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 44100.0, int block = 512)
{
    juce::String error;
    auto instance = pluginhost::load (bundle, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// A parameter in its plain units, as a host's automation sends it.
inline void setPlain (juce::AudioPluginInstance& instance, std::string_view id, float plain)
{
    const int index = grumvale::parameterIndex (id);
    pluginhost::parameter (instance, index).setValueNotifyingHost (pluginhost::normalisedFromPlain (index, plain));
}

} // namespace hosted
