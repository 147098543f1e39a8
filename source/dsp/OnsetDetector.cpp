/*
 * Finds note onsets sample by sample from the energy summed over all channels. push reports each
 * onset and leaves where it began in start. Three tests run in order: the band-passed energy
 * leaping over its own recent peaks, the whole input's energy leaping by a larger factor, and the
 * input's 25 ms mean power rising fourfold within 8 ms. Energy keeps millisecond peaks and a short
 * ring of samples, so a leap can be placed back at its rise. NoteLevel keeps millisecond power
 * means. After any onset, none is reported for 40 ms, and peaks from its first 15 ms are never
 * compared against.
 */
#include "dsp/OnsetDetector.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace grumvale
{

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double bucketSeconds = 0.001;
constexpr int bucketCount = 250;   // ms: partials beating slower than this are rare
constexpr int recentBuckets = 40;  // ms: longer than the period of a bass's lowest note
constexpr int youngestBuckets = 4; // a leap is measured against what came before its own rise
constexpr double lookBackSeconds = 0.016;
constexpr float bandLeap = 2.0f;            // 3 dB over where the band has just been
constexpr float wholeLeap = 10.0f;          // 10 dB: the whole level swells and beats more on its own
constexpr float overBeats = 1.25f;          // 1 dB over its peaks of the last quarter second
constexpr float bandShareOfLevel = 1.0e-4f; // a band 40 dB under the note is noise, not an attack
constexpr float silence = 1.0e-10f;
constexpr int levelWindow = 25; // ms the note's power is taken over
constexpr int riseWithin = 8;   // ms the power must double within
constexpr int levelHistory = bucketCount + levelWindow;

// One-pole smoothing coefficient for a time constant; at 48 kHz and 1 ms it is 1 - exp(-1/48),
// about 0.0206.
float coefficientFor (double seconds, double rate) { return (float) (1.0 - std::exp (-1.0 / (seconds * rate))); }

// Second-order Butterworth sections (the audio cookbook's).
template <typename Biquad>
Biquad butterworth (double frequency, double rate, bool high)
{
    // Q is 1/√2, so the cookbook's sin(w)/(2Q) reduces to sin(w)/√2. Every coefficient is divided
    // by a0, so the section runs with a0 taken as 1.
    const double w = 2.0 * pi * frequency / rate, alpha = std::sin (w) / std::sqrt (2.0), c = std::cos (w);
    const double a0 = 1.0 + alpha;
    Biquad b;
    b.b0 = (high ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
    b.b1 = (high ? -(1.0 + c) : (1.0 - c)) / a0;
    b.b2 = b.b0;
    b.a1 = -2.0 * c / a0;
    b.a2 = (1.0 - alpha) / a0;
    return b;
}
} // namespace

// bucketLength is one millisecond of samples, at least 1. recent holds 16 ms of followed values
// (768 at 48 kHz), at least 2, and this bounds how far riseStart can walk back.
OnsetDetector::Energy::Energy (double rate, double seconds)
    : coefficient (coefficientFor (seconds, rate)),
      bucketLength (std::max (1, (int) std::lround (bucketSeconds * rate))),
      buckets ((size_t) bucketCount, 0.0f),
      recent ((size_t) std::max (2, (int) std::lround (lookBackSeconds * rate)), 0.0f)
{
}

void OnsetDetector::Energy::reset() noexcept
{
    followed = 0.0f;
    std::fill (buckets.begin(), buckets.end(), 0.0f);
    std::fill (recent.begin(), recent.end(), 0.0f);
    bucket = bucketFill = 0;
    count = 0;
    highest = longerHighest = 0.0f;
    highestOldest = highestLongest = -1;
}

// Each bucket holds the follower's peak over one millisecond. When a bucket fills, the next slot
// is cleared before reuse and both cached highests are marked stale, since their window has moved.
void OnsetDetector::Energy::push (float value) noexcept
{
    followed += coefficient * (value - followed);
    recent[(size_t) (count % (int64_t) recent.size())] = followed;
    buckets[(size_t) bucket] = std::max (buckets[(size_t) bucket], followed);
    if (++bucketFill == bucketLength)
    {
        bucketFill = 0;
        bucket = (bucket + 1) % bucketCount;
        buckets[(size_t) bucket] = 0.0f;
        highestOldest = highestLongest = -1;
    }
    ++count;
}

// Takes the peaks over buckets from youngestBuckets back to oldest and back to longest, exclusive,
// each capped at 250. Results are cached per argument, so repeat calls within one millisecond cost
// nothing.
void OnsetDetector::Energy::highestSince (int oldest, int longest, float& recentHighest, float& longer) noexcept
{
    const auto highestOver = [this] (int until)
    {
        float h = 0.0f;
        for (int k = youngestBuckets; k < until; ++k)
            h = std::max (h, buckets[(size_t) ((bucket - k + bucketCount) % bucketCount)]);
        return h;
    };
    oldest = std::min (oldest, bucketCount);
    longest = std::min (longest, bucketCount);
    if (oldest != highestOldest)
    {
        highest = highestOver (oldest);
        highestOldest = oldest;
    }
    if (longest != highestLongest)
    {
        longerHighest = highestOver (longest);
        highestLongest = longest;
    }
    recentHighest = highest;
    longer = longerHighest;
}

float OnsetDetector::Energy::youngestCounted() const noexcept
{
    return buckets[(size_t) ((bucket - youngestBuckets + bucketCount) % bucketCount)];
}

// Walks back from the newest sample while the sample before it stays above threshold. It stops at
// the oldest sample the ring holds, or at sample 0. The result counts samples on the same clock as
// OnsetDetector's count.
int64_t OnsetDetector::Energy::riseStart (float threshold) const noexcept
{
    const auto size = (int64_t) recent.size();
    int64_t i = count - 1;
    while (i > count - size && i > 0 && recent[(size_t) ((i - 1) % size)] > threshold)
        --i;
    return i;
}

OnsetDetector::NoteLevel::NoteLevel (double rate)
    : millisecond (std::max (1, (int) std::lround (bucketSeconds * rate))),
      sums ((size_t) levelWindow, 0.0f),
      levels ((size_t) levelHistory, 0.0f)
{
}

void OnsetDetector::NoteLevel::reset() noexcept
{
    std::fill (sums.begin(), sums.end(), 0.0f);
    std::fill (levels.begin(), levels.end(), 0.0f);
    sum = 0.0f;
    filled = newest = 0;
}

// Returns true only on the sample that completes a millisecond. levelHistory (275) is a multiple
// of 25, so newest % levelWindow stays in step with sums as newest wraps.
bool OnsetDetector::NoteLevel::push (float energy) noexcept
{
    sum += energy;
    if (++filled < millisecond)
        return false;

    newest = (newest + 1) % levelHistory;
    sums[(size_t) (newest % levelWindow)] = sum / (float) millisecond;
    float total = 0.0f;
    for (float s : sums)
        total += s;
    levels[(size_t) newest] = total / (float) levelWindow;
    sum = 0.0f;
    filled = 0;
    return true;
}

float OnsetDetector::NoteLevel::ago (int milliseconds) const noexcept
{
    return levels[(size_t) ((newest - milliseconds + levelHistory) % levelHistory)];
}

// After the two level checks, begunAgo walks back while each older level is lower than the one
// after it, up to 25 ms, finding where the rise left its low point.
bool OnsetDetector::NoteLevel::rises (int oldest, int& begunAgo) const noexcept
{
    const float now = ago (0);
    if (now < silence || now < 4.0f * ago (riseWithin))
        return false;
    float highest = 0.0f;
    for (int k = 1; k < std::min (oldest, bucketCount); ++k)
        highest = std::max (highest, ago (k));
    if (now < 0.5f * highest)
        return false;

    begunAgo = 1;
    while (begunAgo < levelWindow && ago (begunAgo) < ago (begunAgo - 1))
        ++begunAgo;
    return true;
}

// states has at least one entry, and push reads that many input pointers, so the caller must
// supply them; a pointer may be null.
OnsetDetector::OnsetDetector (double rate, int numChannels)
    : highPass (butterworth<Biquad> (std::min (1000.0, 0.2 * rate), rate, true)),
      lowPass (butterworth<Biquad> (std::min (5000.0, 0.45 * rate), rate, false)),
      states ((size_t) std::max (1, numChannels)),
      band (rate, 0.001),
      whole (rate, 0.002),
      level (rate),
      millisecond (std::max (1, (int) std::lround (bucketSeconds * rate))),
      shortestGap ((int) std::lround (0.04 * rate)),
      settling ((int) std::lround (0.015 * rate))
{
    reset();
}

void OnsetDetector::reset() noexcept
{
    for (auto& s : states)
        s.fill (0.0);
    band.reset();
    whole.reset();
    level.reset();
    sinceOnset = std::numeric_limits<int>::max();
    count = start = 0;
}

bool OnsetDetector::leaps (Energy& e, float floor, float factor) noexcept
{
    // Most samples fall short of the youngest millisecond counted, and so of
    // every highest they would be measured against.
    if (e.current() < floor || e.current() < factor * e.youngestCounted())
        return false;
    // Counts milliseconds since the onset, past its 15 ms settling. At 48 kHz with the 40 ms gap
    // just over, (1920 - 720) / 48 = 25, so buckets 4 to 24 back are searched.
    const int settled = (sinceOnset - settling) / millisecond;
    float before = 0.0f, longer = 0.0f;
    e.highestSince (std::min (settled, recentBuckets), settled, before, longer);
    if (e.current() < factor * before || e.current() < overBeats * longer)
        return false;

    // The leap began where the energy last stood near where it had been.
    start = e.riseStart (before + 0.1f * (e.current() - before));
    sinceOnset = 0;
    return true;
}

bool OnsetDetector::push (const float* const* inputs, int index) noexcept
{
    double bandEnergy = 0.0, inputEnergy = 0.0;
    for (size_t c = 0; c < states.size(); ++c)
    {
        const double x = inputs[c] != nullptr ? inputs[c][index] : 0.0;
        auto& s = states[c];
        // Each channel keeps its own filter state: s[0] and s[1] for the high-pass, s[2] and s[3]
        // for the low-pass.
        const double y = lowPass.process (highPass.process (x, s[0], s[1]), s[2], s[3]);
        bandEnergy += y * y;
        inputEnergy += x * x;
    }
    band.push ((float) bandEnergy);
    whole.push ((float) inputEnergy);
    const bool levelTaken = level.push ((float) inputEnergy);
    ++count;

    // sinceOnset starts at the int maximum after reset and saturates there, so the first onset is
    // not held back by the gap.
    if (sinceOnset < std::numeric_limits<int>::max())
        ++sinceOnset;
    if (sinceOnset < shortestGap)
        return false;
    if (leaps (band, std::max (silence, bandShareOfLevel * whole.current()), bandLeap)
        || leaps (whole, silence, wholeLeap))
        return true;

    // The power over a window rises from where the new note entered it.
    int begunAgo = 0;
    if (! levelTaken || ! level.rises ((sinceOnset - settling) / millisecond, begunAgo))
        return false;
    // start lands begunAgo - 1 milliseconds back. For example, begunAgo 3 at 48 kHz puts it 96
    // samples before count, clamped at 0 near the start of the stream.
    start = std::max<int64_t> (0, count - (int64_t) (begunAgo - 1) * millisecond);
    sinceOnset = 0;
    return true;
}

} // namespace grumvale
