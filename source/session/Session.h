#pragma once

#include "presets/PresetManager.h"
#include "session/EditHistory.h"
#include "session/SettingsSlots.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace grumvale
{

// What a host's project keeps of the plug-in, and what outlives the window:
// the parameters, the window's size, the current preset and the A/B slots,
// written to and read from one state blob; and the window's undo history.
class Session
{
public:
    explicit Session (juce::AudioProcessorValueTreeState& parameters);

    // The window's size as a share of its 960 x 600 design.
    static constexpr float minEditorScale = 0.75f, maxEditorScale = 2.0f;
    float getEditorScale() const noexcept { return editorScale.load(); }
    void setEditorScale (float scale) noexcept;

    void write (juce::MemoryBlock& destination) const;

    enum class Restored
    {
        nothing,    // no data: the host had nothing to restore
        unreadable, // not a state of ours; everything stays as it was
        current,
        fromNewerVersion // a later Grumvale's: what this build lacks was left out
    };

    // Message thread: replaces the parameters and the session with a blob's.
    Restored restore (const void* data, int sizeInBytes);

    PresetManager& getPresetManager() noexcept { return presets; }
    EditHistory& getEditHistory() noexcept { return history; }
    SettingsSlots& getSettingsSlots() noexcept { return slots; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    PresetManager presets { parameters };
    EditHistory history { parameters };
    SettingsSlots slots { parameters };
    std::atomic<float> editorScale { 1.0f };
};

} // namespace grumvale
