/*
 * Number and choice text for parameter controls, plus two sliders and their value label.
 * KeyStepSlider moves by arrow keys, HoverSlider drags rotaries vertically and shows its
 * HoverLabel while hovered, and HoverLabel shows the linked slider's value and takes typed values.
 * A committed edit goes through the label's parser, is clamped to the slider's range and set
 * inside a drag gesture, after which the label rewrites its text from the slider.
 */
#include "gui/HoverControls.h"

#include <cmath>

namespace grumvale
{

std::optional<double> parseTypedNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto magnitude = trimmed.trimCharactersAtStart ("+-");
    // At most one leading sign, then a digit or a point followed by a digit: "-3.5" and ".5" pass,
    // while "+-2", "--3" and "dB" fail.
    const bool startsWithNumber = trimmed.length() - magnitude.length() <= 1
                                  && (juce::CharacterFunctions::isDigit (magnitude[0])
                                      || (magnitude[0] == '.' && juce::CharacterFunctions::isDigit (magnitude[1])));
    if (! startsWithNumber)
        return std::nullopt;

    // The leading number only: "12 dB" reads 12, "1e999" overflows to infinity.
    const double value = trimmed.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::function<juce::String (float)> choiceText (const juce::StringArray& choices)
{
    return [choices] (float value)
    {
        const int index = (int) value;
        // A name is shown only for a whole index inside the list; with three names, 1.5 or 7 shows
        // the number instead.
        return juce::isPositiveAndBelow (index, choices.size()) && (float) index == value ? choices[index]
                                                                                          : juce::String (value);
        };
}

std::function<std::optional<double> (const juce::String&)> choiceParser (const juce::StringArray& choices)
{
    return [choices] (const juce::String& text) -> std::optional<double>
    {
        // Names match ignoring case; anything else falls back to a typed number, so "2" also picks
        // the third choice.
        const int named = choices.indexOf (text.trim(), true);
        if (named >= 0)
            return (double) named;
        return parseTypedNumber (text);
    };
}

bool KeyStepSlider::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const int direction = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey    ? 1
                          : code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey ? -1
                                                                                               : 0;
    if (direction == 0 || ! isEnabled())
        return Slider::keyPressed (key);

    // Steps are fractions of the slider's length, not of its value, so a skewed range moves
    // evenly; from 0.995 an up press clamps at 1.
    const double step = key.getModifiers().isShiftDown() ? 0.001 : 0.01;
    const double proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()) + direction * step);
    // A gesture around the change, as a drag would have, so a host can record a key step.
    const ScopedDragNotification gesture (*this);
    setValue (proportionOfLengthToValue (proportion), juce::sendNotificationSync);
    return true;
}

HoverSlider::HoverSlider() { setMouseDragSensitivity ((int) dragPixels); }

void HoverSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (hoverLabel != nullptr)
        hoverLabel->setAlpha (1.0f);
    Slider::mouseEnter (e);
}

void HoverSlider::mouseExit (const juce::MouseEvent& e)
{
    // A label being typed into stays, or the user would be typing blind.
    if (hoverLabel != nullptr && ! hoverLabel->isEditing())
        hoverLabel->setAlpha (0.0f);
    Slider::mouseExit (e);
}

void HoverSlider::mouseDown (const juce::MouseEvent& e)
{
    lastDragPosition = e.position;
    // The drag accumulates in its own proportion from here, so moves smaller than the slider's
    // interval still add up instead of being rounded away on each read of the value.
    dragProportion = valueToProportionOfLength (getValue());
    Slider::mouseDown (e);
}

void HoverSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Linear and disabled sliders and popup-menu drags keep the slider's own handling.
    if (! isRotary() || ! isEnabled() || e.mods.isPopupMenu())
    {
        Slider::mouseDrag (e);
        return;
    }

    // Screen y grows downward, so moving up gives a positive change; with Shift it is divided by
    // fineDragPixels instead.
    const float upward = lastDragPosition.y - e.position.y;
    lastDragPosition = e.position;

    dragProportion = juce::jlimit (0.0, 1.0,
                                   dragProportion + upward / (e.mods.isShiftDown() ? fineDragPixels : dragPixels));
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

HoverLabel::HoverLabel (juce::Component* owningComponent, juce::Slider* linkedSlider)
    : owner (owningComponent),
      slider (linkedSlider),
      textParser (parseTypedNumber)
{
    // One click or a double click opens the editor, and losing focus keeps the typed text.
    setEditable (true, true, false);
    setColour (textColourId, juce::Colours::black);
    // Fits the 13 px box inside its 1 px outline.
    setFont (juce::Font (fontHeight));
    if (slider != nullptr)
        updateText();
}

void HoverLabel::setSuffix (const juce::String& text)
{
    suffix = text;
    updateText();
}

void HoverLabel::setTextFunction (std::function<juce::String (float)> function) { textFunction = std::move (function); }

void HoverLabel::setTextParser (std::function<std::optional<double> (const juce::String&)> parser)
{
    textParser = std::move (parser);
}

void HoverLabel::updateText()
{
    if (slider == nullptr)
        return;

    const auto value = (float) slider->getValue();
    // A text function replaces both the two-decimal value and the suffix.
    setText (textFunction ? textFunction (value) : juce::String (value, 2) + suffix, juce::dontSendNotification);
}

void HoverLabel::mouseEnter (const juce::MouseEvent& e)
{
    // Shows a label that has an owner while the pointer is over it, as the slider shows it while
    // over the slider.
    if (owner != nullptr)
        setAlpha (1.0f);
    Label::mouseEnter (e);
}

void HoverLabel::mouseExit (const juce::MouseEvent& e)
{
    if (owner != nullptr && ! editing)
        setAlpha (0.0f);
    Label::mouseExit (e);
}

void HoverLabel::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat();
    // Colours invert while editing: black box, white outline, and the editor is made transparent
    // with white text to match.
    g.setColour (editing ? juce::Colours::black : juce::Colours::white);
    g.fillRoundedRectangle (box, 2.4f);
    g.setColour (editing ? juce::Colours::white : juce::Colours::black);
    g.drawRoundedRectangle (box, 2.4f, 1.0f);

    getLookAndFeel().drawLabel (g, *this);
}

void HoverLabel::editorShown (juce::TextEditor* textEditor)
{
    editing = true;
    // Tab can open the field of a label nobody is hovering: show it.
    setAlpha (1.0f);
    if (textEditor != nullptr && slider != nullptr)
    {
        const auto value = (float) slider->getValue();
        // The bare value without suffix, kept to tell at commit whether anything was typed.
        textWhenShown = textFunction ? textFunction (value) : juce::String (value, 2);
        textEditor->setText (textWhenShown, false);
        textEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        textEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
        textEditor->applyColourToAllText (juce::Colours::white);
        textEditor->setJustification (juce::Justification::centred);
        // Selecting all lets the first keystroke replace the value.
        textEditor->selectAll();
    }
    repaint();
    Label::editorShown (textEditor);
}

void HoverLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    editing = false;
    repaint();
    // Checked with children, so a pointer over the editor inside still counts as over the label.
    if (owner != nullptr && ! isMouseOver (true))
        setAlpha (0.0f);
    Label::editorAboutToBeHidden (textEditor);
}

// Runs only for a committed edit (not for Escape), after the label took the typed text.
void HoverLabel::textWasEdited()
{
    if (slider == nullptr)
        return;

    const auto typed = getText();
    // Unchanged text sets nothing, so committing the shown two-decimal value cannot round away the
    // slider's exact value.
    if (typed != textWhenShown)
    {
        if (const auto value = textParser (typed))
        {
            // A gesture around the change, so a host records a typed value as automation.
            const juce::Slider::ScopedDragNotification gesture (*slider);
            slider->setValue (juce::jlimit (slider->getMinimum(), slider->getMaximum(), *value),
                              juce::sendNotificationSync);
        }
    }
    // Also restores the shown value when the typed text did not parse.
    updateText();
}

} // namespace grumvale
