#pragma once

#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace grumvale
{

// Every parameter's normalised value, in table order.
using ParameterSnapshot = std::array<float, numParameters>;

ParameterSnapshot takeSnapshot (const juce::AudioProcessorValueTreeState&);

// Sets each parameter that differs as a gesture of its own, so that a host
// writing automation hears of it, and leaves the others out of its lanes.
// With `keepPage`, the window stays on the page the user is looking at.
void applySnapshot (juce::AudioProcessorValueTreeState&, const ParameterSnapshot&, bool keepPage);

// Whether any parameter but the page differs.
bool differsBeyondPage (const ParameterSnapshot&, const ParameterSnapshot&);

} // namespace grumvale
