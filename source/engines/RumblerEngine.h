#pragma once

#include "engines/ModulationEngine.h"

namespace grumvale
{

// Tremolo. Its modulation step arrives with its own change; until then the
// block passes untouched.
class RumblerEngine : public ModulationEngine
{
public:
    void process (juce::AudioBuffer<float>&) noexcept {}
};

} // namespace grumvale
