#include "engines/SubNoteTracker.h"

#include <algorithm>
#include <cmath>

namespace grumvale
{

void SubNoteTracker::prepare (float rate)
{
    analysisRate = rate;

    // Low enough to keep the fundamental of a low E whole and delay it little,
    // high enough to keep offsets and rumble away from the tracker.
    highPass.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 25.0f);
    highPass.prepare ({ rate, (juce::uint32) hopSize, 1 });
    highPass.reset();

    ring.fill (0.0f);
    frame.fill (0.0f);
    writeSlot = 0;
    hopPosition = 0;
    hopPeak = 0.0f;
    recentHopPeaks.fill (0.0f);

    pitchTracker.setBufferSize (frameSize);
    pitchTracker.setSampleRate (rate);
    release();
}

bool SubNoteTracker::push (float sample)
{
    float y = highPass.processSample (sample);
    if (! std::isfinite (y))
    {
        highPass.reset();
        y = 0.0f;
    }

    ring[(size_t) writeSlot] = y;
    writeSlot = (writeSlot + 1) % frameSize;
    hopPeak = std::max (hopPeak, std::abs (y));

    if (++hopPosition < hopSize)
        return false;

    hopPosition = 0;
    endHop();
    return true;
}

void SubNoteTracker::endHop()
{
    samplesSinceRelease = std::min (frameSize, samplesSinceRelease + hopSize);

    std::rotate (recentHopPeaks.begin(), recentHopPeaks.begin() + 1, recentHopPeaks.end());
    recentHopPeaks.back() = hopPeak;
    hopPeak = 0.0f;

    decide();
}

void SubNoteTracker::decide()
{
    const float level = *std::max_element (recentHopPeaks.begin(), recentHopPeaks.end());
    if (level < (note >= 0 ? closeLevel : openLevel))
    {
        release();
        return;
    }

    const auto reading = readNote();
    if (reading.note < 0)
    {
        pendingNote = -1;
        // A fresh pluck needs a few periods before it can be read; until the
        // frame is long enough again a miss says nothing about the playing note.
        if (note >= 0 && samplesSinceRelease >= wantedFrameLength() && ++misses > allowedMisses)
            release();
        return;
    }

    misses = 0;
    if (samePitchClass (reading.note, note) || ! reading.centred)
    {
        pendingNote = -1;
    }
    else if (samePitchClass (reading.note, pendingNote))
    {
        if (++pendingReadings >= readingsToStart)
            take (reading.note);
    }
    else
    {
        pendingNote = reading.note;
        pendingReadings = 1;
    }
}

// An attack, a slap's thump or a pick's scrape, can keep a frame that holds it
// from reading as periodic long after the string rings clearly; while no note
// plays, a frame that holds none is read again from its newest half, and
// quarter.
SubNoteTracker::Reading SubNoteTracker::readNote()
{
    copyFrame();
    const float needed = note >= 0 ? holdClarity : startClarity;
    const auto holdsNote = [needed] (const PitchMPM::Estimate& e)
    { return e.frequency >= PitchMPM::lowestPitch && e.frequency <= highestPitch && e.clarity >= needed; };
    const auto readNewest = [this] (int count)
    { return pitchTracker.getPitch (frame.data() + (frameSize - count), (size_t) count); };

    const int heard = std::min (samplesSinceRelease, wantedFrameLength());
    auto estimate = readNewest (heard);
    for (int count = heard / 2; note < 0 && ! holdsNote (estimate) && count >= minimumFrameLength; count /= 2)
        estimate = readNewest (count);

    if (! holdsNote (estimate))
        return { -1, false };

    const float semitones = std::log2 (estimate.frequency / 440.0f) * 12.0f + 69.0f;
    const float nearest = std::round (semitones);
    return { (int) nearest, std::abs (semitones - nearest) <= centredSemitones };
}

// While a note plays, a few of its periods are enough to hold it, and a short
// frame lets the next note take over soon after a step without a new pluck:
// a note up to a fifth lower still fits twice, and one down to an octave and
// a fifth lower shows its octave, which folds to the same voice.
int SubNoteTracker::wantedFrameLength() const noexcept
{
    if (note < 0)
        return frameSize;

    const float period = analysisRate / (440.0f * std::exp2 ((float) (note - 69) / 12.0f));
    return std::clamp ((int) (periodsWhilePlaying * period), minimumFrameLength, frameSize);
}

void SubNoteTracker::copyFrame()
{
    const auto oldest = ring.begin() + writeSlot;
    std::copy (oldest, ring.end(), frame.begin());
    std::copy (ring.begin(), oldest, frame.begin() + (ring.end() - oldest));
}

// A note that follows silence began in the hop in which the level rose,
// after the last release; it is dated to that hop's end, so that the voice
// never sounds before it. One that follows another note without a break has
// filled at least a quarter of the frame its first reading came from, two
// hops before the reading that confirmed it; often more, but a voice that moved
// on before the player would sound wrong, where one that moves a little late
// only sounds as it did without looking ahead.
void SubNoteTracker::take (int newNote) noexcept
{
    noteAge = note < 0 ? std::max (0, samplesSinceRelease - hopSize)
                       : wantedFrameLength() / 4 + (readingsToStart - 1) * hopSize;
    note = newNote;
    pendingNote = -1;
}

// The frame still holds the note just let go, or the silence before the next
// one; reading it again would bring the old note straight back or dilute a
// fresh pluck, so the next note is read only from what follows.
void SubNoteTracker::release() noexcept
{
    note = pendingNote = -1;
    misses = 0;
    samplesSinceRelease = 0;
}

} // namespace grumvale
