#include "dsp/SplicingPitchShifter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace grumvale
{

namespace
{
int samplesOf (double seconds, double rate) { return std::max (1, (int) std::lround (seconds * rate)); }

int64_t powerOfTwoAtLeast (int64_t n)
{
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

float coefficientFor (double seconds, double rate) { return (float) (1.0 - std::exp (-1.0 / (seconds * rate))); }
} // namespace

// The reading falls behind by a tenth of a second at most before it must
// jump: a jump as long as the period of the lowest note a bass reaches (B0,
// 31 Hz) is always in reach. Correlation runs first on a coarse copy of the
// band, which is all it needs to find the period, then at full rate around
// the best coarse match.
SplicingPitchShifter::SplicingPitchShifter (double rate, int channels, double pitchRatio, int delaySamples)
    : ratio (pitchRatio), numChannels (std::max (1, channels)), delay (std::max (2, delaySamples)),
      shortestJump (samplesOf (0.002, rate)), longestJump (samplesOf (0.04, rate)), firstTry (samplesOf (0.01, rate)),
      retryStep (samplesOf (0.004, rate)), matchLength (samplesOf (0.02, rate)), spliceLength (samplesOf (0.01, rate)),
      onsetSpliceLength (samplesOf (0.002, rate)), decimation (std::max (1, (int) std::lround (rate / 6000.0))),
      peakRelease (coefficientFor (0.1, rate)), slowCoefficient (coefficientFor (0.2, rate)),
      attackLength (samplesOf (0.025, rate)), onsetHoldOff (samplesOf (0.06, rate)), preRoll (samplesOf (0.002, rate))
{
    if (! (pitchRatio > 0.0 && pitchRatio < 1.0))
        throw std::invalid_argument ("SplicingPitchShifter shifts down only");

    const int64_t reach = (int64_t) delay + 2 * longestJump + 2 * spliceLength + matchLength + attackLength + samplesOf (0.05, rate);
    const int64_t capacity = powerOfTwoAtLeast (reach);
    mask = capacity - 1;
    rings.assign ((size_t) numChannels, std::vector<float> ((size_t) capacity, 0.0f));
    guide.assign ((size_t) capacity, 0.0f);
    const int64_t coarseCapacity = powerOfTwoAtLeast (capacity / decimation + 1);
    coarseMask = coarseCapacity - 1;
    coarseGuide.assign ((size_t) coarseCapacity, 0.0f);
    scores.assign ((size_t) (longestJump / decimation + 2 * decimation + 4), 0.0);

    // A raised cosine from the old reading to the new, for any splice length up to `spliceLength`.
    for (int k = 0; k <= spliceLength; ++k)
        fadeShape.push_back ((float) (0.5 - 0.5 * std::cos (3.141592653589793 * k / spliceLength)));
    reset();
}

void SplicingPitchShifter::reset() noexcept
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (guide.begin(), guide.end(), 0.0f);
    std::fill (coarseGuide.begin(), coarseGuide.end(), 0.0f);
    written = 0;
    coarseSum = 0.0f;
    position = incomingPosition = -(double) delay;
    spliceRemaining = spliceTotal = 0;
    nextTry = firstTry;
    onsetCount = 0;
    peakEnvelope = slowEnvelope = 0.0f;
    holdOff = 0;
    armed = true;
}

void SplicingPitchShifter::write (const float* const* inputs, int index) noexcept
{
    const auto slot = (size_t) (written & mask);
    float sum = 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        const float x = inputs[c] != nullptr && std::isfinite (inputs[c][index]) ? inputs[c][index] : 0.0f;
        rings[(size_t) c][slot] = x;
        sum += x;
    }
    const float mean = sum / (float) numChannels;
    guide[slot] = mean;

    coarseSum += mean;
    if ((written + 1) % decimation == 0)
    {
        coarseGuide[(size_t) ((written / decimation) & coarseMask)] = coarseSum / (float) decimation;
        coarseSum = 0.0f;
    }

    detectOnset (mean);
    ++written;
}

// A note starts where the band's peak level leaps well above where it has
// been. The peaks are held longer than the longest period, so the swing of a
// low note's own waveform never reads as a new note, and after a leap the
// level must settle back towards its average before another one counts.
void SplicingPitchShifter::detectOnset (float x) noexcept
{
    const float level = std::abs (x);
    peakEnvelope = level > peakEnvelope ? level : peakEnvelope + peakRelease * (level - peakEnvelope);
    slowEnvelope += slowCoefficient * (peakEnvelope - slowEnvelope);

    constexpr float leap = 2.0f, settled = 1.5f, floor = 1.0e-4f;
    if (holdOff > 0)
        --holdOff;
    if (! armed)
    {
        armed = holdOff == 0 && peakEnvelope < settled * slowEnvelope;
        return;
    }
    if (peakEnvelope > floor && peakEnvelope > leap * slowEnvelope)
    {
        holdOff = onsetHoldOff;
        armed = false;
        if (onsetCount < (int) onsets.size())
            onsets[(size_t) onsetCount++] = { std::max<int64_t> (0, written - preRoll), written, -1.0 };
    }
}

// Once a note's attack has been heard, its jump is timed so that the point
// where the attack reaches a quarter of its height comes out exactly `delay` after it
// went in, although the reading, slower than the input, draws the attack out.
void SplicingPitchShifter::planOnsets (int64_t now) noexcept
{
    for (int k = 0; k < onsetCount; ++k)
    {
        auto& onset = onsets[(size_t) k];
        if (onset.due >= 0.0 || now < onset.detected + attackLength)
            continue;

        float highest = 0.0f;
        for (int64_t i = onset.start; i <= now; ++i)
            highest = std::max (highest, std::abs (guide[(size_t) (i & mask)]));
        int64_t heard = onset.start;
        while (heard < now && std::abs (guide[(size_t) (heard & mask)]) < 0.25f * highest)
            ++heard;

        onset.due = std::max ((double) now, (double) heard + delay - (double) (heard - onset.start) / ratio);
    }
}

// A planned note comes first; until its jump is planned, or when it is due
// within a splice, no other jump starts, so that none can hold it up.
void SplicingPitchShifter::maybeJump (int64_t now) noexcept
{
    if (onsetCount > 0)
    {
        if (onsets[0].due >= 0.0 && (double) now >= onsets[0].due)
        {
            startSplice ((double) onsets[0].start, onsetSpliceLength);
            std::copy (onsets.begin() + 1, onsets.begin() + onsetCount, onsets.begin());
            --onsetCount;
            nextTry = firstTry;
            return;
        }
        if (onsets[0].due < 0.0 || onsets[0].due - (double) now < spliceLength)
            return;
    }

    const auto behind = (int) std::min<int64_t> (now - (int64_t) std::floor (position) - delay, 4 * longestJump);
    if (behind < nextTry)
        return;

    const bool forced = behind >= longestJump;
    if (const double jump = findJump (position, std::min (behind, longestJump), forced); jump > 0.0)
    {
        startSplice (position + jump, spliceLength);
        nextTry = firstTry;
    }
    else
    {
        nextTry = behind + retryStep;
    }
}

// Cubic Hermite between the four samples around `at`: a tone read at a
// fraction of its speed leaves images near the Nyquist frequency, which
// straight lines between samples would leave 100 dB down and this well below.
float SplicingPitchShifter::readAt (int channel, double at) const noexcept
{
    if (at < 1.0)
        return 0.0f;
    const auto whole = (int64_t) at;
    const auto t = (float) (at - (double) whole);
    const auto& ring = rings[(size_t) channel];
    const float y0 = ring[(size_t) ((whole - 1) & mask)], y1 = ring[(size_t) (whole & mask)],
                y2 = ring[(size_t) ((whole + 1) & mask)], y3 = ring[(size_t) ((whole + 2) & mask)];
    const float c1 = 0.5f * (y2 - y0), c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3, c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * t + c2) * t + c1) * t + y1;
}

void SplicingPitchShifter::startSplice (double newPosition, int length) noexcept
{
    incomingPosition = newPosition;
    spliceRemaining = spliceTotal = length;
}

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
} // namespace

// How alike the stretch of `length` at `from` is to the stretches `lag`
// later, for each lag from `firstLag` to `lastLag`: correlation normalised by
// both stretches' energy, the later one's kept up to date as it slides.
void SplicingPitchShifter::likeness (const std::vector<float>& ring, int64_t from, int length, int firstLag, int lastLag) noexcept
{
    const int64_t ringMask = (int64_t) ring.size() - 1;
    const auto sample = [&] (int64_t i) { return (double) ring[(size_t) (i & ringMask)]; };
    const double reference = dot (ring, from, from, length);
    double sliding = dot (ring, from + firstLag, from + firstLag, length);
    for (int lag = firstLag; lag <= lastLag; ++lag)
    {
        const double energy = reference * sliding;
        scores[(size_t) (lag - firstLag)] = energy > 1.0e-20 ? dot (ring, from, from + lag, length) / std::sqrt (energy) : 0.0;
        const double leaving = sample (from + lag), arriving = sample (from + lag + length);
        sliding = std::max (0.0, sliding - leaving * leaving + arriving * arriving);
    }
}

// The longest jump that lands on a whole number of the signal's periods:
// compared over the stretch the seam will cross and what led up to it, the
// landing place must sound like where the reading is now. Short lags always
// look alike on a low note, so only peaks of the likeness count. Returns 0
// when no jump in reach is good enough, unless one is `forced`.
double SplicingPitchShifter::findJump (double at, int longest, bool forced) noexcept
{
    constexpr double goodEnough = 0.9, nearlyAsGood = 0.03;
    const auto seamEnd = (int64_t) at + (int64_t) std::ceil (ratio * spliceLength);
    const int64_t from = seamEnd - matchLength;
    const int reachable = (int) std::min<int64_t> (longest, written - 1 - seamEnd);
    if (reachable <= shortestJump + 1 || from < decimation)
        return forced ? std::max (1, reachable) : 0.0;

    const int firstLag = (shortestJump + decimation - 1) / decimation, lastLag = reachable / decimation;
    likeness (coarseGuide, from / decimation, matchLength / decimation, firstLag, lastLag);
    const auto score = [&] (int lag) { return scores[(size_t) (lag - firstLag)]; };

    // Without a period to match (silence, noise, a note below reach), a
    // forced jump still takes back at least half the reach, far more than
    // its splice lets the reading fall behind again.
    const int forcedFrom = std::max (firstLag, lastLag / 2);
    int bestLag = std::min (forcedFrom, lastLag);
    double bestPeak = -2.0;
    for (int lag = firstLag; lag <= lastLag; ++lag)
    {
        if (lag >= forcedFrom && score (lag) > score (bestLag))
            bestLag = lag;
        if (lag > firstLag && lag < lastLag && score (lag) > score (lag - 1) && score (lag) >= score (lag + 1))
            bestPeak = std::max (bestPeak, score (lag));
    }
    int chosenLag = 0;
    for (int lag = firstLag + 1; lag < lastLag; ++lag)
        if (score (lag) > score (lag - 1) && score (lag) >= score (lag + 1) && score (lag) >= std::max (goodEnough, bestPeak - nearlyAsGood))
            chosenLag = lag;
    if (chosenLag == 0)
    {
        if (! forced)
            return 0.0;
        chosenLag = bestLag;
    }

    // At full rate around the coarse choice, one sample either side to spare
    // for the parabola below.
    const int centre = chosenLag * decimation;
    const int low = std::max (shortestJump, centre - decimation - 1), high = std::min (reachable, centre + decimation + 1);
    likeness (guide, from, matchLength, low, high);
    int best = std::clamp (centre, low + 1, high - 1);
    for (int jump = low + 1; jump < high; ++jump)
        if (scores[(size_t) (jump - low)] > scores[(size_t) (best - low)])
            best = jump;

    // A period is rarely a whole number of samples, and a jump a sample off
    // would detune the layer by a tenth of a percent; the peak of a parabola
    // through the neighbouring scores finds the fraction.
    const double before = scores[(size_t) (best - 1 - low)], peak = scores[(size_t) (best - low)], after = scores[(size_t) (best + 1 - low)];
    const double curvature = before - 2.0 * peak + after;
    const double fraction = curvature < 0.0 ? std::clamp (0.5 * (before - after) / curvature, -0.5, 0.5) : 0.0;
    return best + fraction;
}

void SplicingPitchShifter::process (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        write (inputs, i);
        const int64_t now = written - 1;
        planOnsets (now);
        if (spliceRemaining == 0)
            maybeJump (now);

        const float fade = spliceRemaining > 0 ? fadeShape[(size_t) ((spliceTotal - spliceRemaining + 1) * spliceLength / spliceTotal)] : 0.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            if (outputs[c] == nullptr)
                continue;
            const float held = readAt (c, position);
            outputs[c][i] = spliceRemaining > 0 ? held + fade * (readAt (c, incomingPosition) - held) : held;
        }

        position += ratio;
        if (spliceRemaining > 0)
        {
            incomingPosition += ratio;
            if (--spliceRemaining == 0)
                position = incomingPosition;
        }
    }
}

} // namespace grumvale
