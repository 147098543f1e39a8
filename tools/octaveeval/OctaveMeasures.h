#pragma once

#include <vector>

// Measures of an octave layer held against its input, shared by the octave
// evaluation and the tests that check the measures themselves.
namespace octavemeasures
{

// The RMS of any stretch of a signal, from running sums of its squares.
class LevelMeter
{
public:
    LevelMeter (const float* x, int count);

    // Over the `window` samples centred on `sample`; silence beyond the ends.
    double rmsAround (int sample, int window) const;

private:
    std::vector<double> sums;
};

// A note's rise in a level envelope: from the level before it to its peak,
// and where the envelope last passes halfway between the two in power on
// the way up.
struct Rise
{
    bool found = false; // false when the envelope never lies below halfway between `before` and the peak
    double at = 0.0;    // in samples, interpolated
    double before = 0.0, peak = 0.0;

    double decibels() const;
};

// In the envelope of `window` samples: from the level at `before` to the
// highest in [peakFrom, peakTo).
Rise halfwayRise (const LevelMeter& meter, int window, int before, int peakFrom, int peakTo);

// A pluck in the input: where it starts, where the next one starts (or its
// note ends), in samples, and its fundamental.
struct PluckMark
{
    int at;
    int next;
    double hz;
};

// Where a layer's note starts against where the aligned input's does, per
// pluck: where a level envelope passes halfway, in power, from the level
// before the pluck to the note's peak.
//
// A low note's level swings with its waveform over any window shorter than
// its period, and the energy of each period arrives in lumps, mostly where
// the waveform is steepest: over 20 ms, a flawless octave layer of plucks on
// A1 shows its onsets 10 to 50 ms away from the input's.
// So the window is two periods of the lowest layer's fundamental (at least
// 20 ms), the same for input and layer; the level before is read where the
// window has not reached the pluck yet, the peak where it has passed it (up
// to 60 ms later, for a late layer). Even so, where a note rises by only a
// few dB, the lumps of the note before can move the crossing: a pluck whose
// input rises by less than 2 dB, or which is too short for the window, is
// unclear and not judged. A layer that rises by less than a third of the
// input's rise (in dB) skipped the attack.
struct PluckOnset
{
    enum class Kind
    {
        measured,
        skipped,
        unclear
    };

    Kind kind = Kind::unclear;
    double lateMs = 0.0;
    double inputRiseDb = 0.0, layerRiseDb = 0.0;
};

// `lowestRatio`: the ratio of the lowest layer, whose period sets the window.
std::vector<PluckOnset> pluckOnsets (const float* input, const float* layer, int count, double sampleRate,
                                     const std::vector<PluckMark>& marks, double lowestRatio);

// Where a layer's note starts against a flawless layer of the same plucks
// (the synthesis at the layer's pitch), per pluck: the shift that lays the
// layer best over the flawless one from 2 ms before the pluck to a period and
// a half of the lowest layer after it (at least 20 ms, never into the next
// pluck). A flawless layer starts each note at its own phase, so a layer
// whose reading starts with the pluck matches it at that shift, waveform and
// all, at any pitch; a shift by whole periods matches the note but not the
// gap before its attack. Shifts from -15 to +45 ms are tried; a layer whose
// best match leaves over half the flawless layer's energy unmatched never
// played the attack and skipped it; a pluck closer than 10 ms to the next is
// unclear.
std::vector<PluckOnset> pluckShifts (const float* layer, const float* flawless, int count, double sampleRate,
                                     const std::vector<PluckMark>& marks, double lowestRatio);

// The share, in dB, of the energy between `lowHz` and `highHz` that lies
// further than `bandHz` from every one of `partials`, under a 4-term
// Blackman-Harris window. Over two seconds the window's main lobe is 2 Hz
// wide either side, so a band of 2 Hz holds all of a steady partial.
double offPartialShareDb (const float* x, int count, double sampleRate, const std::vector<double>& partials,
                          double lowHz, double highHz, double bandHz);

// How far a layer's pitch lies from the pitch it should have, at any sample.
//
// A layer an octave or two down can have a fundamental of 10 to 30 Hz, whose
// period is as long as the pitch movements it must follow, and whose
// partials lie too close together for a filter to take one apart quickly
// enough to follow a 6 Hz vibrato. So the meter reads the layer along the
// phase it should have (known from the synthesis), 512 points per expected
// period: there a faithful layer repeats exactly once per period, however
// the pitch moves, and a layer whose pitch is off repeats after more or fewer
// points. The repeat is found by correlating one period's worth of the layer
// with the next, at shifts within +-900 cents of one period; every partial
// takes part, the highest giving the finest resolution. The reading spans
// about two expected periods around the sample: a layer cannot show its
// pitch faster than once a period.
class PitchDeviationMeter
{
public:
    // `expectedCycles`: the phase, in cycles, of the fundamental the layer
    // should have at each of its samples; it must rise throughout.
    PitchDeviationMeter (const float* layer, const std::vector<double>& expectedCycles, double sampleRate);

    // Cents by which the layer's pitch around `sample` lies above the
    // expected one; not a number where the layer is silent.
    double centsAt (int sample) const;

private:
    double sampleAtCycle (double cycle) const;

    std::vector<float> layer;
    std::vector<double> cycles;
};

// The standard deviation, in dB, of the RMS levels of successive frames of
// `frame` samples.
double levelSpreadDb (const float* x, int count, int frame);

double rmsDb (const float* x, int count);

// A set of figures, one per note or case.
class Figures
{
public:
    void add (double value) { values.push_back (value); }
    void add (const Figures& more) { values.insert (values.end(), more.values.begin(), more.values.end()); }
    int size() const { return (int) values.size(); }
    bool empty() const { return values.empty(); }

    double median() const;
    double medianMagnitude() const;
    double worstMagnitude() const;
    double highest() const;
    double rms() const;
    double sd() const;
    double spread() const;

    // The share of the figures whose magnitude is at most, or more than, `limit`.
    double shareWithin (double limit) const;
    double shareBeyond (double limit) const;

private:
    std::vector<double> values;
};

} // namespace octavemeasures
