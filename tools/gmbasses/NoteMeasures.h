#pragma once

#include "gmbasses/GeneralMidiBasses.h"

#include <optional>
#include <vector>

// Measurements on the notes of the corpus that the evaluation tools share.
namespace gmbasses
{

// Magnitude of one frequency in a Hann-windowed stretch.
double levelAt (const float* samples, int count, double frequency, double sampleRate);

double decibels (double ratio);

// The sustained part of a note: from 50 ms after its onset to 400 ms after it
// or the end of its body, whichever comes first; none when that leaves less
// than 100 ms.
struct Stretch
{
    int from = 0, to = 0;
};
std::optional<Stretch> sustainedPart (const juce::AudioBuffer<float>& input, const PlayedNote& note, double sampleRate);

// A set of per-note figures.
struct Figures
{
    std::vector<double> values;

    void add (double v) { values.push_back (v); }
    double median() const { return percentile (0.5); }
    double percentile (double fraction) const;
    double standardDeviation() const;

    // "median 1.2, sd 0.4, spread 3.0", or "-" when there are none.
    juce::String summary (int decimals) const;
};

// Pearson's correlation of two sets of figures of the same notes.
double correlation (const Figures& a, const Figures& b);

} // namespace gmbasses
