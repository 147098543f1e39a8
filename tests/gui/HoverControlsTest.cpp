/*
 * Checks the knob-and-label pair that shows a parameter's value while hovered and lets it be
 * typed, along with the free function that parses typed numbers. BoundKnob builds a processor and
 * binds a HoverSlider to one of its parameters through a SliderAttachment. It hangs a HoverLabel
 * off the knob and counts the begin and end gestures the parameter reports to its listeners. Each
 * test drives the knob or label directly with made-up mouse, key and editor events, then reads the
 * parameter's plain value, the label's text and alpha, and the gesture counters.
 */
#include "core/PluginProcessor.h"
#include "gui/GuiTestSupport.h"
#include "gui/HoverControls.h"

#include <gtest/gtest.h>

using namespace grumvale;

namespace
{
// A knob and its label bound to one of the processor's parameters, as the
// window binds them, with the host gestures the parameter reports.
class BoundKnob : public juce::AudioProcessorParameter::Listener
{
public:
    // The initialisers rely on declaration order: processor comes before parameter and attachment,
    // so it exists when they look the parameter up. getParameter is dereferenced unchecked, so the
    // id must name one of the processor's parameters.
    explicit BoundKnob (const juce::String& parameterId)
        : parameter (*processor.parameters.getParameter (parameterId)),
          attachment (processor.parameters, parameterId, knob)
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setBounds (0, 0, 42, 42);
        owner.addAndMakeVisible (knob);
        owner.addAndMakeVisible (label);
        owner.setSize (200, 100);
        label.setBounds (50, 0, 77, 13);
        // The label starts hidden at alpha zero; the hover tests expect 1 on enter and 0 again on
        // exit.
        label.setAlpha (0.0f);
        // The knob reaches its label through hoverLabel, and each value change the slider reports
        // refreshes the label text.
        knob.hoverLabel = &label;
        knob.onValueChange = [this] { label.updateText(); };
        // Registered last, so the counters see nothing of construction; tests that move the knob
        // during their own setup zero the counters again.
        parameter.addListener (this);
    }

    ~BoundKnob() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    // Begin and end are counted apart so a test can check they pair up: one finished edit gives
    // one of each.
    void parameterGestureChanged (int, bool starting) override { (starting ? gestureStarts : gestureEnds)++; }

    // Maps the normalised value back to the parameter's own range, e.g. the dB figure of
    // bassStackIn.
    float plain() const { return parameter.convertFrom0to1 (parameter.getValue()); }

    // Opens the label's field, types into it and commits the entry (as Return
    // or a click elsewhere does) or cancels it (as Escape does).
    void type (const juce::String& text, bool commit = true)
    {
        label.showEditor();
        auto* field = label.getCurrentTextEditor();
        // ASSERT_NE in a void helper returns only from this helper, not from the test, so a
        // missing field leaves the label open and the caller's checks fail instead.
        ASSERT_NE (field, nullptr);
        field->setText (text, true);
        // hideEditor's flag means discard, so committing passes false.
        label.hideEditor (! commit);
    }

    grumvale::GrumvaleAudioProcessor processor;
    juce::RangedAudioParameter& parameter;
    juce::Component owner;
    HoverSlider knob;
    // Declared after owner and knob, so both pointers it takes refer to members that are already
    // built.
    HoverLabel label { &owner, &knob };
    // Declared after knob, so it binds a constructed slider, and it is destroyed before the knob
    // it holds.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;
    int gestureStarts = 0, gestureEnds = 0;
};
} // namespace

// Signs, surrounding spaces, a trailing unit, a leading dot and exponents are accepted. Text with
// no digit, text before the number, a doubled sign and non-finite results such as nan, inf or the
// overflowing 1e999 all give nullopt.
TEST (ParseTypedNumber, AcceptsOnlyFiniteNumbersWithADigit)
{
    const std::vector<std::pair<const char*, std::optional<double>>> cases {
        { "12", 12.0 },
        { " -30 ", -30.0 },
        { "12 dB", 12.0 },
        { "0.004", 0.004 },
        { "+5", 5.0 },
        { "1e9", 1e9 },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { "-", std::nullopt },
        { ".", std::nullopt },
        { "nan", std::nullopt },
        { "inf", std::nullopt },
        { "-inf", std::nullopt },
        { "1e999", std::nullopt },
        { "abc12", std::nullopt },
        { "dB 3", std::nullopt },
        { "e5", std::nullopt },
        { "--3", std::nullopt },
        { ".5", 0.5 },
        { "-.5", -0.5 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseTypedNumber (text), expected) << '"' << text << '"';
}

TEST (HoverLabel, TypedEntriesSetTheValueOrLeaveItAlone)
{
    struct Case
    {
        const char* typed;
        float expected; // NAN: unchanged
    };
    // bassStackIn clamps typed values, so -30 lands on -24 and 999 on 24; entries marked NAN must
    // leave the 3 dB set below.
    const Case cases[] = { { "12", 12.0f }, { "-30", -24.0f }, { "999", 24.0f }, { "7.5 dB", 7.5f }, { "abc", NAN },
                           { "nan", NAN },  { "inf", NAN },    { "", NAN },      { "-", NAN } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // A fresh processor for each case, so no case sees another's value or gestures.
        BoundKnob bound ("bassStackIn");
        bound.label.setSuffix (" dB");
        bound.knob.setValue (3.0, juce::sendNotificationSync);
        bound.gestureStarts = bound.gestureEnds = 0;

        bound.type (c.typed);

        const float expected = std::isnan (c.expected) ? 3.0f : c.expected;
        EXPECT_FLOAT_EQ (bound.plain(), expected);
        // Two decimals are always shown, so an accepted 7.5 reads "7.50 dB", and a rejected entry
        // must bring back "3.00 dB".
        EXPECT_EQ (bound.label.getText(), juce::String (expected, 2) + " dB")
            << "the label shows the value, not the typing";
        EXPECT_FALSE (bound.label.isEditing());
        // Gestures are checked only for accepted entries: each committed value is wrapped in
        // exactly one begin and one end.
        if (! std::isnan (c.expected))
        {
            EXPECT_EQ (std::make_pair (bound.gestureStarts, bound.gestureEnds), std::make_pair (1, 1));
        }
    }
}

TEST (HoverLabel, ReturnWithoutTypingAndEscapeKeepTheExactValue)
{
    BoundKnob bound ("bassStackIn");
    bound.label.setSuffix (" dB");
    // 3.14159 shows as 3.14, so reopening the field and pressing Return on it must not write the
    // rounded 3.14 back.
    bound.knob.setValue (3.14159, juce::sendNotificationSync);
    const float before = bound.plain();
    EXPECT_EQ (bound.label.getText(), "3.14 dB");

    bound.label.showEditor();
    EXPECT_EQ (bound.label.getCurrentTextEditor()->getText(), "3.14");
    bound.label.hideEditor (false);
    EXPECT_FLOAT_EQ (bound.plain(), before);
    EXPECT_EQ (bound.label.getText(), "3.14 dB");

    // Passing commit false is the Escape path, so the typed 20 is thrown away.
    bound.type ("20", false);
    EXPECT_FLOAT_EQ (bound.plain(), before);
    EXPECT_EQ (bound.label.getText(), "3.14 dB");
}

TEST (HoverLabel, OctaveKnobAcceptsWhatItShows)
{
    const juce::StringArray octaves { "-1", "-2", "-1 & -2" };
    // Names the label shows parse back to their index, so "-1" is index 0 and "-2" is index 1. A
    // number that names no choice is taken as an index and clamped, so 9 becomes 2. Unparseable
    // text keeps the previous index, which is why "abc" after "1" stays at 1.
    const std::vector<std::pair<const char*, int>> cases {
        { "-2", 1 }, { "-1 & -2", 2 }, { "-1", 0 }, { "2", 2 }, { "1", 1 }, { "abc", 1 }, { "9", 2 },
    };

    BoundKnob bound ("bassStackOct");
    bound.label.setSuffix ({});
    bound.label.setTextFunction (choiceText (octaves));
    bound.label.setTextParser (choiceParser (octaves));
    bound.knob.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (bound.label.getText(), "-2");

    bound.label.showEditor();
    EXPECT_EQ (bound.label.getCurrentTextEditor()->getText(), "-2") << "the field opens with what the label shows";
    bound.label.hideEditor (false);
    EXPECT_EQ ((int) bound.plain(), 1);

    for (const auto& [typed, index] : cases)
    {
        bound.type (typed);
        EXPECT_EQ ((int) bound.plain(), index) << typed;
        EXPECT_EQ (bound.label.getText(), octaves[index]) << typed;
    }
}

TEST (HoverLabel, FormatsTwoDecimalsWithSuffixOrItsTextFunction)
{
    juce::Slider slider;
    slider.setRange (-24.0, 24.0, 0.0);
    // A plain Slider with no owner, so only the formatting is under test.
    HoverLabel label (nullptr, &slider);

    slider.setValue (3.14159);
    label.setSuffix (" dB");
    EXPECT_EQ (label.getText(), "3.14 dB");

    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.005);
    label.updateText();
    EXPECT_EQ (label.getText(), "0.00 dB") << "0.005 in single precision lies below the rounding edge";

    // A text function replaces the two-decimal-plus-suffix format entirely; the " dB" suffix is
    // not appended to it.
    label.setTextFunction ([] (float v) { return "v=" + juce::String (v, 1); });
    label.updateText();
    EXPECT_EQ (label.getText(), "v=0.0");
}

TEST (HoverControls, LabelShowsWhileTheKnobOrLabelIsHoveredAndWhileEditing)
{
    BoundKnob bound ("bassStackIn");
    auto& knob = bound.knob;
    auto& label = bound.label;

    // Empty modifiers make these plain moves with no button held.
    knob.mouseEnter (guitest::mouseEvent (knob, { 20, 20 }, {}));
    EXPECT_EQ (label.getAlpha(), 1.0f);
    knob.mouseExit (guitest::mouseEvent (knob, { 60, 20 }, {}));
    EXPECT_EQ (label.getAlpha(), 0.0f);

    label.mouseEnter (guitest::mouseEvent (label, { 5, 5 }, {}));
    EXPECT_EQ (label.getAlpha(), 1.0f);

    label.showEditor();
    ASSERT_TRUE (label.isEditing());
    label.mouseExit (guitest::mouseEvent (label, { 90, 5 }, {}));
    knob.mouseExit (guitest::mouseEvent (knob, { 60, 20 }, {}));
    EXPECT_EQ (label.getAlpha(), 1.0f) << "a field being typed into stays visible";

    label.hideEditor (true);
    EXPECT_EQ (label.getAlpha(), 0.0f);

    // Tab can open a label nobody hovers: its field must show.
    label.showEditor();
    EXPECT_EQ (label.getAlpha(), 1.0f);
    label.hideEditor (true);

    // A label without an owner keeps whatever alpha it was given.
    HoverLabel loose (nullptr, nullptr);
    loose.setAlpha (0.0f);
    loose.mouseEnter (guitest::mouseEvent (loose, { 1, 1 }, {}));
    EXPECT_EQ (loose.getAlpha(), 0.0f);
}

TEST (HoverSlider, DragFineDragWheelAndDoubleClickAreHostGestures)
{
    BoundKnob bound ("bassStackMix"); // 0 to 100 %, default 0
    auto& knob = bound.knob;
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    // Each drag is a press, ten moves spread evenly over the distance and a release, so the value
    // builds up from many small steps.
    const auto drag = [&] (float pixelsUp, juce::ModifierKeys mods)
    {
        knob.mouseDown (guitest::mouseEvent (knob, { 20, 100 }, mods));
        for (int step = 1; step <= 10; ++step)
            knob.mouseDrag (guitest::mouseEvent (knob, { 20, 100 - pixelsUp * (float) step / 10.0f }, mods));
        knob.mouseUp (guitest::mouseEvent (knob, { 20, 100 - pixelsUp }, mods));
    };

    drag (50.0f, left);
    // A drag of dragPixels pixels sweeps the whole 0 to 100 range, so 50 pixels move 100 × 50 /
    // dragPixels percent.
    EXPECT_NEAR (bound.plain(), 100.0f * 50.0f / (float) HoverSlider::dragPixels, 0.01f);

    const float afterNormal = bound.plain();
    drag (50.0f, shift);
    EXPECT_NEAR (bound.plain() - afterNormal, 100.0f * 50.0f / (float) HoverSlider::fineDragPixels, 0.02f)
        << "Shift moves by a fraction, and steps below the parameter's interval still add up";
    EXPECT_EQ (bound.gestureStarts, 2);
    EXPECT_EQ (bound.gestureEnds, 2);

    const float beforeWheel = bound.plain();
    // One upward wheel movement must raise the value by less than 5 percent and count as one more
    // gesture.
    juce::MouseWheelDetails notch { 0.0f, 50.0f / 256.0f, false, false, false };
    knob.mouseWheelMove (guitest::mouseEvent (knob, { 20, 20 }, {}), notch);
    EXPECT_GT (bound.plain(), beforeWheel);
    EXPECT_LT (bound.plain() - beforeWheel, 5.0f) << "one wheel notch is a small step";
    EXPECT_EQ (bound.gestureStarts, 3);

    knob.mouseDoubleClick (guitest::mouseEvent (knob, { 20, 20 }, left, 2));
    EXPECT_FLOAT_EQ (bound.plain(), 0.0f) << "double-click returns to the default";
    EXPECT_EQ (bound.gestureStarts, 4);
    EXPECT_EQ (bound.gestureEnds, 4);

    // Arrow keys step by a hundredth of the range, Shift by a thousandth, each a gesture.
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // From the default 0, Up adds 1 % of 100 to give 1, Shift+Right adds 0.1 to give 1.1, and Down
    // takes 1 away to give 0.1.
    EXPECT_NEAR (bound.plain(), 1.0f, 1e-4f);
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (bound.plain(), 1.1f, 1e-4f);
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_NEAR (bound.plain(), 0.1f, 1e-4f);
    // Three key presses after four earlier gestures make seven of each.
    EXPECT_EQ (bound.gestureStarts, 7);
    EXPECT_EQ (bound.gestureEnds, 7);
}
