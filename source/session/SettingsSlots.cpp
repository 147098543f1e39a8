/*
 * Keeps the A/B comparison: the live parameters hold the slot in use, and `waiting` holds the
 * other slot's normalised values. The slot fields are guarded by a mutex, because writeSession may
 * run on a host thread. switchSlot and copy read and set the parameters outside the lock and touch
 * only the slot fields inside it. Session::restore must call takeSession on the XML before the
 * parameters are replaced, because it strips the two attributes from the root. It calls
 * restoreSession afterwards, because a missing or damaged list falls back to the freshly restored
 * parameters.
 */
#include "session/SettingsSlots.h"

#include <cmath>

namespace grumvale
{

namespace
{
const juce::Identifier activeSlotAttribute { "abSlot" }, waitingSlotAttribute { "abWaiting" };

// Parameters are only ever appended: a list saved before some were added
// names all the others, and those take the values they had back then; a list
// from a later Grumvale starts with this build's.
bool listsEveryParameterItsStateKnew (int count, bool fromNewerVersion)
{
    // An empty or missing list fails. A list longer than this build's fails unless it comes from a
    // newer version; the extra values are then ignored.
    if (count <= 0 || (count > numParameters && ! fromNewerVersion))
        return false;
    // Every parameter past the list's end must have an older-state value. With 44 values, index 44
    // (subEngineFollow) has one, so the list passes; with 43, index 43 (shakerDepth) has none, so
    // it fails.
    for (int i = count; i < numParameters; ++i)
        if (! parameterTable[(size_t) i].valueInOlderStates.has_value())
            return false;
    return true;
}
} // namespace

SettingsSlots::SettingsSlots (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
}

SettingsSlots::Slot SettingsSlots::getActive() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return active;
}

void SettingsSlots::switchSlot()
{
    const auto inUse = takeSnapshot (parameters);
    ParameterSnapshot next;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // On the first switch nothing is waiting yet, so both slots get the live values and the
        // apply below changes nothing.
        next = waitingSet ? waiting : inUse;
        waiting = inUse;
        waitingSet = true;
        active = active == a ? b : a;
    }
    // The apply runs outside the lock and keeps the page, so the window stays where it is.
    applySnapshot (parameters, next, true);
}

void SettingsSlots::copy (Slot from, Slot to)
{
    if (from == to)
        return;

    const auto inUse = takeSnapshot (parameters);
    // Copying the active slot onto the other only overwrites the waiting values; the parameters do
    // not change.
    if (from == getActive())
    {
        const std::lock_guard<std::mutex> guard (lock);
        waiting = inUse;
        waitingSet = true;
        return;
    }

    // Copying the waiting slot onto the active one loads its values into the parameters and leaves
    // them waiting as well, so both slots end up alike.
    ParameterSnapshot parked;
    {
        const std::lock_guard<std::mutex> guard (lock);
        parked = waitingSet ? waiting : inUse;
    }
    applySnapshot (parameters, parked, true);
}

void SettingsSlots::writeSession (juce::ValueTree& state) const
{
    const auto inUse = takeSnapshot (parameters);
    const std::lock_guard<std::mutex> guard (lock);
    juce::StringArray values;
    // When nothing is waiting yet, the live values are written, so the blob always holds a full
    // list, each value with seven decimal places.
    for (float value : waitingSet ? waiting : inUse)
        values.add (juce::String (value, 7));
    state.setProperty (activeSlotAttribute, (int) active, nullptr);
    state.setProperty (waitingSlotAttribute, values.joinIntoString (" "), nullptr);
}

SettingsSlots::Session SettingsSlots::takeSession (juce::XmlElement& state, bool fromNewerVersion)
{
    Session session;
    // Any value but 1, including a missing attribute (read as 0), restores slot A.
    session.active = state.getIntAttribute (activeSlotAttribute) == 1 ? b : a;

    juce::StringArray values;
    values.addTokens (state.getStringAttribute (waitingSlotAttribute), " ", {});
    // Dropping empty tokens stops doubled spaces from counting as values.
    values.removeEmptyStrings();
    if (listsEveryParameterItsStateKnew (values.size(), fromNewerVersion))
    {
        session.hasWaiting = true;
        for (int i = 0; i < numParameters; ++i)
        {
            if (i >= values.size())
            {
                // A parameter missing from an older list gets its older-state value, normalised;
                // subEngineFollow's 0 becomes (0 - 0) / (100 - 0) = 0.
                session.waiting[(size_t) i] = normalisedFromPlain (i, parameterTable[(size_t) i].valueWhenAbsent());
                continue;
            }
            const auto text = values[i];
            const float value = text.getFloatValue();
            // A token with any other character, or a value that is not finite, clears hasWaiting;
            // the loop still finishes, but restoreSession then ignores the list.
            const bool number = text.containsOnly ("0123456789.-+eE") && std::isfinite (value);
            session.hasWaiting = session.hasWaiting && number;
            session.waiting[(size_t) i] = juce::jlimit (0.0f, 1.0f, number ? value : 0.0f);
        }
    }

    // Removed so the attributes are not carried into the parameters' state tree.
    state.removeAttribute (activeSlotAttribute.toString());
    state.removeAttribute (waitingSlotAttribute.toString());
    return session;
}

void SettingsSlots::restoreSession (const Session& session)
{
    const auto inUse = takeSnapshot (parameters);
    const std::lock_guard<std::mutex> guard (lock);
    active = session.active;
    // Without a usable list, the waiting slot copies the restored parameters, and both slots are
    // alike.
    waiting = session.hasWaiting ? session.waiting : inUse;
    waitingSet = true;
}

} // namespace grumvale
