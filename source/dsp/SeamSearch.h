#pragma once

#include "dsp/SampleHistory.h"

#include <vector>

namespace grumvale
{

// Finds how far a reading can jump so that the seam falls between two alike
// stretches of the input: a whole number of the signal's periods, or of the
// common period of two notes. Likeness is the correlation of the stretches
// summed over all channels and normalised by their energy, so that channels
// in opposite phase count like one. The lags are looked for on the coarse
// history, which is all a period needs, then refined at full rate.
class SeamSearch
{
public:
    struct Match
    {
        double lag = 0.0;      // in samples, with the fraction found between them
        double likeness = 0.0; // -1 to 1
        bool periodic = false; // a peak of likeness high enough to splice on
    };

    static constexpr double periodicLikeness = 0.8;

    SeamSearch (const SampleHistory& history, int longestLag);

    // The stretch of `length` samples ending at `end` against the stretches
    // `lag` later, for lags in [shortest, longest]. Among the peaks nearly as
    // alike as the best, the shortest lag; without one, the best lag.
    Match ahead (int64_t end, int length, int shortest, int longest) noexcept;

    // The lag near `around` (within four coarse samples) at which the stretch of
    // `length` ending at `end` is most alike to the one `lag` later, to a
    // fraction of a sample.
    Match refine (int64_t end, int length, double around, int shortest, int longest) noexcept;

    // How far either side of `around` a refinement looks.
    int refineReach() const noexcept { return 4 * history.decimation() + 1; }

    // The newest `length` samples against the stretches `lag` earlier: the
    // period of what comes in now, to a coarse sample.
    Match behind (int length, int shortest, int longest) noexcept;

private:
    void coarseLikeness (int64_t from, int length, int firstLag, int lastLag, int direction) noexcept;
    void fineLikeness (int64_t from, int length, int firstLag, int lastLag, int stride) noexcept;
    Match choose (int firstLag, int lastLag) const noexcept;

    const SampleHistory& history;
    std::vector<double> scores; // likeness, lag by lag from the first lag asked for
};

} // namespace grumvale
