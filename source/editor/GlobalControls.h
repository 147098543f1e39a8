#pragma once

#include "editor/ParameterTextField.h"
#include "gui/LookAndFeels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string_view>

namespace grumvale
{

// The side columns' controls for the global parameters: the mono-split
// frequency field, quality and phase on the left; oversample, analog and
// bypass on the right.
class GlobalControls
{
public:
    GlobalControls (juce::Component& canvas, juce::AudioProcessorValueTreeState&);

    // Rewrites every control's text from its parameter. Only the phase button
    // and the frequency field follow their parameters by themselves.
    void refresh();

private:
    void cycleChoice (std::string_view parameterId);
    void toggleBypass();
    void showChoice (juce::TextButton&, std::string_view parameterId);

    juce::AudioProcessorValueTreeState& parameters;
    WhiteButtonLAF style;

    juce::TextButton qualityButton, oversampleButton, analogButton, bypassButton, phaseButton;
    juce::Slider monoFreqSlider;
    std::unique_ptr<ParameterTextField> monoFreqField;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> monoFreqAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> phaseAttachment;
};

} // namespace grumvale
