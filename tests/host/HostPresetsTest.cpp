#include "core/PluginProcessor.h"
#include "host/HostedInstance.h"

// What a host's own preset menu and parameter lists show of the plug-in.
namespace
{
using pluginhost::Format;

} // namespace

// A host lists LV2 presets in an order of its own.
TEST (HostPresets, EachFormatOffersTheFactoryPresetsByName)
{
    juce::StringArray factoryNames;
    for (const auto& preset : PresetManager::factoryPresets())
        factoryNames.add (preset.name);
    ASSERT_EQ (factoryNames.size(), 13);

    for (const auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (format == Format::lv2 ? "LV2" : "VST3");
        auto instance = hosted::loadPlugin (44100.0, 512, format);
        ASSERT_NE (instance, nullptr);

        juce::StringArray offered;
        for (int program = 0; program < instance->getNumPrograms(); ++program)
            offered.add (instance->getProgramName (program));
        if (format == Format::lv2)
            offered.sort (false);
        auto expected = factoryNames;
        if (format == Format::lv2)
            expected.sort (false);
        EXPECT_EQ (offered, expected);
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
        EXPECT_EQ (groupOf[&parameter], grumvale::toString (grumvale::parameterGroup (i).name)) << grumvale::parameterIdString (i);
    }
    EXPECT_EQ (groupOf[&pluginhost::parameter (*instance, grumvale::indexOf ("subEngineFollow"))], "Sub Engine");
    EXPECT_EQ (groupOf[&pluginhost::parameter (*instance, grumvale::indexOf ("mix"))], "Global");
}
