#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Synthetic bass material whose pitch is known at every sample, and the exact
// octave layers it should give: the octave evaluation plays the one through
// the Bass Stack and holds the result against the other. A `ratio` of 1 makes
// the input; 0.5 or 0.25 makes what a flawless layer one or two octaves down
// would play.
namespace octavesignals
{

// Every harmonic tone holds the partials 1/k of its fundamental up to 2 kHz.
constexpr double partialCeilingHz = 2000.0;

// A fundamental frequency per sample, in Hz.
using PitchTrack = std::vector<double>;

PitchTrack steadyPitch (double hz, int numSamples);

// `depthCents` either side of `hz`, `rateHz` times a second.
PitchTrack vibrato (double hz, double rateHz, double depthCents, int numSamples, double sampleRate);

// From `fromHz` by `semitones` (down when negative), evenly in pitch over the
// samples [start, start + length), steady before and after.
PitchTrack slide (double fromHz, double semitones, int start, int length, int numSamples);

double midiNoteHz (double midiNote);

// The running phase of `ratio` times the track, in cycles.
std::vector<double> cyclesOf (const PitchTrack& pitch, double sampleRate, double ratio = 1.0);

// Partials k of amplitude `amplitude / k`, as many as stay under the ceiling
// at the track's highest pitch, each at `ratio` times its frequency.
std::vector<float> harmonicTone (const PitchTrack& pitch, double sampleRate, double amplitude, double ratio = 1.0);

// The frequencies of those partials, for a steady fundamental.
std::vector<double> partialsOf (double hz, double ratio = 1.0);

// Raised-cosine fades over the first and last `samples`.
void fadeEnds (std::vector<float>& x, int samples);

void add (std::vector<float>& to, const std::vector<float>& x);

// A string plucked: a harmonic tone that starts within a millisecond and dies
// away with a time constant of 0.5 s. A pluck stops the one before it, whose
// sound fades over the 4 ms before it as the pick meets the string.
struct Pluck
{
    double seconds;
    double hz;
    double level; // of the fundamental
};

std::vector<float> plucks (const std::vector<Pluck>& train, int numSamples, double sampleRate, double ratio = 1.0);

// White noise through a fourth-order Butterworth low-pass, at `rmsDb` dBFS.
std::vector<float> lowPassedNoise (int numSamples, double cutoffHz, double sampleRate, double rmsDb, juce::int64 seed);

// `x` read at `ratio` times its speed from its start, with no seams:
// y[n] = x[n * ratio], interpolated.
std::vector<float> readSlower (const std::vector<float>& x, double ratio, int numSamples);

// `x` between its samples (four-point Hermite); silence outside it.
float sampleAt (const std::vector<float>& x, double position);

} // namespace octavesignals
