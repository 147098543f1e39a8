/*
 * Builds the three level sliders and their value fields on the canvas. The position in
 * levelParameterIds picks the matching entries of layout::levelSliders and layout::levelLabels.
 * Each slider is bound to its parameter by an attachment, and its value changes rewrite its field.
 * The field writes typed values to the parameter itself.
 */
#include "editor/LevelStrip.h"

#include "editor/CanvasPlacement.h"
#include "editor/ParameterAccess.h"

namespace grumvale
{

namespace
{
constexpr std::array<std::string_view, 3> levelParameterIds { "input", "mix", "output" };
}

LevelStrip::LevelStrip (juce::Component& canvas, juce::AudioProcessorValueTreeState& parameters,
                        const EmbeddedFont& face)
{
    // Track and background are transparent, so only the white thumb is drawn over the artwork.
    sliderStyle.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
    sliderStyle.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    sliderStyle.setColour (juce::Slider::thumbColourId, juce::Colours::white);

    for (size_t i = 0; i < levels.size(); ++i)
    {
        const auto id = levelParameterIds[i];
        const auto name = toString (specOf (id).name);
        // Mix reads in percent and input and output in decibels, so 3.5 on input shows as "3.50
        // dB".
        const juce::String suffix = id == "mix" ? " %" : " dB";
        auto& [slider, field, attachment] = levels[i];

        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setLookAndFeel (&sliderStyle);
        slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        slider.setWantsKeyboardFocus (true);
        placeOnCanvas (canvas, slider, layout::levelSliders[i], toString (id), name);

        field = std::make_unique<ParameterTextField> (
            parameterOf (parameters, id), [suffix] (float v) { return formatTwoDecimals (v) + suffix; },
            ParameterTextField::parsePlainNumber);
        field->setColour (juce::Label::textColourId, juce::Colours::white);
        field->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        field->setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
        field->setFont (face.withHeight (12.0f, 0.1f));
        placeOnCanvas (canvas, *field, layout::levelLabels[i], toString (id) + "Field", name + " Value");

        // Each change of the slider, whether by drag or by the attachment following the parameter,
        // rewrites the field. The callback is set before the attachment exists, so the
        // attachment's first value also reaches the field.
        slider.onValueChange = [label = field.get()] { label->refresh(); };
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, toString (id),
                                                                                             slider);
    }
}

// Called from the editor's timer. A field that is being typed into keeps its text.
void LevelStrip::refresh()
{
    for (auto& level : levels)
        level.field->refresh();
}

} // namespace grumvale
