#include "core/PluginProcessor.h"
#include "host/HostedInstance.h"

// What a host's own preset menu and parameter lists show of the plug-in.
namespace
{
using pluginhost::Format;

using Values = std::vector<float>;

// Every parameter as the window leaves it after loading a factory preset,
// or at the defaults for -1.
Values loadedInTheWindow (int preset)
{
    grumvale::GrumvaleAudioProcessor processor;
    if (preset >= 0)
    {
        EXPECT_TRUE (processor.getPresetManager().loadFactoryPreset (preset));
    }
    Values values;
    for (int i = 0; i < grumvale::numParameters; ++i)
        values.push_back (processor.parameters.getParameter (grumvale::parameterIdString (i))->getValue());
    return values;
}

// Every parameter as a hosted instance holds it. A VST3 plug-in's edits of
// its own reach JUCE's host only through a message loop this test does not
// run, so they are read from the state it saves; an LV2 plug-in reports them
// from its processing.
Values heldBy (juce::AudioPluginInstance& instance, Format format)
{
    Values values ((size_t) grumvale::numParameters, -1.0f);
    if (format == Format::lv2)
    {
        juce::AudioBuffer<float> silence (2, 512);
        juce::MidiBuffer midi;
        silence.clear();
        instance.processBlock (silence, midi);
        for (int i = 0; i < grumvale::numParameters; ++i)
            values[(size_t) i] = pluginhost::parameter (instance, i).getValue();
        return values;
    }

    const auto blob = pluginhost::componentState (instance);
    const auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    EXPECT_NE (state, nullptr);
    if (state != nullptr)
        for (const auto* param : state->getChildWithTagNameIterator ("PARAM"))
            if (const int i = grumvale::parameterIndex (param->getStringAttribute ("id").toStdString()); i >= 0)
                values[(size_t) i] = grumvale::normalisedFromPlain (i, (float) param->getDoubleAttribute ("value"));
    return values;
}
} // namespace

// A host lists LV2 presets in an order of its own, so each is found by name.
// The first factory preset is chosen first, from the defaults a fresh
// instance shows as its current program, and "Default" last.
TEST (HostPresets, EachFormatOffersTheFactoryPresetsAndLoadsThemAsTheWindowDoes)
{
    juce::StringArray programNames { "Default" };
    for (const auto& preset : grumvale::PresetManager::factoryPresets())
        programNames.add (preset.name);
    ASSERT_EQ (programNames.size(), 14);

    for (const auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (format == Format::lv2 ? "LV2" : "VST3");
        auto instance = hosted::loadPlugin (44100.0, 512, format);
        ASSERT_NE (instance, nullptr);
        pluginhost::prepare (*instance, 44100.0, 512);

        juce::StringArray offered;
        for (int program = 0; program < instance->getNumPrograms(); ++program)
            offered.add (instance->getProgramName (program));
        if (format == Format::vst3)
        {
            EXPECT_EQ (offered, programNames);
        }
        ASSERT_EQ (offered.size(), programNames.size());

        for (int chosen = 1; chosen <= programNames.size(); ++chosen)
        {
            const int name = chosen % programNames.size();
            SCOPED_TRACE (programNames[name]);
            const int program = offered.indexOf (programNames[name]);
            ASSERT_GE (program, 0);
            instance->setCurrentProgram (program);

            const auto expected = loadedInTheWindow (name - 1);
            const auto held = heldBy (*instance, format);
            for (int i = 0; i < grumvale::numParameters; ++i)
                EXPECT_NEAR (held[(size_t) i], expected[(size_t) i], 1.0e-5f) << grumvale::parameterIdString (i);
        }
    }
}

TEST (HostPresets, Vst3UnitsGroupTheParametersByEngineWithoutMovingThem)
{
    auto instance = hosted::loadPlugin();
    ASSERT_NE (instance, nullptr);

    std::map<const juce::AudioProcessorParameter*, juce::String> groupOf;
    for (const auto* group : instance->getParameterTree().getSubgroups (true))
        for (const auto* parameter : group->getParameters (false))
            groupOf[parameter] = group->getName();

    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        const auto& parameter = pluginhost::parameter (*instance, i);
        EXPECT_EQ (parameter.getName (100), grumvale::toString (grumvale::parameterTable[(size_t) i].name));
        EXPECT_EQ (groupOf[&parameter], grumvale::toString (grumvale::parameterGroup (i).name))
            << grumvale::parameterIdString (i);
    }
    EXPECT_EQ (groupOf[&pluginhost::parameter (*instance, grumvale::indexOf ("subEngineFollow"))], "Sub Engine");
    EXPECT_EQ (groupOf[&pluginhost::parameter (*instance, grumvale::indexOf ("mix"))], "Global");
}
