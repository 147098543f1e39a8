/*
 * Places the side columns' global controls on the canvas and keeps their texts in step with the
 * parameters. Quality, oversample and analog each step their choice parameter forward by one per
 * click, and bypass flips between two values. Each of these sends its new value to the host as one
 * gesture and then calls refresh, because nothing else rewrites those buttons. The phase button
 * and the mono frequency field are bound to their parameters by attachments. The field is kept
 * current by a hidden slider whose value changes call its refresh.
 */
#include "editor/GlobalControls.h"

#include "editor/CanvasPlacement.h"
#include "editor/ParameterAccess.h"

namespace grumvale
{

GlobalControls::GlobalControls (juce::Component& canvas, juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    // The string in each tuple serves as the parameter id, the component id and the key for the
    // accessible name. It is copied into the click lambda so the lambda keeps it after the loop
    // has moved on.
    for (auto [button, place, id] : { std::tuple { &qualityButton, layout::qualityButton, "quality" },
                                      std::tuple { &oversampleButton, layout::oversampleButton, "oversample" },
                                      std::tuple { &analogButton, layout::analogButton, "analog" } })
    {
        setUpPushButton (*button, style);
        button->onClick = [this, id = id] { cycleChoice (id); };
        placeOnCanvas (canvas, *button, place, id, toString (specOf (id).name));
    }

    setUpPushButton (bypassButton, style);
    bypassButton.onClick = [this] { toggleBypass(); };
    placeOnCanvas (canvas, bypassButton, layout::bypassButton, "bypass", "Bypass");

    phaseButton.setLookAndFeel (&style);
    phaseButton.setClickingTogglesState (true);
    phaseButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The attachment flips both the toggle state and the parameter, so this only rewrites the
    // label. Refresh also rewrites it, so a phase change from the host shows too.
    phaseButton.onClick = [this] { showChoice (phaseButton, "phase"); };
    placeOnCanvas (canvas, phaseButton, layout::phaseButton, "phase", "Phase");
    phaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, "phase",
                                                                                              phaseButton);

    // The field writes typed values straight to the parameter, as "<value> Hz" with two decimals.
    monoFreqField = std::make_unique<ParameterTextField> (
        parameterOf (parameters, "monoFreq"), [] (float hz) { return formatTwoDecimals (hz) + " Hz"; },
        ParameterTextField::parseNumberIgnoringOtherCharacters);
    monoFreqField->setColour (juce::Label::textColourId, juce::Colours::black);
    monoFreqField->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    monoFreqField->setMouseCursor (juce::MouseCursor::IBeamCursor);
    monoFreqField->setLookAndFeel (&style);
    placeOnCanvas (canvas, *monoFreqField, layout::monoFreqField, "monoFreq", "Mono Freq");

    // Never shown: it follows the parameter through its attachment and keeps the field current.
    monoFreqAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, "monoFreq",
                                                                                                 monoFreqSlider);
    const auto& monoSpec = specOf ("monoFreq");
    monoFreqSlider.setRange (monoSpec.minimum, monoSpec.maximum, floatParameterInterval);
    // Every parameter change that reaches the hidden slider through its attachment rewrites the
    // field's text at once.
    monoFreqSlider.onValueChange = [this] { monoFreqField->refresh(); };

    // The push buttons start without text until this first pass.
    refresh();
}

void GlobalControls::cycleChoice (std::string_view parameterId)
{
    auto& p = parameterOf (parameters, parameterId);
    // Wraps at the end of the list: with three choices, a plain value of 2 gives (2 + 1) % 3 = 0.
    // The plain index is converted to the parameter's 0 to 1 range before it is sent.
    const int next = ((int) plainValueOf (parameters, parameterId) + 1) % specOf (parameterId).numChoices();
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 ((float) next));
    p.endChangeGesture();
    refresh();
}

void GlobalControls::toggleBypass()
{
    auto& p = parameterOf (parameters, "bypass");
    p.beginChangeGesture();
    // A plain value at or above 0.5 counts as on and sends 0. Anything lower sends 1.
    p.setValueNotifyingHost (plainValueOf (parameters, "bypass") >= 0.5f ? 0.0f : 1.0f);
    p.endChangeGesture();
    refresh();
}

void GlobalControls::showChoice (juce::TextButton& button, std::string_view parameterId)
{
    // Phase shows degrees from its plain value: above 0.5 reads 180°, otherwise 0°. The other ids
    // show their choice name only when the parameter is a choice parameter. Any other parameter
    // leaves the text as it was.
    if (parameterId == "phase")
        button.setButtonText (
            juce::CharPointer_UTF8 (plainValueOf (parameters, "phase") > 0.5f ? "180\xc2\xb0" : "0\xc2\xb0"));
    else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameterOf (parameters, parameterId)))
        button.setButtonText (choice->getCurrentChoiceName());
}

// Called after each click here and from the editor's timer through refreshGlobalDisplays.
void GlobalControls::refresh()
{
    monoFreqField->refresh();
    showChoice (qualityButton, "quality");
    showChoice (oversampleButton, "oversample");
    showChoice (analogButton, "analog");
    showChoice (phaseButton, "phase");
    // Uses the same 0.5 threshold as toggleBypass, so the label matches what the next click will
    // undo.
    bypassButton.setButtonText (plainValueOf (parameters, "bypass") >= 0.5f ? "On" : "Off");
}

} // namespace grumvale
