#pragma once

#include "gui/HoverControls.h"
#include "gui/LookAndFeels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace grumvale
{

// The twenty engine knobs, four on each engine's panel, each with the value
// label it shows while hovered.
class EngineKnobs
{
public:
    EngineKnobs (juce::Component& canvas, juce::AudioProcessorValueTreeState&);

    // The bottom row's knobs belong to page 1's engines only. A label shows
    // where its knob does, transparent until hovered.
    void showBottomRow (bool shown);

    // Rewrites every value label from its knob.
    void refreshLabels();

private:
    SmallKnobLookAndFeel knobStyle;
    std::array<HoverSlider, 20> knobs;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
    std::vector<std::unique_ptr<HoverLabel>> labels;
};

} // namespace grumvale
