#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grumvale
{

// The recent input of every channel, kept at full rate for reading back and
// at a coarse rate for finding periods cheaply. Positions count input samples
// since the reset.
class SampleHistory
{
public:
    // Holds at least `span` samples; `decimation` full-rate samples make one coarse one.
    SampleHistory (int numChannels, int64_t span, int decimation);

    void reset() noexcept;

    // Appends sample `index` of every channel; a missing channel or a sample
    // that is not a finite number is stored as silence.
    void write (const float* const* inputs, int index) noexcept;

    int64_t written() const noexcept { return count; }
    int numChannels() const noexcept { return (int) rings.size(); }
    int decimation() const noexcept { return coarseStep; }

    // Cubic Hermite between the four samples around `position`: a tone read
    // at a fraction of its speed leaves images near the Nyquist frequency,
    // which straight lines between samples would leave 100 dB down and this
    // well below. Silence before the first sample.
    float read (int channel, double position) const noexcept;

    float at (int channel, int64_t index) const noexcept { return rings[(size_t) channel][(size_t) (index & mask)]; }
    float newest (int channel) const noexcept { return at (channel, count - 1); }

    const std::vector<float>& fine (int channel) const noexcept { return rings[(size_t) channel]; }
    const std::vector<float>& coarse (int channel) const noexcept { return coarseRings[(size_t) channel]; }

private:
    std::vector<std::vector<float>> rings, coarseRings;
    std::vector<float> coarseSums;
    int64_t mask = 0, coarseMask = 0, count = 0;
    const int coarseStep;
};

} // namespace grumvale
