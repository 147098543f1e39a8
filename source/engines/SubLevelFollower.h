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
class SubLevelFollower
{
public:
    // The longest look into the past, in samples at the analysis rate.
    static constexpr int capacity = 2048;

    void prepare (float analysisRate) noexcept;

    // One sample at the analysis rate.
    void push (float sample) noexcept { ring[(std::size_t) (written++ & (capacity - 1))] = sample; }

    // The amplitude of `frequency` over whole periods centred `delay` samples
    // before the newest one; where that would reach past the newest, the
    // periods end at it.
    float fundamentalAmplitude (float frequency, int delay) const noexcept;

    // The fundamental of the note the tracker names by `namedFrequency`,
    // judged from the newest samples. The tracker reads some notes an octave
    // low, where they carry a weak partial an octave under the fundamental;
    // the named frequency then holds far less than the octave above it.
    float fundamentalFrequency (float namedFrequency) const noexcept;

private:
    // Under this share of the octave above, the named frequency is no fundamental.
    static constexpr float missingShare = 0.25f;

    // Short periods are summed several at a time, so that the part period a
    // whole number of samples leaves over stays a small share of the sum.
    static constexpr int shortestWindow = 64;

    std::array<float, capacity> ring {};
    unsigned int written = 0;
    float analysisRate = 11025.0f;
};

} // namespace grumvale
