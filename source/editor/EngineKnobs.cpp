/*
 * Builds the engine knobs from the layout::knobs entries, index for index, each placed on the
 * canvas with a HoverLabel that shows its value. Choice parameters get labels that show and parse
 * choice names, while other parameters get a suffix from the layout. Every label is wired to its
 * knob before any knob is attached to its parameter, so the value an attachment sets is already
 * shown in its label. showBottomRow and refreshLabels rely on knobs and labels sharing one index.
 */
#include "editor/EngineKnobs.h"

#include "editor/CanvasPlacement.h"
#include "editor/ParameterAccess.h"

namespace grumvale
{

namespace
{
// Knobs from index 8 onwards form the bottom row, which assumes layout::knobs lists that row last.
constexpr size_t firstBottomRowKnob = 8;

// A centred side, or any value not listed, falls through to plain centred text.
juce::Justification justificationOf (layout::LabelSide side)
{
    switch (side)
    {
        case layout::LabelSide::left: return juce::Justification::centredLeft;
        case layout::LabelSide::right: return juce::Justification::centredRight;
        case layout::LabelSide::centred: break;
    }
    return juce::Justification::centred;
}
} // namespace

EngineKnobs::EngineKnobs (juce::Component& canvas, juce::AudioProcessorValueTreeState& parameters)
{
    knobStyle.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    knobStyle.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    knobStyle.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& place = layout::knobs[i];
        const auto& spec = specOf (place.parameterId);
        const auto id = toString (place.parameterId);
        auto& knob = knobs[i];

        knob.setLookAndFeel (&knobStyle);
        knob.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 40, 80);
        knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite);
        knob.setWantsKeyboardFocus (true);
        placeOnCanvas (canvas, knob, place.knob, id, toString (spec.name));

        auto label = std::make_unique<HoverLabel> (&canvas, &knob);
        label->setJustificationType (justificationOf (place.labelJustification));
        // A choice label shows choice names in place of numbers, parses typed names back, and is
        // filled at once. The other labels keep their layout suffix.
        if (spec.kind == ParameterKind::choice)
        {
            const auto choices = choiceNames (spec);
            label->setSuffix ({});
            label->setTextFunction (choiceText (choices));
            label->setTextParser (choiceParser (choices));
            label->updateText();
        }
        else
        {
            label->setSuffix (toString (place.suffix));
        }
        placeOnCanvas (canvas, *label, place.valueLabel, id + "Label", toString (spec.name) + " Value");
        knob.hoverLabel = label.get();
        // Capturing the label by reference is sound because each label lives on the heap through
        // its unique_ptr, so growing `labels` does not move it.
        knob.onValueChange = [&text = *label] { text.updateText(); };
        labels.push_back (std::move (label));
    }

    for (size_t i = 0; i < knobs.size(); ++i)
        attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, toString (layout::knobs[i].parameterId), knobs[i]));
}

// `labels` is indexed alongside `knobs`, so each label follows its own knob's visibility. Alpha is
// reset to 0 unless the label is being edited, so a label that was hovered when its knob was
// hidden does not show again later.
void EngineKnobs::showBottomRow (bool shown)
{
    for (size_t i = firstBottomRowKnob; i < knobs.size(); ++i)
        knobs[i].setVisible (shown);

    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto& label = *labels[i];
        label.setVisible (knobs[i].isVisible());
        if (! label.isBeingEdited())
            label.setAlpha (0.0f);
    }
}

void EngineKnobs::refreshLabels()
{
    for (auto& label : labels)
        label->updateText();
}

} // namespace grumvale
