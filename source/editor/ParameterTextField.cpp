/*
 * A label that shows a parameter as text and commits typed text back to it. Refresh writes the
 * formatted plain value unless the field is being edited. Opening the editor swaps in the bare
 * number. On commit, the text is parsed, clamped, snapped and sent, and refresh then restores the
 * display form whether or not the entry was accepted.
 */
#include "editor/ParameterTextField.h"

#include "gui/HoverControls.h"

namespace grumvale
{

namespace
{
const juce::String numberCharacters { "0123456789.-+" };
}

// A value such as -0.004 is replaced by 0 before formatting.
juce::String formatTwoDecimals (float value) { return juce::String (std::abs (value) < 0.005f ? 0.0f : value, 2); }

std::optional<double> ParameterTextField::parsePlainNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // After trimming, any character besides digits, '.', '-' and '+' refuses the entry, so "3 dB"
    // is rejected here.
    return trimmed.containsOnly (numberCharacters) ? parseTypedNumber (trimmed) : std::nullopt;
}

std::optional<double> ParameterTextField::parseNumberIgnoringOtherCharacters (const juce::String& text)
{
    return parseTypedNumber (text.retainCharacters (numberCharacters));
}

ParameterTextField::ParameterTextField (juce::RangedAudioParameter& p, Format formatter, Parse parser)
    : parameter (p),
      format (std::move (formatter)),
      parse (std::move (parser))
{
    setEditable (true, false, false);
    setJustificationType (juce::Justification::centred);
    refresh();
}

float ParameterTextField::plainValue() const
{
    // The normalised value is clamped to 0 to 1 before conversion, so the result always lies in
    // the parameter's range.
    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue()));
}

void ParameterTextField::refresh()
{
    if (! isBeingEdited())
        setText (format (plainValue()), juce::dontSendNotification);
}

void ParameterTextField::editorShown (juce::TextEditor* textEditor)
{
    // The unit suffix is left out, and the whole text is selected so typing replaces it.
    textEditor->setText (juce::String (plainValue(), 2), false);
    textEditor->selectAll();
    Label::editorShown (textEditor);
}

void ParameterTextField::textWasEdited()
{
    if (const auto typed = parse (getText()))
    {
        const auto& range = parameter.getNormalisableRange();
        // A typed 30 on a range ending at 24 becomes 24, and is then snapped to the range's legal
        // steps.
        const float plain = range.snapToLegalValue (juce::jlimit (range.start, range.end, (float) *typed));
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
        parameter.endChangeGesture();
    }
    // Runs after both accepted and rejected entries, restoring the formatted text.
    refresh();
}

} // namespace grumvale
