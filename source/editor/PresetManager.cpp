/*
 * Keeps the list of built-in and user presets, the current preset's name and position in that
 * list, and the folder the choosers open in. Built-in presets come from embedded data, ordered by
 * file name; user presets are found by scanning the folder on each call. Every load ends in apply,
 * which moves each changed parameter as a host gesture. Stepping uses currentIndex, and file loads
 * and saves set it to -1 so the next step begins at the first entry.
 */
#include "editor/PresetManager.h"

#include "BinaryData.h"

namespace
{
// Factory preset files are named "NN Name.grmv": the number fixes the list order.
juce::String displayName (const juce::String& fileName)
{
    // "03 Deep Sub.grmv" gives the stem "03 Deep Sub" and the number "03", so the name is "Deep
    // Sub"; "Deep Sub.grmv" keeps "Deep Sub", since its first word is not all digits.
    const auto stem = fileName.upToLastOccurrenceOf (".", false, false);
    const auto number = stem.upToFirstOccurrenceOf (" ", false, false);
    return number.containsOnly ("0123456789") ? stem.fromFirstOccurrenceOf (" ", false, false) : stem;
}
} // namespace

PresetManager::PresetManager (GrumvaleAudioProcessor& p, juce::File folder)
    : processor (p), presetFolder (std::move (folder)), presetDirectory (presetFolder)
{
}

void PresetManager::createPresetFolder() const
{
    presetFolder.createDirectory();
}

juce::File PresetManager::defaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Grumvale Presets");
}

const std::vector<PresetManager::FactoryPreset>& PresetManager::factoryPresets()
{
    // Built once, on first use, and shared by every window.
    static const auto presets = [] {
        std::vector<std::pair<juce::String, int>> files;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            const juce::String original = BinaryData::originalFilenames[i];
            if (original.endsWithIgnoreCase (grumvale::presetfile::extension))
                files.emplace_back (original, i);
        }
        // Sorting the pairs orders by original file name, so the number prefixes set the list
        // order.
        std::sort (files.begin(), files.end());

        std::vector<FactoryPreset> list;
        for (const auto& [original, i] : files)
        {
            int size = 0;
            const char* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            list.push_back ({ displayName (original), data, size });
        }
        return list;
    }();
    return presets;
}

juce::StringArray PresetManager::getFactoryPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets())
        names.add (preset.name);
    return names;
}

juce::Array<juce::File> PresetManager::getUserPresetFiles() const
{
    auto files = presetFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + grumvale::presetfile::extension);
    files.sort();
    return files;
}

void PresetManager::apply (const grumvale::presetfile::Values& values)
{
    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        // values holds one plain value per parameter, indexed like parameterIdString.
        auto* parameter = processor.parameters.getParameter (grumvale::parameterIdString (i));
        const float normalised = parameter->convertTo0to1 (values[(size_t) i]);
        // Untouched parameters stay out of the host's automation lanes.
        if (normalised == parameter->getValue())
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}

void PresetManager::resetToDefault()
{
    apply (grumvale::presetfile::defaultValues());
    currentPresetName = "Default";
    currentIndex = -1;
}

// An index out of range or a preset that fails to parse returns false before anything is applied.
bool PresetManager::loadFactoryPreset (int index)
{
    const auto& presets = factoryPresets();
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return false;

    const auto& preset = presets[(size_t) index];
    juce::String whyNot;
    const auto values = grumvale::presetfile::parse (juce::String::createStringFromData (preset.data, preset.size), whyNot);
    if (! values.has_value())
        return false;

    apply (*values);
    currentPresetName = preset.name;
    currentIndex = index;
    return true;
}

// A user file that cannot be loaded still becomes the current position, so
// that stepping on moves past it instead of stopping there.
juce::Result PresetManager::loadListEntry (int index)
{
    const int factoryCount = (int) factoryPresets().size();
    // Indices below the factory count go to the built-in presets; the rest are counted into the
    // user files as they are scanned now.
    if (index < factoryCount)
        return loadFactoryPreset (index) ? juce::Result::ok() : juce::Result::fail ("A built-in preset is damaged.");

    const auto userFiles = getUserPresetFiles();
    if (! juce::isPositiveAndBelow (index - factoryCount, userFiles.size()))
        return juce::Result::fail ("That preset is no longer in the preset folder.");

    const auto result = loadPresetFile (userFiles.getReference (index - factoryCount));
    currentIndex = index;
    return result;
}

juce::Result PresetManager::nextPreset()
{
    // With three factory presets and two user files, count is 5: from -1 the next step loads entry
    // 0, from 4 it resets to the defaults.
    const int count = (int) factoryPresets().size() + getUserPresetFiles().size();
    if (count == 0)
        return juce::Result::ok();

    if (currentIndex < 0)
        return loadListEntry (0);
    if (currentIndex < count - 1)
        return loadListEntry (currentIndex + 1);

    resetToDefault();
    return juce::Result::ok();
}

juce::Result PresetManager::previousPreset()
{
    const int count = (int) factoryPresets().size() + getUserPresetFiles().size();
    // From the defaults (-1), from entry 0, or from an index past a list that has shrunk, stepping
    // back resets to the defaults rather than going to the last entry.
    if (currentIndex >= 1 && currentIndex <= count)
        return loadListEntry (currentIndex - 1);

    resetToDefault();
    return juce::Result::ok();
}

juce::Result PresetManager::loadPresetFile (const juce::File& file)
{
    juce::String whyNot;
    const auto values = grumvale::presetfile::read (file, whyNot);
    // A failed read applies nothing and passes on the reader's reason.
    if (! values.has_value())
        return juce::Result::fail (whyNot);

    applyPresetFile (file, *values);
    return juce::Result::ok();
}

void PresetManager::applyPresetFile (const juce::File& file, const grumvale::presetfile::Values& values)
{
    apply (values);
    currentPresetName = file.getFileNameWithoutExtension();
    currentIndex = -1;
    // The file's folder becomes where the next chooser opens, even outside the preset folder.
    presetDirectory = file.getParentDirectory();
}

juce::Result PresetManager::savePresetFile (const juce::File& chosen)
{
    const auto file = grumvale::presetfile::withExtension (chosen);
    // The file holds a copy of the whole parameter state; the name and folder change only when the
    // write succeeds.
    const auto result = grumvale::presetfile::write (processor.parameters.copyState(), file);
    if (result.wasOk())
    {
        currentPresetName = file.getFileNameWithoutExtension();
        currentIndex = -1;
        presetDirectory = file.getParentDirectory();
    }
    return result;
}
