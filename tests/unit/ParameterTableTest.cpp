/*
 * Checks the processor's parameter set as a host sees it against a table written out by hand, with
 * the first test checking count, order, ids, names, ranges, defaults and step counts. The other
 * two tests check the choice item lists and the parameter class behind each kind, and how
 * normalised host values and typed text land in the raw values the processor reads. Each test gets
 * its own fixture, so it starts from a freshly constructed processor with every parameter at its
 * default. Rows of the table are compared by index, so their order is part of what is tested.
 */
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row per parameter, in host order. numSteps is what getNumSteps must return: the item count
// for choices, bools and ints (pageNum spans 1 to 7, so 7), and the host default for floats.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    int numSteps;
};

// Floats are continuous to the host; their 0.01 interval shows as snapping.
const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();

// The published parameter set, written out independently of the code's table.
const ExpectedParameter expectedParameters[] = {
    { "pageNum", "Page Num", 1, 7, 1, 7 },
    { "input", "Input", -24, 24, 0, continuous },
    { "output", "Output", -24, 24, 0, continuous },
    { "mix", "Mix", 0, 100, 100, continuous },
    { "monoFreq", "Mono Freq", 20, 500, 120, continuous },
    { "quality", "Quality", 0, 1, 0, 2 },
    { "phase", "Phase", 0, 1, 0, 2 },
    { "oversample", "Oversample", 0, 3, 0, 4 },
    { "analog", "Analog", 0, 1, 0, 2 },
    { "bypass", "Bypass", 0, 1, 0, 2 },
    { "bassStackIn", "Bass Stack In", -24, 24, 0, continuous },
    { "bassStackOut", "Bass Stack Out", -24, 24, 0, continuous },
    { "bassStackOct", "Bass Stack Oct", 0, 2, 0, 3 },
    { "bassStackMix", "Bass Stack Mix", 0, 100, 0, continuous },
    { "bassStackQuality", "Bass Stack Quality", 0, 1, 0, 2 },
    { "bassStackSolo", "Bass Stack Solo", 0, 1, 0, 2 },
    { "subEngineIn", "Sub Engine In", -24, 24, 0, continuous },
    { "subEngineOut", "Sub Engine Out", -24, 24, 0, continuous },
    { "subEngineSpd", "Sub Engine Spd", 5, 200, 5, continuous },
    { "subEngineMix", "Sub Engine Mix", 0, 100, 0, continuous },
    { "subEngineQuality", "Sub Engine Quality", 0, 1, 0, 2 },
    { "subEngineWave", "Sub Engine Wave", 0, 4, 0, 5 },
    { "subEngineSolo", "Sub Engine Solo", 0, 1, 0, 2 },
    { "wobblerIn", "Wobbler In", -24, 24, 0, continuous },
    { "wobblerOut", "Wobbler Out", -24, 24, 0, continuous },
    { "wobblerRate", "Wobbler Rate", 0.02f, 20, 3, continuous },
    { "wobblerMix", "Wobbler Mix", 0, 100, 0, continuous },
    { "wobblerQuality", "Wobbler Quality", 0, 1, 0, 2 },
    { "wobblerMonoSplit", "Wobbler Mono Split", 0, 1, 1, 2 },
    { "wobblerDepth", "Wobbler Depth", 0, 100, 100, continuous },
    { "rumblerIn", "Rumbler In", -24, 24, 0, continuous },
    { "rumblerOut", "Rumbler Out", -24, 24, 0, continuous },
    { "rumblerRate", "Rumbler Rate", 0.02f, 20, 3, continuous },
    { "rumblerMix", "Rumbler Mix", 0, 100, 0, continuous },
    { "rumblerQuality", "Rumbler Quality", 0, 1, 0, 2 },
    { "rumblerMonoSplit", "Rumbler Mono Split", 0, 1, 1, 2 },
    { "rumblerDepth", "Rumbler Depth", 0, 100, 100, continuous },
    { "shakerIn", "Shaker In", -24, 24, 0, continuous },
    { "shakerOut", "Shaker Out", -24, 24, 0, continuous },
    { "shakerRate", "Shaker Rate", 0.02f, 20, 3, continuous },
    { "shakerMix", "Shaker Mix", 0, 100, 0, continuous },
    { "shakerQuality", "Shaker Quality", 0, 1, 0, 2 },
    { "shakerMonoSplit", "Shaker Mono Split", 0, 1, 1, 2 },
    { "shakerDepth", "Shaker Depth", 0, 100, 100, continuous },
    { "subEngineFollow", "Sub Engine Follow", 0, 100, 100, continuous },
};

// Each TEST_F builds a new fixture, so value changes made in one test never reach another.
class ParameterSetTest : public ::testing::Test
{
protected:
    grumvale::GrumvaleAudioProcessor processor;

    // Looks the parameter up by id and dereferences the result, so only ids in the set may be
    // passed.
    juce::RangedAudioParameter& param (const char* id) { return *processor.parameters.getParameter (id); }
};
} // namespace

TEST_F (ParameterSetTest, HostSeesTheFortyFiveParametersInOrderWithRangesDefaultsAndSteps)
{
    const auto& params = processor.getParameters();
    // ASSERT ends the test on a count mismatch, so the indexed loop below never reads past the
    // table.
    ASSERT_EQ (params.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        // Tags every failure in this iteration with the parameter's id.
        SCOPED_TRACE (expected.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        // Stops here if a host parameter is not ranged, before ranged is dereferenced.
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // Asks for up to 100 characters so the longest names, such as "Sub Engine Quality", come
        // back whole.
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, expected.minimum);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, expected.maximum);
        // The default is held normalised to 0..1, so it is mapped back into the parameter's range
        // before it is compared with the table.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue);
        // The raw value is in real units, so this checks that the value the processor reads starts
        // at the same default.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (expected.id)->load(), expected.defaultValue);
        EXPECT_EQ (ranged->getNumSteps(), expected.numSteps);
    }
}

TEST_F (ParameterSetTest, ChoiceItemsAndKinds)
{
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (&param ("subEngineWave"));
    ASSERT_NE (wave, nullptr);
    EXPECT_EQ (wave->choices,
               juce::StringArray ({ "Sine", "Wavefolded Sine", "Triangle", "Low-passed Square", "Low-passed Saw" }));

    auto* octave = dynamic_cast<juce::AudioParameterChoice*> (&param ("bassStackOct"));
    ASSERT_NE (octave, nullptr);
    EXPECT_EQ (octave->choices, juce::StringArray ({ "-1", "-2", "-1 & -2" }));

    auto* oversample = dynamic_cast<juce::AudioParameterChoice*> (&param ("oversample"));
    ASSERT_NE (oversample, nullptr);
    EXPECT_EQ (oversample->choices, juce::StringArray ({ "Off", "2x", "4x", "8x" }));

    // A reference dynamic_cast throws std::bad_cast when the parameter is not a choice, and gtest
    // counts that as a failure.
    for (auto* id : { "quality", "bassStackQuality", "shakerQuality" })
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param (id)).choices,
                   juce::StringArray ({ "Fast", "High" }));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param ("analog")).choices,
               juce::StringArray ({ "Off", "On" }));

    // These are two-step in the table too, but must be bool parameters rather than two-item
    // choices.
    for (auto* id : { "phase", "bypass", "bassStackSolo", "subEngineSolo", "wobblerMonoSplit" })
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&param (id)), nullptr) << id;
    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (&param ("pageNum")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&param ("monoFreq")), nullptr);
}

TEST_F (ParameterSetTest, NormalisedHostValuesMapToItemsAndFloatsSnapToHundredths)
{
    // Normalised 1.0 selects the last item, and oversample has four items, so the raw value is
    // index 3.
    param ("oversample").setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("oversample")->load(), 3.0f);
    param ("oversample").setValueNotifyingHost (0.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("oversample")->load(), 0.0f);

    // Three octave items, so full scale gives index 2.
    param ("bassStackOct").setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("bassStackOct")->load(), 2.0f);

    auto& monoFreq = param ("monoFreq");
    // The text is parsed to a normalised value. The float's 0.01 interval then snaps 123.456 to
    // 123.46, and the 1e-4 tolerance absorbs float rounding.
    monoFreq.setValueNotifyingHost (monoFreq.getValueForText ("123.456"));
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("monoFreq")->load(), 123.46f, 1e-4f);
}
