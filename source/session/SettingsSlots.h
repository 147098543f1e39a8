#pragma once

#include "state/ParameterSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

namespace grumvale
{

// Two complete settings, A and B, to compare. The parameters hold the one in
// use; the other waits here. Both travel in the state blob: the slot in use
// and the waiting slot's values are attributes of the state's root.
class SettingsSlots
{
public:
    enum Slot
    {
        a = 0,
        b = 1
    };

    explicit SettingsSlots (juce::AudioProcessorValueTreeState&);

    Slot getActive() const;

    // Parks the settings in use and brings the other slot's in.
    void switchSlot();

    // Copies one slot's settings over the other's.
    void copy (Slot from, Slot to);

    void writeSession (juce::ValueTree& state) const;

    struct Session
    {
        Slot active = a;
        bool hasWaiting = false;
        ParameterSnapshot waiting {};
    };
    // Read and removed before the parameters are restored; a state without
    // them (or with a damaged list) has both slots alike. A later Grumvale's
    // list may name parameters this build lacks.
    static Session takeSession (juce::XmlElement& state, bool fromNewerVersion);
    void restoreSession (const Session&);

private:
    juce::AudioProcessorValueTreeState& parameters;
    mutable std::mutex lock; // a host may save the state from its own thread
    Slot active = a;
    ParameterSnapshot waiting {};
    bool waitingSet = false; // until then, the waiting slot is a copy of the one in use
};

} // namespace grumvale
