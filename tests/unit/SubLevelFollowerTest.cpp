// The Sub Engine's level follower on its own: which partial of a note it
// follows, whatever octave the note tracker named.

#include "engines/SubLevelFollower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace
{
constexpr double twoPi = 6.283185307179586;

double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-12)); }
} // namespace

// The tracker can name a note an octave low where the bass carries a partial
// an octave under its fundamental, as some sampled basses do; the level
// followed must still be the fundamental's, and a note whose own fundamental
// is weak must keep it rather than jump to its stronger second harmonic.
TEST (SubLevelFollower, FollowsTheFundamentalWhicheverOctaveTheTrackerNamed)
{
    constexpr float analysisRate = 11025.0f, fundamentalHz = 103.83f; // G#2
    struct Row
    {
        const char* name;
        float namedHz;
        double underOctave;
        std::array<double, 4> harmonics;
    };
    const Row rows[] = {
        { "named an octave low, over a partial an octave under", 0.5f * fundamentalHz, 0.7, { 1.0, 1.6, 0.9, 0.5 } },
        { "named an octave low, nothing under", 0.5f * fundamentalHz, 0.0, { 1.0, 1.6, 0.9, 0.5 } },
        { "named right, a weak fundamental", fundamentalHz, 0.0, { 0.3, 1.0, 0.9, 0.5 } },
        { "named right, a strong fundamental", fundamentalHz, 0.0, { 1.0, 0.5, 0.3, 0.2 } },
    };

    // However much has been heard, so at any phase of the partial under the note.
    for (const auto& row : rows)
        for (double heardSeconds : { 0.3, 0.31, 0.3137, 0.327, 0.35 })
        {
            SCOPED_TRACE (std::string (row.name) + ", " + std::to_string (heardSeconds) + " s heard");
            grumvale::SubLevelFollower follower;
            follower.prepare (analysisRate);

            const int heard = (int) (heardSeconds * analysisRate);
            for (int i = 0; i < heard; ++i)
            {
                const double t = i / (double) analysisRate;
                double x = row.underOctave * std::sin (twoPi * 0.5 * fundamentalHz * t);
                for (size_t h = 0; h < row.harmonics.size(); ++h)
                    x += row.harmonics[h] * std::sin (twoPi * (double) (h + 1) * fundamentalHz * t);
                follower.push (0.1f * (float) x);
            }

            follower.startNote (row.namedHz, heard);
            float level = 0.0f;
            for (int m = 0; m < 32; ++m) // past the glide of a change of mind
                level = follower.measure (0);
            EXPECT_NEAR (decibels (level / (0.1 * row.harmonics[0])), 0.0, 1.0);
        }
}
