#pragma once

#include "dsp/OnsetDetector.h"
#include "dsp/PeriodChange.h"
#include "dsp/SampleHistory.h"
#include "dsp/SeamSearch.h"

#include <array>
#include <cstdint>
#include <vector>

namespace grumvale
{

// Shifts down by reading the input back slower than it was written, as a tape
// played at a fraction of its speed: every partial keeps its level and lands
// at exactly the ratio of its frequency, with no analysis window and so no
// lower limit on the notes it serves.
//
// To keep pace with the input, a second reading starts a whole number of the
// signal's periods ahead of the first and takes over from it over the whole
// time the first needs to fall that far behind again. Both read alike
// periods, so the sum is one tone; and as one falls behind while the other
// catches up, their mix stays at the same distance behind the input, so
// vibrato and slides come out with the input's timing. The seams' gains
// follow how alike the two readings are: equal gains for the same waveform,
// equal power for unrelated noise.
//
// Each pluck makes a reading start at the pluck itself, timed so that the
// attack comes out exactly `delay` after it went in, however the slower
// reading draws it out; on a chord, only a pluck after which the chord does
// not simply repeat. All channels read at the same places, which keeps a
// stereo image whole.
class SplicingPitchShifter
{
public:
    // Allocates; throws std::invalid_argument for a ratio outside (0, 1).
    SplicingPitchShifter (double sampleRate, int numChannels, double ratio, int delay);

    // In place allowed; any block length; allocates nothing.
    void process (const float* const* inputs, float* const* outputs, int numSamples) noexcept;
    void reset() noexcept;

    int getDelaySamples() const noexcept { return delay; }

private:
    struct Seam
    {
        bool active = false;
        double jump = 0.0; // how far ahead of the first the second reading is
        int length = 0, done = 0;
        float alike = 0.0f; // the readings' likeness, 0 (unrelated) to 1 (one waveform)
    };

    struct Pluck
    {
        int64_t start = 0;
        int64_t due = -1; // when its reading starts fading in; negative until planned
        double from = 0.0;
    };

    void notePluck (int64_t start) noexcept;
    void planPluck (Pluck& pluck, int64_t now) const noexcept;
    void startDuePluck (int64_t now) noexcept;
    bool continuesChord (int64_t start, int64_t now) noexcept;
    void dropFirstPluck() noexcept;
    void maybeStartSeam (int64_t now) noexcept;
    void startSeam (const SeamSearch::Match& match, double lag) noexcept;
    float render (int channel) const noexcept;
    void advance() noexcept;

    const double ratio;
    const int numChannels, delay;
    const int shortestJump, longestJump, matchLength, shortestMatch, slideMatch, shortestSeam, pluckFade, pluckLook,
        lagMargin;
    const int longestNotePeriod, pluckGap, chordCheck;
    static constexpr double chordLikeness = 0.9;
    static constexpr double chordLevelRise = 1.6; // 2 dB of power

    SampleHistory history;
    SeamSearch search;
    OnsetDetector detector;
    PeriodChange change;
    std::vector<float> latest;
    std::vector<const float*> latestPointers;

    double position = 0.0; // the first reading, in input samples since the reset
    Seam seam;
    bool plucking = false; // a pluck's reading fading in over the others
    double pluckPosition = 0.0;
    int pluckDone = 0;
    int64_t noteStart = 0;    // where the note being read starts; seams match within it
    double awaitedJump = 0.0; // a period longer than the reading lags, waited for
    double notePeriod = 0.0;  // of the note read last, when a seam found one; 0 for none
    double chordPeriod = 0.0; // the common period of the notes read last, when longer than a note's
    int64_t lastNoted = 0;    // the start of the pluck noted last

    std::array<Pluck, 8> plucks {};
    int pluckCount = 0;
};

} // namespace grumvale
