/*
 * Measures what a note's sustained part holds. `sustainedPart` picks each rendered note's stretch
 * from the onset and body-end helpers. `levelAt` takes one Hann-windowed DFT bin at any frequency,
 * and Figures summarises the values gathered across notes.
 */
#include "gmbasses/NoteMeasures.h"

#include <algorithm>
#include <cmath>

namespace gmbasses
{

namespace
{
constexpr double twoPi = 6.283185307179586;
// A stretch starts 50 ms after the audible onset and runs at most 350 ms; one shorter than 100 ms
// is dropped.
constexpr double bodyStartSeconds = 0.05, bodyLengthSeconds = 0.35, shortestBodySeconds = 0.1;

double mean (const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / (double) values.size();
}
} // namespace

double levelAt (const float* samples, int count, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        // Hann window; doubling the bin's magnitude and dividing by the window's sum gives a
        // sine's amplitude, so a sine of amplitude 0.1 at the measured frequency reads about 0.1.
        const double w = 0.5 - 0.5 * std::cos (twoPi * i / count);
        const double phase = twoPi * frequency * i / sampleRate;
        re += w * samples[i] * std::cos (phase);
        im += w * samples[i] * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

// The clamp makes zero come out as -180 dB instead of minus infinity.
double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-9)); }

std::optional<Stretch> sustainedPart (const juce::AudioBuffer<float>& input, const PlayedNote& note, double sampleRate)
{
    const int noteOn = noteOnSample (note, sampleRate), noteOff = noteOffSample (note, sampleRate);
    const int onset = audioOnset (input, noteOn, noteOff);
    const int from = onset + (int) (bodyStartSeconds * sampleRate);
    const int to = std::min (from + (int) (bodyLengthSeconds * sampleRate),
                             bodyEnd (input, onset, noteOff, sampleRate));
    if (to - from < (int) (shortestBodySeconds * sampleRate))
        return std::nullopt;
    return Stretch { from, to };
}

double Figures::percentile (double fraction) const
{
    if (values.empty())
        return 0.0;
    auto sorted = values;
    std::sort (sorted.begin(), sorted.end());
    // Takes index floor(fraction * n), capped at n - 1: with 5 values, 0.5 gives index 2 and 1.0
    // gives index 4.
    return sorted[(size_t) std::min ((double) sorted.size() - 1.0, std::floor (fraction * (double) sorted.size()))];
}

double Figures::standardDeviation() const
{
    const double m = mean (values);
    double square = 0.0;
    for (double v : values)
        square += (v - m) * (v - m);
    // Divides by n, not n - 1, so this is the population standard deviation.
    return values.empty() ? 0.0 : std::sqrt (square / (double) values.size());
}

juce::String Figures::summary (int decimals) const
{
    if (values.empty())
        return "-";
    const auto [lowest, highest] = std::minmax_element (values.begin(), values.end());
    return "median " + juce::String (median(), decimals) + ", sd " + juce::String (standardDeviation(), decimals)
           + ", spread " + juce::String (*highest - *lowest, decimals);
}

double correlation (const Figures& a, const Figures& b)
{
    // Only the first n pairs are compared, but each mean is taken over all of that side's values.
    const size_t n = std::min (a.values.size(), b.values.size());
    const double ma = mean (a.values), mb = mean (b.values);
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double da = a.values[i] - ma, db = b.values[i] - mb;
        ab += da * db;
        aa += da * da;
        bb += db * db;
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

} // namespace gmbasses
