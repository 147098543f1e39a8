#pragma once

#include "state/ParameterSnapshot.h"
#include "presets/PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>

namespace grumvale
{

// Loads, saves, steps through and resets presets for one plug-in instance.
// The walk order is the factory presets, then the user's ".grmv" files of the
// preset folder by name; stepping past either end returns to the defaults.
// The current preset's name, its place in the walk and whether a parameter
// has moved away from it belong to the session: they outlive the window and
// travel in the state blob.
class PresetManager
{
public:
    struct FactoryPreset
    {
        juce::String name;
        const char* data;
        int size;
    };

    explicit PresetManager (juce::AudioProcessorValueTreeState&, juce::File presetFolder = defaultPresetFolder());

    // Where user presets are listed, saved and loaded from.
    void setPresetFolder (const juce::File&);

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

    // Applies a preset already read from a file the user picked.
    void applyPresetFile (const juce::File&, const presetfile::Preset&);

    // True once after a preset file a later Grumvale saved was applied.
    bool takeNewerFileNotice() noexcept { return newerFileApplied.exchange (false); }

    juce::StringArray getFactoryPresetNames() const;
    // The ".grmv" files of the preset folder, sorted by name; scanned on each call.
    juce::Array<juce::File> getUserPresetFiles() const;

    juce::String getCurrentPresetName() const;
    // The factory preset loaded last, or -1 when the current one is not one.
    int getCurrentFactoryPreset() const;
    juce::File getPresetDirectory() const;

    // Whether any parameter but the page has moved away from the current
    // preset since it was loaded (or since the session that had moved it).
    bool isModified() const;
    // Whether a preset's values are being applied; the current preset is
    // already the one they come from.
    bool isLoading() const;

    // The session's part of a saved state: written as attributes of the
    // state's root, read back (and removed) before the parameters are
    // restored. A state without them is the defaults, unmodified.
    void writeSession (juce::ValueTree& state) const;
    struct Session
    {
        juce::String name { "Default" };
        int index = -1;
        bool modified = false;
    };
    static Session takeSession (juce::XmlElement& state);
    // After the parameters were restored: the current values are the preset's.
    void restoreSession (const Session&);

private:
    // Every parameter to its value, each as one host gesture.
    void apply (const presetfile::Values&);
    void becomeCurrent (const juce::String& name, int index);
    void load (const presetfile::Values&, const juce::String& name, int index);
    int currentListIndex() const;

    juce::AudioProcessorValueTreeState& parameters;

    // Any thread but the audio thread: a host may save the state from its own.
    mutable std::mutex sessionLock;
    juce::String currentPresetName { "Default" };
    int currentIndex = -1; // into factory then user presets; -1 after a reset or a file action
    bool movedBeforeRestore = false;
    bool loading = false; // between a load's first value and its last
    ParameterSnapshot presetValues {};
    juce::File presetFolder, presetDirectory;
    std::atomic<bool> newerFileApplied { false };
};

} // namespace grumvale
