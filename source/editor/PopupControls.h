#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The controls of the engine settings popup's rows: a slider and a tick box
// that draw themselves, and a label that shows its row control's value.
namespace grumvale
{

// The display text of a value, with a unit chosen from the parameter's ID.
juce::String formatParameterValue (double value, const juce::String& parameterId);

class PopupParameterSlider : public juce::Slider
{
public:
    PopupParameterSlider();
    void paint (juce::Graphics&) override;
};

class PopupCheckbox : public juce::ToggleButton
{
public:
    PopupCheckbox();
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

// Polls its row's control every 33 ms and shows the value as text: a slider's
// value with its unit, a tick box's On or Off, nothing for a dropdown.
class PopupValueLabel : public juce::Label, private juce::Timer
{
public:
    PopupValueLabel();
    ~PopupValueLabel() override;

    void setControl (juce::Component* rowControl) { control = rowControl; }
    void setParameterID (const juce::String& id) { parameterId = id; }
    void setValueTreeState (juce::AudioProcessorValueTreeState* tree) { parameters = tree; }

    void timerCallback() override;

private:
    juce::Component* control = nullptr;
    juce::String parameterId;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
};

} // namespace grumvale
