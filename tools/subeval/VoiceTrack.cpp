#include "subeval/VoiceTrack.h"

#include <algorithm>
#include <cmath>

namespace voicetrack
{

namespace
{
// The voice never goes below C1 (32.7 Hz); a longer "cycle" spans a gap.
constexpr double lowestVoiceHz = 30.0;

// Below this a sample counts as silence: a cycle that holds a stretch of it
// is a voice that stopped and started again.
constexpr float silence = 1.0e-5f;

// Cycles start where the voice rises through this level rather than through
// zero, so that a voice starting out of the faint ringing of a resampling
// filter starts a cycle; a fixed level shifts every crossing of a steady
// sine alike and leaves its period alone.
constexpr float risingLevel = 1.0e-3f;

double centsBetween (double frequency, double reference) { return 1200.0 * std::log2 (frequency / reference); }
} // namespace

std::vector<Cycle> cycles (const float* samples, int count, double sampleRate)
{
    std::vector<double> crossings;
    for (int i = 1; i < count; ++i)
        if (samples[i - 1] <= risingLevel && samples[i] > risingLevel)
            crossings.push_back ((i - 1) + (double) (risingLevel - samples[i - 1]) / (double) (samples[i] - samples[i - 1]));

    std::vector<Cycle> result;
    for (size_t k = 1; k < crossings.size(); ++k)
    {
        const double length = crossings[k] - crossings[k - 1];
        if (length > sampleRate / lowestVoiceHz)
            continue;

        // A voice that stopped and started again inside the span is no cycle.
        float peak = 0.0f;
        int silentSamples = 0;
        for (auto i = (int) std::ceil (crossings[k - 1]); i <= (int) crossings[k]; ++i)
        {
            peak = std::max (peak, std::abs (samples[i]));
            silentSamples += std::abs (samples[i]) < silence ? 1 : 0;
        }
        if (silentSamples > 2)
            continue;
        result.push_back ({ crossings[k - 1], sampleRate / length, peak });
    }
    return result;
}

double foldedFrequency (int midiNote)
{
    return 440.0 * std::pow (2.0, (double) (midiNote % 12 - 45) / 12.0);
}

Verdict judge (const std::vector<Cycle>& voice, const NoteSpan& note, double sampleRate, float fullAmplitude)
{
    const double expected = foldedFrequency (note.midiNote);
    Verdict verdict;
    double covered = 0.0;

    for (const auto& cycle : voice)
    {
        const double end = cycle.start + sampleRate / cycle.frequency;
        if (end <= note.onset || cycle.start >= note.bodyEnd)
            continue;

        const bool inTune = std::abs (centsBetween (cycle.frequency, expected)) <= 50.0;
        if (inTune && cycle.peak >= 0.5f * fullAmplitude)
        {
            if (verdict.onsetSeconds < 0.0)
                verdict.onsetSeconds = std::max (0.0, cycle.start - note.onset) / sampleRate;
            covered += std::max (0.0, std::min (end, note.bodyEnd) - std::max (cycle.start, note.bodyStart));
        }
        else if (! inTune && cycle.peak >= 0.25f * fullAmplitude && end > note.wrongFrom)
        {
            ++verdict.wrongCycles;
        }
    }

    if (note.bodyEnd > note.bodyStart)
        verdict.rightShare = covered / (note.bodyEnd - note.bodyStart);
    return verdict;
}

} // namespace voicetrack
