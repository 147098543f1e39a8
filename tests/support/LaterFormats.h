#pragma once

#include "core/PluginProcessor.h"

// What a later Grumvale would save: this build's writing marked with a later
// format `version`, holding a parameter this build does not know (and, in the
// state blob, a root attribute and an A/B slot value it does not know either).
namespace laterformat
{

inline constexpr const char* unknownParameter = "subEngineDrive";

juce::MemoryBlock stateBlob (grumvale::GrumvaleAudioProcessor&, const juce::String& version);

// The settings in use as a preset file, written to `file`.
juce::File presetFile (grumvale::GrumvaleAudioProcessor&, const juce::File& file, const juce::String& version);

} // namespace laterformat
