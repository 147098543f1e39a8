#pragma once

#include "dsp/SampleHistory.h"

#include <cstdint>

namespace grumvale
{

// Tells a string struck again from one that rings on, by its waveform. A
// ringing note repeats itself a period later, however it fades; a new pluck
// breaks from it: the string damped before the strike leaves a gap, and the
// strike starts the note at a phase of its own. So it shows where the level
// hardly changes, as in fast notes of one loudness, and where the attack's
// own edge is too soft for the band above the partials to leap.
//
// Every half millisecond the newest 2 ms are held against the 2 ms a period
// earlier (the best of the lags within 4 % of it, which a vibrato moves
// through): the part of their energy that differs. A change is a note that
// repeated itself closely for several milliseconds and now differs by over
// half, and has fallen quiet; it starts where the difference first stands
// out. A louder strike shows plainly in the level, where the onset detector
// takes it.
class PeriodChange
{
public:
    PeriodChange (const SampleHistory& history, double sampleRate);
    void reset() noexcept;

    // After each sample is written; `period` is the note's period in samples,
    // 0 when it has none. True when a change has just been found.
    bool push (double period) noexcept;

    // Where the change found last starts, in samples since the reset.
    int64_t start() const noexcept { return changeStart; }

private:
    // The newest window against the one `lag` earlier: the share of their
    // energy that differs, and the energy of each.
    struct Comparison
    {
        double unlikeness, energyNow, energyBefore;
    };
    Comparison compare (int64_t end, int lag) const noexcept;
    // The energy of a window's length on average over the period ending at `end`.
    double periodEnergy (int64_t end, int period) const noexcept;
    int64_t firstDifference (int64_t end, int lag, int64_t from) const noexcept;
    bool markChange (int64_t end, int lag) noexcept;

    const SampleHistory& history;
    const int step, window, calmNeeded, brokenNeeded;
    int sinceStep = 0;
    int calm = 0, calmBefore = 0, sinceCalm = 0; // in steps: the calm run now, the one before, steps since it
    int broken = 0;                              // steps in a row that differ from a period earlier entirely
    int lastLag = 0;
    int64_t changeStart = 0;
};

} // namespace grumvale
