/*
 * Formats parameter values as display text and draws the engine settings popup's own slider, tick
 * box and value label. formatParameterValue picks a unit by testing the parameter ID against exact
 * names first, then suffixes, then substrings, and the first match wins. PopupValueLabel polls its
 * row control on a timer and passes a slider's value through formatParameterValue, so every row
 * shows its value in the same form.
 */
#include "editor/PopupControls.h"

#include "editor/ParameterTextField.h"
#include "gui/AnimatedComponent.h"

namespace grumvale
{

namespace
{
bool idContainsAny (const juce::String& id, std::initializer_list<const char*> words)
{
    return std::any_of (words.begin(), words.end(), [&] (const char* word) { return id.contains (word); });
}

// Values of 1000 and up are shown divided by 1000 with two decimals and the large unit, so 2500
// with " kHz" gives "2.50 kHz"; smaller values keep the caller's text with the small unit.
juce::String thousandsOr (double value, const juce::String& base, const char* largeUnit, const char* smallUnit)
{
    return value >= 1000.0 ? juce::String (value / 1000.0, 2) + largeUnit : base + smallUnit;
}

// Anything at or below -60 reads as silence, so -72.0 gives "-inf dB".
juce::String decibels (double value, const juce::String& base)
{
    return value <= -60.0 ? juce::String ("-inf dB") : base + " dB";
}
} // namespace

juce::String formatParameterValue (double value, const juce::String& id)
{
    const auto base = formatTwoDecimals ((float) value);

    // These exact IDs must come first: "delayFeedback" and "delayInput" contain "delay" and would
    // otherwise get a time unit, and the ping-pong IDs would get one too.
    if (id == "delayFeedback" || id == "delayFeedbackRange")
        return base;
    if (id == "delayPingPong" || id == "delayPingPongDirection")
        return value > 0.5 ? "On" : "Off";
    if (id == "delayInput" || id == "delayOutput")
        return decibels (value, base);
    if (id == "reverbTail")
        return base + " s";
    // The engines' own rows: their gains, LFO rates and glide.
    if (id.endsWith ("In") || id.endsWith ("Out"))
        return decibels (value, base);
    if (id.endsWith ("Rate"))
        return base + " Hz";
    if (id.endsWith ("Spd"))
        return base + " ms";
    // The order of these substring tests matters, because an ID holding two of the words takes the
    // unit of the earlier test.
    if (idContainsAny (id, { "freq", "Freq" }))
        return thousandsOr (value, base, " kHz", " Hz");
    if (idContainsAny (id, { "time", "Time", "delay", "Delay", "attack", "Attack", "release", "Release" }))
        return thousandsOr (value, base, " s", " ms");
    if (idContainsAny (id, { "gain", "Gain", "vol", "Vol", "Input", "input", "Output", "output" }))
        return decibels (value, base);
    if (idContainsAny (id, { "mix", "Mix", "depth", "Depth", "follow", "Follow", "tone", "Tone", "warmth", "Warmth",
                             "flutter", "Flutter", "diffuse", "Diffuse" }))
        return base + " %";
    return base;
}

PopupParameterSlider::PopupParameterSlider()
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

// The track runs from 5% to 95% of the width, and the thumb centre sits at that span's proportion
// of the value, so on a 200 px slider a value halfway along centres the thumb at 10 + 0.5 * 180 =
// 100 px.
void PopupParameterSlider::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float trackHeight = 0.07f * h;

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (0.05f * w, 0.5f * h - trackHeight / 2.0f, 0.9f * w, trackHeight, trackHeight / 2.0f);

    const float p = (float) valueToProportionOfLength (getValue());
    const float r = 0.2f * h;
    const juce::Rectangle<float> thumb { 0.05f * w + p * 0.9f * w - r, 0.5f * h - r, 2.0f * r, 2.0f * r };
    g.setColour (juce::Colours::white);
    g.fillEllipse (thumb);
    g.setColour (juce::Colour (0xff555555));
    g.drawEllipse (thumb, trackHeight / 2.0f);
}

PopupCheckbox::PopupCheckbox()
{
    setButtonText ({});
    setClickingTogglesState (true);
}

// The box is 80% of the smaller side, centred; the tick is drawn inside the box's middle half,
// starting a quarter of the box in from its top left corner.
void PopupCheckbox::paintButton (juce::Graphics& g, bool, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = 0.8f * juce::jmin (w, h);
    const juce::Rectangle<float> box { 0.5f * w - 0.5f * s, 0.5f * h - 0.5f * s, s, s };

    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    if (getToggleState())
    {
        const float t = juce::jmax (0.0f, 0.5f * s);
        const float x0 = box.getX() + 0.25f * s, y0 = box.getY() + 0.25f * s;
        juce::Path tick;
        tick.startNewSubPath (x0, y0 + 0.5f * t);
        tick.lineTo (x0 + 0.35f * t, y0 + 0.85f * t);
        tick.lineTo (x0 + t, y0 + 0.1f * t);
        g.strokePath (tick, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

PopupValueLabel::PopupValueLabel()
{
    setJustificationType (juce::Justification::centredRight);
    setColour (textColourId, juce::Colours::black);
    startTimer (slowStepMs);
}

PopupValueLabel::~PopupValueLabel() { stopTimer(); }

// Without both links the label keeps whatever text it has. A control that is neither a slider nor
// a button, such as a dropdown, leaves the text empty. The text is set only when it differs, so an
// unchanged value causes no repaint.
void PopupValueLabel::timerCallback()
{
    if (control == nullptr || parameters == nullptr)
        return;

    juce::String text;
    if (auto* slider = dynamic_cast<juce::Slider*> (control))
        text = formatParameterValue (slider->getValue(), parameterId);
    else if (auto* button = dynamic_cast<juce::Button*> (control))
        text = button->getToggleState() ? "On" : "Off";

    if (text != getText())
        setText (text, juce::dontSendNotification);
}

} // namespace grumvale
