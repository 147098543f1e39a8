#include "subeval/VoiceTrack.h"

#include <algorithm>
#include <cmath>

namespace voicetrack
{

namespace
{
// The voice never goes below C1 (32.7 Hz); a longer "cycle" spans a gap.
constexpr double lowestVoiceHz = 30.0;

double centsBetween (double frequency, double reference) { return 1200.0 * std::log2 (frequency / reference); }
} // namespace

std::vector<Cycle> cycles (const float* samples, int count, double sampleRate)
{
    // Cycles start where the voice rises through zero: a voice whose level
    // grows or falls crosses there at the same points as a steady one, while
    // a crossing of any other level moves with the level.
    std::vector<double> crossings;
    for (int i = 1; i < count; ++i)
        if (samples[i - 1] <= 0.0f && samples[i] > 0.0f)
            crossings.push_back ((i - 1) + (double) -samples[i - 1] / (double) (samples[i] - samples[i - 1]));

    std::vector<Cycle> result;
    for (size_t k = 1; k < crossings.size(); ++k)
    {
        const double length = crossings[k] - crossings[k - 1];
        if (length > sampleRate / lowestVoiceHz)
            continue;

        // A voice that stopped and started again inside the span is no
        // cycle: the engine writes exact zeros while it is silent.
        float peak = 0.0f;
        int silentSamples = 0;
        for (auto i = (int) std::ceil (crossings[k - 1]); i <= (int) crossings[k]; ++i)
        {
            peak = std::max (peak, std::abs (samples[i]));
            silentSamples += samples[i] == 0.0f ? 1 : 0;
        }
        if (silentSamples > 2)
            continue;
        result.push_back ({ crossings[k - 1], sampleRate / length, peak });
    }
    return result;
}

double foldedFrequency (int midiNote) { return 440.0 * std::pow (2.0, (double) (midiNote % 12 - 45) / 12.0); }

Verdict judge (const std::vector<Cycle>& voice, const NoteSpan& note, double sampleRate,
               const FullAmplitude& fullAmplitudeAt)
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
        const double middle = 0.5 * (cycle.start + end);
        const float fullAmplitude = fullAmplitudeAt (middle);
        if (inTune && cycle.peak >= 0.5f * fullAmplitude)
        {
            if (! verdict.onsetSeconds.has_value())
                verdict.onsetSeconds = (cycle.start - note.onset) / sampleRate;
            covered += std::max (0.0, std::min (end, note.bodyEnd) - std::max (cycle.start, note.bodyStart));
        }
        else if (! inTune && cycle.peak >= 0.25f * fullAmplitude && middle >= note.wrongFrom && middle < note.bodyEnd)
        {
            ++verdict.wrongCycles;
        }
    }

    if (note.bodyEnd > note.bodyStart)
        verdict.rightShare = covered / (note.bodyEnd - note.bodyStart);
    return verdict;
}

std::vector<float> fundamentalEnvelope (const float* samples, int count, double sampleRate, int midiNote, int from,
                                        int to)
{
    const double frequency = 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
    const int span = std::clamp ((int) std::lround (sampleRate / foldedFrequency (midiNote)), 1, std::max (1, count));
    const double step = 2.0 * 3.141592653589793 * frequency / sampleRate;
    const auto term = [&] (int i, double sign, double& re, double& im)
    {
        re += sign * samples[i] * std::cos (step * i);
        im += sign * samples[i] * std::sin (step * i);
    };

    // A running sum over the span, slid one sample at a time.
    std::vector<float> envelope;
    double re = 0.0, im = 0.0;
    int first = -1;
    for (int centre = from; centre < to; ++centre)
    {
        const int wanted = std::clamp (centre - span / 2, 0, count - span);
        if (first < 0 || wanted != first + 1)
        {
            re = im = 0.0;
            for (int i = wanted; i < wanted + span; ++i)
                term (i, 1.0, re, im);
        }
        else
        {
            term (first, -1.0, re, im);
            term (wanted + span - 1, 1.0, re, im);
        }
        first = wanted;
        envelope.push_back ((float) (2.0 * std::sqrt (re * re + im * im) / span));
    }
    return envelope;
}

} // namespace voicetrack
