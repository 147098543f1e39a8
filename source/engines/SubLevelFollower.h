#pragma once

#include <array>
#include <cstddef>

namespace grumvale
{

// The level of a note's fundamental in the Sub Engine's analysis signal, at a
// chosen point of the recent past. It is the amplitude at the fundamental's
// frequency over whole periods of it: such a sum cancels every harmonic and
// any offset, so a bright note and a dull one at the same fundamental read
// alike, and it follows the note's attack and decay within a period.
//
// The tracker reads some notes an octave low, where they carry a partial an
// octave under the fundamental, and the periods of the named frequency then
// cancel most of the note: such a note is followed at the octave above. Which
// of the two holds it is judged once per note, from the periods that end
// 64 ms into it, past most attacks, so that the judgement falls alike however
// much the analysis hears ahead; until it has heard that much, the named
// octave stands, and a change of mind glides in.
class SubLevelFollower
{
public:
    // The longest look into the past, in samples at the analysis rate.
    static constexpr int capacity = 2048;

    void prepare (float analysisRate) noexcept;

    // One sample at the analysis rate.
    void push (float sample) noexcept { ring[(std::size_t) (written++ & (capacity - 1))] = sample; }

    // The note the tracker took, by the frequency it names, of which the
    // analysis has heard `heard` samples so far.
    void startNote (float namedFrequency, int heard) noexcept;

    // The level of the note's fundamental over whole periods centred `delay`
    // samples before the newest one; where that would reach past the newest,
    // the periods end at it. 0 before any note.
    float measure (int delay) noexcept;

private:
    // A note's own odd partials, its fundamental and its third, hold at least
    // this share of its even ones; a partial an octave under the fundamental
    // comes with hardly any, as the odd multiples of it are no partials.
    static constexpr float missingShare = 0.35f;
    static constexpr double judgedAfterSeconds = 0.064;
    static constexpr int octaveGlideMeasurements = 16;

    // Short periods are summed several at a time, so that the part period a
    // whole number of samples leaves over stays a small share of the sum.
    static constexpr int shortestWindow = 64;

    // The amplitude of one frequency over whole periods of the named one, the
    // newest of them `newestAge` samples old. Those periods cancel every
    // multiple of the named frequency but the one read: the partial an octave
    // under a note too, when the tracker named that partial.
    float amplitudeEndingAt (float frequency, int newestAge) const noexcept;
    float amplitudeAt (float frequency, int delay) const noexcept;
    double namedSpan() const noexcept;
    static double spanFor (double period) noexcept;
    void judgeOctaveOnce() noexcept;

    std::array<float, capacity> ring {};
    unsigned int written = 0;
    float analysisRate = 11025.0f;

    float namedHz = 0.0f;
    unsigned int noteBegan = 0; // in samples written
    bool judged = true, octaveAbove = false;
    float towardsOctaveAbove = 0.0f; // 0 the named frequency, 1 the octave above
};

} // namespace grumvale
