/*
 * Reads a preset strictly into a full list of parameter settings. readPresetSettings parses the
 * document, and settingsOf starts every parameter at the value it takes when absent, then
 * overwrites each one the preset names once checkSetting accepts it. It refuses on the first
 * unknown element, bad value or repeated ID. When a refusal comes from a preset whose version is
 * newer than this build, the reason is extended to say so.
 */
#include "render/PresetSettings.h"

#include "state/StateFormat.h"
#include "presets/PresetFile.h"

#include <bitset>

namespace
{
std::optional<std::vector<RenderOptions::ParameterSetting>> settingsOf (const juce::XmlElement& root,
                                                                        juce::String& whyNot)
{
    // Entry i holds parameter i, so settings[index] below replaces the matching default in place.
    std::vector<RenderOptions::ParameterSetting> settings;
    for (int i = 0; i < grumvale::numParameters; ++i)
        settings.push_back ({ i, grumvale::parameterTable[(size_t) i].valueWhenAbsent() });

    // One bit per table parameter, so an ID named a second time is caught.
    std::bitset<grumvale::numParameters> seen;
    for (const auto* element : root.getChildIterator())
    {
        if (! element->hasTagName (grumvale::presetfile::paramTag))
        {
            whyNot = "unexpected element <" + element->getTagName() + "> in the preset";
            return std::nullopt;
        }

        const auto checked = checkSetting (element->getStringAttribute ("id"), element->getStringAttribute ("value"));
        if (! checked.setting.has_value())
        {
            whyNot = checked.error;
            return std::nullopt;
        }

        const auto index = (size_t) checked.setting->index;
        if (seen[index])
        {
            whyNot = "parameter " + element->getStringAttribute ("id") + " appears twice in the preset";
            return std::nullopt;
        }
        seen.set (index);
        settings[index] = *checked.setting;
    }
    return settings;
}
} // namespace

std::optional<std::vector<RenderOptions::ParameterSetting>> readPresetSettings (const juce::File& file,
                                                                                juce::String& whyNot)
{
    const auto root = grumvale::presetfile::readDocument (file, whyNot);
    if (root == nullptr)
        return std::nullopt;

    auto settings = settingsOf (*root, whyNot);
    const auto version = grumvale::stateformat::versionOf (*root);
    // Only a refusal gets the note; a newer preset that reads in full is returned as is.
    if (! settings.has_value() && grumvale::stateformat::isNewerThanThisBuild (version))
        whyNot << " (a newer Grumvale saved it, in a format this build does not know)";
    return settings;
}
