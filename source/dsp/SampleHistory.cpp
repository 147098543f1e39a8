/*
 * Keeps each channel's recent samples in a power-of-two ring, plus a coarse ring of means over
 * each run of coarseStep samples. write appends one sample per channel and closes a coarse mean
 * when a run ends; read interpolates between four stored samples.
 */
#include "dsp/SampleHistory.h"

#include <algorithm>
#include <cmath>

namespace grumvale
{

namespace
{
// For n of 1 or less this returns 1.
int64_t powerOfTwoAtLeast (int64_t n)
{
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}
} // namespace

SampleHistory::SampleHistory (int channels, int64_t span, int decimation)
    : coarseStep (std::max (1, decimation))
{
    // At least four samples, as read needs four; a power of two lets count & mask stand for count
    // modulo capacity.
    const int64_t capacity = powerOfTwoAtLeast (std::max<int64_t> (span, 4));
    const int64_t coarseCapacity = powerOfTwoAtLeast (capacity / coarseStep + 1);
    mask = capacity - 1;
    coarseMask = coarseCapacity - 1;
    rings.assign ((size_t) std::max (1, channels), std::vector<float> ((size_t) capacity, 0.0f));
    coarseRings.assign (rings.size(), std::vector<float> ((size_t) coarseCapacity, 0.0f));
    coarseSums.assign (rings.size(), 0.0f);
}

void SampleHistory::reset() noexcept
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    for (auto& ring : coarseRings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (coarseSums.begin(), coarseSums.end(), 0.0f);
    count = 0;
}

void SampleHistory::write (const float* const* inputs, int index) noexcept
{
    const auto slot = (size_t) (count & mask);
    // With a coarseStep of 4, samples 0 to 3 fill coarse slot 0, which is written when count is 3.
    const bool coarseDone = (count + 1) % coarseStep == 0;
    const auto coarseSlot = (size_t) ((count / coarseStep) & coarseMask);
    for (size_t c = 0; c < rings.size(); ++c)
    {
        const float x = inputs[c] != nullptr && std::isfinite (inputs[c][index]) ? inputs[c][index] : 0.0f;
        rings[c][slot] = x;
        coarseSums[c] += x;
        if (coarseDone)
        {
            coarseRings[c][coarseSlot] = coarseSums[c] / (float) coarseStep;
            coarseSums[c] = 0.0f;
        }
    }
    ++count;
}

float SampleHistory::read (int channel, double position) const noexcept
{
    // Below 1 the sample before `whole` would be missing.
    if (position < 1.0)
        return 0.0f;
    const auto whole = (int64_t) position;
    const auto t = (float) (position - (double) whole);
    const auto& ring = rings[(size_t) channel];
    const float y0 = ring[(size_t) ((whole - 1) & mask)], y1 = ring[(size_t) (whole & mask)],
                y2 = ring[(size_t) ((whole + 1) & mask)], y3 = ring[(size_t) ((whole + 2) & mask)];
    // With t = 0 this gives y1 and with t = 1 it gives y2, so the curve passes through the stored
    // samples.
    const float c1 = 0.5f * (y2 - y0), c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3,
                c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * t + c2) * t + c1) * t + y1;
}

} // namespace grumvale
