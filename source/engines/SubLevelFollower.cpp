#include "engines/SubLevelFollower.h"

#include <algorithm>
#include <cmath>

namespace grumvale
{

void SubLevelFollower::prepare (float rate) noexcept
{
    analysisRate = rate;
    ring.fill (0.0f);
    written = 0;
}

float SubLevelFollower::fundamentalAmplitude (float frequency, int delay) const noexcept
{
    if (! (frequency > 0.0f && frequency < 0.5f * analysisRate))
        return 0.0f;

    // The span is a whole number of periods, in general not a whole number of
    // samples: the oldest sample counts for the part of it that the span covers.
    const double period = analysisRate / frequency;
    const double span = std::min (std::ceil (shortestWindow / period) * period, (double) capacity - 1.0);
    const int whole = (int) span;
    const int newestAge = std::clamp (delay - whole / 2, 0, capacity - 1 - whole);

    // Newest sample first; the phasor turns back by one sample's worth of the
    // frequency at each step.
    const double step = 6.283185307179586 / period;
    const double turnCos = std::cos (step), turnSin = std::sin (step);
    double c = 1.0, s = 0.0, re = 0.0, im = 0.0;
    const unsigned int newest = written - 1u - (unsigned int) newestAge;
    for (int k = 0; k <= whole; ++k)
    {
        const double weight = k < whole ? 1.0 : span - whole;
        const double x = weight * ring[(std::size_t) ((newest - (unsigned int) k) & (capacity - 1))];
        re += x * c;
        im += x * s;
        const double nextCos = c * turnCos + s * turnSin;
        s = s * turnCos - c * turnSin;
        c = nextCos;
    }
    return (float) (2.0 * std::sqrt (re * re + im * im) / span);
}

float SubLevelFollower::fundamentalFrequency (float namedFrequency) const noexcept
{
    const float named = fundamentalAmplitude (namedFrequency, 0);
    const float above = fundamentalAmplitude (2.0f * namedFrequency, 0);
    return named < missingShare * above ? 2.0f * namedFrequency : namedFrequency;
}

} // namespace grumvale
