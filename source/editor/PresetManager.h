#pragma once

#include "core/PluginProcessor.h"
#include "editor/PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Loads, saves, steps through and resets presets for one window. The walk
// order is the factory presets, then the user's ".grmv" files of the preset
// folder by name; stepping past either end returns to the defaults.
class PresetManager
{
public:
    struct FactoryPreset
    {
        juce::String name;
        const char* data;
        int size;
    };

    explicit PresetManager (GrumvaleAudioProcessor&, juce::File presetFolder = defaultPresetFolder());

    // "Grumvale Presets" in the user's documents folder.
    static juce::File defaultPresetFolder();

    // Made when the user first saves or loads, not when a window merely opens.
    void createPresetFolder() const;

    // The presets built into the plug-in, in list order.
    static const std::vector<FactoryPreset>& factoryPresets();

    void resetToDefault();
    bool loadFactoryPreset (int index);
    // Steps through the list; a user file that fails to load says why.
    juce::Result nextPreset();
    juce::Result previousPreset();

    // Entry `index` of the list: factory presets first, then user files.
    juce::Result loadListEntry (int index);

    // A user preset: applied, or nothing changes and the result says why.
    juce::Result loadPresetFile (const juce::File&);
    juce::Result savePresetFile (const juce::File&);

    // Applies values already read from a file the user picked.
    void applyPresetFile (const juce::File&, const grumvale::presetfile::Values&);

    juce::StringArray getFactoryPresetNames() const;
    // The ".grmv" files of the preset folder, sorted by name; scanned on each call.
    juce::Array<juce::File> getUserPresetFiles() const;

    juce::String getCurrentPresetName() const { return currentPresetName; }
    juce::File getPresetDirectory() const { return presetDirectory; }

private:
    // Every parameter to its value, each as one host gesture.
    void apply (const grumvale::presetfile::Values&);

    GrumvaleAudioProcessor& processor;
    juce::String currentPresetName { "Default" };
    int currentIndex = -1;  // into factory then user presets; -1 after a reset or a file action
    juce::File presetFolder, presetDirectory;
};
