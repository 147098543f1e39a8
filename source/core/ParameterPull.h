#pragma once

#include "state/ParameterTable.h"
#include "engines/EngineSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace grumvale
{

// What the stages around the engines need for one block.
struct BlockSettings
{
    float inputGainDb = 0.0f, outputGainDb = 0.0f;
    float mix = 1.0f;
    bool phaseInverted = false, analog = false, bypass = false;
    bool bassStackSolo = false, subEngineSolo = false;
};

// Reads the parameter tree once per block on the audio thread and hands each
// engine value that changed to its engine there, so that engine settings are
// written by the thread that processes and by no other. Whatever changed the
// value (automation, the window, a preset, a restored state) takes effect at
// the next block.
class ParameterPull
{
public:
    explicit ParameterPull (juce::AudioProcessorValueTreeState& tree);

    // Audio thread, at the start of a block.
    BlockSettings pull (EngineSet& engines) noexcept;

    // While no block runs (construction, preparation): every value into the engines.
    BlockSettings pushAll (EngineSet& engines) noexcept;

    // Any thread: the next pull hands every value over again, so that each
    // engine ends on its own quality rather than the global one.
    void requestFullPush() noexcept { fullPushDue.store (true, std::memory_order_release); }

    // The tree's plain value; a value that is not finite reads as the default.
    float plainValue (int index) const noexcept;
    int choiceIndex (int index) const noexcept;
    bool isOn (int index) const noexcept { return plainValue (index) > 0.5f; }

private:
    std::array<std::atomic<float>*, numParameters> raw {};
    std::array<void (*) (EngineSet&, float) noexcept, numParameters> setters {}; // by host index
    std::array<float, numParameters> applied {};                                 // what the engines hold; audio thread
    std::atomic<bool> fullPushDue { true };
};

// A choice's index: truncation toward zero, anything outside the int range
// the lowest int.
int truncatedIndex (float x) noexcept;

} // namespace grumvale
