#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>

namespace grumvale
{

// One decision of the note tracker: the note to play, -1 to let the voice go,
// and the engine sample at which that note began in the engine's input.
struct SubNoteDecision
{
    int note = -1;
    juce::int64 began = 0;
};

// The note tracker's decisions, each held until the voice is due to take it.
// A voice that hears its input ahead of the listener takes a note when the
// listener hears it begin rather than when the tracker recognised it. Due
// times never go back: a decision due before the last one waits for it.
class SubNoteSchedule
{
public:
    void clear() noexcept { first = count = 0; }

    // A decision that comes while the note taken last still waits replaces
    // it: the tracker changed its mind before the listener heard anything, so
    // a first reading it corrected, or a note it let go at once, is never
    // played. A full schedule hands its oldest decision over at once to make room.
    template <typename Take>
    void add (juce::int64 now, juce::int64 due, SubNoteDecision decision, Take&& take) noexcept
    {
        if (count > 0)
        {
            auto& last = entries[(size_t) ((first + count - 1) % capacity)];
            if (last.decision.note >= 0 && last.due > now)
            {
                last.decision = { decision.note, std::min (last.decision.began, decision.began) };
                return;
            }
            due = std::max (due, last.due);
        }

        if (count == capacity)
            take (pop());

        entries[(size_t) ((first + count) % capacity)] = { due, decision };
        ++count;
    }

    // Hands every decision due by `now` over, oldest first.
    template <typename Take>
    void takeDue (juce::int64 now, Take&& take) noexcept
    {
        while (count > 0 && entries[(size_t) first].due <= now)
            take (pop());
    }

    // Hands every decision over, due or not.
    template <typename Take>
    void takeAll (Take&& take) noexcept
    {
        while (count > 0)
            take (pop());
    }

private:
    struct Entry
    {
        juce::int64 due;
        SubNoteDecision decision;
    };

    // Far more than the decisions a look-ahead of a frame can hold: the
    // tracker decides once a hop, and a frame spans thirty-two hops.
    static constexpr int capacity = 64;

    SubNoteDecision pop() noexcept
    {
        const auto decision = entries[(size_t) first].decision;
        first = (first + 1) % capacity;
        --count;
        return decision;
    }

    std::array<Entry, capacity> entries {};
    int first = 0, count = 0;
};

} // namespace grumvale
