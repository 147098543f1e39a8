#pragma once

#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

// How the window's parts reach a parameter they name in the code.
namespace grumvale
{

inline const ParameterSpec& specOf (std::string_view id) { return parameterTable[(size_t) indexOf (id)]; }

inline juce::RangedAudioParameter& parameterOf (const juce::AudioProcessorValueTreeState& tree, std::string_view id)
{
    return *tree.getParameter (toString (id));
}

inline float plainValueOf (const juce::AudioProcessorValueTreeState& tree, std::string_view id)
{
    return tree.getRawParameterValue (toString (id))->load();
}

} // namespace grumvale
