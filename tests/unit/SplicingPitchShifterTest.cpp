#include "dsp/SplicingPitchShifter.h"
#include "support/AllocationCounter.h"
#include "support/Analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0, twoPi = 6.283185307179586;
constexpr int block = 512;

// A tone of three partials at 1, 1/2 and 1/3 of `amplitude`, starting at once
// `silence` seconds in and then plucked again every `pluckEvery` seconds
// (each pluck restarts a decay of time constant `decay`), or held steady when
// that is 0.
std::vector<float> bassTone (double f0, double seconds, double silence = 0.0, double pluckEvery = 0.0,
                             double decay = 0.2, float amplitude = 0.3f)
{
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t i = (size_t) (silence * rate); i < x.size(); ++i)
    {
        const double t = (double) i / rate - silence;
        const double envelope = pluckEvery > 0.0 ? std::exp (-std::fmod (t, pluckEvery) / decay) : 1.0;
        double v = 0.0;
        for (int h = 1; h <= 3; ++h)
            v += std::sin (twoPi * f0 * h * t) / h;
        x[i] = (float) (amplitude * envelope * v);
    }
    return x;
}

template <typename Shifter>
std::vector<std::vector<float>> run (Shifter& shifter, std::vector<std::vector<float>> channels)
{
    std::vector<float*> pointers;
    for (size_t start = 0; start < channels[0].size(); start += block)
    {
        pointers.clear();
        for (auto& c : channels)
            pointers.push_back (c.data() + start);
        shifter.process (pointers.data(), pointers.data(), (int) std::min ((size_t) block, channels[0].size() - start));
    }
    return channels;
}

// The share of the energy between 15 Hz and 1 kHz that lies further than
// 2 Hz from every expected partial.
double strayShareDb (const analysis::Spectrum& s, const std::vector<double>& partials)
{
    double stray = 0.0, all = 0.0;
    for (size_t k = 0; k < s.magnitude.size(); ++k)
    {
        const double f = (double) k * s.binHz, energy = s.magnitude[k] * s.magnitude[k];
        if (f < 15.0 || f > 1000.0)
            continue;
        all += energy;
        bool near = false;
        for (double p : partials)
            near = near || std::abs (f - p) <= 2.0;
        if (! near)
            stray += energy;
    }
    return 10.0 * std::log10 (stray / all + 1.0e-30);
}
} // namespace

// Every partial of a steady tone lands at exactly the ratio of its frequency,
// at its own level, with nothing between the partials, from the lowest note
// of a five-string bass up: seams fall between alike periods.
TEST (SplicingPitchShifter, SteadyTonesKeepEveryPartialInTuneAtItsLevel)
{
    for (double ratio : { 0.5, 0.25 })
        for (double f0 : { 30.87, 41.2, 55.0, 110.0, 196.0 })
        {
            SCOPED_TRACE ("ratio " + std::to_string (ratio) + ", " + std::to_string (f0) + " Hz");
            grumvale::SplicingPitchShifter shifter (rate, 1, ratio, 3000);
            const auto out = run (shifter, { bassTone (f0, 4.0) })[0];

            const auto s = analysis::spectrum (out.data() + (int) rate, 3 * (int) rate, rate);
            std::vector<double> partials;
            for (int h = 1; h <= 3; ++h)
            {
                const double expected = f0 * h * ratio;
                partials.push_back (expected);
                EXPECT_NEAR (s.peakFrequency (expected - 2.0, expected + 2.0), expected, 0.02) << "partial " << h;
                EXPECT_NEAR (20.0
                                 * std::log10 (s.peakMagnitude (expected - 2.0, expected + 2.0)
                                               / s.peakMagnitude (f0 * ratio - 2.0, f0 * ratio + 2.0)),
                             20.0 * std::log10 (1.0 / h), 0.5)
                    << "partial " << h;
            }
            EXPECT_LT (strayShareDb (s, partials), -50.0);
        }
}

// Each pluck is heard at the delay, however the slower reading draws out the
// attack, and after silence of any length nothing comes out before it is due:
// the reading never falls further behind than the ring holds. A low B, whose
// period is as long as a chord's, and a plucked major third are plucks too,
// not beats; a major third's attack comes out up to 4 ms early, where one
// taken for a beat would come a common period or more late.
TEST (SplicingPitchShifter, PlucksAreHeardAtTheDelay)
{
    constexpr int delay = 3000;
    struct Plucks
    {
        double silence, every, decay;
    };
    const Plucks rows[] = { { 0.25, 0.75, 0.2 }, { 0.59, 0.75, 0.2 }, { 0.94, 0.75, 0.2 }, { 2.12, 0.75, 0.2 } };
    for (const auto& row : rows)
        for (double ratio : { 0.5, 0.25 })
            for (const auto& notes :
                 std::vector<std::vector<double>> { { 41.2 }, { 110.0 }, { 196.0 }, { 30.87 }, { 82.41, 103.83 } })
            {
                SCOPED_TRACE ("ratio " + std::to_string (ratio) + ", " + std::to_string (notes.front()) + " Hz"
                              + (notes.size() > 1 ? " and a major third" : "") + ", silence "
                              + std::to_string (row.silence) + " s, a pluck every " + std::to_string (row.every)
                              + " s decaying in " + std::to_string (row.decay) + " s");
                grumvale::SplicingPitchShifter shifter (rate, 1, ratio, delay);
                std::vector<float> in;
                for (double f0 : notes)
                {
                    const auto note = bassTone (f0, row.silence + 3.0, row.silence, row.every, row.decay);
                    in.resize (note.size(), 0.0f);
                    for (size_t i = 0; i < note.size(); ++i)
                        in[i] += note[i];
                }
                const auto out = run (shifter, { in })[0];

                const auto window = (size_t) (0.005 * rate), pluck = (size_t) (row.every * rate);
                for (auto start = (size_t) (row.silence * rate); start + pluck + delay < in.size(); start += pluck)
                {
                    const double heardIn = analysis::envelopeOnset (in, start - pluck / 4, start + pluck / 2, window);
                    const double heardOut = analysis::envelopeOnset (out, start + delay - pluck / 4,
                                                                     start + delay + pluck / 2, window);
                    EXPECT_NEAR ((heardOut - heardIn - delay) / rate * 1000.0, 0.0, notes.size() > 1 ? 4.0 : 2.0)
                        << "ms, pluck at " << start;
                }

                // Nothing of the first note comes out before it is due.
                const auto first = (size_t) (row.silence * rate) + delay - (size_t) (0.002 * rate);
                float early = 0.0f;
                for (size_t i = 0; i < first; ++i)
                    early = std::max (early, std::abs (out[i]));
                EXPECT_EQ (early, 0.0f);
            }
}

// All channels jump together, so a stereo image stays whole.
TEST (SplicingPitchShifter, ChannelsReadAtTheSamePlaces)
{
    grumvale::SplicingPitchShifter shifter (rate, 2, 0.5, 3000);
    auto left = bassTone (55.0, 3.0, 0.1, 0.7);
    auto half = left;
    for (auto& x : half)
        x *= 0.5f;
    const auto out = run (shifter, { left, half });

    float worst = 0.0f;
    for (size_t i = 0; i < out[0].size(); ++i)
        worst = std::max (worst, std::abs (out[1][i] - 0.5f * out[0][i]));
    EXPECT_LT (worst, 1.0e-6f);

    // And the notes are there, an octave down.
    const auto s = analysis::spectrum (out[0].data() + (int) rate, 2 * (int) rate, rate);
    EXPECT_GT (s.peakMagnitude (26.0, 29.0), 0.5 * s.peakMagnitude (20.0, 1000.0));
    EXPECT_GT (s.peakMagnitude (26.0, 29.0), 0.05);
}

TEST (SplicingPitchShifter, NonFiniteInputIsSilenceAndProcessingAllocatesNothing)
{
    grumvale::SplicingPitchShifter shifter (rate, 1, 0.25, 2000);
    auto in = bassTone (110.0, 1.0);
    in[1000] = std::numeric_limits<float>::quiet_NaN();
    in[5000] = std::numeric_limits<float>::infinity();

    auto out = in;
    float* channel = nullptr;
    {
        AllocationCounter counter;
        for (size_t start = 0; start < in.size(); start += block)
        {
            channel = out.data() + start;
            shifter.process (&channel, &channel, (int) std::min ((size_t) block, in.size() - start));
        }
        if (AllocationCounter::available())
        {
            EXPECT_EQ (counter.total(), 0u);
        }
    }
    for (float x : out)
        ASSERT_TRUE (std::isfinite (x));
}

namespace
{
double midiHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// Notes of partials at 1/k of `amplitude` up to 2 kHz, as a bass's are.
std::vector<float> harmonicNotes (const std::vector<double>& fundamentals, double seconds, double amplitude = 0.2)
{
    std::vector<float> x ((size_t) (seconds * rate));
    for (double f0 : fundamentals)
        for (int k = 1; k * f0 <= 2000.0; ++k)
            for (size_t i = 0; i < x.size(); ++i)
                x[i] += (float) (amplitude / k * std::sin (twoPi * k * f0 * (double) i / rate + 0.7 * k));
    return x;
}
} // namespace

// Two notes at once share a period only every few of their own; the seams
// jump by that common period, so a fifth, a fourth or an octave on the low
// strings comes out as the two notes an octave down and little else, in
// mono and with the channels in opposite phase alike. A tempered major
// third's partials only nearly meet every fourth period of its lower note:
// its upper partials come out a few hertz off, but the slow beats of the
// partials that nearly meet must not be taken for plucks, which garbled it.
TEST (SplicingPitchShifter, DoubleStopsKeepBothNotesClean)
{
    struct Stop
    {
        int root, interval;
    };
    const Stop rows[] = { { 28, 7 },  { 28, 5 }, { 28, 12 }, { 33, 7 }, { 33, 5 }, { 40, 7 }, { 45, 5 },
                          { 45, 12 }, { 31, 0 }, { 43, 0 },  { 28, 4 }, { 40, 4 }, { 45, 4 } };
    const auto strayLimitDb = [] (int interval) { return interval == 0 ? -50.0 : interval == 4 ? -10.0 : -30.0; };
    for (const auto& row : rows)
        for (double ratio : { 0.5, 0.25 })
            for (bool opposite : { false, true })
            {
                SCOPED_TRACE ("notes " + std::to_string (row.root) + " and +" + std::to_string (row.interval)
                              + ", ratio " + std::to_string (ratio) + (opposite ? ", channels in opposite phase" : ""));
                std::vector<double> notes { midiHz (row.root) };
                if (row.interval > 0)
                    notes.push_back (midiHz (row.root + row.interval));
                const auto left = harmonicNotes (notes, 3.0);
                auto right = left;
                for (auto& x : right)
                    x = opposite ? -x : x;

                grumvale::SplicingPitchShifter shifter (rate, 2, ratio, 960);
                const auto out = run (shifter, { left, right });
                std::vector<double> partials;
                for (double f0 : notes)
                    for (int k = 1; k * f0 * ratio <= 1100.0; ++k)
                        partials.push_back (k * f0 * ratio);
                const auto s = analysis::spectrum (out[0].data() + (int) rate, 2 * (int) rate, rate,
                                                   analysis::Window::blackmanHarris);
                EXPECT_LT (strayShareDb (s, partials), strayLimitDb (row.interval));
            }
}

namespace
{
struct Levels
{
    double meanDb = 0.0, spreadDb = 0.0;
};

// Mean power and the spread of the 5 ms RMS levels, in dB, from `from` on.
Levels levelsOf (const std::vector<float>& x, size_t from)
{
    const size_t window = (size_t) (0.005 * rate);
    std::vector<double> levels;
    double power = 0.0;
    for (size_t i = from; i + window <= x.size(); i += window)
    {
        double e = 0.0;
        for (size_t k = 0; k < window; ++k)
            e += (double) x[i + k] * x[i + k];
        power += e / (double) window;
        levels.push_back (10.0 * std::log10 (e / (double) window + 1.0e-20));
    }
    double mean = 0.0, spread = 0.0;
    for (double l : levels)
        mean += l / (double) levels.size();
    for (double l : levels)
        spread += (l - mean) * (l - mean) / (double) levels.size();
    return { 10.0 * std::log10 (power / (double) levels.size()), std::sqrt (spread) };
}
} // namespace

// On noise the readings are unrelated, and the seams keep their power
// instead of their amplitude: the layer keeps the level of the noise and the
// 5 ms flutter of the same noise simply played slower.
TEST (SplicingPitchShifter, NoiseKeepsItsLevelAcrossTheSeams)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<float> noise ((size_t) (6.0 * rate));
    double state[4] = {};
    const double pole = std::exp (-twoPi * 400.0 / rate);
    for (auto& x : noise)
    {
        double v = uniform (random);
        for (auto& s : state)
            v = s = (1.0 - pole) * v + pole * s;
        x = (float) (4.0 * v);
    }

    for (double ratio : { 0.5, 0.25 })
    {
        SCOPED_TRACE ("ratio " + std::to_string (ratio));
        grumvale::SplicingPitchShifter shifter (rate, 1, ratio, 960);
        const auto out = run (shifter, { noise })[0];
        std::vector<float> slower (noise.size());
        for (size_t i = 0; i < slower.size(); ++i)
        {
            const double at = (double) i * ratio;
            const auto k = (size_t) at;
            slower[i] = (float) (noise[k] + (at - (double) k) * (noise[k + 1] - noise[k]));
        }

        const auto layer = levelsOf (out, (size_t) rate), input = levelsOf (noise, (size_t) rate),
                   reference = levelsOf (slower, (size_t) rate);
        EXPECT_NEAR (layer.meanDb, input.meanDb, 0.3);
        EXPECT_NEAR (layer.spreadDb, reference.spreadDb, 0.5);
    }
}

namespace
{
// The layer's pitch against the input's, delayed by `delay`, in cents rms
// over output samples [from, to): the layer is demodulated at the input's own
// fundamental phase, where its partial 1 / ratio lies, then averaged over one
// period of the layer's fundamental, which cancels the neighbouring partials;
// the phase left turns slowly by the pitch error.
double pitchErrorCents (const std::vector<float>& layer, const std::vector<double>& phase,
                        const std::vector<double>& frequency, double lowest, double ratio, int delay, size_t from,
                        size_t to)
{
    const auto period = (size_t) (rate / (lowest * ratio));
    std::vector<std::complex<double>> z (layer.size());
    for (size_t i = (size_t) delay; i < layer.size(); ++i)
        z[i] = (double) layer[i] * std::polar (1.0, -phase[i - (size_t) delay]);
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<std::complex<double>> smoothed (z.size());
        std::complex<double> sum;
        for (size_t i = 0; i < z.size(); ++i)
        {
            sum += z[i] - (i >= period ? z[i - period] : 0.0);
            smoothed[i] = sum / (double) period;
        }
        z = smoothed;
    }

    const size_t step = (size_t) (0.005 * rate), lateness = period - 1 + step / 2;
    double squares = 0.0;
    for (size_t i = from + lateness; i < to + lateness; ++i)
    {
        const double expected = frequency[i - lateness - (size_t) delay];
        const double offset = std::arg (z[i] * std::conj (z[i - step])) * rate / (twoPi * (double) step);
        const double cents = 1200.0 * std::log2 ((expected + offset) / expected);
        squares += cents * cents;
    }
    return std::sqrt (squares / (double) (to - from));
}
} // namespace

// The two readings' mix stays one distance behind the input and each seam's
// fraction is found where the seam is heard, so a vibrato or a slide comes
// out with the input's timing.
TEST (SplicingPitchShifter, VibratoAndSlidesKeepTheirTiming)
{
    constexpr int delay = 960;
    struct Movement
    {
        int note;
        double ratio;
    };
    const Movement rows[] = { { 40, 0.5 }, { 45, 0.5 }, { 45, 0.25 } };
    enum Shape
    {
        vibrato,
        slideUp,
        slideDown
    };
    for (const auto& row : rows)
        for (Shape shape : { vibrato, slideUp, slideDown })
        {
            SCOPED_TRACE ("note " + std::to_string (row.note) + ", ratio " + std::to_string (row.ratio) + ", shape "
                          + std::to_string (shape));
            const size_t length = (size_t) (3.0 * rate), slideStart = (size_t) (1.5 * rate);
            std::vector<double> frequency (length), phase (length);
            std::vector<float> in (length);
            double running = 0.0;
            for (size_t i = 0; i < length; ++i)
            {
                const double t = (double) i / rate, along = std::clamp ((t - 1.5) / 0.1, 0.0, 1.0);
                const double cents = shape == vibrato ? 60.0 * std::sin (twoPi * 6.0 * t)
                                                      : 1200.0 * (shape == slideUp ? along : 1.0 - along);
                frequency[i] = midiHz (row.note) * std::pow (2.0, cents / 1200.0);
                phase[i] = running;
                for (int k = 1; k <= 8; ++k)
                    in[i] += (float) (0.3 / k * std::sin (k * running));
                running += twoPi * frequency[i] / rate;
            }

            grumvale::SplicingPitchShifter shifter (rate, 1, row.ratio, delay);
            const auto out = run (shifter, { in })[0];
            if (shape == vibrato)
                EXPECT_LT (pitchErrorCents (out, phase, frequency, midiHz (row.note), row.ratio, delay,
                                            (size_t) (0.7 * rate), length - (size_t) (0.2 * rate)),
                           10.0);
            else
                EXPECT_LT (pitchErrorCents (out, phase, frequency, midiHz (row.note), row.ratio, delay,
                                            slideStart - (size_t) (0.1 * rate) + delay,
                                            slideStart + (size_t) (0.25 * rate) + delay),
                           30.0);
        }
}
