#include "dsp/SeamSearch.h"

#include <algorithm>
#include <cmath>

namespace grumvale
{

namespace
{
// Sum of x[a + i] * x[b + i] over a stretch of a power-of-two ring.
double dot (const std::vector<float>& ring, int64_t a, int64_t b, int length) noexcept
{
    const int64_t ringMask = (int64_t) ring.size() - 1;
    const auto first = (size_t) (a & ringMask), second = (size_t) (b & ringMask);
    float sums[4] = {};
    if (first + (size_t) length <= ring.size() && second + (size_t) length <= ring.size())
    {
        const float* x = ring.data() + first;
        const float* y = ring.data() + second;
        int i = 0;
        for (; i + 4 <= length; i += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += x[i + k] * y[i + k];
        for (; i < length; ++i)
            sums[0] += x[i] * y[i];
    }
    else
    {
        for (int i = 0; i < length; ++i)
            sums[0] += ring[(size_t) ((a + i) & ringMask)] * ring[(size_t) ((b + i) & ringMask)];
    }
    return (double) sums[0] + (double) sums[1] + (double) sums[2] + (double) sums[3];
}

double sampleOf (const std::vector<float>& ring, int64_t i) noexcept
{
    return ring[(size_t) (i & ((int64_t) ring.size() - 1))];
}

// Likeness of the stretch at `from` to the stretch at `from + direction * lag`
// for every `stride`-th lag, over every channel's ring; the later stretch's
// energy is kept up to date as it slides instead of summed again.
template <typename RingOf>
void likeness (RingOf ringOf, int channels, std::vector<double>& scores, int64_t from, int length, int firstLag,
               int lastLag, int direction, int stride = 1) noexcept
{
    double reference = 0.0, sliding = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        reference += dot (ringOf (c), from, from, length);
        sliding += dot (ringOf (c), from + direction * firstLag, from + direction * firstLag, length);
    }
    for (int lag = firstLag; lag <= lastLag; ++lag)
    {
        const int64_t candidate = from + direction * lag;
        if ((lag - firstLag) % stride == 0)
        {
            double together = 0.0;
            for (int c = 0; c < channels; ++c)
                together += dot (ringOf (c), from, candidate, length);
            const double energy = reference * sliding;
            scores[(size_t) (lag - firstLag)] = energy > 1.0e-20 ? together / std::sqrt (energy) : 0.0;
        }

        const int64_t leaving = direction > 0 ? candidate : candidate + length - 1;
        const int64_t arriving = direction > 0 ? candidate + length : candidate - 1;
        for (int c = 0; c < channels; ++c)
        {
            const double out = sampleOf (ringOf (c), leaving), in = sampleOf (ringOf (c), arriving);
            sliding += in * in - out * out;
        }
        sliding = std::max (0.0, sliding);
    }
}
} // namespace

SeamSearch::SeamSearch (const SampleHistory& h, int longestLag)
    : history (h)
{
    const int d = history.decimation();
    scores.assign ((size_t) std::max (longestLag / d + 4, 8 * d + 8), 0.0);
}

void SeamSearch::coarseLikeness (int64_t from, int length, int firstLag, int lastLag, int direction) noexcept
{
    likeness ([this] (int c) -> const std::vector<float>& { return history.coarse (c); }, history.numChannels(), scores,
              from, length, firstLag, lastLag, direction);
}

void SeamSearch::fineLikeness (int64_t from, int length, int firstLag, int lastLag, int stride) noexcept
{
    likeness ([this] (int c) -> const std::vector<float>& { return history.fine (c); }, history.numChannels(), scores,
              from, length, firstLag, lastLag, 1, stride);
}

// Short lags always look alike on a low note, so only peaks count as periods;
// a longer period that is barely more alike than a shorter one is a multiple
// of it or a near miss, and the shorter seam follows the pitch more closely.
SeamSearch::Match SeamSearch::choose (int firstLag, int lastLag) const noexcept
{
    constexpr double nearlyAsAlike = 0.03;
    const auto score = [&] (int lag) { return scores[(size_t) (lag - firstLag)]; };
    const auto isPeak = [&] (int lag)
    { return lag > firstLag && lag < lastLag && score (lag) > score (lag - 1) && score (lag) >= score (lag + 1); };

    int best = firstLag;
    double bestPeak = -2.0;
    for (int lag = firstLag; lag <= lastLag; ++lag)
    {
        if (score (lag) > score (best))
            best = lag;
        if (isPeak (lag))
            bestPeak = std::max (bestPeak, score (lag));
    }
    for (int lag = firstLag + 1; lag < lastLag; ++lag)
        if (isPeak (lag) && score (lag) >= std::max (periodicLikeness, bestPeak - nearlyAsAlike))
            return { (double) lag, score (lag), true };
    return { (double) best, score (best), false };
}

SeamSearch::Match SeamSearch::ahead (int64_t end, int length, int shortest, int longest) noexcept
{
    const int d = history.decimation();
    const int firstLag = (shortest + d - 1) / d, lastLag = longest / d, coarseLength = std::max (2, length / d);
    if (lastLag < firstLag + 2)
        return { (double) std::max (1, longest), 0.0, false };

    coarseLikeness (end / d - coarseLength, coarseLength, firstLag, lastLag, 1);
    const Match coarse = choose (firstLag, lastLag);
    auto fine = refine (end, length, coarse.lag * d, shortest, longest);
    fine.periodic = coarse.periodic;
    return fine;
}

SeamSearch::Match SeamSearch::refine (int64_t end, int length, double around, int shortest, int longest) noexcept
{
    // Four coarse samples either side, since the stretch refined on may see a
    // moving pitch elsewhere; every other lag first, which the likeness of a
    // bass note's partials varies too slowly to miss, then each lag around the
    // best, with one to spare either side for the parabola below.
    const int centre = (int) std::lround (around);
    const int low = std::max (shortest, centre - refineReach()), high = std::min (longest, centre + refineReach());
    if (high - low < 4)
        return { around, 0.0, false };
    fineLikeness (end - length, length, low, high, 2);
    int best = low;
    for (int lag = low; lag <= high; lag += 2)
        if (scores[(size_t) (lag - low)] > scores[(size_t) (best - low)])
            best = lag;

    const int first = std::max (low, best - 2), last = std::min (high, best + 2);
    fineLikeness (end - length, length, first, last, 1);
    const auto score = [&] (int lag) { return scores[(size_t) (lag - first)]; };
    best = std::clamp (best, first + 1, last - 1);
    for (int lag = first + 1; lag < last; ++lag)
        if (score (lag) > score (best))
            best = lag;

    // A period is rarely a whole number of samples, and a jump a sample off
    // would detune the layer by a tenth of a percent; the peak of a parabola
    // through the neighbouring scores finds the fraction.
    const double before = score (best - 1), peak = score (best), after = score (best + 1);
    const double curvature = before - 2.0 * peak + after;
    const double fraction = curvature < 0.0 ? std::clamp (0.5 * (before - after) / curvature, -0.5, 0.5) : 0.0;
    return { best + fraction, peak, false };
}

SeamSearch::Match SeamSearch::behind (int length, int shortest, int longest) noexcept
{
    const int d = history.decimation();
    const int firstLag = (shortest + d - 1) / d, lastLag = longest / d, coarseLength = std::max (2, length / d);
    const int64_t complete = history.written() / d;
    if (lastLag < firstLag + 2 || complete < coarseLength + lastLag)
        return {};

    coarseLikeness (complete - coarseLength, coarseLength, firstLag, lastLag, -1);
    auto match = choose (firstLag, lastLag);
    match.lag *= d;
    return match;
}

} // namespace grumvale
