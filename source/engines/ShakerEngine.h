#pragma once

#include "engines/ModulationEngine.h"

namespace grumvale
{

// Auto-panner: the LFO moves the left input between the two outputs with a
// constant-power law. The right input does not reach the wet signal.
class ShakerEngine : public ModulationEngine<ShakerEngine>
{
private:
    friend class ModulationEngine<ShakerEngine>;

    void prepareEngine (const juce::dsp::ProcessSpec&) noexcept {}
    void resetEngine() noexcept {}
    void modulate (juce::AudioBuffer<float>& buffer) noexcept;
};

} // namespace grumvale
