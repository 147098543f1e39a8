/*
 * Tracks which preset is current, and loads, steps through and saves presets. One list joins the
 * built-in presets, sorted by resource file name, with the user folder's preset files after them.
 * currentIndex is a position in that list, or -1 for the default, a saved file, or a file opened
 * directly. When a preset becomes current, a snapshot of the parameter values is taken, and
 * isModified compares against it. Session fields sit behind sessionLock, while parameter snapshots
 * are taken and values applied outside it.
 */
#include "presets/PresetManager.h"

#include "BinaryData.h"

namespace grumvale
{

namespace
{
// Factory preset files are named "NN Name.grmv": the number fixes the list order.
juce::String displayName (const juce::String& fileName)
{
    const auto stem = fileName.upToLastOccurrenceOf (".", false, false);
    const auto number = stem.upToFirstOccurrenceOf (" ", false, false);
    // Example: "03 Deep Rumble.grmv" gives "Deep Rumble". "Bass.grmv", whose first word is not a
    // number, stays "Bass".
    return number.containsOnly ("0123456789") ? stem.fromFirstOccurrenceOf (" ", false, false) : stem;
}

const juce::Identifier presetNameAttribute { "presetName" }, presetIndexAttribute { "presetIndex" },
    presetModifiedAttribute { "presetModified" };
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, juce::File folder)
    : parameters (tree),
      presetFolder (std::move (folder)),
      presetDirectory (presetFolder)
{
    // Until a preset is loaded, the values at construction are the reference for isModified.
    presetValues = takeSnapshot (parameters);
}

void PresetManager::setPresetFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (sessionLock);
    // Resets both the folder searched for user presets and the directory getPresetDirectory
    // reports.
    presetFolder = presetDirectory = folder;
}

juce::String PresetManager::getCurrentPresetName() const
{
    const std::lock_guard<std::mutex> lock (sessionLock);
    return currentPresetName;
}

juce::File PresetManager::getPresetDirectory() const
{
    const std::lock_guard<std::mutex> lock (sessionLock);
    return presetDirectory;
}

bool PresetManager::isModified() const
{
    // The snapshot is taken before locking. A session restored as modified stays modified until
    // another preset becomes current.
    const auto now = takeSnapshot (parameters);
    const std::lock_guard<std::mutex> lock (sessionLock);
    return movedBeforeRestore || differsBeyondPage (now, presetValues);
}

bool PresetManager::isLoading() const
{
    const std::lock_guard<std::mutex> lock (sessionLock);
    return loading;
}

void PresetManager::becomeCurrent (const juce::String& name, int index)
{
    // Taken after the values are in place, so the new preset starts unmodified.
    const auto values = takeSnapshot (parameters);
    const std::lock_guard<std::mutex> lock (sessionLock);
    currentPresetName = name;
    currentIndex = index;
    movedBeforeRestore = false;
    loading = false;
    presetValues = values;
}

// The preset is current from before its first value is set, and loading
// until its last one is.
void PresetManager::load (const presetfile::Values& values, const juce::String& name, int index)
{
    {
        // The name, index and loading flag are published before any value changes, so a reader
        // during apply already sees the new preset as loading.
        const std::lock_guard<std::mutex> lock (sessionLock);
        currentPresetName = name;
        currentIndex = index;
        loading = true;
    }
    apply (values);
    becomeCurrent (name, index);
}

void PresetManager::writeSession (juce::ValueTree& state) const
{
    // isModified takes sessionLock itself, so it must run before the lock here; std::mutex is not
    // recursive.
    const bool modified = isModified();
    const std::lock_guard<std::mutex> lock (sessionLock);
    state.setProperty (presetNameAttribute, currentPresetName, nullptr);
    state.setProperty (presetIndexAttribute, currentIndex, nullptr);
    state.setProperty (presetModifiedAttribute, modified, nullptr);
}

PresetManager::Session PresetManager::takeSession (juce::XmlElement& state)
{
    Session session;
    if (state.hasAttribute (presetNameAttribute.toString()))
    {
        // A name is shown as it is, but never as a path or a line break.
        session.name = state.getStringAttribute (presetNameAttribute).removeCharacters ("\r\n\t").substring (0, 128);
        // The index is kept at -1 or above, and a missing one reads as -1.
        session.index = juce::jmax (-1, state.getIntAttribute (presetIndexAttribute, -1));
        session.modified = state.getBoolAttribute (presetModifiedAttribute, false);
    }
    // An absent, empty or fully stripped name becomes "Default".
    if (session.name.isEmpty())
        session.name = "Default";

    // The three session attributes are taken out of the element, whether or not they were present.
    for (const auto& attribute : { presetNameAttribute, presetIndexAttribute, presetModifiedAttribute })
        state.removeAttribute (attribute.toString());
    return session;
}

void PresetManager::restoreSession (const Session& session)
{
    // becomeCurrent clears movedBeforeRestore, so the saved modified flag has to be set after it.
    becomeCurrent (session.name, session.index);
    const std::lock_guard<std::mutex> lock (sessionLock);
    movedBeforeRestore = session.modified;
}

void PresetManager::createPresetFolder() const
{
    const std::lock_guard<std::mutex> lock (sessionLock);
    presetFolder.createDirectory();
}

juce::File PresetManager::defaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Grumvale Presets");
}

const std::vector<PresetManager::FactoryPreset>& PresetManager::factoryPresets()
{
    // Built once, on first use, from the embedded resources whose original names end in the preset
    // extension.
    static const auto presets = []
    {
        std::vector<std::pair<juce::String, int>> files;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            const juce::String original = BinaryData::originalFilenames[i];
            if (original.endsWithIgnoreCase (presetfile::extension))
                files.emplace_back (original, i);
        }
        // Sorting the (name, resource index) pairs orders them by file name, so the number prefix
        // sets the order.
        std::sort (files.begin(), files.end());

        std::vector<FactoryPreset> list;
        for (const auto& [original, i] : files)
        {
            int size = 0;
            const char* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            // The entry holds a pointer into the embedded data and its size.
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

int PresetManager::currentListIndex() const
{
    const std::lock_guard<std::mutex> lock (sessionLock);
    return currentIndex;
}

int PresetManager::getCurrentFactoryPreset() const
{
    const int index = currentListIndex();
    // A user-file position or -1 gives -1.
    return index < (int) factoryPresets().size() ? index : -1;
}

juce::Array<juce::File> PresetManager::getUserPresetFiles() const
{
    // Only the folder is copied under the lock; the directory search runs without it.
    const auto folder = [this]
    {
        const std::lock_guard<std::mutex> lock (sessionLock);
        return presetFolder;
    }();
    // Only direct children whose names match the extension are taken, then sorted.
    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetfile::extension);
    files.sort();
    return files;
}

void PresetManager::apply (const presetfile::Values& values)
{
    ParameterSnapshot normalised {};
    for (int i = 0; i < numParameters; ++i)
        normalised[(size_t) i] = parameters.getParameter (parameterIdString (i))->convertTo0to1 (values[(size_t) i]);
    applySnapshot (parameters, normalised, false);
}

// Index -1: the default is not a list position, so nextPreset starts again at entry 0.
void PresetManager::resetToDefault() { load (presetfile::defaultValues(), "Default", -1); }

bool PresetManager::loadFactoryPreset (int index)
{
    const auto& presets = factoryPresets();
    // An out-of-range or unparsable preset gives false and leaves the current state untouched.
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return false;

    const auto& preset = presets[(size_t) index];
    juce::String whyNot;
    const auto contents = presetfile::parse (juce::String::createStringFromData (preset.data, preset.size), whyNot);
    if (! contents.has_value())
        return false;

    load (contents->values, preset.name, index);
    return true;
}

// A user file that cannot be loaded still becomes the current position, so
// that stepping on moves past it instead of stopping there.
juce::Result PresetManager::loadListEntry (int index)
{
    const int factoryCount = (int) factoryPresets().size();
    // Positions below the factory count are built-in presets, and the rest index the user files.
    // Example: with 10 built-ins, position 12 is the third user file.
    if (index < factoryCount)
        return loadFactoryPreset (index) ? juce::Result::ok() : juce::Result::fail ("A built-in preset is damaged.");

    const auto userFiles = getUserPresetFiles();
    if (! juce::isPositiveAndBelow (index - factoryCount, userFiles.size()))
        return juce::Result::fail ("That preset is no longer in the preset folder.");

    // On success loadPresetFile sets the index to -1, so the position is written afterwards in
    // every case.
    const auto result = loadPresetFile (userFiles.getReference (index - factoryCount));
    const std::lock_guard<std::mutex> lock (sessionLock);
    currentIndex = index;
    return result;
}

juce::Result PresetManager::nextPreset()
{
    const int count = (int) factoryPresets().size() + getUserPresetFiles().size();
    // With an empty list there is nothing to step to.
    if (count == 0)
        return juce::Result::ok();

    const int index = currentListIndex();
    if (index < 0)
        return loadListEntry (0);
    if (index < count - 1)
        return loadListEntry (index + 1);

    // After the last entry comes the default, whose -1 leads back to entry 0 on the next step.
    resetToDefault();
    return juce::Result::ok();
}

juce::Result PresetManager::previousPreset()
{
    const int count = (int) factoryPresets().size() + getUserPresetFiles().size();
    const int index = currentListIndex();
    // Example with 5 entries: position 3 goes to 2. Position 0, the default's -1, and a position
    // above the entry count all fall back to the default.
    if (index >= 1 && index <= count)
        return loadListEntry (index - 1);

    resetToDefault();
    return juce::Result::ok();
}

juce::Result PresetManager::loadPresetFile (const juce::File& file)
{
    juce::String whyNot;
    const auto preset = presetfile::read (file, whyNot);
    if (! preset.has_value())
        return juce::Result::fail (whyNot);

    applyPresetFile (file, *preset);
    return juce::Result::ok();
}

void PresetManager::applyPresetFile (const juce::File& file, const presetfile::Preset& preset)
{
    load (preset.values, file.getFileNameWithoutExtension(), -1);
    // Set after load, so the flag describes the file just applied.
    newerFileApplied.store (preset.fromNewerVersion);
    const std::lock_guard<std::mutex> lock (sessionLock);
    // getPresetDirectory then reports the folder the file came from.
    presetDirectory = file.getParentDirectory();
}

juce::Result PresetManager::savePresetFile (const juce::File& chosen)
{
    const auto file = presetfile::withExtension (chosen);
    // The whole parameter tree state is written, stamped with the current format version.
    const auto result = presetfile::write (parameters.copyState(), file);
    if (result.wasOk())
    {
        // Only a successful save makes the file current and unmodified, with index -1.
        becomeCurrent (file.getFileNameWithoutExtension(), -1);
        const std::lock_guard<std::mutex> lock (sessionLock);
        presetDirectory = file.getParentDirectory();
    }
    return result;
}

} // namespace grumvale
