#include "dsp/SplicingPitchShifter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace grumvale
{

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

int samplesOf (double seconds, double rate) { return std::max (1, (int) std::lround (seconds * rate)); }

// Gains that keep the level of a mix of two readings whose likeness is
// `alike`: (1 - w) and w when they are one waveform, raised towards equal
// power as they become unrelated.
float levelKeeping (float w, float alike) noexcept
{
    const float sum = (1.0f - w) * (1.0f - w) + w * w + 2.0f * alike * w * (1.0f - w);
    return 1.0f / std::sqrt (std::max (sum, 0.25f));
}
} // namespace

// Seams reach up to a tenth of a second, the common period of two low notes
// a major third apart, and compare 20 ms, the period of a low note; right
// after a pluck they wait until a few milliseconds of the new note can be
// compared. A pluck's reading fades in over 2 ms; on a chord, the 10 ms
// after a pluck tell it from a beat.
SplicingPitchShifter::SplicingPitchShifter (double rate, int channels, double pitchRatio, int delaySamples)
    : ratio (pitchRatio),
      numChannels (std::max (1, channels)),
      delay (std::max (2, delaySamples)),
      shortestJump (samplesOf (0.0025, rate)),
      longestJump (samplesOf (0.105, rate)),
      matchLength (samplesOf (0.05, rate)),
      shortestMatch (samplesOf (0.006, rate)),
      slideMatch (samplesOf (0.012, rate)),
      shortestSeam (samplesOf (0.004, rate)),
      pluckFade (samplesOf (0.002, rate)),
      pluckLook (std::min (samplesOf (0.03, rate), 3 * delay / 4)),
      lagMargin (3),
      longestNotePeriod (samplesOf (0.026, rate)),
      pluckGap (samplesOf (0.04, rate)),
      chordCheck (samplesOf (0.01, rate)),
      history (numChannels, (int64_t) delay + 2 * longestJump + 2 * matchLength + samplesOf (0.05, rate),
               std::max (1, (int) std::lround (rate / 4000.0))),
      search (history, longestJump),
      detector (rate, numChannels),
      change (history, rate),
      latest ((size_t) numChannels, 0.0f)
{
    if (! (pitchRatio > 0.0 && pitchRatio < 1.0))
        throw std::invalid_argument ("SplicingPitchShifter shifts down only");
    for (auto& x : latest)
        latestPointers.push_back (&x);
    reset();
}

void SplicingPitchShifter::reset() noexcept
{
    history.reset();
    detector.reset();
    change.reset();
    notePeriod = 0.0;
    chordPeriod = 0.0;
    lastNoted = std::numeric_limits<int64_t>::min() / 2;
    position = -(double) delay;
    seam = {};
    plucking = false;
    pluckDone = 0;
    noteStart = std::numeric_limits<int64_t>::min() / 2;
    awaitedJump = 0.0;
    pluckCount = 0;
}

// Both finders may take one pluck; the first to find it holds it.
void SplicingPitchShifter::notePluck (int64_t start) noexcept
{
    if (start - lastNoted < pluckGap)
        return;
    lastNoted = start;
    if (pluckCount < (int) plucks.size())
        plucks[(size_t) pluckCount++] = { start, -1, 0.0 };
}

// Once some of the attack has been heard, its reading is timed so that the
// point where the attack reaches a quarter of its height comes out exactly
// `delay` after it went in. The reading starts a fade's length before the
// pluck; when that would be too late, it starts later in the attack's quiet
// beginning rather than leaving the note late.
void SplicingPitchShifter::planPluck (Pluck& pluck, int64_t now) const noexcept
{
    const auto height = [this] (int64_t i)
    {
        float h = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            h = std::max (h, std::abs (history.at (c, i)));
        return h;
    };
    float highest = 0.0f;
    for (int64_t i = pluck.start; i <= now; ++i)
        highest = std::max (highest, height (i));
    int64_t heard = pluck.start;
    while (heard < now && height (heard) < 0.25f * highest)
        ++heard;

    const double from = (double) pluck.start - ratio * pluckFade;
    const double due = (double) (heard + delay) - ((double) heard - from) / ratio;
    if (due >= (double) now)
    {
        pluck.due = (int64_t) std::ceil (due);
        pluck.from = from + ratio * ((double) pluck.due - due);
    }
    else
    {
        pluck.due = now;
        pluck.from = (double) heard - ratio * (double) (heard + delay - now);
    }
}

// Two notes a tempered major third apart have partials that nearly meet and
// beat slower than any leap the onset detector remembers, so it can take a
// beat for a pluck; a pluck's reading would then cut the chord's common
// period short. What follows a real pluck of a chord differs from the chord
// a common period earlier, in shape or in level; what follows a beat does not.
bool SplicingPitchShifter::continuesChord (int64_t start, int64_t now) noexcept
{
    if (! (chordPeriod > 0.0))
        return false;
    const int length = std::min (chordCheck, (int) (now - start) - search.refineReach() - 1);
    if (length < chordCheck / 2)
        return false;

    const int64_t earlier = start - (int64_t) std::lround (chordPeriod);
    const auto energy = [this, length] (int64_t from)
    {
        double sum = 0.0;
        for (int c = 0; c < numChannels; ++c)
            for (int64_t i = from; i < from + length; ++i)
                sum += (double) history.at (c, i) * history.at (c, i);
        return sum;
    };
    const double after = energy (start), before = energy (earlier);
    if (! (after <= chordLevelRise * before && before <= chordLevelRise * after))
        return false;

    const auto match = search.refine (earlier + length, length, chordPeriod, shortestJump, longestJump);
    return match.likeness >= chordLikeness;
}

void SplicingPitchShifter::startDuePluck (int64_t now) noexcept
{
    if (pluckCount == 0)
        return;
    if (plucks[0].due < 0 && now >= plucks[0].start + pluckLook)
    {
        if (continuesChord (plucks[0].start, now))
        {
            dropFirstPluck();
            return;
        }
        planPluck (plucks[0], now);
    }
    if (plucks[0].due < 0 || plucks[0].due > now)
        return;

    plucking = true;
    pluckDone = 0;
    pluckPosition = plucks[0].from;
    noteStart = plucks[0].start;
    awaitedJump = 0.0;
    dropFirstPluck();
}

void SplicingPitchShifter::dropFirstPluck() noexcept
{
    std::copy (plucks.begin() + 1, plucks.begin() + pluckCount, plucks.begin());
    --pluckCount;
}

// A seam starts as soon as the reading lags by the delay. It jumps by the
// shortest period that matches. A period longer
// than the lag (two notes whose common period is long, a note below reach)
// is waited for until the reading lags far enough; what has no period (noise,
// silence) takes the most alike jump in reach.
void SplicingPitchShifter::maybeStartSeam (int64_t now) noexcept
{
    const double lag = (double) now - position;
    if (lag < delay)
        return;

    const int reach = std::min (longestJump, (int) std::floor (lag) - lagMargin);
    const double heard = position - (double) noteStart;
    const bool overdue = lag > (double) (delay + longestJump + lagMargin + shortestSeam);
    if (heard < shortestMatch && ! overdue)
        return;

    const int length = (int) std::clamp (heard, (double) shortestMatch, (double) matchLength);
    const auto end = (int64_t) std::floor (position);

    // Around a period found, the jump's fraction is found near the middle of
    // the seam, over a period or so, as far as what has come in allows: a
    // pitch that moves would leave the readings out of phase where they mix.
    const auto refined = [&] (const SeamSearch::Match& found)
    {
        // Every lag refined on must find its stretch already written.
        const int fineLength = std::clamp ((int) found.lag, shortestJump, slideMatch);
        const int highest = std::min (reach, (int) std::ceil (found.lag) + search.refineReach());
        const double middle = (double) end + 0.5 * ratio * found.lag / (1.0 - ratio);
        const auto fineEnd = std::max (
            (int64_t) std::min (middle + 0.5 * fineLength, (double) (now - lagMargin - highest)),
            end - length + fineLength);
        const int longest = std::min (highest, (int) (now - lagMargin - fineEnd));
        auto match = search.refine (fineEnd, fineLength, found.lag, shortestJump, longest);
        match.periodic = found.periodic;
        return match;
    };

    if (awaitedJump > 0.0 && ! overdue)
    {
        if (reach >= awaitedJump + history.decimation() + 1)
            startSeam (refined ({ awaitedJump, 1.0, true }), lag);
        return;
    }

    if (reach <= shortestJump + 2)
    {
        startSeam ({ lag - delay, 0.0, false }, lag);
        return;
    }

    // A long stretch tells two notes' common period from either note's own.
    // When none is in reach, what comes in now may show one further out, to
    // wait for; else a short stretch may find the period of a note whose
    // pitch slides.
    auto found = search.ahead (end, length, shortestJump, reach);
    if (! found.periodic && ! overdue)
    {
        if (reach < longestJump)
        {
            const auto newest = search.behind (matchLength, shortestJump, longestJump);
            if (newest.periodic && newest.lag + history.decimation() + 1 > reach)
            {
                awaitedJump = newest.lag;
                return;
            }
        }
        if (length > slideMatch)
            if (const auto sliding = search.ahead (end, slideMatch, shortestJump, reach); sliding.periodic)
                found = sliding;
    }
    startSeam (refined (found), lag);
}

// A seam lasts as long as the reading takes to fall behind by its jump
// again, which holds the lag where it is; only a reading further behind than
// it needs (after a pluck) gets a shorter one. A long seam also spreads what
// little two readings of tempered intervals differ by.
void SplicingPitchShifter::startSeam (const SeamSearch::Match& match, double lag) noexcept
{
    const double behind = 1.0 - ratio;
    const double jump = std::max (1.0, match.lag);
    const double needed = std::max ((double) delay, jump + lagMargin);
    const double longest = jump / behind, shortest = std::min ((double) shortestSeam, longest);
    seam.active = true;
    seam.jump = jump;
    seam.length = std::max (1, (int) std::lround (std::clamp ((needed - lag + jump) / behind, shortest, longest)));
    seam.done = 0;
    // The best of many lags of noise looks more alike than the readings
    // turn out to be; only a period found is trusted in full.
    seam.alike = (float) std::clamp (match.periodic ? match.likeness : 0.25 * match.likeness, 0.0, 1.0);
    awaitedJump = 0.0;
    notePeriod = match.periodic && jump <= longestNotePeriod ? jump : 0.0;
    chordPeriod = match.periodic && jump > longestNotePeriod ? jump : 0.0;
}

void SplicingPitchShifter::advance() noexcept
{
    position += ratio;
    if (plucking)
    {
        pluckPosition += ratio;
        if (++pluckDone == pluckFade)
        {
            plucking = false;
            seam.active = false;
            position = pluckPosition;
        }
        return;
    }
    if (seam.active && ++seam.done == seam.length)
    {
        seam.active = false;
        position += seam.jump;
    }
}

void SplicingPitchShifter::process (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        history.write (inputs, i);
        const int64_t now = history.written() - 1;
        for (int c = 0; c < numChannels; ++c)
            latest[(size_t) c] = history.newest (c);
        if (detector.push (latestPointers.data(), 0))
            notePluck (detector.lastStart());
        if (change.push (notePeriod))
            notePluck (change.start());

        startDuePluck (now);
        if (! plucking && ! seam.active && pluckCount == 0)
            maybeStartSeam (now);

        // One set of gains for every channel.
        float first = 1.0f, second = 0.0f, pluck = 0.0f;
        if (seam.active)
        {
            const float w = ((float) seam.done + 0.5f) / (float) seam.length;
            const float k = levelKeeping (w, seam.alike);
            first = k * (1.0f - w);
            second = k * w;
        }
        if (plucking)
        {
            const float v = 0.5f - 0.5f * std::cos ((float) pi * ((float) pluckDone + 0.5f) / (float) pluckFade);
            const float k = levelKeeping (v, 0.0f);
            first *= k * (1.0f - v);
            second *= k * (1.0f - v);
            pluck = k * v;
        }

        for (int c = 0; c < numChannels; ++c)
        {
            if (outputs[c] == nullptr)
                continue;
            float y = first * history.read (c, position);
            if (second != 0.0f)
                y += second * history.read (c, position + seam.jump);
            if (pluck != 0.0f)
                y += pluck * history.read (c, pluckPosition);
            outputs[c][i] = y;
        }
        advance();
    }
}

} // namespace grumvale
