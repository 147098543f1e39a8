/*
 * Keeps recent analysis samples in a power-of-two ring and reads a note's fundamental from it as a
 * single-frequency DFT over a whole number of the named frequency's periods. startNote marks where
 * the note began and judges, once enough has been heard, whether to follow the octave above. Until
 * that judgement is made, measure retries it on each call, then moves a blend a sixteenth per call
 * towards the chosen octave.
 */
#include "engines/SubLevelFollower.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace grumvale
{

void SubLevelFollower::prepare (float rate) noexcept
{
    analysisRate = rate;
    ring.fill (0.0f);
    written = 0;
    namedHz = 0.0f;
    judged = true;
    octaveAbove = false;
    towardsOctaveAbove = 0.0f;
}

void SubLevelFollower::startNote (float namedFrequency, int heard) noexcept
{
    namedHz = namedFrequency;
    // The counters are unsigned and wrap, so written - noteBegan stays the count heard since the
    // note began even across overflow.
    noteBegan = written - (unsigned int) std::clamp (heard, 0, capacity);
    judged = octaveAbove = false;
    judgeOctaveOnce();
    towardsOctaveAbove = octaveAbove ? 1.0f : 0.0f;
}

void SubLevelFollower::judgeOctaveOnce() noexcept
{
    const int judgedAt = (int) (judgedAfterSeconds * analysisRate);
    const int heard = (int) (written - noteBegan);
    if (judged || heard < judgedAt)
        return;

    const int newestAge = std::min (heard - judgedAt, capacity - 1);
    const auto at = [&] (float multiple) { return amplitudeEndingAt (multiple * namedHz, newestAge); };
    // The octave above is chosen when the odd multiples (1x, 3x) hold less than 0.35 of the even
    // ones (2x, 4x).
    octaveAbove = at (1.0f) + at (3.0f) < missingShare * (at (2.0f) + at (4.0f));
    judged = true;
}

float SubLevelFollower::measure (int delay) noexcept
{
    if (! (namedHz > 0.0f))
        return 0.0f;

    judgeOctaveOnce();
    const float step = 1.0f / octaveGlideMeasurements;
    towardsOctaveAbove = octaveAbove ? std::min (1.0f, towardsOctaveAbove + step)
                                     : std::max (0.0f, towardsOctaveAbove - step);

    const float named = towardsOctaveAbove < 1.0f ? amplitudeAt (namedHz, delay) : 0.0f;
    const float above = towardsOctaveAbove > 0.0f ? amplitudeAt (2.0f * namedHz, delay) : 0.0f;
    return (1.0f - towardsOctaveAbove) * named + towardsOctaveAbove * above;
}

// A whole number of periods, in general not a whole number of samples.
double SubLevelFollower::spanFor (double period) noexcept { return std::ceil (shortestWindow / period) * period; }

double SubLevelFollower::namedSpan() const noexcept { return spanFor (analysisRate / namedHz); }

float SubLevelFollower::amplitudeAt (float frequency, int delay) const noexcept
{
    // Centres the window on delay by ending it half a span newer, clamped at the newest sample.
    return amplitudeEndingAt (frequency, std::max (0, delay - (int) namedSpan() / 2));
}

float SubLevelFollower::amplitudeEndingAt (float frequency, int newestAge) const noexcept
{
    if (! (frequency > 0.0f && frequency < 0.5f * analysisRate))
        return 0.0f;

    // The oldest sample counts for the part of it that the span covers.
    const double period = analysisRate / frequency;
    const double span = std::min (namedSpan(), (double) capacity - 1.0);
    const int whole = (int) span;
    newestAge = std::clamp (newestAge, 0, capacity - 1 - whole);

    // Newest sample first; the phasor turns back by one sample's worth of the
    // frequency at each step.
    const double step = juce::MathConstants<double>::twoPi / period;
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
    // Twice the magnitude over the span gives peak amplitude: a sine of peak 1 over whole periods
    // sums to span / 2.
    return (float) (2.0 * std::sqrt (re * re + im * im) / span);
}

} // namespace grumvale
