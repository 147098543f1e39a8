#include "dsp/PeriodChange.h"
#include "octaveeval/OctaveSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// The starts of the changes found in `x`, told the note's period.
std::vector<int64_t> changesIn (const std::vector<float>& x, double period)
{
    grumvale::SampleHistory history (1, 8192, 12);
    grumvale::PeriodChange change (history, rate);
    std::vector<int64_t> found;
    const float* in[] = { x.data() };
    for (int i = 0; i < (int) x.size(); ++i)
    {
        history.write (in, i);
        if (change.push (period))
            found.push_back (change.start());
    }
    return found;
}
} // namespace

// Plucks of one loudness: the level hardly moves, but each strike breaks
// from the note, and the change starts at it. Six periods apart (109 ms) each
// strike meets the note where its waveform is loud, and the gap before it
// shows; half a period later the waveform a period back is near silent and
// hides the gap, but the strike still starts the note at a phase of its own.
TEST (PeriodChange, FindsEachDampedStrikeOfANoteRingingAtOneLevel)
{
    for (const double periodsApart : { 6.0, 6.5, 4.4 })
    {
        std::vector<octavesignals::Pluck> train;
        for (int i = 0; i < 12; ++i)
            train.push_back ({ 0.2 + periodsApart / 55.0 * i, 55.0, 0.25 });
        const auto x = octavesignals::plucks (train, (int) ((train.back().seconds + 0.2) * rate), rate);

        const auto found = changesIn (x, rate / 55.0);
        ASSERT_EQ (found.size(), train.size() - 1) << periodsApart << " periods apart";
        for (size_t i = 1; i < train.size(); ++i)
        {
            const double strike = train[i].seconds * rate;
            EXPECT_GE ((double) found[i - 1], strike - 0.004 * rate) << periodsApart << " periods apart, pluck " << i;
            EXPECT_LE ((double) found[i - 1], strike + 0.001 * rate) << periodsApart << " periods apart, pluck " << i;
        }
    }
}

// A pitch that moves unsettles the waveform but leaves no gap.
TEST (PeriodChange, TakesNoVibratoOrSlideForAStrike)
{
    const int length = (int) (2.0 * rate);
    struct Case
    {
        const char* name;
        octavesignals::PitchTrack pitch;
    };
    const Case cases[] = {
        { "vibrato on E1", octavesignals::vibrato (41.2, 6.0, 60.0, length, rate) },
        { "vibrato on A1", octavesignals::vibrato (55.0, 6.0, 60.0, length, rate) },
        { "slide up from A1", octavesignals::slide (55.0, 12.0, (int) rate, (int) (0.1 * rate), length) },
        { "slide down to A1", octavesignals::slide (110.0, -12.0, (int) rate, (int) (0.1 * rate), length) }
    };
    for (const auto& c : cases)
    {
        const auto x = octavesignals::harmonicTone (c.pitch, rate, 0.25);
        EXPECT_TRUE (changesIn (x, rate / c.pitch.front()).empty()) << c.name;
    }
}
