#pragma once

#include "engines/ModulationEngine.h"

namespace grumvale
{

// Modulated short delay. Its modulation step arrives with its own change;
// until then the block passes untouched.
class WobblerEngine : public ModulationEngine
{
public:
    void process (juce::AudioBuffer<float>&) noexcept {}
};

} // namespace grumvale
