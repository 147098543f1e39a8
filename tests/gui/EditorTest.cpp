/*
 * Tests the plugin editor through a fixture that builds a processor and an editor on it, then
 * finds the editor's children on its canvas by component ID. Host-side changes go through
 * setValueNotifyingHost, and the tests call the editor's timerCallback directly, so one tick is
 * enough for the display to follow. Plain values are read back from the value tree's raw atomics.
 * The tests cover layout boxes, whole-window scaling kept in the processor state, page rules,
 * button cycling with gesture notifications, typed-field parsing and clamping, tab-key reach, and
 * the release of editors and the shared font on close.
 */
#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "gui/HoverControls.h"
#include "layout/WindowLayout.h"

#include <gtest/gtest.h>

#include <fstream>

namespace layout = grumvale::layout;

namespace
{
// Builds the juce::String from the view's pointer and length, so the view need not end in a null
// character; layout parameter IDs arrive as string_view.
juce::String asString (std::string_view text) { return juce::String (text.data(), text.size()); }

class EditorTest : public ::testing::Test
{
protected:
    // Each test gets a fresh editor built on the fixture's own processor.
    void SetUp() override { editor = std::make_unique<grumvale::GrumvaleAudioProcessorEditor> (processor); }

    juce::Component& child (const juce::String& id)
    {
        // Only the canvas's direct children are searched; the helper throws instead of returning
        // null, so an unknown ID fails the test with its name rather than crashing on a null
        // dereference.
        auto* found = editor->getCanvas().findChildWithID (id);
        if (found == nullptr)
            throw std::runtime_error ("no child " + id.toStdString());
        return *found;
    }

    template <typename Type>
    Type& childAs (const juce::String& id)
    {
        // A dynamic_cast to a reference throws std::bad_cast when the child is of another type, so
        // a wrong type also fails the test loudly.
        return dynamic_cast<Type&> (child (id));
    }

    void setPlain (std::string_view id, float plain)
    {
        auto* p = processor.parameters.getParameter (asString (id));
        // Converts the plain value into the parameter's 0..1 range and notifies the host, as an
        // automation change would; tests call timerCallback afterwards so the editor picks it up.
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float plain (std::string_view id) const
    {
        // Reads the plain value from the atomic the value tree keeps for each parameter, not from
        // the editor.
        return processor.parameters.getRawParameterValue (asString (id))->load();
    }

    juce::String buttonText (const juce::String& id) { return childAs<juce::TextButton> (id).getButtonText(); }

    // Types into a field and commits it, as Return or a click elsewhere does.
    void type (const juce::String& fieldId, const juce::String& text)
    {
        auto& field = childAs<juce::Label> (fieldId);
        // showEditor opens the label's TextEditor; ASSERT_NE inside a void helper leaves only this
        // helper on failure, and the test continues.
        field.showEditor();
        ASSERT_NE (field.getCurrentTextEditor(), nullptr);
        field.getCurrentTextEditor()->setText (text, true);
        // false keeps the typed text, so the label commits it the way Return would.
        field.hideEditor (false);
    }

    // Declared before the editor, so it outlives it: members are destroyed in reverse order.
    grumvale::GrumvaleAudioProcessor processor;
    std::unique_ptr<grumvale::GrumvaleAudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorTest, OpensAt960By600WithEveryChildAtItsPlace)
{
    // 960 by 600 is the window at scale 1; the scaling test below works from it.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 960, 600));

    std::vector<std::pair<juce::String, layout::Box>> places {
        { "menu", layout::burgerButton },       { "savePreset", layout::saveButton },
        { "preset", layout::presetBox },        { "previousPreset", layout::previousButton },
        { "nextPreset", layout::nextButton },   { "spectrum", layout::spectrumDisplay },
        { "monoFreq", layout::monoFreqField },  { "quality", layout::qualityButton },
        { "phase", layout::phaseButton },       { "oversample", layout::oversampleButton },
        { "analog", layout::analogButton },     { "bypass", layout::bypassButton },
        { "input", layout::levelSliders[0] },   { "mix", layout::levelSliders[1] },
        { "output", layout::levelSliders[2] },  { "inputField", layout::levelLabels[0] },
        { "mixField", layout::levelLabels[1] }, { "outputField", layout::levelLabels[2] },
    };
    // Each knob adds its control and its value label, whose ID is the parameter ID with Label
    // appended.
    for (const auto& knob : layout::knobs)
    {
        places.emplace_back (asString (knob.parameterId), knob.knob);
        places.emplace_back (asString (knob.parameterId) + "Label", knob.valueLabel);
    }
    // Five gears and visualizers, one per engine lane, and four meters, named by index.
    for (int i = 0; i < 5; ++i)
    {
        places.emplace_back ("gear" + juce::String (i), layout::gearButtons[(size_t) i]);
        places.emplace_back ("visualizer" + juce::String (i), layout::visualizers[(size_t) i]);
    }
    for (int i = 0; i < 4; ++i)
        places.emplace_back ("meter" + juce::String (i), layout::meters[(size_t) i]);

    for (const auto& [id, box] : places)
    {
        // Bounds are compared in the canvas's logical coordinates, so the check holds at any
        // window scale.
        EXPECT_EQ (child (id).getBounds(), box.rect()) << id;
        EXPECT_TRUE (child (id).isVisible()) << id;
        EXPECT_TRUE (child (id).getTitle().isNotEmpty()) << id << " has an accessible title";
    }

    // Knob labels start transparent; the artwork shows page 1.
    EXPECT_EQ (child ("bassStackInLabel").getAlpha(), 0.0f);
    EXPECT_EQ (editor->getShownPage(), 1);
}

TEST_F (EditorTest, ScalesAsAWholeAndKeepsTheScaleInTheState)
{
    // 1440 by 900 is 1.5 times 960 by 600, so the whole canvas scales by 1.5; a 42 px knob covers
    // 63 px on screen.
    editor->setSize (1440, 900);
    EXPECT_EQ (child ("bassStackIn").getBounds(), layout::knobs[0].knob.rect()) << "children keep their logical bounds";
    EXPECT_EQ (editor->getCanvas().getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_FLOAT_EQ (processor.getEditorScale(), 1.5f);
    EXPECT_EQ (child ("bassStackIn").getScreenBounds().getWidth(), 63) << "42 px at 150 %";

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    editor.reset();

    grumvale::GrumvaleAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    // A new editor takes its size from the restored processor's scale, so the scale must survive
    // the state round trip.
    EXPECT_EQ (grumvale::GrumvaleAudioProcessorEditor (restored).getBounds(), juce::Rectangle<int> (0, 0, 1440, 900));

    // A state without a size, or with a size out of reach, opens at a size the window allows.
    const std::vector<std::pair<const char*, float>> blobs { { "", 1.0f },
                                                             { " editorScale=\"9\"", 2.0f },
                                                             { " editorScale=\"0.1\"", 0.75f } };
    for (const auto& [attribute, expected] : blobs)
    {
        // The hand-written state holds one parameter plus an optional editorScale attribute;
        // copyXmlToBinary turns it into the binary form setStateInformation reads.
        const auto xml = juce::parseXML ("<PARAMS" + juce::String (attribute)
                                         + "><PARAM id=\"mix\" value=\"40\"/></PARAMS>");
        juce::MemoryBlock old;
        juce::AudioProcessor::copyXmlToBinary (*xml, old);
        grumvale::GrumvaleAudioProcessor fresh;
        // Set to 1.5 before loading, so the empty-attribute case proves the load resets the scale
        // to 1.0; 9 is clamped to 2.0 and 0.1 to 0.75, while mix still loads as 40.
        fresh.setEditorScale (1.5f);
        fresh.setStateInformation (old.getData(), (int) old.getSize());
        EXPECT_FLOAT_EQ (fresh.getEditorScale(), expected) << attribute;
        EXPECT_FLOAT_EQ (fresh.parameters.getRawParameterValue ("mix")->load(), 40.0f);
    }
}

TEST_F (EditorTest, HostPageChangesApplyThePageRulesWithinOneTick)
{
    setPlain ("pageNum", 3.0f);
    // Calling timerCallback directly stands in for one timer tick, with no message loop running.
    editor->timerCallback();

    EXPECT_EQ (editor->getShownPage(), 3);
    for (size_t i = 0; i < layout::knobs.size(); ++i)
    {
        const auto id = asString (layout::knobs[i].parameterId);
        // On page 3 the knobs from index 8 on and their labels are hidden, and only visualizers 0
        // and 1 stay visible, yet gears 2 to 4 remain visible.
        const bool bottomRow = i >= 8;
        EXPECT_EQ (child (id).isVisible(), ! bottomRow) << id;
        EXPECT_EQ (child (id + "Label").isVisible(), ! bottomRow) << id;
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (child ("visualizer" + juce::String (i)).isVisible(), i < 2) << i;
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE (child ("gear" + juce::String (i)).isVisible()) << "the bottom row's gears still respond";

    setPlain ("pageNum", 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (child ("shakerMix").isVisible());
    EXPECT_TRUE (child ("shakerMixLabel").isVisible());
    // Back on page 1 the label is visible again but stays at alpha 0, as at opening.
    EXPECT_EQ (child ("shakerMixLabel").getAlpha(), 0.0f);
    EXPECT_TRUE (child ("visualizer4").isVisible());
}

TEST_F (EditorTest, HostChangesShowOnTheButtonsWithinOneTick)
{
    // Cases run in order on the same processor, so phase is set to 1 before 0 and quality and
    // bypass return to 0 at the end.
    const std::vector<std::tuple<const char*, float, const char*>> cases {
        { "quality", 1.0f, "High" }, { "oversample", 3.0f, "8x" },     { "analog", 1.0f, "On" },
        { "bypass", 1.0f, "On" },    { "phase", 1.0f, "180\xc2\xb0" }, { "phase", 0.0f, "0\xc2\xb0" },
        { "quality", 0.0f, "Fast" }, { "bypass", 0.0f, "Off" },
    };
    for (const auto& [id, value, text] : cases)
    {
        setPlain (id, value);
        editor->timerCallback();
        EXPECT_EQ (buttonText (id), juce::String (juce::CharPointer_UTF8 (text))) << id << " " << value;
    }

    setPlain ("mix", 42.0f);
    setPlain ("monoFreq", 88.5f);
    editor->timerCallback();
    // Level and frequency fields show two decimals followed by their unit.
    EXPECT_EQ (childAs<juce::Label> ("mixField").getText(), "42.00 %");
    EXPECT_EQ (childAs<juce::Label> ("monoFreq").getText(), "88.50 Hz");
}

TEST_F (EditorTest, ClicksCycleAndToggleAsHostGestures)
{
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // The conditional picks which counter to increment, by reference.
        void parameterGestureChanged (int, bool starting) override { (starting ? starts : ends)++; }
        int starts = 0, ends = 0;
    } gestures;
    auto* oversample = processor.parameters.getParameter ("oversample");
    oversample->addListener (&gestures);

    auto& button = childAs<juce::TextButton> ("oversample");
    std::vector<juce::String> texts;
    for (int click = 0; click < 4; ++click)
    {
        // onClick is called directly, as a click would; starting from Off each click steps once
        // and the fourth wraps back to Off.
        button.onClick();
        texts.push_back (button.getButtonText());
    }
    // Removed before the local counter goes out of scope, since the fixture's processor outlives
    // this test body.
    oversample->removeListener (&gestures);

    EXPECT_EQ (texts, (std::vector<juce::String> { "2x", "4x", "8x", "Off" }));
    EXPECT_EQ (gestures.starts, 4);
    EXPECT_EQ (gestures.ends, 4);

    childAs<juce::TextButton> ("bypass").onClick();
    EXPECT_EQ (plain ("bypass"), 1.0f);
    EXPECT_EQ (buttonText ("bypass"), "On");

    auto& phase = childAs<juce::TextButton> ("phase");
    // A toggle set from code with synchronous notification also writes the parameter, not only a
    // click.
    phase.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (plain ("phase"), 1.0f);
    EXPECT_EQ (phase.getButtonText(), juce::String (juce::CharPointer_UTF8 ("180\xc2\xb0")));
}

TEST_F (EditorTest, TypedEntriesIntoTheLevelAndFrequencyFields)
{
    struct Case
    {
        const char* field;
        const char* typed;
        float expected; // NAN: unchanged
        const char* shown;
    };
    // Each case gets a fresh start, so every rejected entry is expected to restore the same text:
    // 40.00 %, 6.00 dB or 120.00 Hz; over-range entries clamp, as 150 to 100 and -30 to -24, and
    // accepted entries land at two decimals, as 0.004 to 0 and 123.456 to 123.46.
    const Case cases[] = {
        { "mixField", "5", 5.0f, "5.00 %" },          { "mixField", "150", 100.0f, "100.00 %" },
        { "mixField", "abc", NAN, "40.00 %" },        { "mixField", "-", NAN, "40.00 %" },
        { "mixField", "nan", NAN, "40.00 %" },        { "mixField", "5 %", NAN, "40.00 %" },
        { "inputField", "-30", -24.0f, "-24.00 dB" }, { "inputField", "0.004", 0.0f, "0.00 dB" },
        { "inputField", "inf", NAN, "6.00 dB" },      { "outputField", "+3.5", 3.5f, "3.50 dB" },
        { "monoFreq", "90 Hz", 90.0f, "90.00 Hz" },   { "monoFreq", "abc", NAN, "120.00 Hz" },
        { "monoFreq", "-", NAN, "120.00 Hz" },        { "monoFreq", ".", NAN, "120.00 Hz" },
        { "monoFreq", "10", 20.0f, "20.00 Hz" },      { "monoFreq", "123.456", 123.46f, "123.46 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.field) + " <- " + c.typed);
        setPlain ("mix", 40.0f);
        setPlain ("input", 6.0f);
        setPlain ("output", 0.0f);
        setPlain ("monoFreq", 120.0f);
        editor->timerCallback();

        // Maps each field to its parameter; the frequency field carries the parameter's own ID.
        const std::string_view id = juce::String (c.field) == "monoFreq"     ? "monoFreq"
                                    : juce::String (c.field) == "mixField"   ? "mix"
                                    : juce::String (c.field) == "inputField" ? "input"
                                                                             : "output";
        const float before = plain (id);
        type (c.field, c.typed);

        // EXPECT_NEAR never passes against NaN, so a NaN expectation is replaced by the value read
        // before typing.
        EXPECT_NEAR (plain (id), std::isnan (c.expected) ? before : c.expected, 1e-4f);
        EXPECT_EQ (childAs<juce::Label> (c.field).getText(), c.shown);
    }
}

TEST_F (EditorTest, EveryControlIsReachableWithTheTabKey)
{
    auto traverser = editor->getCanvas().createKeyboardFocusTraverser();
    // The traverser lists what Tab can reach from the canvas; only the IDs listed below are
    // checked.
    const auto reachable = traverser->getAllComponents (&editor->getCanvas());
    const auto reaches = [&] (const juce::String& id)
    { return std::any_of (reachable.begin(), reachable.end(), [&] (auto* c) { return c->getComponentID() == id; }); };

    for (const auto& knob : layout::knobs)
        EXPECT_TRUE (reaches (asString (knob.parameterId))) << knob.parameterId;
    for (const char* id : { "input", "mix", "output", "inputField", "mixField", "outputField", "monoFreq", "quality",
                            "oversample", "analog", "bypass", "phase", "preset" })
        EXPECT_TRUE (reaches (id)) << id;
}

TEST (EditorLifetime, OpeningAndClosingTwentyTimesLeavesNothingBehind)
{
    grumvale::GrumvaleAudioProcessor processor;
    // Holding a reference keeps the shared font alive across rounds, so its count before and after
    // can be compared.
    juce::SharedResourcePointer<grumvale::EmbeddedFont> face;
    const int fontHolders = face.getReferenceCount();

    for (int round = 0; round < 20; ++round)
    {
        // createEditorIfNeeded registers the new editor as the processor's active one, and the
        // unique_ptr deletes it at the end of each round.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<grumvale::GrumvaleAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        // Paints the whole editor once into an image, so that painting is part of every round.
        editor->createComponentSnapshot (editor->getLocalBounds());
    }

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (face.getReferenceCount(), fontHolders);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
}
