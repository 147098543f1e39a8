#pragma once

#include "editor/ParameterTextField.h"
#include "gui/HoverControls.h"
#include "gui/LookAndFeels.h"
#include "resources/EmbeddedFont.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace grumvale
{

// The input, mix and output sliders along the bottom of the window, each
// with the field above it that shows its value and takes a typed one.
class LevelStrip
{
public:
    LevelStrip (juce::Component& canvas, juce::AudioProcessorValueTreeState&, const EmbeddedFont&);

    // Rewrites the fields from their parameters.
    void refresh();

private:
    struct Level
    {
        KeyStepSlider slider;
        std::unique_ptr<ParameterTextField> field;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    HorizontalSliderLookAndFeel sliderStyle;
    std::array<Level, 3> levels;
};

} // namespace grumvale
