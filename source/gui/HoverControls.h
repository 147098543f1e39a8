#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace grumvale
{

// A typed entry as a number: only text that starts with a finite number
// counts ("12 dB" is 12; "abc", "abc12", "-", "nan" and "1e999" are not numbers).
std::optional<double> parseTypedNumber (const juce::String& text);

// Label text and typed-entry reading for a knob over a list of choices: an
// index shows as its choice's name, and a typed name or index selects it.
std::function<juce::String (float)> choiceText (const juce::StringArray& choices);
std::function<std::optional<double> (const juce::String&)> choiceParser (const juce::StringArray& choices);

class HoverLabel;

// A slider the arrow keys move by a hundredth of its range per press (a
// thousandth with Shift), each press one host gesture: JUCE's own key
// handling steps by the parameter's interval and tells the host nothing.
class KeyStepSlider : public juce::Slider
{
public:
    bool keyPressed (const juce::KeyPress&) override;
};

// An engine knob that shows its value label while the pointer rests on it.
// Shift-drag adjusts finely; the drag works in unsnapped steps, so fine
// movements below the parameter's step still add up.
class HoverSlider : public KeyStepSlider
{
public:
    HoverSlider();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    HoverLabel* hoverLabel = nullptr;

    // Pixels of vertical drag for the whole range, normally and with Shift held.
    static constexpr double dragPixels = 200.0;
    static constexpr double fineDragPixels = 1000.0;

private:
    juce::Point<float> lastDragPosition;
    double dragProportion = 0.0;
};

// A knob's value label: transparent until the knob or the label is hovered,
// a rounded box with the formatted value, and a field to type a new value into.
class HoverLabel : public juce::Label
{
public:
    HoverLabel (juce::Component* owner, juce::Slider* slider);

    void setSuffix (const juce::String& text);
    void setTextFunction (std::function<juce::String (float)> function);

    // Reads typed text as a slider value; the default is `parseTypedNumber`.
    // Text it rejects leaves the value alone.
    void setTextParser (std::function<std::optional<double> (const juce::String&)> parser);

    void updateText();

    bool isEditing() const noexcept { return editing; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr float fontHeight = 11.0f;

protected:
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;
    void textWasEdited() override;

private:
    juce::Component* owner;
    juce::Slider* slider;
    juce::String suffix;
    bool editing = false;
    juce::String textWhenShown;
    std::function<juce::String (float)> textFunction;
    std::function<std::optional<double> (const juce::String&)> textParser;
};

} // namespace grumvale
