#include "dsp/PeriodChange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace grumvale
{

namespace
{
constexpr double stepSeconds = 0.0005, windowSeconds = 0.002, calmSeconds = 0.006;
constexpr double lagSpread = 0.04;
constexpr double gapShare = 0.25, loudShare = 0.5;
constexpr int trackedLags = 3;
constexpr double calmUnlikeness = 0.15, changedUnlikeness = 0.5, brokenUnlikeness = 0.8;
constexpr double brokenSeconds = 0.004;
constexpr double soundingShare = 0.03; // a period back, the note sounded within 15 dB of the new one
// A sample whose difference holds this share of the window's mean energy stands out.
constexpr double standingOut = 0.5;
} // namespace

PeriodChange::PeriodChange (const SampleHistory& h, double rate)
    : history (h),
      step (std::max (1, (int) std::lround (stepSeconds * rate))),
      window (std::max (4, (int) std::lround (windowSeconds * rate))),
      calmNeeded ((int) std::lround (calmSeconds / stepSeconds)),
      brokenNeeded ((int) std::lround (brokenSeconds / stepSeconds))
{
}

void PeriodChange::reset() noexcept
{
    sinceStep = calm = calmBefore = sinceCalm = broken = lastLag = 0;
    changeStart = 0;
}

PeriodChange::Comparison PeriodChange::compare (int64_t end, int lag) const noexcept
{
    double difference = 0.0, energyNow = 0.0, energyBefore = 0.0;
    for (int c = 0; c < history.numChannels(); ++c)
        for (int64_t t = end - window + 1; t <= end; ++t)
        {
            const double now = history.at (c, t), before = history.at (c, t - lag);
            difference += (now - before) * (now - before);
            energyNow += now * now;
            energyBefore += before * before;
        }
    const double energy = energyNow + energyBefore;
    return { energy > 1.0e-12 ? difference / energy : 0.0, energyNow, energyBefore };
}

double PeriodChange::periodEnergy (int64_t end, int period) const noexcept
{
    double energy = 0.0;
    for (int c = 0; c < history.numChannels(); ++c)
        for (int64_t t = end - period + 1; t <= end; ++t)
            energy += (double) history.at (c, t) * history.at (c, t);
    return energy * window / std::max (1, period);
}

int64_t PeriodChange::firstDifference (int64_t end, int lag, int64_t from) const noexcept
{
    double energy = 0.0;
    for (int c = 0; c < history.numChannels(); ++c)
        for (int64_t t = end - window + 1; t <= end; ++t)
            energy += (double) history.at (c, t - lag) * history.at (c, t - lag);
    const double threshold = standingOut * energy / window;
    for (int64_t t = from; t <= end; ++t)
    {
        double difference = 0.0;
        for (int c = 0; c < history.numChannels(); ++c)
        {
            const double d = (double) history.at (c, t) - history.at (c, t - lag);
            difference += d * d;
        }
        if (difference > threshold)
            return t;
    }
    return end;
}

bool PeriodChange::push (double period) noexcept
{
    if (++sinceStep < step)
        return false;
    sinceStep = 0;

    const int64_t end = history.written() - 1;
    // The level a period back is taken over the period before that.
    if (! (period > 0.0) || end < 2 * (int64_t) std::ceil (period * (1.0 + lagSpread)) + 2 * window)
    {
        calm = calmBefore = 0;
        return false;
    }

    // While the note repeats itself its lag moves little from step to step,
    // so only the lags next to the last best one are tried; otherwise every
    // other lag of the spread, then the two beside the best.
    const int lowest = (int) std::floor (period * (1.0 - lagSpread)),
              highest = (int) std::ceil (period * (1.0 + lagSpread));
    Comparison best { std::numeric_limits<double>::max(), 0.0, 0.0 };
    int bestLag = lowest;
    const auto tryLags = [&] (int from, int to, int stride)
    {
        for (int lag = std::max (from, lowest); lag <= std::min (to, highest); lag += stride)
            if (const auto c = compare (end, lag); c.unlikeness < best.unlikeness)
                best = c, bestLag = lag;
    };
    if (calm > 0 && lastLag >= lowest && lastLag <= highest)
        tryLags (lastLag - trackedLags, lastLag + trackedLags, 1);
    else
    {
        tryLags (lowest, highest, 2);
        tryLags (bestLag - 1, bestLag + 1, 2);
    }
    lastLag = bestLag;
    const double least = best.unlikeness;

    if (least < calmUnlikeness)
    {
        // A lone step out of a long calm is the lag settling, not the note changing.
        if (calm == 0 && sinceCalm == 1)
            calm = calmBefore;
        ++calm;
        sinceCalm = broken = 0;
        return false;
    }
    if (calm > 0)
        calmBefore = calm;
    calm = 0;
    sinceCalm = std::min (sinceCalm + 1, 2 * brokenNeeded + 1);
    broken = least >= brokenUnlikeness ? broken + 1 : 0;
    if (calmBefore < calmNeeded)
        return false;

    // A strike that lands where the waveform a period earlier was near
    // silent hides its gap, but the note it starts is at a phase of its own:
    // within a few milliseconds the waveform stops repeating altogether, and
    // stays so for milliseconds, which no vibrato does. Silence repeats
    // itself too; a note that starts out of it is the onset detector's.
    if (broken == brokenNeeded && sinceCalm <= 2 * brokenNeeded
        && periodEnergy (end - bestLag, bestLag) > soundingShare * best.energyNow)
        return markChange (end, bestLag);

    // The unlikeness climbs over a few steps as the change fills the window.
    if (least < changedUnlikeness || sinceCalm > window / step + 1)
        return false;
    // A pitch that moves unsettles the waveform too, but leaves no gap: the
    // string damped before a strike falls quiet where, a period earlier, the
    // note was at least as loud as on average. (Where the waveform itself
    // is near silent, a gap cannot show; the onset detector has the strike's
    // own edge a period later.)
    if (! (best.energyNow < gapShare * best.energyBefore
           && best.energyBefore > loudShare * periodEnergy (end - bestLag, bestLag)))
        return false;
    return markChange (end, bestLag);
}

bool PeriodChange::markChange (int64_t end, int lag) noexcept
{
    changeStart = firstDifference (end, lag, end - window - (int64_t) sinceCalm * step);
    calmBefore = broken = 0;
    return true;
}

} // namespace grumvale
