/*
 * Builds test signals for the octave evaluation. Pitch tracks hold one frequency per sample, and
 * cyclesOf integrates a track, scaled by a ratio, into a phase in cycles. harmonicTone and plucks
 * sum sine partials at 1/k amplitude along that phase, band-limited by partialCount. Other helpers
 * build low-passed noise at a set RMS, fade ends, and read a signal slower through cubic
 * interpolation.
 */
#include "octaveeval/OctaveSignals.h"

#include "octaveeval/Filters.h"

#include <algorithm>
#include <cmath>

namespace octavesignals
{

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pluckDecaySeconds = 0.5, pluckRiseSeconds = 0.001, pluckStopSeconds = 0.004;

// Truncation keeps the highest partial at or below partialCeilingHz. A fundamental above the
// ceiling still gets one partial.
int partialCount (double highestHz) { return std::max (1, (int) (partialCeilingHz / highestHz)); }

// Rises smoothly from 0 at position 0 to 1 at position 1.
double raisedCosine (double position) { return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * position); }

// Partials 1 to `partials` at amplitudes 1/k, at `phase` radians of the fundamental.
double harmonicSum (double phase, int partials)
{
    double sum = 0.0;
    for (int k = 1; k <= partials; ++k)
        sum += std::sin (k * phase) / k;
    return sum;
}
} // namespace

PitchTrack steadyPitch (double hz, int numSamples) { return PitchTrack ((size_t) numSamples, hz); }

PitchTrack vibrato (double hz, double rateHz, double depthCents, int numSamples, double sampleRate)
{
    PitchTrack track ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        track[(size_t) i] = hz * std::pow (2.0, depthCents / 1200.0 * std::sin (twoPi * rateHz * i / sampleRate));
    return track;
}

PitchTrack slide (double fromHz, double semitones, int start, int length, int numSamples)
{
    PitchTrack track ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // The track holds fromHz before `start` and the end pitch after start + length; 12
        // semitones doubles it.
        const double progress = std::clamp ((double) (i - start) / length, 0.0, 1.0);
        track[(size_t) i] = fromHz * std::pow (2.0, semitones * progress / 12.0);
    }
    return track;
}

double midiNoteHz (double midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69.0) / 12.0); }

std::vector<double> cyclesOf (const PitchTrack& pitch, double sampleRate, double ratio)
{
    std::vector<double> cycles (pitch.size());
    double phase = 0.0;
    for (size_t i = 0; i < pitch.size(); ++i)
    {
        // Each entry is the phase before that sample's own step, so cycles[0] is 0.
        cycles[i] = phase;
        phase += ratio * pitch[i] / sampleRate;
    }
    return cycles;
}

std::vector<float> harmonicTone (const PitchTrack& pitch, double sampleRate, double amplitude, double ratio)
{
    // The count is set by the highest pitch on the track, so no partial crosses the ceiling
    // anywhere on it.
    const int partials = partialCount (*std::max_element (pitch.begin(), pitch.end()));
    const auto cycles = cyclesOf (pitch, sampleRate, ratio);
    std::vector<float> x (pitch.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Wrapping to one cycle keeps the sine arguments small however long the track runs.
        x[i] = (float) (amplitude * harmonicSum (twoPi * (cycles[i] - std::floor (cycles[i])), partials));
    }
    return x;
}

std::vector<double> partialsOf (double hz, double ratio)
{
    std::vector<double> partials;
    // The count comes from hz, as in the synthesis, so the list matches the partials of a tone at
    // hz * ratio.
    for (int k = 1; k <= partialCount (hz); ++k)
        partials.push_back (k * hz * ratio);
    return partials;
}

void fadeEnds (std::vector<float>& x, int samples)
{
    // Fades are limited to half the length so the two ends never overlap.
    const int n = std::min (samples, (int) x.size() / 2);
    for (int i = 0; i < n; ++i)
    {
        const auto gain = (float) raisedCosine ((double) i / n);
        x[(size_t) i] *= gain;
        x[x.size() - 1 - (size_t) i] *= gain;
    }
}

void add (std::vector<float>& to, const std::vector<float>& x)
{
    for (size_t i = 0; i < std::min (to.size(), x.size()); ++i)
        to[i] += x[i];
}

std::vector<float> plucks (const std::vector<Pluck>& train, int numSamples, double sampleRate, double ratio)
{
    std::vector<float> x ((size_t) numSamples, 0.0f);
    const int rise = (int) (pluckRiseSeconds * sampleRate), stop = (int) (pluckStopSeconds * sampleRate);
    for (size_t p = 0; p < train.size(); ++p)
    {
        const int start = (int) std::lround (train[p].seconds * sampleRate);
        const bool stopped = p + 1 < train.size();
        // Each pluck sounds until the next one starts; the last sounds to the end of the buffer.
        const int end = stopped ? (int) std::lround (train[p + 1].seconds * sampleRate) : numSamples;
        const int partials = partialCount (train[p].hz);
        const double step = twoPi * train[p].hz * ratio / sampleRate;

        for (int i = std::max (0, start); i < std::min (end, numSamples); ++i)
        {
            const int t = i - start;
            // The level decays by a factor of e every half second, and a 1 ms raised-cosine rise
            // softens the start.
            double envelope = train[p].level * std::exp (-t / (pluckDecaySeconds * sampleRate));
            if (t < rise)
                envelope *= raisedCosine ((double) t / rise);
            // The last 4 ms before the next pluck fade to zero, so a note never ends abruptly.
            if (stopped && end - i <= stop)
                envelope *= raisedCosine ((double) (end - i) / stop);

            // t counts from the pluck's own start, so every note begins at phase zero.
            x[(size_t) i] = (float) (envelope * harmonicSum (std::fmod (step * t, twoPi), partials));
        }
    }
    return x;
}

std::vector<float> lowPassedNoise (int numSamples, double cutoffHz, double sampleRate, double rmsDb, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) numSamples);
    for (auto& v : x)
        v = 2.0f * random.nextFloat() - 1.0f;
    filters::butterworthLowPass (x, cutoffHz, sampleRate);

    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    // The gain sets the RMS to rmsDb; -20 dB gives an RMS of 0.1.
    const double gain = std::pow (10.0, rmsDb / 20.0) / std::sqrt (sum / std::max (1, numSamples));
    for (auto& v : x)
        v = (float) (v * gain);
    return x;
}

std::vector<float> readSlower (const std::vector<float>& x, double ratio, int numSamples)
{
    std::vector<float> y ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
        y[(size_t) n] = sampleAt (x, n * ratio);
    return y;
}

float sampleAt (const std::vector<float>& x, double position)
{
    // Samples outside the vector count as zero.
    const auto at = [&x] (long i) { return i >= 0 && i < (long) x.size() ? x[(size_t) i] : 0.0f; };
    const auto i = (long) std::floor (position);
    const auto f = (float) (position - (double) i);
    const float xm1 = at (i - 1), x0 = at (i), x1 = at (i + 1), x2 = at (i + 2);
    const float c1 = 0.5f * (x1 - xm1), c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    // This is a cubic through the four neighbouring samples, returning x0 exactly at a fraction of
    // 0.
    return ((c3 * f + c2) * f + c1) * f + x0;
}

} // namespace octavesignals
