#pragma once

#include "engines/ModulationEngine.h"

namespace grumvale
{

// Tremolo: the LFO scales every channel between silence and depth / 100.
class RumblerEngine : public ModulationEngine<RumblerEngine>
{
private:
    friend class ModulationEngine<RumblerEngine>;

    void prepareEngine (const juce::dsp::ProcessSpec&) noexcept {}
    void resetEngine() noexcept {}
    void modulate (juce::AudioBuffer<float>& buffer) noexcept;
};

} // namespace grumvale
