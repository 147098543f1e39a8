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

private:
    // Short periods are summed several at a time, so that the part period a
    // whole number of samples leaves over stays a small share of the sum.
    static constexpr int shortestWindow = 64;

    std::array<float, capacity> ring {};
    unsigned int written = 0;
    float analysisRate = 11025.0f;
};

} // namespace grumvale
