/*
 * Measures an octave layer against its input, or against a flawless synthesized layer. Running
 * sums of squares give the RMS of any window; halfwayRise locates where an envelope crosses
 * halfway in power, and pluckOnsets compares those crossings between input and layer. pluckShifts
 * searches for the sample shift with the least normalised mismatch, coarse then fine.
 * offPartialShareDb windows and zero-pads a stretch for an FFT and sums the energy away from given
 * partials. PitchDeviationMeter resamples a low-passed copy of the layer along its expected phase
 * and autocorrelates it, and Figures summarises per-note results, returning NaN for an empty set.
 */
#include "octaveeval/OctaveMeasures.h"

#include "octaveeval/Filters.h"
#include "octaveeval/OctaveSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace octavemeasures
{

namespace
{
constexpr double twoPi = 6.283185307179586;

// The pitch meter reads the layer low-passed at 1.5 kHz, so that 512 points
// a period hold every partial of a 10 Hz fundamental it reads.
constexpr double meterCutoffHz = 1500.0, meterRangeCents = 900.0;
constexpr int meterPointsPerCycle = 512;

// Mean square; a count of zero divides by 1 and gives 0.
double power (const float* x, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) x[i] * x[i];
    return sum / std::max (1, count);
}

// Powers are floored at 1e-30, so silence reads -300 dB instead of minus infinity.
double decibelsOfPower (double p) { return 10.0 * std::log10 (std::max (p, 1.0e-30)); }
} // namespace

// sums[i] holds the sum of squares of the first i samples, so any stretch's energy is one
// difference of two entries.
LevelMeter::LevelMeter (const float* x, int count)
    : sums ((size_t) count + 1, 0.0)
{
    for (int i = 0; i < count; ++i)
        sums[(size_t) i + 1] = sums[(size_t) i] + (double) x[i] * x[i];
}

// Both ends are clamped to the signal, but the sum is always divided by the full window, so the
// part outside counts as silence. At sample 0 with a window of 48, only samples 0..23 contribute,
// divided by 48; with a window of 5 at sample 10, samples 8..12 are read.
double LevelMeter::rmsAround (int sample, int window) const
{
    const int last = (int) sums.size() - 1;
    const int from = std::clamp (sample - window / 2, 0, last), to = std::clamp (sample - window / 2 + window, 0, last);
    return std::sqrt (std::max (0.0, sums[(size_t) to] - sums[(size_t) from]) / window);
}

double Rise::decibels() const { return 20.0 * std::log10 (std::max (peak, 1.0e-12) / std::max (before, 1.0e-12)); }

Rise halfwayRise (const LevelMeter& meter, int window, int before, int peakFrom, int peakTo)
{
    Rise rise;
    rise.before = meter.rmsAround (before, window);
    // The earliest sample wins on ties; an empty range [peakFrom, peakTo) leaves the peak at
    // peakFrom.
    int peak = peakFrom;
    for (int i = peakFrom; i < peakTo; ++i)
        if (meter.rmsAround (i, window) > meter.rmsAround (peak, window))
            peak = i;
    rise.peak = meter.rmsAround (peak, window);

    // Halfway in power: over a window that straddles the pluck the power
    // climbs in proportion to how much of the window the new note fills,
    // so its midpoint is the pluck whatever the levels before and after.
    const double half = std::sqrt (0.5 * (rise.before * rise.before + rise.peak * rise.peak));
    // The walk goes back from the peak to `before`, and at the first level below half it
    // interpolates linearly towards the level after it. For half 0.5, level 0.4 at i and 0.6 at i
    // + 1, `at` is i + 0.5.
    double above = rise.peak;
    for (int i = peak - 1; i >= before; --i)
    {
        const double level = meter.rmsAround (i, window);
        if (level < half)
        {
            rise.found = true;
            rise.at = i + (half - level) / (above - level);
            break;
        }
        above = level;
    }
    return rise;
}

std::vector<PluckOnset> pluckOnsets (const float* input, const float* layer, int count, double sampleRate,
                                     const std::vector<PluckMark>& marks, double lowestRatio)
{
    constexpr double shortestWindowSeconds = 0.02, windowPeriods = 2.0, beforeMarginSeconds = 0.01,
                     latestPeakSeconds = 0.06;
    constexpr double clearRiseDb = 2.0, skippedRiseShare = 1.0 / 3.0;

    const LevelMeter inputLevel (input, count), layerLevel (layer, count);
    const auto samples = [sampleRate] (double seconds) { return (int) (seconds * sampleRate); };

    std::vector<PluckOnset> onsets;
    for (const auto& mark : marks)
    {
        // The window is two periods of the lowest layer's fundamental. For A1 at 55 Hz with ratio
        // 0.25 at 48 kHz, that is 2 * 48000 / 13.75, or 6982 samples, well above the 960-sample
        // floor.
        const int window = std::max (samples (shortestWindowSeconds),
                                     (int) std::lround (windowPeriods * sampleRate / (mark.hz * lowestRatio)));
        // A window centred on `before` ends 10 ms before the mark. A window centred on peakFrom
        // starts at the mark.
        const int before = mark.at - window / 2 - samples (beforeMarginSeconds), peakFrom = mark.at + window / 2;
        // The peak search stops 60 ms after peakFrom, or earlier if its window would reach the
        // next mark.
        const int peakTo = std::min (peakFrom + samples (latestPeakSeconds), mark.next - window / 2);

        PluckOnset onset;
        // With no room for the peak search, the onset stays unclear with both rises at 0 dB.
        if (peakTo <= peakFrom)
        {
            onsets.push_back (onset);
            continue;
        }
        const auto in = halfwayRise (inputLevel, window, before, peakFrom, peakTo);
        const auto out = halfwayRise (layerLevel, window, before, peakFrom, peakTo);
        // A rise with no halfway crossing counts as 0 dB, so an input without one is unclear and a
        // layer without one is skipped.
        onset.inputRiseDb = in.found ? in.decibels() : 0.0;
        onset.layerRiseDb = out.found ? out.decibels() : 0.0;
        // The input is judged first. With an input rise of 12 dB, a layer rising by under 4 dB is
        // skipped.
        if (onset.inputRiseDb < clearRiseDb)
            onset.kind = PluckOnset::Kind::unclear;
        else if (onset.layerRiseDb < skippedRiseShare * onset.inputRiseDb)
            onset.kind = PluckOnset::Kind::skipped;
        else
        {
            onset.kind = PluckOnset::Kind::measured;
            // Positive means the layer crosses halfway after the input does.
            onset.lateMs = 1000.0 * (out.at - in.at) / sampleRate;
        }
        onsets.push_back (onset);
    }
    return onsets;
}

std::vector<PluckOnset> pluckShifts (const float* layer, const float* flawless, int count, double sampleRate,
                                     const std::vector<PluckMark>& marks, double lowestRatio)
{
    constexpr double leadSeconds = 0.002, shortestSeconds = 0.02, periods = 1.5, earliestSeconds = -0.015,
                     latestSeconds = 0.045;
    constexpr double shortestNoteSeconds = 0.01, skippedShare = 0.5;
    constexpr int coarseStep = 4;
    const auto samples = [sampleRate] (double seconds) { return (int) std::lround (seconds * sampleRate); };

    std::vector<PluckOnset> onsets;
    for (const auto& mark : marks)
    {
        PluckOnset onset;
        // The compared stretch ends at the earliest of three points: the period-based length, 1 ms
        // before the next mark, and 45 ms before the buffer's end. The last keeps layer[t +
        // latest] inside the buffer.
        const int from = mark.at - samples (leadSeconds);
        const int to = std::min ({ mark.at
                                       + std::max (samples (shortestSeconds),
                                                   (int) std::lround (periods * sampleRate / (mark.hz * lowestRatio))),
                                   mark.next - samples (0.001), count - samples (latestSeconds) });
        const int earliest = samples (earliestSeconds), latest = samples (latestSeconds);
        // At 48 kHz the shifts run from -720 to +2160 samples; the check on from + earliest keeps
        // the earliest shift from reading before sample 0.
        if (mark.next - mark.at < samples (shortestNoteSeconds) || from + earliest < 0 || to <= from)
        {
            onsets.push_back (onset);
            continue;
        }

        // The flawless stretch's energy normalises the mismatch, so 1 means the difference holds
        // as much energy as the flawless layer.
        double energy = 0.0;
        for (int t = from; t < to; ++t)
            energy += (double) flawless[t] * flawless[t];
        const auto mismatch = [&] (int shift)
        {
            double sum = 0.0;
            for (int t = from; t < to; ++t)
            {
                const double d = (double) layer[t + shift] - flawless[t];
                sum += d * d;
            }
            return sum / std::max (energy, 1.0e-30);
        };

        int best = earliest;
        double bestMismatch = std::numeric_limits<double>::max();
        // Every fourth shift first; the smallest mismatch wins, the earliest shift on ties.
        for (int shift = earliest; shift <= latest; shift += coarseStep)
            if (const double m = mismatch (shift); m < bestMismatch)
                bestMismatch = m, best = shift;
        // Then every shift within three samples of the coarse best, kept inside the tried range.
        for (int shift = std::max (best - coarseStep + 1, earliest); shift <= std::min (best + coarseStep - 1, latest);
             ++shift)
            if (const double m = mismatch (shift); m < bestMismatch)
                bestMismatch = m, best = shift;

        // Over half the flawless energy left unmatched marks a skip, though lateMs is still filled
        // in.
        onset.kind = bestMismatch > skippedShare ? PluckOnset::Kind::skipped : PluckOnset::Kind::measured;
        // A positive shift means layer[t + shift] matches flawless[t], so the layer is late; 96
        // samples at 48 kHz gives 2 ms.
        onset.lateMs = 1000.0 * best / sampleRate;
        // The rises are left at zero because this method measures none.
        onset.inputRiseDb = onset.layerRiseDb = 0.0;
        onsets.push_back (onset);
    }
    return onsets;
}

double offPartialShareDb (const float* x, int count, double sampleRate, const std::vector<double>& partials,
                          double lowHz, double highHz, double bandHz)
{
    // The FFT size is the smallest power of two at or above count; 96000 samples give order 17,
    // size 131072.
    int order = 1;
    while ((1 << order) < count)
        ++order;
    const int size = 1 << order;

    // JUCE's frequency-only transform works in place over twice the FFT size. Samples past count
    // stay zero as padding.
    std::vector<float> buffer ((size_t) size * 2, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const double p = twoPi * i / (count - 1);
        const double w = 0.35875 - 0.48829 * std::cos (p) + 0.14128 * std::cos (2.0 * p) - 0.01168 * std::cos (3.0 * p);
        buffer[(size_t) i] = (float) (w * x[i]);
    }
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (buffer.data(), true);

    // At 48 kHz and size 131072, one bin spans about 0.366 Hz.
    const double binHz = sampleRate / size;
    double all = 0.0, off = 0.0;
    // Bins run from the first at or above lowHz to the last at or below highHz, never past the
    // Nyquist bin.
    for (int k = (int) std::ceil (lowHz / binHz); k <= (int) (highHz / binHz) && k <= size / 2; ++k)
    {
        const double f = k * binHz, energy = (double) buffer[(size_t) k] * buffer[(size_t) k];
        all += energy;
        const bool near = std::any_of (partials.begin(), partials.end(),
                                       [&] (double p) { return std::abs (f - p) <= bandHz; });
        if (! near)
            off += energy;
    }
    // A share of 0.01 gives -20 dB; a range holding no energy gives 0 dB.
    return all > 0.0 ? decibelsOfPower (off / all) : 0.0;
}

// The layer copy takes expectedCycles.size() samples, so `x` must hold at least that many.
PitchDeviationMeter::PitchDeviationMeter (const float* x, const std::vector<double>& expectedCycles, double sampleRate)
    : layer (x, x + expectedCycles.size()),
      cycles (expectedCycles)
{
    // The zero-phase low-pass leaves no delay between the layer and the expected phase it is read
    // along.
    filters::zeroPhaseLowPass (layer, meterCutoffHz, sampleRate);
}

// The layer where the expected phase reaches `cycle`.
double PitchDeviationMeter::sampleAtCycle (double cycle) const
{
    // This is the first sample whose expected phase is at or past `cycle`. Phases at or before the
    // first sample's, or past the last, read as silence.
    const auto after = std::lower_bound (cycles.begin(), cycles.end(), cycle);
    if (after == cycles.begin() || after == cycles.end())
        return 0.0;
    const auto i = (size_t) (after - cycles.begin()) - 1;
    // This is the fractional sample position, interpolated linearly between the two phases that
    // bracket `cycle`.
    const double position = (double) i + (cycle - cycles[i]) / (cycles[i + 1] - cycles[i]);
    return octavesignals::sampleAt (layer, position);
}

double PitchDeviationMeter::centsAt (int sample) const
{
    constexpr int period = meterPointsPerCycle;
    // With 512 points and 900 cents, shifts run from 304 to 862 points, and reach is 688, so s
    // holds 1377 points. That covers the largest window pair, including the neighbour read at best
    // + 1.
    const auto shortest = (int) std::floor (period * std::pow (2.0, -meterRangeCents / 1200.0));
    const auto longest = (int) std::ceil (period * std::pow (2.0, meterRangeCents / 1200.0));

    // The points from half the longest shift and half a period before the
    // sample to as far after it.
    const int reach = longest / 2 + period / 2 + 1;
    // The sample is clamped to the layer, so samples outside it read around its first or last
    // expected phase.
    const double centre = cycles[(size_t) std::clamp (sample, 0, (int) cycles.size() - 1)];
    std::vector<double> s ((size_t) (2 * reach + 1));
    // s[j] lies (j - reach) / 512 cycles from the centre's phase, so s[reach] falls on the sample
    // itself.
    for (int j = 0; j < (int) s.size(); ++j)
        s[(size_t) j] = sampleAtCycle (centre + (double) (j - reach) / period);

    // One period's worth of points against the next at each shift, both
    // centred on the sample.
    const auto correlation = [&] (int shift)
    {
        const int first = reach - shift / 2 - period / 2, second = first + shift;
        double product = 0.0, a = 0.0, b = 0.0;
        for (int j = 0; j < period; ++j)
        {
            const double x = s[(size_t) (first + j)], y = s[(size_t) (second + j)];
            product += x * y;
            a += x * x;
            b += y * y;
        }
        // This is the normalised correlation, between -1 and 1; a silent window scores 0.
        return a > 0.0 && b > 0.0 ? product / std::sqrt (a * b) : 0.0;
    };

    // Every fourth shift first, then every one around the best of those.
    constexpr int stride = 4;
    const auto bestShift = [&] (int from, int to, int step)
    {
        int best = from;
        // Starting below any possible correlation ensures the first shift is taken.
        double highest = -2.0;
        for (int shift = from; shift <= to; shift += step)
            if (const double r = correlation (shift); r > highest)
                best = shift, highest = r;
        return best;
    };
    const int coarse = bestShift (shortest, longest, stride);
    const int best = bestShift (std::max (shortest, coarse - stride + 1), std::min (longest, coarse + stride - 1), 1);
    const double at = correlation (best);
    // A best correlation of zero or below gives NaN, as for silence.
    if (at <= 0.0)
        return std::numeric_limits<double>::quiet_NaN();

    // A parabola through the neighbours places the repeat between points.
    const double below = correlation (best - 1), above = correlation (best + 1);
    const double curvature = below - 2.0 * at + above;
    // This is the vertex of the parabola through three points, limited to half a point either way.
    // Without a downward curve, the shift stays whole.
    const double offset = curvature < 0.0 ? std::clamp (0.5 * (below - above) / curvature, -0.5, 0.5) : 0.0;
    // A repeat after 500 points instead of 512 gives 1200 * log2(1.024), about +41 cents: the
    // layer runs sharp.
    return 1200.0 * std::log2 (period / (best + offset));
}

double levelSpreadDb (const float* x, int count, int frame)
{
    Figures levels;
    // Only whole frames count; a trailing partial frame is dropped, and fewer samples than one
    // frame give NaN.
    for (int start = 0; start + frame <= count; start += frame)
        levels.add (decibelsOfPower (power (x + start, frame)));
    return levels.sd();
}

double rmsDb (const float* x, int count) { return decibelsOfPower (power (x, count)); }

namespace
{
// The copy is sorted, not the caller's figures. An even count averages the middle two, so {1, 3,
// 5, 7} gives 4.
double medianOf (std::vector<double> v)
{
    if (v.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort (v.begin(), v.end());
    const size_t middle = v.size() / 2;
    return v.size() % 2 == 1 ? v[middle] : 0.5 * (v[middle - 1] + v[middle]);
}

std::vector<double> magnitudes (const std::vector<double>& v)
{
    std::vector<double> m;
    for (double x : v)
        m.push_back (std::abs (x));
    return m;
}
} // namespace

double Figures::median() const { return medianOf (values); }

double Figures::medianMagnitude() const { return medianOf (magnitudes (values)); }

double Figures::worstMagnitude() const
{
    const auto m = magnitudes (values);
    return m.empty() ? std::numeric_limits<double>::quiet_NaN() : *std::max_element (m.begin(), m.end());
}

double Figures::highest() const
{
    return values.empty() ? std::numeric_limits<double>::quiet_NaN() : *std::max_element (values.begin(), values.end());
}

double Figures::rms() const
{
    double sum = 0.0;
    for (double v : values)
        sum += v * v;
    return values.empty() ? std::numeric_limits<double>::quiet_NaN() : std::sqrt (sum / (double) values.size());
}

double Figures::sd() const
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    // This is the population deviation, dividing by the count; a single figure gives 0.
    double mean = 0.0, square = 0.0;
    for (double v : values)
        mean += v / (double) values.size();
    for (double v : values)
        square += (v - mean) * (v - mean) / (double) values.size();
    return std::sqrt (square);
}

double Figures::spread() const
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const auto [low, high] = std::minmax_element (values.begin(), values.end());
    // This is the distance from the lowest figure to the highest.
    return *high - *low;
}

double Figures::shareWithin (double limit) const
{
    const auto m = magnitudes (values);
    // The limit is inclusive. For {-3, 1, 4} and limit 3, two of three magnitudes count, giving
    // 2/3.
    return m.empty() ? std::numeric_limits<double>::quiet_NaN()
                     : (double) std::count_if (m.begin(), m.end(), [limit] (double v) { return v <= limit; })
                           / (double) m.size();
}

// An empty set's NaN carries through.
double Figures::shareBeyond (double limit) const { return 1.0 - shareWithin (limit); }

} // namespace octavemeasures
