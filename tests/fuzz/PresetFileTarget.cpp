#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "presets/PresetFile.h"
#include "render/PresetSettings.h"

namespace
{
// Both readers take a file, so the input goes through one, as a user's preset
// does: the size limit and the text decoding are part of what is fuzzed.
const juce::File& presetOnDisk()
{
    static const juce::TemporaryFile file (grumvale::presetfile::extension);
    return file.getFile();
}
} // namespace

int fuzz::presetFile (const std::uint8_t* data, std::size_t size)
{
    const auto& file = presetOnDisk();
    expect (file.replaceWithData (data, size), "the fuzz input can be written to a temporary file");

    juce::String windowWhyNot;
    const auto preset = grumvale::presetfile::read (file, windowWhyNot);
    expect (preset.has_value() || windowWhyNot.isNotEmpty(), "the window says why it refuses a preset");
    if (preset.has_value())
        for (int i = 0; i < grumvale::numParameters; ++i)
            expect (isUsableValue (i, preset->values[(size_t) i]), "the window loads only finite values in range");

    juce::String renderWhyNot;
    const auto settings = readPresetSettings (file, renderWhyNot);
    if (! settings.has_value())
    {
        expect (renderWhyNot.isNotEmpty(), "the render tool says why it refuses a preset");
        return 0;
    }

    // The render tool refuses what the window would repair, so what it
    // accepts it must render exactly as the window loads it.
    expect (preset.has_value(), "a preset the render tool accepts also loads in the window");
    expect (settings->size() == (size_t) grumvale::numParameters, "the render tool sets every parameter");
    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        const auto& setting = (*settings)[(size_t) i];
        expect (setting.index == i, "the render tool's settings are in table order");
        expect (isUsableValue (i, setting.plainValue), "the render tool sets only finite values in range");
        expect (isWholeWhereItMustBe (i, setting.plainValue),
                "the render tool sets choices, switches and integers to whole numbers");
        expect (setting.plainValue == preset->values[(size_t) i], "the render tool renders what the window loads");
    }
    return 0;
}
