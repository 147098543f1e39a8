#include "session/Session.h"

#include "state/StateBlob.h"

#include <cmath>

namespace grumvale
{

namespace
{
const juce::Identifier editorScaleAttribute { "editorScale" };
} // namespace

Session::Session (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
}

void Session::setEditorScale (float scale) noexcept
{
    editorScale.store (std::isfinite (scale) ? juce::jlimit (minEditorScale, maxEditorScale, scale) : 1.0f);
}

void Session::write (juce::MemoryBlock& destination) const
{
    auto state = parameters.copyState();
    state.setProperty (editorScaleAttribute, getEditorScale(), nullptr);
    presets.writeSession (state);
    slots.writeSession (state);
    writeStateBlob (state, destination);
}

Session::Restored Session::restore (const void* data, int sizeInBytes)
{
    auto restored = readStateBlob (data, sizeInBytes, parameters);
    auto& xml = restored.tree;
    if (xml == nullptr)
        return data != nullptr && sizeInBytes > 0 ? Restored::unreadable : Restored::nothing;

    // Blobs from before the window could be resized open it at its design size.
    setEditorScale ((float) xml->getDoubleAttribute (editorScaleAttribute, 1.0));
    const auto presetSession = PresetManager::takeSession (*xml);
    const auto slotSession = SettingsSlots::takeSession (*xml, restored.fromNewerVersion);
    // The tree holds parameters only: what else a later Grumvale put on the
    // root is not carried into this build's saves.
    xml->removeAllAttributes();
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    presets.restoreSession (presetSession);
    slots.restoreSession (slotSession);
    return restored.fromNewerVersion ? Restored::fromNewerVersion : Restored::current;
}

} // namespace grumvale
