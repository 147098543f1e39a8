#pragma once

#include "state/ParameterTable.h"
#include "render/PluginHost.h"

#include <gtest/gtest.h>

#include <string_view>

// The built bundles, loaded and set the way a host does it.
namespace hosted
{

inline const juce::File bundle { GRUMVALE_VST3_BUNDLE };
inline const juce::File lv2Bundle { GRUMVALE_LV2_BUNDLE };

inline const juce::File& bundleOf (pluginhost::Format format)
{
    return format == pluginhost::Format::lv2 ? lv2Bundle : bundle;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 44100.0, int block = 512,
                                                              pluginhost::Format format = pluginhost::Format::vst3)
{
    juce::String error;
    auto instance = pluginhost::load (bundleOf (format), format, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// A parameter in its plain units, as a host's automation sends it.
inline void setPlain (juce::AudioPluginInstance& instance, std::string_view id, float plain)
{
    const int index = grumvale::parameterIndex (id);
    pluginhost::parameter (instance, index).setValueNotifyingHost (grumvale::normalisedFromPlain (index, plain));
}

} // namespace hosted
